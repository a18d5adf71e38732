#include "model/comment_record.h"

#include <unordered_set>
#include <vector>

namespace annotix {

CommentRecord* NewCommentRecord() { return new CommentRecord(); }

void FreeCommentRecord(CommentRecord* record) {
    if (!record) return;
    if (record->replies.IsEmpty() && record->reviewStates.IsEmpty()) {
        delete record;
        return;
    }
    // A record reached twice (a list that holds it twice, or a tree that was
    // linked into a loop) is still freed once.
    std::unordered_set<CommentRecord*> seen;
    std::vector<CommentRecord*> pending{record};
    std::vector<CommentRecord*> order;
    while (!pending.empty()) {
        CommentRecord* r = pending.back();
        pending.pop_back();
        if (!seen.insert(r).second) continue;
        order.push_back(r);
        for (const CommentList* list : {&r->reviewStates, &r->replies})
            for (INT_PTR i = list->GetSize() - 1; i >= 0; --i)
                if (auto* child = RecordAt(*list, i)) pending.push_back(child);
    }
    for (CommentRecord* r : order) delete r;
}

void FreeCommentList(CommentList* list) {
    if (!list) return;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) FreeCommentRecord(RecordAt(*list, i));
    list->RemoveAll();
}

}  // namespace annotix
