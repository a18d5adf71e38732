// A drop-down list, optionally with an edit field. The edit field keeps its
// caret at the end: typing appends, or replaces the text when all of it is
// selected (Ctrl+A); that is all the editing a person needs here.
#include <algorithm>
#include <string>

#include "wexel/text_match.h"
#include "wexel/widgets.h"

namespace Wexel {
namespace {

// The width is fixed in window units and is not scaled by this code; OpenRect uses it for drawing
// the drop button's area and for hit testing alike.
constexpr int32_t kDropButtonWidth = 20;

// Characters beyond U+FFFF take two UTF-16 units, a high surrogate followed by a low one.
// Backspace uses these tests to remove such a pair as one character.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The item whose text is exactly text; -1 when none is.
template <typename Items>
int32_t ExactItem(const Items& items, const std::u16string& text) {
    // The search runs from the front, so of several items with equal text the lowest index is
    // returned. The comparison is case-sensitive.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

void ComboBox::SetNumberInput(int32_t step, int32_t minimum, int32_t maximum) {
    numberInput_ = true;
    step_ = step;
    // Swapped bounds are put in order, because std::clamp in StepNumber requires the lower bound
    // not to exceed the upper. Bounds given as 10 and 0 become 0 to 10.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
}

int32_t ComboBox::AddItem(const std::u16string& text, ItemValue value) {
    items_.push_back(Item{text, std::move(value)});
    return GetItemCount() - 1;
}

std::u16string ComboBox::GetItemText(int32_t item) const {
    return item >= 0 && item < GetItemCount() ? items_[static_cast<size_t>(item)].text : std::u16string();
}

// An index out of range, -1 included, clears both the selection and the text. A change made
// through here or SetText is offered to nobody; only changes by the user raise events.
void ComboBox::SetCurSel(int32_t item) {
    const bool valid = item >= 0 && item < GetItemCount();
    selected_ = valid ? item : -1;
    text_ = valid ? items_[static_cast<size_t>(item)].text : std::u16string();
    allSelected_ = false;
    MirrorText();
}

void ComboBox::SetText(const std::u16string& text) {
    text_ = text;
    allSelected_ = false;
    // The selection follows the text: a text equal to an item selects that item, and free text
    // leaves -1.
    selected_ = ExactItem(items_, text_);
    MirrorText();
}

// The window's title is a copy of text_ for the window system. Whoever changes text_ must call
// this afterwards, or the two drift apart.
void ComboBox::MirrorText() { winsys::SetTitle(GetHandle(), text_); }

winsys::Rect ComboBox::ClientRect() const {
    const winsys::Rect r = winsys::GetRect(GetHandle());
    return {0, 0, r.Width(), r.Height()};
}

winsys::Rect ComboBox::OpenRect() const {
    const winsys::Rect client = ClientRect();
    // A control narrower than the button is button all over. At 100 by 24 the button is {80, 0,
    // 100, 24}.
    if (client.right < kDropButtonWidth) return client;
    return {client.right - kDropButtonWidth, 0, client.right, client.bottom};
}

// The open list hangs below the control, one row of the control's height per item.
winsys::Rect ComboBox::ListItemRect(int32_t item) const {
    const winsys::Rect client = ClientRect();
    // A row is at least one unit high, so the items of a control without height still get distinct
    // rectangles. With a height of 24, item 2 reaches from 72 to 96, in the control's client
    // coordinates.
    const int32_t row = std::max(1, client.bottom);
    return {0, client.bottom + item * row, std::max(1, client.right), client.bottom + (item + 1) * row};
}

winsys::Rect ComboBox::ListRect() const {
    const winsys::Rect first = ListItemRect(0);
    return {first.left, first.top, first.right, ListItemRect(GetItemCount() - 1).bottom};
}

// The index must be valid; it is not checked here. Selection, text and title are all updated
// before the first event, so handlers read the new state. A refused Offer suppresses only the
// matching callback, not the change itself.
void ComboBox::PickByUser(int32_t item) {
    open_ = false;
    selected_ = item;
    text_ = items_[static_cast<size_t>(item)].text;
    allSelected_ = false;
    MirrorText();
    if (Offer(Event(kEventSelectionChanged, item)) && onSelect_) {
        // The callback is copied so that it may replace or clear onSelect_ without destroying the
        // function that is still running. The same holds for onText_.
        const std::function<void()> handler = onSelect_;
        handler();
    }
    if (Offer(Event(kEventTextChanged)) && onText_) {
        const std::function<void()> handler = onText_;
        handler();
    }
}

// Callers change text_ first. The selection is worked out anew, but only the text event is
// offered, even when the selected item changes with it.
void ComboBox::TextChangedByUser() {
    allSelected_ = false;
    selected_ = ExactItem(items_, text_);
    MirrorText();
    if (Offer(Event(kEventTextChanged)) && onText_) {
        const std::function<void()> handler = onText_;
        handler();
    }
}

void ComboBox::OnButtonDown(winsys::Point point) {
    if (open_) {
        // The rows lie outside the client area, so an open list gets the click first. A click that
        // hits no row just closes the list, which is also how the drop button closes it.
        for (int32_t i = 0; i < GetItemCount(); ++i) {
            if (ListItemRect(i).Contains(point)) {
                PickByUser(i);
                return;
            }
        }
        open_ = false;
        return;
    }
    if (!editable_ || OpenRect().Contains(point)) open_ = true;
    else allSelected_ = false;  // a click in the edit field puts the caret back at the end
}

void ComboBox::OnKeyDown(uint32_t keyCode) {
    if (keyCode == 'A' && editable_ && winsys::IsKeyDown(winsys::key::kControl)) {
        allSelected_ = !text_.empty();
    } else if (keyCode == winsys::key::kBack && editable_) {
        // Nothing was removed, so no text event is raised.
        if (text_.empty()) return;
        if (allSelected_) {
            text_.clear();
        } else {
            // Cutting only the low half would leave a lone surrogate, which is invalid UTF-16. A
            // letter followed by an emoji has three units and keeps one.
            const bool pair =
                text_.size() >= 2 && IsLowSurrogate(text_.back()) && IsHighSurrogate(text_[text_.size() - 2]);
            text_.resize(text_.size() - (pair ? 2 : 1));
        }
        TextChangedByUser();
    } else if ((keyCode == winsys::key::kUp || keyCode == winsys::key::kDown) && numberInput_) {
        // Number input comes before the items: when it is on, the arrow keys step the value and do
        // not walk the list.
        StepNumber(keyCode == winsys::key::kUp ? 1 : -1);
    } else if ((keyCode == winsys::key::kUp || keyCode == winsys::key::kDown) && !items_.empty()) {
        // The previous or next item, picked as a click on it picks it; an open list stays open.
        const int32_t next =
            selected_ < 0 ? 0 : std::clamp(selected_ + (keyCode == winsys::key::kUp ? -1 : 1), 0, GetItemCount() - 1);
        // At either end the clamp yields the current item again, so the key raises no events.
        // Without a selection both keys pick item 0.
        if (next == selected_) return;
        // PickByUser closes the list, so its state is saved and put back afterwards.
        const bool wasOpen = open_;
        PickByUser(next);
        open_ = wasOpen;
    }
}

void ComboBox::OnChar(char16_t unit) {
    // Control characters arrive as key presses (Backspace, Ctrl+A) and are handled there.
    if (!editable_ || unit < 0x20 || unit == 0x7F) return;
    // Typing over a full selection replaces it; TextChangedByUser then drops the selection flag.
    if (allSelected_) text_.clear();
    text_.push_back(unit);
    TextChangedByUser();
}

// Steps the number at the start of the text and keeps what follows it: "12 pt" with step 1 becomes
// "13 pt" on Up.
void ComboBox::StepNumber(int32_t direction) {
    size_t end = text_.starts_with(u'-') ? 1 : 0;
    const size_t digitsStart = end;
    int64_t value = 0;
    while (end < text_.size() && text_[end] >= u'0' && text_[end] <= u'9') {
        // The cap keeps a long run of digits from overflowing int64_t, yet lies far beyond any
        // int32_t bound, so the clamp below still ends at the right limit.
        value = std::min<int64_t>(value * 10 + (text_[end] - u'0'), int64_t{1} << 40);
        ++end;
    }
    const bool hasNumber = end > digitsStart;
    // With no digits the value counts from 0, so "abc" with step 5 and range 1 to 10 becomes "5"
    // on Up.
    if (!hasNumber) end = text_.size();  // no number to step: the stepped value replaces the text
    if (hasNumber && digitsStart == 1) value = -value;
    // The sum is formed in 64 bits and then forced into the range, so "500" with a maximum of 100
    // becomes "100" whichever key was pressed.
    value = std::clamp<int64_t>(value + int64_t{direction} * step_, minimum_, maximum_);
    const std::string digits = std::to_string(value);
    std::u16string stepped(digits.begin(), digits.end());
    stepped += text_.substr(end);
    // At a limit the text usually stays the same, and then no event is raised.
    if (stepped == text_) return;
    text_ = std::move(stepped);
    TextChangedByUser();
}

intptr_t ComboBox::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // What wParam and lParam hold depends on the message, so rect and item may be used only in the
    // cases that carry a rectangle or an index.
    winsys::Rect* rect = reinterpret_cast<winsys::Rect*>(lParam);
    const int32_t item = static_cast<int32_t>(wParam);
    switch (message) {
        case winsys::msg::kLButtonDown:
            if (!IsEnabled()) return 0;
            TakeFocus();
            OnButtonDown(winsys::PointFrom(lParam));
            return 0;
        case winsys::msg::kKeyDown:
            if (IsEnabled() && OfferKey(message, wParam)) OnKeyDown(static_cast<uint32_t>(wParam));
            return 0;
        case winsys::msg::kChar:
            if (IsEnabled()) OnChar(static_cast<char16_t>(wParam));
            return 0;
        case winsys::msg::kKillFocus:
            open_ = false;
            allSelected_ = false;
            // The base class must see the loss of focus too, hence no return here.
            break;
        case winsys::msg::kGetItemText:
            if (item < 0 || item >= GetItemCount() || lParam == 0) return 0;
            *reinterpret_cast<std::u16string*>(lParam) = items_[static_cast<size_t>(item)].text;
            return 1;
        case winsys::msg::kFindItem:
            return FindItemText(lParam, GetItemCount(), [this](int32_t i) -> const std::u16string& {
                return items_[static_cast<size_t>(i)].text;
            });
        case winsys::msg::kGetItemRect:
            // Row rectangles are given even while the list is closed, whereas kGetListRect answers
            // only for an open list with items.
            if (item < 0 || item >= GetItemCount() || !rect) return 0;
            *rect = ListItemRect(item);
            return 1;
        case winsys::msg::kIsListOpen: return open_ ? 1 : 0;
        case winsys::msg::kGetOpenRect:
            if (!rect) return 0;
            *rect = OpenRect();
            return 1;
        case winsys::msg::kGetListRect:
            if (!open_ || items_.empty() || !rect) return 0;
            *rect = ListRect();
            return 1;
        default: break;
    }
    return BaseGUIObject::HandleMessage(message, wParam, lParam);
}

}  // namespace Wexel
