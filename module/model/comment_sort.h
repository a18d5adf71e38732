// Ordering of a list of top-level comments by the user's sort key.
#pragma once

#include <cstdint>

#include "model/comment_record.h"

namespace annotix {

// Values of SummaryOptions.sortBy.
enum SortKey : int32_t {
    kSortByAuthor = 0,
    kSortByDate = 1,
    kSortByPage = 2,  // top to bottom on the page
    kSortByType = 3,
};

// Sorts in place (unstable, qsort); equal keys fall back to annotIndex.
// Any other sortBy leaves the list as it is. Replies keep their order.
void SortComments(CommentList* list, int32_t sortBy);

}  // namespace annotix
