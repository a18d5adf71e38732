// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
#include <algorithm>

#include "win32/gdi_impl.h"
#include "win32/window_impl.h"

namespace win32::internal {
namespace {

// pushed is what gets painted; mouseDown and spaceDown remember which input began the press, so
// that a release without its press does not click. BM_SETSTATE changes pushed alone.
struct ButtonState : ControlState {
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;
    bool mouseDown = false;
    bool spaceDown = false;
    bool focused = false;
};

DWORD Type(HWND button) { return static_cast<DWORD>(Style(button)) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheckable(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           IsRadio(type);
}

void Redraw(HWND button) { InvalidateRect(button, nullptr, TRUE); }

void SetCheck(HWND button, ButtonState& s, WPARAM check) {
    const DWORD type = Type(button);
    if (!IsCheckable(type)) return;
    // Values other than the three known states count as checked, and the indeterminate one is kept
    // only by the three-state types.
    if (check != BST_UNCHECKED && check != BST_INDETERMINATE) check = BST_CHECKED;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
    if (s.check != check) Redraw(button);
    s.check = check;
    // The checked radio button of a group is the one Tab stops at.
    if (IsRadio(type)) {
        const DWORD style = winsys::GetStyle(button);
        winsys::SetStyle(button, check == BST_CHECKED ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

// The other automatic radio buttons of the group lose their check.
void UncheckGroup(HWND button) {
    HWND parent = winsys::GetParent(button);
    const std::vector<HWND> siblings = winsys::GetChildren(parent);
    auto it = std::find(siblings.begin(), siblings.end(), button);
    // Without this check a button missing from its parent's list would index past the end below.
    if (it == siblings.end()) return;
    size_t first = static_cast<size_t>(it - siblings.begin());
    while (first > 0 && !(winsys::GetStyle(siblings[first]) & WS_GROUP)) --first;
    // A group runs from a control with WS_GROUP up to the next one that has it. With A (group), B,
    // C, D (group) and C clicked, first goes from 2 back to 0 and the loop visits A, B and C, then
    // stops at D.
    for (size_t i = first; i < siblings.size(); ++i) {
        HWND other = siblings[i];
        if (i > first && (winsys::GetStyle(other) & WS_GROUP)) break;
        // The class is tested before the type, because the low style bits mean something else in
        // other classes. The message ends in the other button's SetCheck, which does not call back
        // here, so there is no recursion.
        if (other != button && winsys::GetClassName(other) == u"Button" && Type(other) == BS_AUTORADIOBUTTON)
            SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Only the automatic types change their own check; for the others the parent has to do it when
// notified.
void Click(HWND button, ButtonState& s) {
    switch (Type(button)) {
        case BS_AUTOCHECKBOX: SetCheck(button, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
        // Goes round unchecked 0, checked 1, indeterminate 2 and back to 0.
        case BS_AUTO3STATE: SetCheck(button, s, (s.check + 1) % 3); break;
        case BS_AUTORADIOBUTTON:
            SetCheck(button, s, BST_CHECKED);
            UncheckGroup(button);
            break;
        default: break;
    }
    // Comes last, so that a parent asking for the check in its handler gets the new one. The
    // callers return straight afterwards without touching the state again.
    NotifyParent(button, BN_CLICKED);
}

void Paint(HWND button, ButtonState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(button, &ps);
    RECT client;
    GetClientRect(button, &client);
    const DWORD type = Type(button);
    const bool enabled = (winsys::GetStyle(button) & WS_DISABLED) == 0;
    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = winsys::GetId(button);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        item.hwndItem = button;
        item.hDC = dc;
        item.rcItem = client;
        // The parent does all the drawing. item lives on the stack, so its pointer is good only
        // until SendMessageW returns.
        SendMessageW(winsys::GetParent(button), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        // This early way out needs its own EndPaint, to match BeginPaint.
        EndPaint(button, &ps);
        return;
    }
    const std::u16string text = winsys::GetTitle(button);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT label = client;
    if (type == BS_GROUPBOX) {
        const SIZE units = WindowFontUnits(button);
        RECT frame = client;
        // Lowers the top edge by half a line, so that it runs through the middle of the label's
        // height.
        frame.top += units.cy / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        label.left += units.cx;
        DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_TOP | DT_SINGLELINE);
    } else if (IsCheckable(type)) {
        // 13 pixels at 96 pixels per inch, growing with the screen's.
        const LONG box = MulDiv(13, win32::ScreenDpi(), 96);
        RECT mark{0, (client.bottom - box) / 2, box, (client.bottom - box) / 2 + box};
        // Any check other than 0 is drawn as checked, so an indeterminate box looks the same as a
        // checked one.
        UINT state = (IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (s.check ? DFCS_CHECKED : 0) |
                     (s.pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE);
        DrawFrameControl(dc, &mark, DFC_BUTTON, state);
        label.left = box + 4;
        DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        RECT face = client;
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (s.pushed ? DFCS_PUSHED : 0));
        DrawTextW(dc, text.c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (s.focused) {
            InflateRect(&face, -3, -3);
            DrawFocusRect(dc, &face);
        }
    }
    EndPaint(button, &ps);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The state is made with the window's first creation message, and only if there is none
        // yet. Messages that find no state go to DefWindowProcW.
        if (WindowData* data = Find(button); data && !data->control) data->control = std::make_unique<ButtonState>();
        return DefWindowProcW(button, message, wParam, lParam);
    }
    ButtonState* s = State<ButtonState>(button);
    if (!s) return DefWindowProcW(button, message, wParam, lParam);
    const DWORD type = Type(button);
    switch (message) {
        case WM_GETDLGCODE:
            switch (type) {
                case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
                // A group box answers as static text, which tells the dialog code not to treat it
                // as a button.
                case BS_GROUPBOX: return DLGC_STATIC;
                default: return DLGC_BUTTON;
            }
        case WM_LBUTTONDOWN:
            if (type == BS_GROUPBOX) return 0;
            winsys::SetFocus(button);
            s->mouseDown = s->pushed = true;
            Redraw(button);
            return 0;
        case WM_LBUTTONUP: {
            // A release counts only if the press began on this button and the focus has not been
            // lost since.
            if (!s->mouseDown) return 0;
            s->mouseDown = s->pushed = false;
            Redraw(button);
            RECT client;
            GetClientRect(button, &client);
            // The coordinates are signed, so a release left of or above the button is negative and
            // fails the test. Letting go outside thus cancels the click.
            if (PtInRect(&client, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) Click(button, *s);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) {
                // A held key repeats this message, which merely sets the same flags again; the
                // click waits for WM_KEYUP, so holding Space gives one click.
                s->spaceDown = s->pushed = true;
                Redraw(button);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && s->spaceDown) {
                s->spaceDown = s->pushed = false;
                Redraw(button);
                Click(button, *s);
            }
            return 0;
        case WM_SETFOCUS:
            s->focused = true;
            Redraw(button);
            if (winsys::GetStyle(button) & BS_NOTIFY) NotifyParent(button, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Dropping the press here keeps a later button or key release from clicking a button
            // that has lost the focus.
            s->focused = s->pushed = s->mouseDown = s->spaceDown = false;
            Redraw(button);
            if (winsys::GetStyle(button) & BS_NOTIFY) NotifyParent(button, BN_KILLFOCUS);
            return 0;
        case BM_CLICK:
            if (type != BS_GROUPBOX && winsys::IsWindowEnabled(button)) Click(button, *s);
            return 0;
        case BM_GETCHECK: return static_cast<LRESULT>(s->check);
        case BM_SETCHECK: SetCheck(button, *s, wParam); return 0;
        case BM_GETSTATE:
            // The check fills the low two bits and the flags lie above it: a checked button with
            // the focus gives 1 | 8 = 9.
            return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
        case BM_SETSTATE:
            s->pushed = wParam != 0;
            Redraw(button);
            return 0;
        case BM_SETSTYLE:
            // Only the low word, which holds the button's own styles, is replaced; the window
            // styles in the high word stay.
            winsys::SetStyle(button, (winsys::GetStyle(button) & ~0xFFFFu) | LOWORD(wParam));
            if (LOWORD(static_cast<DWORD_PTR>(lParam))) Redraw(button);
            return 0;
        case winsys::msg::kGetCheck:
            // -1 means that there is no check to report, which keeps it apart from an unchecked 0.
            return wParam == static_cast<WPARAM>(-1) && IsCheckable(type) ? static_cast<LRESULT>(s->check) : -1;
        case WM_ENABLE: Redraw(button); return 0;
        case WM_SETTEXT: {
            // The default handling goes first, since Paint takes its text from the window title.
            const LRESULT result = DefWindowProcW(button, message, wParam, lParam);
            Redraw(button);
            return result;
        }
        case WM_PAINT: Paint(button, *s); return 0;
        default: return DefWindowProcW(button, message, wParam, lParam);
    }
}

}  // namespace win32::internal
