// The "Edit" class: one-line edit controls.
#include <algorithm>
#include <cmath>

#include "win32/text_field.h"
#include "win32/window_impl.h"

namespace win32::internal {
namespace {

constexpr LONG kMargin = 4;  // edge and inner margin before the text

// What one edit control remembers between messages. The text is not kept here: it is the window
// title, which the handlers read as a copy, change and write back, while field holds the caret and
// selection.
struct EditState : ControlState {
    TextField field;
    size_t limit = 30000;
    bool focused = false;
};

void Redraw(HWND edit) { InvalidateRect(edit, nullptr, TRUE); }

// Stores the edited text, then tells the parent. The title goes first so that a parent reading the
// text on EN_UPDATE or EN_CHANGE finds the new one. It is set directly because the WM_SETTEXT
// handler would put the caret back to 0.
void Changed(HWND edit, const std::u16string& text) {
    winsys::SetTitle(edit, text);
    Redraw(edit);
    NotifyParent(edit, EN_UPDATE);
    NotifyParent(edit, EN_CHANGE);
}

// Where the text starts, as DrawTextW places it in r.
LONG TextLeft(HWND edit, const RECT& r, const std::u16string& text, DWORD style) {
    // With a field 100 wide and a text of 60, room is 40: right-aligned text starts 40 in, centred
    // text 20, left-aligned text 0. A text wider than the field makes room negative, so
    // right-aligned text starts left of the field.
    const LONG room = r.right - r.left - TextWidthIn(edit, text);
    return r.left + ((style & ES_RIGHT) ? room : (style & ES_CENTER) ? room / 2 : 0);
}

void Paint(HWND edit, const EditState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(edit, &ps);
    RECT r;
    GetClientRect(edit, &r);
    const DWORD style = winsys::GetStyle(edit);
    const bool enabled = (style & WS_DISABLED) == 0;
    // A read-only field gets the grey background but keeps normal text; a disabled one has both in
    // grey.
    FillRect(dc, &r, GetSysColorBrush(enabled && !(style & ES_READONLY) ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const std::u16string text = winsys::GetTitle(edit);
    const UINT align = (style & ES_RIGHT) ? DT_RIGHT : (style & ES_CENTER) ? DT_CENTER : DT_LEFT;
    // DrawEdge has already moved r in by the border, taken here as 2, so 2 more make up kMargin.
    // WM_LBUTTONDOWN shrinks the client area by kMargin in one step; the two must agree for a
    // click to hit the letter drawn there.
    InflateRect(&r, -(kMargin - 2), 0);
    DrawTextW(dc, text.c_str(), -1, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (s.focused && enabled) {
        // The selection shows highlighted, else the caret where typing goes.
        s.field.PaintSelection(dc, edit, r, TextLeft(edit, r, text, style), text);
    }
    EndPaint(edit, &ps);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The state has to exist before the messages below can use it; one that is already
        // attached is kept.
        if (WindowData* data = Find(edit); data && !data->control) data->control = std::make_unique<EditState>();
        return DefWindowProcW(edit, message, wParam, lParam);
    }
    EditState* s = State<EditState>(edit);
    if (!s) return DefWindowProcW(edit, message, wParam, lParam);
    const DWORD style = winsys::GetStyle(edit);
    switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT: {
            const LRESULT result = DefWindowProcW(edit, message, wParam, lParam);
            // The old caret position may lie beyond the end of the new text, so it goes back to
            // the start.
            s->field.Place(0);
            Redraw(edit);
            NotifyParent(edit, EN_UPDATE);
            NotifyParent(edit, EN_CHANGE);
            return result;
        }
        case WM_LBUTTONDOWN: {
            winsys::SetFocus(edit);
            const std::u16string text = winsys::GetTitle(edit);
            RECT r;
            GetClientRect(edit, &r);
            InflateRect(&r, -kMargin, 0);
            // The x of the click becomes an offset from the first letter: in a left-aligned field
            // the text starts at 4, so a click at 30 looks up offset 26.
            s->field.Place(IndexAt(edit, text, GET_X_LPARAM(lParam) - TextLeft(edit, r, text, style)));
            Redraw(edit);
            return 0;
        }
        case WM_SETFOCUS:
            s->focused = true;
            Redraw(edit);
            NotifyParent(edit, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            Redraw(edit);
            NotifyParent(edit, EN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN: {
            std::u16string text = winsys::GetTitle(edit);
            switch (s->field.Key(text, wParam, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                                 (style & ES_READONLY) != 0)) {
                case TextField::Result::kChanged: Changed(edit, text); break;
                case TextField::Result::kMoved: Redraw(edit); break;
                case TextField::Result::kNothing: break;
            }
            return 0;
        }
        case WM_CHAR: {
            const char16_t c = static_cast<char16_t>(wParam);
            // Backspace, Tab and Enter also arrive as characters below 0x20 and must not be
            // inserted as text.
            if (c < 0x20 || c == 0x7F || (style & ES_READONLY)) return 0;
            if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
                MessageBeep(0);
                return 0;
            }
            std::u16string text = winsys::GetTitle(edit);
            if (!s->field.Insert(text, std::u16string_view(&c, 1), s->limit)) {
                NotifyParent(edit, EN_MAXTEXT);
                return 0;
            }
            Changed(edit, text);
            return 0;
        }
        case EM_SETSEL:
            s->field.Select(wParam, lParam, winsys::GetTitle(edit).size());
            Redraw(edit);
            return 0;
        case EM_GETSEL: {
            const DWORD start = static_cast<DWORD>(s->field.Start()), end = static_cast<DWORD>(s->field.End());
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
            // The return value has 16 bits for each end, so a position of 70000 reads as 65535
            // there; the pointers receive it in full.
            return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                            static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
        }
        case EM_REPLACESEL: {
            const auto* what = reinterpret_cast<LPCWSTR>(lParam);
            std::u16string text = winsys::GetTitle(edit);
            if (!what || !s->field.Insert(text, what, s->limit)) return 0;
            Changed(edit, text);
            return 0;
        }
        // Zero asks for the largest limit. A text already longer than the new limit is not cut.
        case EM_LIMITTEXT: s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE; return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
        case EM_SETREADONLY:
            winsys::SetStyle(edit, wParam ? style | ES_READONLY : style & ~ES_READONLY);
            Redraw(edit);
            return TRUE;
        case WM_ENABLE: Redraw(edit); return 0;
        case WM_PAINT: Paint(edit, *s); return 0;
        default: return DefWindowProcW(edit, message, wParam, lParam);
    }
}

}  // namespace win32::internal
