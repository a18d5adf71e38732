// Windows of the Windows API on winsys: classes, creation with its hooks and
// messages, procedures and subclassing, painting, and the functions of
// dialog items.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/gdi_impl.h"
#include "win32/resources.h"
#include "win32/window_impl.h"
#include "win32/winerror.h"

namespace win32::internal {
namespace {

constexpr DWORD kErrorCannotFindClass = 1407;
constexpr DWORD kErrorChildWithoutParent = 1406;

// The classes that can be created, fixed at build time. Each row gives the procedure a new window
// starts with and the system colour DefWindowProcW erases it with.
const WindowClass kClasses[] = {
    {u"Button", ButtonProc, COLOR_BTNFACE},         {u"Edit", EditProc, COLOR_WINDOW},
    {u"ComboBox", ComboBoxProc, COLOR_WINDOW},      {u"Static", StaticProc, COLOR_BTNFACE},
    {TRACKBAR_CLASSW, TrackbarProc, COLOR_BTNFACE}, {u"#32770", DefDlgProcW, COLOR_BTNFACE},
};

// Folds ASCII letters only, which is enough for the names in kClasses.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

const WindowClass* FindClass(LPCWSTR name) {
    // A class may be given as a small integer in place of a pointer, so this has to be ruled out
    // before the name is read.
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (const WindowClass& c : kClasses) {
        const char16_t* a = c.name;
        const char16_t* b = name;
        while (*a && *b && Fold(*a) == Fold(*b)) ++a, ++b;
        // Both names must end together, or "Edit" would match any name that begins with it.
        if (*a == 0 && *b == 0) return &c;
    }
    return nullptr;
}

// Windows of this binary. The user-interface thread is the only one that
// makes and uses windows, but a lock costs nothing here.
struct Windows {
    std::mutex mutex;
    // Ownership is shared with the window's Trampoline, so erasing an entry while a message is
    // being handled doesn't free the data in use.
    std::unordered_map<HWND, std::shared_ptr<WindowData>> byHandle;
};

// Never deleted, so windows that go away while the program's statics are being destroyed still
// find it.
Windows& Table() {
    static Windows* table = new Windows;
    return *table;
}

void Remember(const std::shared_ptr<WindowData>& data) {
    std::lock_guard lock(Table().mutex);
    Table().byHandle[data->hwnd] = data;
}

void Forget(HWND hwnd) {
    std::lock_guard lock(Table().mutex);
    Table().byHandle.erase(hwnd);
}

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};
// Most recent first, as Windows calls them.
thread_local std::vector<Hook> t_cbtHooks;
// Handles are made from this counter and point to nothing.
uintptr_t g_lastHook = 0;

// Runs one hook only. The next one runs when that hook calls CallNextHookEx; past the last hook
// the answer is 0, which lets creation go on.
LRESULT CallHooksFrom(size_t index, int code, WPARAM wParam, LPARAM lParam) {
    if (index >= t_cbtHooks.size()) return 0;
    return t_cbtHooks[index].proc(code, wParam, lParam);
}

// Runs the creation steps in their Windows order: CBT hooks, WM_NCCREATE, WM_CREATE. Returns -1 as
// soon as one of them refuses.
LRESULT Create(WindowData& data, HWND hwnd) {
    // Set first, so that messages sent to the window by a hook or by its own creation code reach
    // its procedure through Trampoline.
    data.created = true;
    CREATESTRUCTW& cs = *data.creating;
    CBT_CREATEWNDW cbt{&cs, nullptr};
    // A hook already has the handle and may subclass the window. The procedure is read from data
    // only afterwards, so the replacement sees WM_NCCREATE too.
    if (CallHooksFrom(0, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) != 0)
        return -1;
    // The two messages refuse differently: WM_NCCREATE by returning 0, WM_CREATE by returning -1.
    if (!CallWindowProcW(data.proc, hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return -1;
    if (CallWindowProcW(data.proc, hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return -1;
    return 0;
}

// The winsys procedure of every window this binary makes: creation and
// destruction as Windows sends them, then the current (possibly subclassed)
// procedure.
winsys::WindowProc Trampoline(std::shared_ptr<WindowData> data) {
    // The captured pointer keeps the data alive as long as winsys holds this procedure.
    return [data](winsys::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (data->gone) return winsys::DefWindowProc(w, m, wp, lp);
        if (!data->created) {
            // Messages that come before WM_CREATE have no set-up window to go to and get the
            // default treatment.
            if (m != WM_CREATE || !data->creating) return winsys::DefWindowProc(w, m, wp, lp);
            data->hwnd = w;
            // Entered in the table before any hook or procedure runs, because they look the window
            // up with Find.
            Remember(data);
            return Create(*data, w);
        }
        if (m == WM_DESTROY) {
            // The procedure is read again for WM_NCDESTROY, so a subclass that takes itself off
            // during WM_DESTROY isn't called once more.
            const LRESULT result = CallWindowProcW(data->proc, w, WM_DESTROY, wp, lp);
            CallWindowProcW(data->proc, w, WM_NCDESTROY, 0, 0);
            // Only now does Find stop returning the window; both messages above could still reach
            // its state. The control state is freed after the last of them.
            data->gone = true;
            Forget(w);
            data->control.reset();
            return result;
        }
        // A paint already done by UpdateWindow leaves its queued WM_PAINT nothing to do.
        if (m == WM_PAINT && !data->paintPending) return 0;
        // A back end shows the window: a paint still due is done now, then what
        // it drew is handed over. Item lists are the control's own business.
        if (m == winsys::msg::kPaintOn && wp == 0) {
            // Without a painter there is nothing to draw on.
            if (!lp) return 0;
            if (!data->surface || data->paintPending) {
                // A window with no surface has never been painted, so its background has to be
                // erased as well.
                data->erasePending = data->erasePending || !data->surface;
                data->paintPending = true;
                CallWindowProcW(data->proc, w, WM_PAINT, 0, 0);
            }
            // A procedure that handled WM_PAINT without asking for a device context has left
            // nothing to replay.
            if (!data->surface) return 0;
            ReplayDrawing(w, *data->surface, *reinterpret_cast<winsys::Painter*>(lp));
            return 1;
        }
        return CallWindowProcW(data->proc, w, m, wp, lp);
    };
}

}  // namespace

// Gives null for windows made elsewhere and for destroyed ones, so callers must test the result.
// The pointer is borrowed: it holds only while the window exists, so don't keep it across a
// message that may destroy the window.
WindowData* Find(HWND window) {
    std::lock_guard lock(Table().mutex);
    auto it = Table().byHandle.find(window);
    return it == Table().byHandle.end() || it->second->gone ? nullptr : it->second.get();
}

// Checks the class and parent, fills in the data the window will keep and has winsys create it.
// The creation messages arrive through Trampoline, with data->creating still pointing at the
// arguments. A control whose state must exist before its first message passes it as state.
HWND CreateWindowWithState(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                           std::unique_ptr<ControlState> state) {
    const WindowClass* windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(kErrorCannotFindClass);
        return nullptr;
    }
    if ((style & WS_CHILD) != 0 && !parent) {
        SetLastError(kErrorChildWithoutParent);
        return nullptr;
    }
    if (parent && !winsys::IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) == 0) {
        // Defaults apply to top-level windows only, and x and width each decide for their partner
        // too: with x at CW_USEDEFAULT, y is ignored.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    auto data = std::make_shared<WindowData>();
    data->windowClass = windowClass;
    data->proc = windowClass->proc;
    data->instance = instance;
    data->control = std::move(state);
    // CREATESTRUCTW lists height before width and y before x, the reverse of the parameters.
    CREATESTRUCTW cs{param,      instance,          menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, windowClass->name, exStyle};
    // Points at a local, so it is cleared as soon as winsys returns.
    data->creating = &cs;

    winsys::WindowSpec spec;
    spec.parent = parent;
    spec.className = windowClass->name;
    spec.text = windowName ? windowName : u"";
    // For a child window the menu argument carries the control's id.
    spec.id = (style & WS_CHILD) != 0 ? static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(menu)) : 0;
    spec.style = style;
    spec.exStyle = exStyle;
    spec.rect = {x, y, x + width, y + height};
    spec.proc = Trampoline(data);
    HWND hwnd = winsys::CreateWindow(spec);
    data->creating = nullptr;
    if (!hwnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A window created hidden gets its first paint from ShowWindow instead.
    if ((style & WS_VISIBLE) != 0) InvalidateRect(hwnd, nullptr, TRUE);
    return hwnd;
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = winsys::GetParent(control);
    if (!parent) return;
    // The id goes in the low word and the code in the high word. The parent's handler has run by
    // the time this returns.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(winsys::GetId(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

void NotifyParentHeader(HWND control, UINT code) {
    HWND parent = winsys::GetParent(control);
    if (!parent) return;
    // The header lives on this stack frame, so the parent may read it only while handling the
    // message.
    NMHDR header{control, winsys::GetId(control), code};
    SendMessageW(parent, WM_NOTIFY, winsys::GetId(control), reinterpret_cast<LPARAM>(&header));
}

// Windows here have no frame of their own: the whole rectangle counts as client area, and
// GetWindowRect reports the same size.
SIZE ClientSize(HWND window) {
    const winsys::Rect r = winsys::GetRect(window);
    return {r.Width(), r.Height()};
}

SIZE WindowFontUnits(HWND window) {
    WindowData* data = Find(window);
    // A window that was never sent WM_SETFONT is measured with the system font.
    HFONT font = data && data->font ? data->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return FontBaseUnits(font);
}

LONG Style(HWND window) { return static_cast<LONG>(winsys::GetStyle(window)); }

std::u16string WithoutMnemonics(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after an ampersand is taken as it is: "&File" gives "File" and "A && B"
        // gives "A & B". A lone ampersand at the end is dropped.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        out += text[i];
    }
    return out;
}

// Makes the surface on first use and afterwards returns the same one, so painting, GetDC and
// replay share it.
std::shared_ptr<Surface> WindowSurface(HWND window) {
    WindowData* data = Find(window);
    if (!data) return nullptr;
    const SIZE size = ClientSize(window);
    if (!data->surface) data->surface = std::make_shared<Surface>();
    Bitmap& b = data->surface->bitmap;
    if (b.width != size.cx || b.height != size.cy) {
        b.width = std::max<LONG>(size.cx, 0);
        b.height = std::max<LONG>(size.cy, 0);
        // A change of size clears the pixels; what was drawn before is not carried over.
        b.pixels.assign(size_t(b.width) * size_t(b.height), 0);
    }
    return data->surface;
}

}  // namespace win32::internal

using namespace win32;
using namespace win32::internal;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // No state is passed, so a control's procedure makes its own, as TrackbarProc does in
    // WM_NCCREATE.
    return CreateWindowWithState(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                 param, nullptr);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return winsys::SendMessage(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!winsys::PostMessage(window, message, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null procedure stands for the default one, so a subclass can pass on whatever it saved.
    return proc ? proc(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowData* data = Find(window);
    switch (message) {
        // Creation needs a non-zero answer here, or Create gives up.
        case WM_NCCREATE: return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            const std::u16string text = winsys::GetTitle(window);
            // wParam counts the terminator: with room for 4, at most 3 units are copied.
            const size_t copied = std::min<size_t>(text.size(), wParam - 1);
            std::memcpy(buffer, text.data(), copied * sizeof(WCHAR));
            buffer[copied] = 0;
            return static_cast<LRESULT>(copied);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(winsys::GetTitle(window).size());
        case WM_SETFONT:
            if (!data) return 0;
            data->font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam says whether to redraw with the new font at once.
            if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return data ? reinterpret_cast<LRESULT>(data->font) : 0;
        case WM_ERASEBKGND: {
            if (!data) return 0;
            RECT r;
            GetClientRect(window, &r);
            // The 1 returned below tells BeginPaint that the background is done, so fErase stays
            // FALSE.
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(data->windowClass->background));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Even with nothing to draw, this pair matters: it clears the pending flags and erases
            // the background.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_GETDLGCODE: return 0;
        default: return winsys::DefWindowProc(window, message, wParam, lParam);
    }
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    if (!winsys::IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowData* data = Find(window);
    switch (index) {
        case GWL_STYLE: return static_cast<LONG>(winsys::GetStyle(window));
        case GWL_EXSTYLE: return static_cast<LONG>(winsys::GetExStyle(window));
        case GWLP_ID: return static_cast<LONG_PTR>(winsys::GetId(window));
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(winsys::GetParent(window));
        case GWLP_WNDPROC: return data ? reinterpret_cast<LONG_PTR>(data->proc) : 0;
        case GWLP_HINSTANCE: return data ? reinterpret_cast<LONG_PTR>(data->instance) : 0;
        case GWLP_USERDATA: return data ? data->userData : 0;
        default:
            // The remaining indexes belong to dialogs; an empty result means this window has no
            // such value.
            if (std::optional<LONG_PTR> value = GetDialogLong(window, index)) return *value;
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    if (!winsys::IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read before the switch overwrites it. A caller that subclasses needs the old procedure to
    // pass messages on to.
    const LONG_PTR previous = GetWindowLongPtrW(window, index);
    WindowData* data = Find(window);
    switch (index) {
        case GWL_STYLE: winsys::SetStyle(window, static_cast<uint32_t>(value)); return previous;
        case GWL_EXSTYLE: winsys::SetExStyle(window, static_cast<uint32_t>(value)); return previous;
        case GWLP_WNDPROC:
            // A null procedure is refused and the present one stays.
            if (!data || !value) break;
            // Takes effect with the next message, since Trampoline reads this field for every one.
            data->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_USERDATA:
            if (!data) break;
            data->userData = value;
            return previous;
        default:
            if (SetDialogLong(window, index, value)) return previous;
            break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    const bool wasDisabled = (winsys::GetStyle(window) & WS_DISABLED) != 0;
    winsys::EnableWindow(window, enable != FALSE);
    // The answer is about the state before the call, not whether the call worked.
    return wasDisabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    const bool wasVisible = (winsys::GetStyle(window) & WS_VISIBLE) != 0;
    // Every command but SW_HIDE simply shows the window; minimizing and maximizing are not told
    // apart.
    const bool show = command != SW_HIDE;
    winsys::ShowWindow(window, show);
    if (show && !wasVisible) InvalidateRect(window, nullptr, TRUE);
    return wasVisible ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    // Only the low 16 bits of id are compared, so -1 looks for 65535. If several children share an
    // id, the first one wins.
    for (HWND child : winsys::GetChildren(dialog))
        if (winsys::GetId(child) == static_cast<uint32_t>(static_cast<WORD>(id))) return child;
    SetLastError(winsys::IsWindow(dialog) ? 1421 /* control id not found */ : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

int GetDlgCtrlID(HWND window) { return static_cast<int>(winsys::GetId(window)); }

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    // A missing item also gives 0, which can't be told from an item that answered 0.
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    return winsys::SetWindowText(item, text ? text : u"") ? TRUE : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferChars) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Leaves an empty string behind, so a caller that ignores the result doesn't read an unset
        // buffer.
        if (buffer && bufferChars > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, bufferChars));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
    const std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    // Digits and the minus sign are ASCII, so widening each char gives correct UTF-16.
    return SetDlgItemTextW(dialog, id, std::u16string(digits.begin(), digits.end()).c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Starts as FALSE and becomes TRUE only at the very end, so each early return reports failure.
    // That is how a caller tells a real 0 from an error.
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    const std::u16string text = winsys::GetTitle(item);
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    // A sign is read only for signed numbers; otherwise "-5" fails for want of a digit.
    if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const size_t digitsStart = i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + uint64_t(text[i] - u'0');
        // Tested after each digit, so value is below 2^32 before the next multiplication and can't
        // overflow its 64 bits.
        if (value > 0xFFFFFFFFull) return 0;
    }
    if (i == digitsStart) return 0;
    while (i < text.size() && text[i] == u' ') ++i;
    // Spaces may follow the number, but "12px" is refused as a whole.
    if (i != text.size()) return 0;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    // Negated in 64 bits, where 0x80000000 has a positive counterpart.
    return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    // Both ends are included, and ids without a control are skipped. Every button but the chosen
    // one is unchecked.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id)) SendMessageW(item, BM_SETCHECK, id == checkId ? BST_CHECKED : 0, 0);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect || !winsys::IsWindow(window)) return FALSE;
    const SIZE size = ClientSize(window);
    *rect = {0, 0, size.cx, size.cy};
    return TRUE;
}

namespace {
// Where the window's client area starts on the screen.
POINT ClientOrigin(HWND window) {
    POINT p{0, 0};
    // A child's rectangle is relative to its parent, so offsets add up as far as the first window
    // without WS_CHILD, whose own is already in screen coordinates. A child at 10, 20 in a window
    // at 100, 50 starts at 110, 70.
    for (HWND w = window; w; w = (winsys::GetStyle(w) & WS_CHILD) ? winsys::GetParent(w) : nullptr) {
        const winsys::Rect r = winsys::GetRect(w);
        p.x += r.left;
        p.y += r.top;
    }
    return p;
}
}  // namespace

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect || !winsys::IsWindow(window)) return FALSE;
    const POINT origin = ClientOrigin(window);
    const SIZE size = ClientSize(window);
    *rect = {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    if (!winsys::SetRect(window, {x, y, x + width, y + height})) return FALSE;
    if (repaint) InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// The rectangle is ignored and the whole window becomes due.
BOOL InvalidateRect(HWND window, LPCRECT, BOOL erase) {
    WindowData* data = Find(window);
    if (!data) return FALSE;
    if (erase) data->erasePending = true;
    // At most one WM_PAINT is queued for a run of calls. The erase flag above is still gathered
    // from each of them and is never taken back here.
    if (!data->paintPending) {
        data->paintPending = true;
        winsys::PostMessage(window, WM_PAINT);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    WindowData* data = Find(window);
    if (!data) return FALSE;
    // Sent, not posted, so the drawing is finished on return.
    if (data->paintPending) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WindowData* data = Find(window);
    if (!data || !paint) return nullptr;
    std::shared_ptr<Surface> surface = WindowSurface(window);
    // The operations recorded by the last paint are dropped, or they would be replayed beneath the
    // new ones.
    surface->ops.clear();
    HDC dc = NewWindowDc(window, surface);
    const bool erase = data->erasePending;
    // Cleared before anything is drawn, so an InvalidateRect made while painting queues another
    // paint instead of being lost.
    data->paintPending = false;
    data->erasePending = false;
    *paint = {};
    paint->hdc = dc;
    GetClientRect(window, &paint->rcPaint);
    // fErase tells the painter that the background is still its job: it is TRUE only if an erase
    // was due and WM_ERASEBKGND returned 0.
    paint->fErase = erase && SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    // Only the device context goes; the surface stays with the window for later replay.
    return DeleteDC(paint->hdc);
}

HDC GetDC(HWND window) {
    if (!window) return NewScreenDc();
    if (!Find(window)) return nullptr;
    // Draws on the surface of the last paint without clearing it, unless the window's size has
    // changed.
    return NewWindowDc(window, WindowSurface(window));
}

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc); }

short GetKeyState(int virtualKey) {
    // Only the high bit, for a key held down, is reported; the toggle state of keys such as Caps
    // Lock is not.
    return winsys::IsKeyDown(static_cast<uint32_t>(virtualKey)) ? static_cast<short>(0x8000) : 0;
}

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    // Only CBT hooks for the calling thread are taken. A thread id of 0 is accepted too but
    // reaches no further, since the list is per thread.
    if (kind != WH_CBT || !proc || (threadId != 0 && threadId != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK handle = reinterpret_cast<HHOOK>(g_lastHook += 16);
    // Put at the front, which keeps the newest hook first for CallHooksFrom.
    t_cbtHooks.insert(t_cbtHooks.begin(), Hook{handle, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    const auto before = t_cbtHooks.size();
    std::erase_if(t_cbtHooks, [&](const Hook& h) { return h.handle == hook; });
    return t_cbtHooks.size() != before;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    // Finds the caller's place by its handle. A hook that has already removed itself isn't found,
    // and the chain ends with 0.
    for (size_t i = 0; i < t_cbtHooks.size(); ++i)
        if (t_cbtHooks[i].handle == hook) return CallHooksFrom(i + 1, code, wParam, lParam);
    return 0;
}

DWORD GetCurrentThreadId() {
    static std::atomic<DWORD> next{1};
    // Each thread draws a number on its first call and keeps it. Counting starts at 1, as
    // SetWindowsHookExW reads 0 as no particular thread.
    thread_local DWORD id = next++;
    return id;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    winsys::MessageBoxRequest request;
    request.owner = owner;
    request.text = text ? text : u"";
    // Null gives the caption "Error", as in Windows, while an empty string stays empty.
    request.caption = caption ? caption : u"Error";
    request.type = type;
    return winsys::MessageBox(request);
}

// Makes no sound but reports success.
BOOL MessageBeep(UINT) { return TRUE; }
