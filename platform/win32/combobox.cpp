// The "ComboBox" class: drop-down lists (CBS_DROPDOWNLIST) and drop-down
// combo boxes with an edit field (CBS_DROPDOWN, also standing in for
// CBS_SIMPLE).
//
// The control's rectangle is its closed field; the height it was created
// with is the height of field and open list together, as on Windows. The
// open list lies below the field, rows of the font's height, and scrolls so
// that an item a person looks for is shown.
#include <algorithm>

#include "win32/text_field.h"
#include "win32/window_impl.h"

namespace win32::internal {
namespace {

// data is the caller's own value, stored and returned but not used here.
struct Item {
    std::u16string text;
    LPARAM data = 0;
};

// selected and highlight are item indexes or -1: highlight moves while the list is open, and
// selected follows only when an item is picked. top is the first row shown. The shown text is not
// kept here but in the window title, with field holding only the caret and selection in it.
struct ComboState : ControlState {
    std::vector<Item> items;
    int selected = -1;
    bool open = false;
    int highlight = -1;
    int top = 0;
    int dropHeight = 0;
    bool pressedInList = false;
    TextField field;
    size_t limit = 0x7FFFFFFE;
};

// Folds the ASCII letters alone, so accented letters must match in case.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool EqualFolded(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

bool StartsFolded(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualFolded(text.substr(0, prefix.size()), prefix);
}

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// The low two style bits hold the kind of combo box, so they are compared as a number and not
// tested as flags.
bool Editable(HWND combo) { return (static_cast<DWORD>(Style(combo)) & 0x3) != CBS_DROPDOWNLIST; }

LONG ItemHeight(HWND combo) { return WindowFontUnits(combo).cy; }
LONG FieldHeight(HWND combo) { return ItemHeight(combo) + 8; }

// With a drop height of 200 and a font height of 16, the field takes 24 and (200 - 24) / 16 = 11
// rows fit; five items need only 5. At least 1 is returned even for an empty list, so callers must
// still check the item count.
int VisibleRows(HWND combo, const ComboState& s) {
    const LONG rows = (s.dropHeight - FieldHeight(combo)) / ItemHeight(combo);
    return std::max(1, std::min(static_cast<int>(rows), static_cast<int>(s.items.size())));
}

RECT DropButton(HWND combo) {
    const SIZE size = ClientSize(combo);
    return {size.cx - GetSystemMetrics(SM_CXVSCROLL), 0, size.cx, size.cy};
}

void Redraw(HWND combo) { InvalidateRect(combo, nullptr, TRUE); }

// Scrolls as little as needed: with 5 rows and top 0, item 7 moves top to 3, which shows items 3
// to 7. The clamp also corrects a top left too far down after the list has shrunk.
void Reveal(HWND combo, ComboState& s, int item) {
    const int rows = VisibleRows(combo, s);
    if (item < s.top) s.top = item;
    if (item >= s.top + rows) s.top = item - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.items.size()) - rows));
}

// Counts from the first row shown, so an item scrolled out of view gets a rectangle above or below
// the list. Call Reveal first where that matters.
RECT ItemRect(HWND combo, const ComboState& s, int item) {
    const LONG height = ItemHeight(combo);
    const LONG y = FieldHeight(combo) + (item - s.top) * height;
    return {0, y, ClientSize(combo).cx, y + height};
}

// The item shown at a point of the open list, or -1.
int ItemAt(HWND combo, const ComboState& s, POINT p) {
    const LONG field = FieldHeight(combo);
    // A point above the list has to be turned away before the division, which rounds towards zero
    // and would make row 0 of a point just above it.
    if (p.y < field || p.x < 0 || p.x >= ClientSize(combo).cx) return -1;
    const int row = static_cast<int>((p.y - field) / ItemHeight(combo));
    if (row >= VisibleRows(combo, s)) return -1;
    const int item = s.top + row;
    return item < static_cast<int>(s.items.size()) ? item : -1;
}

