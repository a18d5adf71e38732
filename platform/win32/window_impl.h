// What the window, dialog and control sources of this library share.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "win32/commctrl.h"
#include "win32/wingdi.h"

WIN32_HIDDEN_BEGIN

namespace win32 {
struct Surface;
}

namespace win32::internal {

// The state a window class keeps per window.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowClass {
    const char16_t* name;
    WNDPROC proc;
    int background;  // system colour of WM_ERASEBKGND
};

// A window made by this binary's CreateWindowExW.
struct WindowData {
    HWND hwnd = nullptr;
    const WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    HFONT font = nullptr;
    std::unique_ptr<ControlState> control;
    CREATESTRUCTW* creating = nullptr;  // set while it is being created
    bool created = false;
    bool gone = false;  // after WM_NCDESTROY
    bool paintPending = false;
    bool erasePending = false;
    std::shared_ptr<Surface> surface;
};

// Null for windows this binary did not make, and after WM_NCDESTROY.
WindowData* Find(HWND window);

// The class's state of the window, or null.
template <typename T>
T* State(HWND window) {
    WindowData* data = Find(window);
    return data ? dynamic_cast<T*>(data->control.get()) : nullptr;
}

// CreateWindowExW with the class state installed before the window gets
// any message (the dialog class needs its procedure for WM_NCCREATE).
HWND CreateWindowWithState(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                           std::unique_ptr<ControlState> state);

// WM_COMMAND with the control's id and a notification code, to its parent.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY with a bare header.
void NotifyParentHeader(HWND control, UINT code);

SIZE ClientSize(HWND window);
// The font the window was given, or the system font.
SIZE WindowFontUnits(HWND window);
LONG Style(HWND window);
// How wide text is in the window's font: as the back end draws it, or by
// the font's base units.
LONG TextWidthIn(HWND window, std::u16string_view text);
// The window's font as a back end draws it.
winsys::Font WindowFont(HWND window);
// The index in text whose boundary is nearest to x pixels from its start.
size_t IndexAt(HWND window, const std::u16string& text, LONG x);

// Text with '&' mnemonics as shown (a doubled "&&" is one '&').
std::u16string WithoutMnemonics(const std::u16string& text);

// DWLP_* of dialog windows; nothing (or false) for other windows and indexes.
std::optional<LONG_PTR> GetDialogLong(HWND window, int index);
bool SetDialogLong(HWND window, int index, LONG_PTR value);

// Window procedures of the classes.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);

// The surface a window paints on (sized to its client area), made on first use.
std::shared_ptr<Surface> WindowSurface(HWND window);

// Draws what the window's latest paint drew on a back end's painter.
void ReplayDrawing(HWND window, const Surface& surface, winsys::Painter& painter);

}  // namespace win32::internal

WIN32_HIDDEN_END
