/*
 * Keeps an ordered range of page indexes, cuts it to the page count its caller passes, and creates
 * each page object the first time it is asked for.
 */
#include "app/page_view.h"

#include <algorithm>
#include <utility>

namespace editor {

bool ShownPages::SetVisible(int32_t first, int32_t last) {
    if (first < 0 || last < 0) return false;
    if (first > last) std::swap(first, last);
    first_ = first;
    last_ = last;
    return true;
}

int32_t ShownPages::CountVisible(int32_t pageCount) const {
    if (pageCount <= 0 || first_ >= pageCount) return 0;
    // Range 2 to 9 in a document of 5 pages gives min(9, 4) - 2 + 1 = 3.
    return std::min(last_, pageCount - 1) - first_ + 1;
}

ShownPage* ShownPages::Visible(int32_t index, int32_t pageCount) {
    if (index < 0 || index >= CountVisible(pageCount)) return nullptr;
    const int32_t page = first_ + index;
    auto& slot = pages_[page];
    if (!slot) slot = std::make_unique<ShownPage>(page);
    return slot.get();
}

bool ShownPages::Owns(const ShownPage* page) const {
    // Compared by address only: the handle may be no page at all.
    for (const auto& [index, shown] : pages_)
        if (shown.get() == page) return page != nullptr;
    return false;
}

}  // namespace editor
