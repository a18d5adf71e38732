/*
 * Picks one comparison function for the sort key and hands it to qsort, which reorders the record
 * pointers inside the list's own array; the records themselves do not move.
 */
#include "model/comment_sort.h"

#include <cstdlib>

namespace annotix {
namespace {

template <class T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int TieBreak(const CommentRecord& a, const CommentRecord& b) { return Order(a.annotIndex, b.annotIndex); }

// `rect` holds left, right, top, bottom, so index 2 is the top edge. A rotated record uses its
// stored /Rect top instead, unless that is 0.
float TopEdge(const CommentRecord& r) {
    return (r.rotation != 0 && r.storedRectTop != 0) ? r.storedRectTop : r.rect[2];
}

// Null entries, which no collection makes, go last instead of being read.
template <int (*Key)(const CommentRecord&, const CommentRecord&)>
int Compare(const void* left, const void* right) {
    const auto* a = *static_cast<const CommentRecord* const*>(left);
    const auto* b = *static_cast<const CommentRecord* const*>(right);
    // False orders before true: when only `a` is null, Order(true, false) gives 1 and it goes
    // last; two nulls tie.
    if (!a || !b) return Order(a == nullptr, b == nullptr);
    const int key = Key(*a, *b);
    return key != 0 ? key : TieBreak(*a, *b);
}

int ByAuthor(const CommentRecord& a, const CommentRecord& b) { return Order(a.author, b.author); }
int ByDate(const CommentRecord& a, const CommentRecord& b) { return Order(a.modDate, b.modDate); }
// Arguments are swapped because PDF y grows upwards: for tops 700 and 500, Order(500, 700) is -1,
// so 700 comes first.
int ByTop(const CommentRecord& a, const CommentRecord& b) { return Order(TopEdge(b), TopEdge(a)); }
int ByType(const CommentRecord& a, const CommentRecord& b) { return Order(a.type, b.type); }

}  // namespace

void SortComments(CommentList* list, int32_t sortBy) {
    if (!list || list->GetSize() < 2) return;
    int (*compare)(const void*, const void*) = nullptr;
    switch (sortBy) {
        case kSortByAuthor: compare = &Compare<ByAuthor>; break;
        case kSortByDate: compare = &Compare<ByDate>; break;
        case kSortByPage: compare = &Compare<ByTop>; break;
        case kSortByType: compare = &Compare<ByType>; break;
        default: return;
    }
    std::qsort(list->GetData(), static_cast<size_t>(list->GetSize()), sizeof(void*), compare);
}

}  // namespace annotix
