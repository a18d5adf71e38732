// The "Static" class: texts and pictures (SS_BITMAP).
#include "win32/window_impl.h"

namespace win32::internal {
namespace {

// Created at WM_NCCREATE and kept with the window's data. `loaded` is either null or the same
// handle as `image`, so the destructor deletes only a bitmap the control still owns.
struct StaticState : ControlState {
    HBITMAP image = nullptr;
    // The bitmap the control loaded from its text itself, while it shows it;
    // one set with STM_SETIMAGE belongs to whoever set it.
    HBITMAP loaded = nullptr;
    ~StaticState() override {
        if (loaded) DeleteObject(loaded);
    }
};

// The type is a value within SS_TYPEMASK, so it is compared whole and not tested bit by bit.
DWORD Type(HWND control) { return static_cast<DWORD>(Style(control)) & SS_TYPEMASK; }

// A picture control takes the size of its bitmap unless told to keep its own.
void FitToImage(HWND control, HBITMAP image) {
    BITMAP info{};
    if (!image || (Style(control) & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) || !GetObjectW(image, sizeof info, &info))
        return;
    winsys::Rect r = winsys::GetRect(control);
    // The top left corner stays put: with left at 10, a bitmap 32 wide moves right to 42.
    r.right = r.left + info.bmWidth;
    r.bottom = r.top + info.bmHeight;
    winsys::SetRect(control, r);
}

void Paint(HWND control, const StaticState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    RECT r;
    GetClientRect(control, &r);
    const DWORD style = static_cast<DWORD>(Style(control));
    if (Type(control) == SS_BITMAP) {
        BITMAP info{};
        if (s.image && GetObjectW(s.image, sizeof info, &info)) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(source, s.image);
            // SS_REALSIZECONTROL keeps the control's size and scales the bitmap to it, and takes
            // precedence over SS_CENTERIMAGE.
            if (style & SS_REALSIZECONTROL) {
                SetStretchBltMode(dc, HALFTONE);
                StretchBlt(dc, 0, 0, r.right, r.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            } else {
                // A bitmap larger than the control gets a negative offset and loses both sides
                // equally: 100 - 140 gives -20.
                const int x = (style & SS_CENTERIMAGE) ? (r.right - info.bmWidth) / 2 : 0;
                const int y = (style & SS_CENTERIMAGE) ? (r.bottom - info.bmHeight) / 2 : 0;
                BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
            }
            // The bitmap outlives this paint, so it is taken out of the memory DC before the DC is
            // deleted.
            SelectObject(source, previous);
            DeleteDC(source);
        }
    } else {
        const bool enabled = (style & WS_DISABLED) == 0;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        // Types other than centre and right are drawn from the left.
        const UINT align = Type(control) == SS_CENTER ? DT_CENTER : Type(control) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        const std::u16string text = winsys::GetTitle(control);
        DrawTextW(dc, text.c_str(), -1, &r, align | DT_TOP);
    }
    EndPaint(control, &ps);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The state has to exist before WM_CREATE, which stores the bitmap in it. An existing
        // state is kept, not replaced.
        if (WindowData* data = Find(control); data && !data->control) data->control = std::make_unique<StaticState>();
        return DefWindowProcW(control, message, wParam, lParam);
    }
    StaticState* s = State<StaticState>(control);
    // Messages that arrive while there is no state get the default handling.
    if (!s) return DefWindowProcW(control, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            const std::u16string text = winsys::GetTitle(control);
            if (Type(control) == SS_BITMAP && !text.empty()) {
                WindowData* data = Find(control);
                // For a picture control the title names the bitmap resource, looked up in the
                // window's instance. This happens only at creation, so a later WM_SETTEXT does not
                // change the picture.
                s->image = s->loaded = LoadBitmapW(data ? data->instance : nullptr, text.c_str());
                FitToImage(control, s->image);
            }
            return 0;
        }
        case STM_SETIMAGE: {
            if (wParam != IMAGE_BITMAP) return 0;
            HBITMAP previous = s->image;
            s->image = reinterpret_cast<HBITMAP>(lParam);
            // Ends the control's ownership: the previous bitmap, even one it loaded itself, is
            // returned to the sender, and the destructor no longer deletes it. The new one stays
            // the sender's.
            s->loaded = nullptr;
            FitToImage(control, s->image);
            InvalidateRect(control, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->image) : 0;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_LBUTTONUP:
            if (Style(control) & SS_NOTIFY) NotifyParent(control, STN_CLICKED);
            return 0;
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling runs first; the repaint then reads the title and the disabled
            // style afresh.
            const LRESULT result = DefWindowProcW(control, message, wParam, lParam);
            InvalidateRect(control, nullptr, TRUE);
            return message == WM_SETTEXT ? result : 0;
        }
        case WM_PAINT: Paint(control, *s); return 0;
        default: return DefWindowProcW(control, message, wParam, lParam);
    }
}

}  // namespace win32::internal
