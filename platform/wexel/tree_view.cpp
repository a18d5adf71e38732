// A flat list of rows with optional check boxes. Whether a row shows a check
// box is the item's own choice (AddItem); the style bits are kept for the
// caller and do not change behaviour.
#include <algorithm>
#include <string_view>

#include "wexel/text_match.h"
#include "wexel/widgets.h"

namespace Wexel {
namespace {

constexpr int32_t kMargin = 4;
constexpr int32_t kMaxCheckSize = 16;

}  // namespace

// The height stays at least 1 because VisibleRows and ItemAtPoint divide by it.
void TreeView::SetItemHeight(int32_t height) { itemHeight_ = std::max(1, height); }

void TreeView::SetSelectionColors(uint32_t text, uint32_t background) {
    selectionText_ = text;
    selectionBackground_ = background;
}

int32_t TreeView::AddItem(const std::u16string& text, bool hasCheckBox, ItemValue value) {
    items_.push_back(Item{text, hasCheckBox, false, std::move(value)});
    return GetItemCount() - 1;
}

// The range check the other methods rely on: null for an index outside the list, including the -1
// that stands for no selection. Adding an item may move the storage, so the pointer must not be
// kept across AddItem.
const TreeView::Item* TreeView::ItemAt(int32_t item) const {
    return item >= 0 && item < GetItemCount() ? &items_[static_cast<size_t>(item)] : nullptr;
}

std::u16string TreeView::GetItemText(int32_t item) const {
    const Item* found = ItemAt(item);
    return found ? found->text : std::u16string();
}

bool TreeView::IsItemChecked(int32_t item) const {
    const Item* found = ItemAt(item);
    return found && found->checked;
}

// Ignores rows without a check box. ToggleByUser's callers check the same, so such rows stay
// unchecked and GetCheckedItems need not test hasCheckBox.
void TreeView::SetItemChecked(int32_t item, bool checked) {
    if (const Item* found = ItemAt(item); found && found->hasCheckBox)
        items_[static_cast<size_t>(item)].checked = checked;
}

std::vector<int32_t> TreeView::GetCheckedItems() const {
    std::vector<int32_t> checked;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (items_[static_cast<size_t>(i)].checked) checked.push_back(i);
    return checked;
}

// An index outside the list clears the selection.
void TreeView::SelectItem(int32_t item) {
    selected_ = ItemAt(item) ? item : -1;
    if (selected_ >= 0) ScrollIntoView(selected_);
}

// Counts whole rows: a window 110 high with rows of 20 gives 5. The minimum of 1 keeps
// ScrollIntoView working in a window lower than one row.
int32_t TreeView::VisibleRows() const { return std::max(1, winsys::GetRect(GetHandle()).Height() / itemHeight_); }

// Scrolls no further than needed: with 5 rows shown from row 0, item 7 makes row 3 the first, so
// rows 3 to 7 show.
void TreeView::ScrollIntoView(int32_t item) {
    const int32_t rows = VisibleRows();
    if (item < firstShown_) firstShown_ = item;
    else if (item >= firstShown_ + rows) firstShown_ = item - rows + 1;
}

int32_t TreeView::ItemAtPoint(winsys::Point point) const {
    // A negative y must be refused before the division, which rounds toward zero: -5 / 20 would
    // give the first shown row.
    if (point.y < 0 || point.x < 0 || point.x >= winsys::GetRect(GetHandle()).Width()) return -1;
    const int32_t item = firstShown_ + point.y / itemHeight_;
    return ItemAt(item) ? item : -1;
}

// The part of the row right of its check box: where a click selects.
winsys::Rect TreeView::ItemRect(int32_t item) const {
    const int32_t top = (item - firstShown_) * itemHeight_;
    // The item must exist; HandleMessage checks that before asking for the rectangle.
    const int32_t left = ItemAt(item)->hasCheckBox ? CheckRect(item).right + kMargin : kMargin;
    // Keeps the rectangle at least one pixel wide in a very narrow window.
    const int32_t right = std::max(left + 1, winsys::GetRect(GetHandle()).Width());
    return {left, top, right, top + itemHeight_};
}

winsys::Rect TreeView::CheckRect(int32_t item) const {
    // With rows of 20 the box is 16 wide, starts 2 below the row's top and spans x 4 to 20, so
    // ItemRect begins at 24.
    const int32_t size = std::clamp(itemHeight_ - kMargin, 1, kMaxCheckSize);
    const int32_t top = (item - firstShown_) * itemHeight_ + (itemHeight_ - size) / 2;
    return {kMargin, top, kMargin + size, top + size};
}

// Needs a valid index of a row with a check box. The check flips before the event is offered, so
// the event procedure sees the new state; consuming the event skips the handler but does not flip
// it back.
void TreeView::ToggleByUser(int32_t item) {
    Item& changed = items_[static_cast<size_t>(item)];
    changed.checked = !changed.checked;
    if (!Offer(Event(kEventCheckChanged, item)) || !onCheck_) return;
    // Calling a copy keeps the running function alive even if it installs another handler.
    const std::function<void(int32_t)> handler = onCheck_;
    handler(item);
}

void TreeView::SelectByUser(int32_t item) {
    // Done before the comparison, so that choosing the selected row again still brings it back
    // into view.
    ScrollIntoView(item);
    if (item == selected_) return;
    selected_ = item;
    Offer(Event(kEventSelectionChanged, item));
}

intptr_t TreeView::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Both conversions are made before the message is known and mean something only in the item
    // cases; for a click, lParam carries the point instead.
    const int32_t item = static_cast<int32_t>(wParam);
    winsys::Rect* rect = reinterpret_cast<winsys::Rect*>(lParam);
    switch (message) {
        case winsys::msg::kLButtonDown: {
            if (!IsEnabled()) return 0;
            TakeFocus();
            const winsys::Point point = winsys::PointFrom(lParam);
            const int32_t hit = ItemAtPoint(point);
            if (hit < 0) return 0;
            if (ItemAt(hit)->hasCheckBox && CheckRect(hit).Contains(point)) ToggleByUser(hit);
            else SelectByUser(hit);
            return 0;
        }
        case winsys::msg::kKeyDown:
            if (!OfferKey(message, wParam) || items_.empty()) return 0;
            if (wParam == winsys::key::kSpace) {
                if (const Item* selected = ItemAt(selected_); selected && selected->hasCheckBox)
                    ToggleByUser(selected_);
            } else if (wParam == winsys::key::kUp || wParam == winsys::key::kDown) {
                const int32_t step = wParam == winsys::key::kUp ? -1 : 1;
                // Without a selection either arrow picks the first row; at the ends the clamp
                // keeps the selection where it is.
                SelectByUser(selected_ < 0 ? 0 : std::clamp(selected_ + step, 0, GetItemCount() - 1));
            }
            return 0;
        case winsys::msg::kGetItemText:
            if (!ItemAt(item) || lParam == 0) return 0;
            *reinterpret_cast<std::u16string*>(lParam) = ItemAt(item)->text;
            return 1;
        case winsys::msg::kFindItem:
            return FindItemText(lParam, GetItemCount(), [this](int32_t i) -> const std::u16string& {
                return items_[static_cast<size_t>(i)].text;
            });
        case winsys::msg::kGetItemRect:
            if (!ItemAt(item) || !rect) return 0;
            // Scrolling comes first because the rectangle is computed from the first shown row and
            // would otherwise lie outside the window for a hidden one.
            ScrollIntoView(item);
            *rect = ItemRect(item);
            return 1;
        case winsys::msg::kGetItemCheckRect:
            if (!ItemAt(item) || !ItemAt(item)->hasCheckBox || !rect) return 0;
            ScrollIntoView(item);
            *rect = CheckRect(item);
            return 1;
        case winsys::msg::kGetCheck:
            // -1 tells a missing item or check box apart from an unchecked one, which gives 0.
            if (!ItemAt(item) || !ItemAt(item)->hasCheckBox) return -1;
            return ItemAt(item)->checked ? 1 : 0;
        default: return BaseGUIObject::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace Wexel
