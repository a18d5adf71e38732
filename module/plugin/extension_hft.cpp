/*
 * Offers the module's comment data to other code through a function table of the host.
 * GetDocumentComments collects the comments page by page and copies each one, with its replies and
 * review states, into plain C structures that no longer need the collected records. The receiver
 * owns that tree and gives it back through FreeDocumentComments. CreateExtensionHft puts both
 * functions, and the one that prints a summary, into the table.
 */
#include "plugin/extension_hft.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/barrier.h"
#include "host/host_ops.h"
#include "model/comment_collect.h"
#include "host/module_state.h"
#include "plugin/print_summary.h"
#include "model/summary_options.h"

namespace annotix {
namespace {

// The new host string belongs to the structure it is stored in; FreeTexts releases it.
WStr NewText(const std::u16string& text) {
    return host::WStrNewFromBuffer(text.data(), static_cast<int32_t>(text.size()));
}

// Zero-filled memory, so pointers start null and counts at 0, which lets a half-built tree be
// freed. No constructor runs, so T must be a plain structure; release it with std::free. Null when
// memory runs out.
template <class T>
T* Zeroed(std::size_t count = 1) {
    return static_cast<T*>(std::calloc(count, sizeof(T)));
}

// Copies the scalars and texts of one record; the lists come separately.
ExportedComment* ExportFields(const CommentRecord& r, ExportedComment* parent) {
    auto* e = Zeroed<ExportedComment>();
    if (!e) return nullptr;
    e->hasPosition = 1;
    // Only a link back: the parent owns the child, and freeing never follows this pointer.
    e->parent = parent;
    e->annotDict = r.annotDict;
    e->type = r.type;
    e->annotIndex = r.annotIndex;
    e->author = NewText(r.author);
    e->subject = NewText(r.subject);
    e->modDate = NewText(r.modDate);
    e->contents = NewText(r.contents);
    for (int i = 0; i < 4; ++i) e->rect[i] = r.rect[i];
    e->storedRectTop = r.storedRectTop;
    e->rotation = r.rotation;
    e->textColor = r.textColor;
    e->pageLabel = NewText(r.pageLabel);
    e->creationDate = NewText(r.creationDate);
    e->layerName = NewText(r.layerName);
    e->label = NewText(r.label);
    e->attachments = NewText(r.attachments);
    e->checkState = NewText(r.checkState);
    e->lockState = NewText(r.lockState);
    e->pageIndex = r.pageIndex;
    e->numCounts = r.numCounts;
    e->riseDropText = NewText(r.riseDropText);
    e->riseDrop = r.riseDrop;
    e->slopeText = NewText(r.slopeText);
    for (int i = 0; i < 4; ++i) e->positionBox[i] = r.positionBox[i];
    e->hasPosition = r.hasPosition ? 1 : 0;
    e->subtypeName = NewText(r.subtypeName);
    return e;
}

// The list has to match the texts ExportFields creates; one that is added there and not here would
// leak.
void FreeTexts(ExportedComment* e) {
    for (WStr* text :
         {&e->author, &e->subject, &e->modDate, &e->contents, &e->pageLabel, &e->creationDate, &e->layerName, &e->label,
          &e->attachments, &e->checkState, &e->lockState, &e->riseDropText, &e->slopeText, &e->subtypeName}) {
        if (*text) host::WStrFree(*text);
    }
}

// A pointer array of exactly the list's length; null when it is empty.
ExportedComment** NewItems(const CommentList& list, int32_t& count) {
    // The count is set even if the allocation fails, so callers put it back to 0 when they get
    // null.
    count = static_cast<int32_t>(list.GetSize());
    return count > 0 ? Zeroed<ExportedComment*>(static_cast<std::size_t>(count)) : nullptr;
}

}  // namespace

// Reply chains can be as long as a file makes them, so both directions walk
// with a work list instead of recursing.
ExportedComment* ExportComment(const CommentRecord* record, ExportedComment* parent) {
    if (!record) return nullptr;
    ExportedComment* root = ExportFields(*record, parent);
    std::vector<std::pair<const CommentRecord*, ExportedComment*>> pending;
    if (root) pending.emplace_back(record, root);
    while (!pending.empty()) {
        // Copied out of the vector, because pop_back destroys the entry and the pushes below may
        // move the rest.
        auto [source, copy] = pending.back();
        pending.pop_back();
        copy->replies = NewItems(source->replies, copy->replyCount);
        copy->reviewStates = NewItems(source->reviewStates, copy->reviewStateCount);
        if (!copy->replies) copy->replyCount = 0;
        if (!copy->reviewStates) copy->reviewStateCount = 0;
        for (int32_t i = 0; i < copy->replyCount; ++i) {
            // A missing record, or a failed copy below, leaves a null slot. The count and the
            // positions of the others stay as they are, so readers of the array must expect nulls.
            const CommentRecord* child = RecordAt(source->replies, i);
            if (!child) continue;
            // Only the fields are copied now; the child's own lists follow when it is taken from
            // `pending`. For A with reply B and B's reply C, B is made while A is handled, and C
            // while B is.
            copy->replies[i] = ExportFields(*child, copy);
            if (copy->replies[i]) pending.emplace_back(child, copy->replies[i]);
        }
        for (int32_t i = 0; i < copy->reviewStateCount; ++i) {
            const CommentRecord* child = RecordAt(source->reviewStates, i);
            if (!child) continue;
            copy->reviewStates[i] = ExportFields(*child, copy);
            if (copy->reviewStates[i]) pending.emplace_back(child, copy->reviewStates[i]);
        }
    }
    return root;
}

namespace {

// Children are queued before the arrays that point to them are released, and each node is freed
// once its children are in the list.
void FreeExported(ExportedComment* root) {
    std::vector<ExportedComment*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        ExportedComment* e = pending.back();
        pending.pop_back();
        for (int32_t i = 0; e->replies && i < e->replyCount; ++i)
            if (e->replies[i]) pending.push_back(e->replies[i]);
        for (int32_t i = 0; e->reviewStates && i < e->reviewStateCount; ++i)
            if (e->reviewStates[i]) pending.push_back(e->reviewStates[i]);
        FreeTexts(e);
        std::free(e->replies);
        std::free(e->reviewStates);
        std::free(e);
    }
}

}  // namespace