void ShowText(HWND combo, ComboState& s, const std::u16string& text) {
    winsys::SetTitle(combo, text);
    s.field.SelectAll(text.size());
    Redraw(combo);
}

// item must be -1 or a valid index. The parent is not notified, which suits changes made by the
// program's own messages; Pick and Step add CBN_SELCHANGE for a person's choice.
void Select(HWND combo, ComboState& s, int item) {
    s.selected = item;
    ShowText(combo, s, item >= 0 ? s.items[size_t(item)].text : std::u16string());
}

void Open(HWND combo, ComboState& s) {
    if (s.open) return;
    // Sent before any state is read, so that a parent may fill the list or change the selection in
    // its handler and have the list open with the result.
    NotifyParent(combo, CBN_DROPDOWN);
    s.open = true;
    s.highlight = s.selected;
    if (s.highlight >= 0) Reveal(combo, s, s.highlight);
    Redraw(combo);
}

void Close(HWND combo, ComboState& s, bool accepted) {
    // Makes it harmless to close twice: WM_KILLFOCUS and WM_ENABLE call this without asking
    // whether the list is open, and a closed one sends no notifications.
    if (!s.open) return;
    s.open = false;
    s.pressedInList = false;
    Redraw(combo);
    NotifyParent(combo, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(combo, CBN_CLOSEUP);
}

// A person's choice of an item, from the list or the keyboard.
void Pick(HWND combo, ComboState& s, int item) {
    // The parent hears CBN_SELENDOK, CBN_CLOSEUP and then CBN_SELCHANGE, the last when the new
    // selection is already in place. Unlike Step, this notifies even if the same item is picked
    // again.
    Close(combo, s, true);
    Select(combo, s, item);
    NotifyParent(combo, CBN_SELCHANGE);
}

// text is the edited copy of the title. It is stored before the parent is told, so a handler that
// reads the title finds the new text. Typed text that equals an item, ASCII case aside, selects
// it; other text leaves no selection.
void EditChanged(HWND combo, ComboState& s, const std::u16string& text) {
    winsys::SetTitle(combo, text);
    s.selected = -1;
    for (size_t i = 0; i < s.items.size(); ++i)
        if (EqualFolded(s.items[i].text, text)) s.selected = static_cast<int>(i);
    Redraw(combo);
    NotifyParent(combo, CBN_EDITUPDATE);
    NotifyParent(combo, CBN_EDITCHANGE);
}

// Searches from the item behind after, wraps round and tries after itself last: with 4 items and
// after = 2 the order is 3, 0, 1, 2. A negative or too large after starts at item 0. An empty list
// gives CB_ERR without reaching the division by count.
int FindItem(const ComboState& s, WPARAM after, std::u16string_view text, bool exact) {
    const int count = static_cast<int>(s.items.size());
    const int start =
        static_cast<LONG_PTR>(after) < 0 || static_cast<int>(after) >= count ? -1 : static_cast<int>(after);
    for (int step = 1; step <= count; ++step) {
        const int i = (start + step) % count;
        const std::u16string& t = s.items[size_t(i)].text;
        if (exact ? EqualFolded(t, text) : StartsFolded(t, text)) return i;
    }
    return static_cast<int>(CB_ERR);
}

int Insert(HWND combo, ComboState& s, int at, LPCWSTR text) {
    if (!text) return static_cast<int>(CB_ERR);
    // A negative place means the end, or the sorted place under CBS_SORT; a place given outright
    // is used as it is, even in a sorted list.
    if (at < 0) {
        at = static_cast<int>(s.items.size());
        if (Style(combo) & CBS_SORT) {
            const std::u16string t(text);
            // upper_bound puts a new item behind those equal to it. It relies on the list being in
            // this same folded order already.
            auto it = std::upper_bound(s.items.begin(), s.items.end(), t, [](const std::u16string& a, const Item& b) {
                return std::lexicographical_compare(a.begin(), a.end(), b.text.begin(), b.text.end(),
                                                    [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
            });
            at = static_cast<int>(it - s.items.begin());
        }
    }
    if (at > static_cast<int>(s.items.size())) return static_cast<int>(CB_ERR);
    s.items.insert(s.items.begin() + at, Item{text, 0});
    // Keeps the selection on the same item when a new one goes in at or before it. Without a
    // selection, -1 is below any place and stays.
    if (s.selected >= at) ++s.selected;
    Redraw(combo);
    return at;
}

// Moves the selection by the keyboard while the list is closed.
void Step(HWND combo, ComboState& s, int to) {
    if (s.items.empty()) return;
    // Moves past either end stop at the first or last item. From no selection, a step down goes
    // from -1 to 0.
    to = std::clamp(to, 0, static_cast<int>(s.items.size()) - 1);
    if (to == s.selected) return;
    Select(combo, s, to);
    NotifyParent(combo, CBN_SELCHANGE);
}

// While the list is open, keys move only the highlight, and Enter or F4 turns it into the
// selection. While it is closed, arrows change the selection at once, and the remaining keys go to
// the text field if there is one.
LRESULT Keys(HWND combo, ComboState& s, WPARAM key) {
    const int count = static_cast<int>(s.items.size());
    const int page = VisibleRows(combo, s);
    if (s.open) {
        int h = s.highlight;
        switch (key) {
            case VK_UP: h = std::max(0, h - 1); break;
            case VK_DOWN: h = std::min(count - 1, h + 1); break;
            case VK_PRIOR: h = std::max(0, h - page); break;
            case VK_NEXT: h = std::min(count - 1, h + page); break;
            case VK_HOME: h = 0; break;
            case VK_END: h = count - 1; break;
            case VK_RETURN:
            case VK_F4:
                if (s.highlight >= 0) Pick(combo, s, s.highlight);
                else Close(combo, s, true);
                return 0;
            // Nothing has to be undone, because selected was not touched while the highlight
            // moved.
            case VK_ESCAPE: Close(combo, s, false); return 0;
            default: return 0;
        }
        // With no items, h may have become -1 or 0, neither of which is an item.
        if (count > 0) {
            s.highlight = h;
            Reveal(combo, s, h);
            Redraw(combo);
        }
        return 0;
    }
    if (key == VK_F4 || (key == VK_DOWN && GetKeyState(VK_MENU) < 0)) {
        Open(combo, s);
        return 0;
    }
    const bool editable = Editable(combo);
    switch (key) {
        case VK_UP: Step(combo, s, s.selected - 1); return 0;
        case VK_DOWN: Step(combo, s, s.selected + 1); return 0;
        case VK_PRIOR: Step(combo, s, s.selected - page); return 0;
        case VK_NEXT: Step(combo, s, s.selected + page); return 0;
        default: break;
    }
    // Without an edit field there is no caret to move, so these keys step through the items as
    // well.
    if (!editable) {
        switch (key) {
            case VK_LEFT: Step(combo, s, s.selected - 1); return 0;
            case VK_RIGHT: Step(combo, s, s.selected + 1); return 0;
            case VK_HOME: Step(combo, s, 0); return 0;
            case VK_END: Step(combo, s, count - 1); return 0;
            default: return 0;
        }
    }
    // Key works on a copy of the title, and only EditChanged stores it again.
    std::u16string text = winsys::GetTitle(combo);
    switch (s.field.Key(text, key, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0, false)) {
        case TextField::Result::kChanged: EditChanged(combo, s, text); break;
        case TextField::Result::kMoved: Redraw(combo); break;
        case TextField::Result::kNothing: break;
    }
    return 0;
}

void Paint(HWND combo, const ComboState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(combo, &ps);
    RECT r;
    GetClientRect(combo, &r);
    const bool enabled = (winsys::GetStyle(combo) & WS_DISABLED) == 0;
    FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT button = DropButton(combo);
    InflateRect(&button, 0, -2);
    button.right -= 2;
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE) | (s.open ? DFCS_PUSHED : 0));
    // Ends the text area where the button begins, so that long text does not run under it.
    r.right = button.left;
    InflateRect(&r, -2, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const std::u16string text = winsys::GetTitle(combo);
    // An open list has its own highlight, so the closed field then shows neither band nor caret.
    const bool focused = winsys::GetFocus() == combo && enabled && !s.open;
    if (focused && !Editable(combo) && !text.empty()) {
        // A focused list shows its choice highlighted.
        const LONG height = WindowFontUnits(combo).cy;
        // The band is a line high with one pixel more above and below, centred in the field: a 16
        // pixel line in a 20 pixel area gives a band from 1 to 19. It is cut off at the button.
        const RECT band{r.left, r.top + (r.bottom - r.top - height) / 2 - 1,
                        std::min(r.right, r.left + TextWidthIn(combo, text) + 4),
                        r.top + (r.bottom - r.top + height) / 2 + 1};
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    RECT shown = r;
    if (focused && !Editable(combo)) shown.left += 2;
    DrawTextW(dc, text.c_str(), -1, &shown, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused && Editable(combo)) {
        // The field's selection, else its caret, as an edit control shows them.
        s.field.PaintSelection(dc, combo, r, r.left, text);
    }
    EndPaint(combo, &ps);
}

// The open list, for a back end that shows it as a window of its own.
RECT ListRect(HWND combo, const ComboState& s) {
    const LONG top = FieldHeight(combo);
    return {0, top, ClientSize(combo).cx, top + VisibleRows(combo, s) * ItemHeight(combo)};
}

void PaintList(HWND combo, const ComboState& s, winsys::Painter& painter) {
    const RECT all = ListRect(combo, s);
    painter.Control(winsys::Painter::Part::kList, {all.left, all.top, all.right, all.bottom}, 0);
    const winsys::Font font = WindowFont(combo);
    const int rows = VisibleRows(combo, s);
    // Both limits are needed: rows is 1 even for an empty list, and the items may run out before
    // the rows do.
    for (int row = 0; row < rows && s.top + row < static_cast<int>(s.items.size()); ++row) {
        const int item = s.top + row;
        RECT r = ItemRect(combo, s, item);
        InflateRect(&r, -1, 0);
        const bool lit = item == s.highlight;
        if (lit) painter.Control(winsys::Painter::Part::kListRow, {r.left, r.top, r.right, r.bottom}, 0);
        painter.Text({r.left + 4, r.top, r.right - 2, r.bottom}, s.items[size_t(item)].text, font,
                     lit ? painter.SelectedTextColour() : GetSysColor(COLOR_WINDOWTEXT),
                     winsys::text::kVCentre | winsys::text::kSingleLine | winsys::text::kNoPrefix);
    }
}

// Shrinks the window to its closed field. dropHeight must have been taken from the creation height
// by then, as the window no longer shows it.
void Fit(HWND combo) {
    winsys::Rect r = winsys::GetRect(combo);
    r.bottom = r.top + FieldHeight(combo);
    winsys::SetRect(combo, r);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        if (WindowData* data = internal::Find(combo); data && !data->control) {
            auto state = std::make_unique<ComboState>();
            // The only place where the full height of field and list is known, because WM_CREATE
            // shrinks the window afterwards.
            state->dropHeight = reinterpret_cast<const CREATESTRUCTW*>(lParam)->cy;
            data->control = std::move(state);
        }
        return DefWindowProcW(combo, message, wParam, lParam);
    }
    ComboState* s = State<ComboState>(combo);
    if (!s) return DefWindowProcW(combo, message, wParam, lParam);
    const bool editable = Editable(combo);
    // Taken before the message is handled, so the cases that add or remove items have to allow for
    // it being the old count.
    const int count = static_cast<int>(s->items.size());
    auto valid = [&](WPARAM i) { return static_cast<LONG_PTR>(i) >= 0 && static_cast<int>(i) < count; };
    switch (message) {
        case WM_CREATE: Fit(combo); return 0;
        case WM_SETFONT: {
            // The default handling comes first, since Fit measures the field with the window's new
            // font.
            const LRESULT result = DefWindowProcW(combo, message, wParam, lParam);
            Fit(combo);
            return result;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | (editable ? DLGC_HASSETSEL : 0);
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            // While the list is open it claims Enter and Escape for itself; otherwise the dialog
            // would take them for its default and cancel buttons.
            if (s->open && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_LBUTTONDOWN: {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            winsys::SetFocus(combo);
            if (s->open) {
                const int item = ItemAt(combo, *s, p);
                if (item >= 0) {
                    // The press only highlights; the choice is made when the mouse button is let
                    // go.
                    s->highlight = item;
                    s->pressedInList = true;
                    Redraw(combo);
                } else {
                    Close(combo, *s, false);
                }
                return 0;
            }
            const RECT button = DropButton(combo);
            if (!editable || PtInRect(&button, p)) {
                Open(combo, *s);
            } else {
                // Guesses the caret's place from the average character width: at 8 pixels a
                // character, x = 30 gives (30 - 4) / 8 = 3. Place then gets at most the length of
                // the text.
                const long at = (p.x - 4) / std::max<LONG>(1, WindowFontUnits(combo).cx);
                s->field.Place(std::min<size_t>(at < 0 ? 0 : size_t(at), winsys::GetTitle(combo).size()));
                Redraw(combo);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            // A release counts only after a press on an item, so letting go after the click that
            // opened the list picks nothing.
            if (!s->open || !s->pressedInList) return 0;
            s->pressedInList = false;
            const int item = ItemAt(combo, *s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // The item under the release is picked, even if the press was on another. A release
            // off the list leaves it open.
            if (item >= 0) Pick(combo, *s, item);
            return 0;
        }
        case WM_KEYDOWN: return Keys(combo, *s, wParam);
        case WM_CHAR: {
            const char16_t c = static_cast<char16_t>(wParam);
            // Keys such as Backspace and Enter also arrive as control characters; they are dropped
            // here, as Keys has dealt with the key itself.
            if (c < 0x20 || c == 0x7F) return 0;
            if (!editable) {
                const std::u16string prefix(1, c);
                // The search begins behind the current item, so typing a letter again goes on to
                // the next match: in Apple, Bean, Avocado, "a" leads from item 0 to 2 and then
                // back to 0.
                const int item = FindItem(*s, static_cast<WPARAM>(s->open ? s->highlight : s->selected), prefix, false);
                if (item < 0) return 0;
                if (s->open) {
                    s->highlight = item;
                    Reveal(combo, *s, item);
                    Redraw(combo);
                } else {
                    Step(combo, *s, item);
                }
                return 0;
            }
            std::u16string text = winsys::GetTitle(combo);
            if (s->field.Insert(text, std::u16string_view(&c, 1), s->limit)) EditChanged(combo, *s, text);
            return 0;
        }
        case WM_SETFOCUS:
            Redraw(combo);
            NotifyParent(combo, CBN_SETFOCUS);
            return 0;
        case WM_MOUSEWHEEL: {
            // The wheel scrolls an open list three rows a notch, and steps a closed one.
            const int notches = static_cast<short>(HIWORD(wParam)) / 120;
            if (notches == 0 || s->items.empty()) return 0;
            if (!s->open) {
                Step(combo, *s, s->selected - notches);
                return 0;
            }
            const int rows = VisibleRows(combo, *s);
            s->top = std::clamp(s->top - 3 * notches, 0, std::max(0, static_cast<int>(s->items.size()) - rows));
            Redraw(combo);
            return 0;
        }
        case WM_KILLFOCUS:
            Close(combo, *s, false);
            Redraw(combo);
            NotifyParent(combo, CBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            // A disabled control must not keep its list open.
            if (!wParam) Close(combo, *s, false);
            Redraw(combo);
            return 0;
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            const std::u16string t = text ? text : u"";
            if (editable) {
                ShowText(combo, *s, t);
                return TRUE;
            }
            // A list without an edit field can only show one of its items, so other text is
            // refused and the selection stays.
            const int item = FindItem(*s, static_cast<WPARAM>(-1), t, true);
            if (item < 0) return CB_ERR;
            Select(combo, *s, item);
            return TRUE;
        }
        case CB_ADDSTRING: return Insert(combo, *s, -1, reinterpret_cast<LPCWSTR>(lParam));
        case CB_INSERTSTRING:
            // A negative index is turned into the count, because Insert takes a negative one as
            // the request for the sorted place.
            return Insert(combo, *s,
                          static_cast<LONG_PTR>(wParam) < 0 ? static_cast<int>(count) : static_cast<int>(wParam),
                          reinterpret_cast<LPCWSTR>(lParam));
        case CB_DELETESTRING:
            if (!valid(wParam)) return CB_ERR;
            s->items.erase(s->items.begin() + static_cast<ptrdiff_t>(wParam));
            if (s->selected == static_cast<int>(wParam)) {
                s->selected = -1;
                // The field must not go on showing an item that is gone. An edit field keeps its
                // text, which now belongs to the person.
                if (!editable) ShowText(combo, *s, u"");
            } else if (s->selected > static_cast<int>(wParam)) {
                --s->selected;
            }
            // count is from before the removal, so the last index left is count - 2: deleting one
            // of three items brings a top of 2 down to 1.
            s->top = std::min(s->top, std::max(0, count - 2));
            Redraw(combo);
            return count - 1;
        case CB_RESETCONTENT:
            s->items.clear();
            s->selected = s->highlight = -1;
            s->top = 0;
            ShowText(combo, *s, u"");
            return CB_OKAY;
        case CB_GETCOUNT: return count;
        case CB_GETCURSEL: return s->selected;
        case CB_SETCURSEL:
            if (!valid(wParam)) {
                // An index out of range, -1 as a rule, clears the selection, and CB_ERR is the
                // answer even though the clearing worked.
                Select(combo, *s, -1);
                return CB_ERR;
            }
            Select(combo, *s, static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        case CB_GETLBTEXT: {
            if (!valid(wParam)) return CB_ERR;
            const std::u16string& text = s->items[wParam].text;
            // The buffer must have room for the text and a closing zero, one more than
            // CB_GETLBTEXTLEN reports. A null buffer just yields the length.
            if (auto* buffer = reinterpret_cast<LPWSTR>(lParam)) {
                std::copy(text.begin(), text.end(), buffer);
                buffer[text.size()] = 0;
            }
            return static_cast<LRESULT>(text.size());
        }
        case CB_GETLBTEXTLEN: return valid(wParam) ? static_cast<LRESULT>(s->items[wParam].text.size()) : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid(wParam)) return CB_ERR;
            s->items[wParam].data = lParam;
            return CB_OKAY;
        // A stored value of -1 looks the same as CB_ERR to the caller.
        case CB_GETITEMDATA: return valid(wParam) ? s->items[wParam].data : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            if (!text || count == 0) return CB_ERR;
            // wParam is the item to search behind, with -1 for the whole list. Only
            // CB_FINDSTRINGEXACT compares whole texts; the other two accept a beginning.
            const int item = FindItem(*s, wParam, text, message == CB_FINDSTRINGEXACT);
            if (message == CB_SELECTSTRING && item >= 0) Select(combo, *s, item);
            return item;
        }
        case CB_SHOWDROPDOWN:
            if (wParam) Open(combo, *s);
            else Close(combo, *s, false);
            return TRUE;
        case CB_GETDROPPEDSTATE: return s->open ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* rect = reinterpret_cast<LPRECT>(lParam);
            if (!rect) return CB_ERR;
            GetWindowRect(combo, rect);
            // The window itself covers only the field, so the list's share is added from the
            // creation height.
            rect->bottom = rect->top + s->dropHeight;
            return CB_OKAY;
        }
        case CB_GETITEMHEIGHT: return static_cast<LONG_PTR>(wParam) == -1 ? FieldHeight(combo) : ItemHeight(combo);
        case CB_GETTOPINDEX: return s->top;
        case CB_GETEDITSEL: {
            if (!editable) return CB_ERR;
            const DWORD start = static_cast<DWORD>(s->field.Start()), end = static_cast<DWORD>(s->field.End());
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
            // The packed answer has 16 bits for each end and stops at 0xFFFF; the two pointers get
            // the full values.
            return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                            static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
        }
        case CB_SETEDITSEL:
        case EM_SETSEL: {
            if (!editable) return CB_ERR;
            WPARAM start = wParam;
            LPARAM end = lParam;
            if (message == CB_SETEDITSEL) {
                // CB_SETEDITSEL packs both ends into lParam as signed 16-bit numbers, while
                // EM_SETSEL has them in wParam and lParam. Widening with the sign keeps a -1
                // intact: 0xFFFF0000 gives start 0 and end -1.
                start = static_cast<WPARAM>(
                    static_cast<LONG_PTR>(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)))));
                end = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            }
            s->field.Select(start, end, winsys::GetTitle(combo).size());
            Redraw(combo);
            return TRUE;
        }
        case CB_LIMITTEXT:
            if (!editable) return CB_ERR;
            // Zero brings back the default limit. The limit holds for typed characters; text set
            // by WM_SETTEXT is not cut to it.
            s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
            return TRUE;
        case winsys::msg::kGetItemText: {
            auto* text = reinterpret_cast<std::u16string*>(lParam);
            if (!valid(wParam) || !text) return 0;
            *text = s->items[size_t(wParam)].text;
            return 1;
        }
        case winsys::msg::kFindItem: {
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            if (!text) return -1;
            // Blanks at both ends are ignored, but case counts here, unlike in FindItem.
            const std::u16string_view wanted = Trimmed(text);
            for (int i = 0; i < count; ++i)
                if (Trimmed(s->items[size_t(i)].text) == wanted) return i;
            return -1;
        }
        case winsys::msg::kGetItemRect: {
            auto* rect = reinterpret_cast<winsys::Rect*>(lParam);
            if (!s->open || !valid(wParam) || !rect) return 0;
            // Scrolls the item into view first, so that the rectangle returned lies within the
            // rows shown.
            Reveal(combo, *s, static_cast<int>(wParam));
            const RECT r = ItemRect(combo, *s, static_cast<int>(wParam));
            *rect = {r.left, r.top, r.right, r.bottom};
            return 1;
        }
        case winsys::msg::kIsListOpen: return s->open ? 1 : 0;
        case winsys::msg::kGetOpenRect: {
            auto* rect = reinterpret_cast<winsys::Rect*>(lParam);
            if (!rect) return 0;
            const SIZE size = ClientSize(combo);
            // The area where a click opens the list, as WM_LBUTTONDOWN decides it: just the button
            // beside an edit field, otherwise the whole control.
            const RECT r = editable ? DropButton(combo) : RECT{0, 0, size.cx, size.cy};
            *rect = {r.left, r.top, r.right, r.bottom};
            return 1;
        }
        case WM_PAINT: Paint(combo, *s); return 0;
        case winsys::msg::kGetListRect: {
            auto* rect = reinterpret_cast<winsys::Rect*>(lParam);
            // A closed list has no rectangle, and 0 tells the caller so without touching its
            // memory.
            if (!s->open || !rect) return 0;
            const RECT r = ListRect(combo, *s);
            *rect = {r.left, r.top, r.right, r.bottom};
            return 1;
        }
        case winsys::msg::kPaintOn:
            if (wParam != 1 || !s->open || !lParam) return 0;
            PaintList(combo, *s, *reinterpret_cast<winsys::Painter*>(lParam));
            return 1;
        default: return DefWindowProcW(combo, message, wParam, lParam);
    }
}

}  // namespace win32::internal