DocumentComments* GetDocumentComments(PDDoc doc) noexcept {
    // Kept outside the guarded block, so that a tree left half built by a failure can still be
    // reached and freed.
    DocumentComments* result = nullptr;
    DocumentComments* got = Guarded(static_cast<DocumentComments*>(nullptr), [&]() -> DocumentComments* {
        if (!doc) return nullptr;
        const int32_t pageCount = std::max(host::PDDocGetPageCount(doc), 0);
        result = Zeroed<DocumentComments>();
        if (!result) return nullptr;
        result->pageCount = pageCount;
        if (pageCount > 0) {
            result->pages = Zeroed<PageComments>(static_cast<std::size_t>(pageCount));
            // With the page count at 0 the loop below is skipped and the caller gets a result
            // without pages.
            if (!result->pages) result->pageCount = 0;
        }

        SummaryOptions options;
        options.firstPage = 0;
        options.lastPage = pageCount > 0 ? pageCount - 1 : 0;
        options.commentTypeFilter = -1;

        for (int32_t i = 0; i < result->pageCount; ++i) {
            PageComments& page = result->pages[i];
            page.pageIndex = i;
            page.comments = Zeroed<ExportedCommentArray>();
            // One page without memory for its list does not end the run; its `comments` stays
            // null.
            if (!page.comments) continue;
            CommentList list;
            CollectPageComments(doc, i, &list, &options, true);
            page.comments->items = NewItems(list, page.comments->count);
            if (!page.comments->items) page.comments->count = 0;
            // Top-level comments have no parent. They are copied before FreeCommentList releases
            // the records they are read from.
            for (int32_t k = 0; k < page.comments->count; ++k)
                page.comments->items[k] = ExportComment(RecordAt(list, k), nullptr);
            FreeCommentList(&list);
        }
        return result;
    });
    // What was handed out so far goes back when the rest failed.
    if (!got) FreeDocumentComments(result);
    return got;
}

// Also takes the half-built result of GetDocumentComments, hence the null checks at every level.
// It frees from the inside out, since each array is reached through the one around it.
void FreeDocumentComments(DocumentComments* comments) noexcept {
    Guarded([&] {
        if (!comments) return;
        for (int32_t i = 0; comments->pages && i < comments->pageCount; ++i) {
            ExportedCommentArray* array = comments->pages[i].comments;
            if (!array) continue;
            for (int32_t k = 0; array->items && k < array->count; ++k) FreeExported(array->items[k]);
            std::free(array->items);
            std::free(array);
        }
        std::free(comments->pages);
        std::free(comments);
    });
}

void CreateExtensionHft() {
    HFT table = host::HftNew(annotix_sdk::kExtensionHftEntryCount);
    host::HftRegister(annotix_sdk::kExtensionHftName, annotix_sdk::kExtensionHftVersion, table);
    // The table stores untyped procedures, so a caller has to cast each entry back to its exact
    // signature; changing one of these functions breaks such callers without a compile error.
    host::HftSetEntry(table, annotix_sdk::kEntryPrintCommentSummary, reinterpret_cast<HostProc>(&PrintCommentSummary));
    host::HftSetEntry(table, annotix_sdk::kEntryGetDocumentComments, reinterpret_cast<HostProc>(&GetDocumentComments));
    host::HftSetEntry(table, annotix_sdk::kEntryFreeDocumentComments,
                      reinterpret_cast<HostProc>(&FreeDocumentComments));
    // Kept in the module state, so that other parts of the module can reach the table later.
    GetModuleState().extensionHft = table;
}

}  // namespace annotix
