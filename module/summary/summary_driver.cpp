/*
 * Builds a summary document that shows comments beside, after or without the source pages they
 * belong to. BuildCommentSummary collects one list per source page, has RepeatedTexts cut long
 * texts that several pages show, and sorts the lists. ComposeSummaryDocument then walks the same
 * pages and finds a list by its distance from the first page, so the lists must stay in page order
 * without gaps. For the whole run one placer draws source pages, while one writer keeps the
 * current page and the vertical position. Guides are drawn after the last page, just before
 * saving.
 */
#include "summary/summary_driver.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "annotix_ui/resource.h"
#include "host/host_ops.h"
#include "host/module_strings.h"
#include "model/comment_collect.h"
#include "model/comment_sort.h"
#include "summary/comment_icons.h"
#include "summary/page_extract.h"
#include "summary/page_tables.h"

namespace annotix {

namespace {

// Upper end of the progress bar; the range set in BuildCommentSummary and the scaling in
// ComposeSummaryDocument must agree on it.
constexpr int32_t kProgressMax = 15;
constexpr int32_t kProgressStart = 3;
constexpr int32_t kSaveFlags = 2;
constexpr uint32_t kBlack = 0;

// The whole summary page, the part the source page is fitted into, and the part left for comments
// once the margins are taken off.
struct SummaryRects {
    FloatRect pageBox{};
    FloatRect sourceArea{};
    FloatRect commentArea{};
};

// Right to left swaps the left and right margins as well as the two halves of a single-page
// layout. An unknown layout leaves the three rectangles empty.
SummaryRects ComputeRects(const SummaryOptions& options) {
    const FloatRect& paper = options.paperBox;
    const FloatRect& m = options.margins;
    const float leftInset = options.rightToLeft ? m.right : m.left;
    const float rightInset = options.rightToLeft ? m.left : m.right;
    SummaryRects rects;
    switch (options.layout) {
        case 0:
        case 2:
        case 3:
            rects.pageBox = paper;
            rects.sourceArea = paper;
            rects.commentArea = {paper.left + leftInset, paper.bottom + m.bottom, paper.right - rightInset,
                                 paper.top - m.top};
            break;
        case 1:
        // The page is twice as wide as the paper. With paper 612 wide and margins of 50 it spans 0
        // to 1224: source 0 to 612, comments 662 to 1174. Right to left, the source takes 612 to
        // 1224 and the comments 50 to 562.
        case 4: {
            const float x1 = paper.right;
            rects.pageBox = {paper.left, paper.bottom, SinglePageWidth(paper), paper.top};
            if (options.rightToLeft) {
                rects.sourceArea = {x1, paper.bottom, 2 * x1, paper.top};
                rects.commentArea = {paper.left + m.right, paper.bottom + m.bottom, x1 - m.left, paper.top - m.top};
            } else {
                rects.sourceArea = {paper.left, paper.bottom, x1, paper.top};
                rects.commentArea = {x1 + m.left, paper.bottom + m.bottom, 2 * x1 - m.right, paper.top - m.top};
            }
            break;
        }
        default: break;
    }
    return rects;
}

// Left, bottom, right, top is the order of a PDF rectangle.
PDObj NewBoxArray(const FloatRect& box) {
    PDObj array = host::ArrayNew();
    host::ArrayAddNumber(array, box.left);
    host::ArrayAddNumber(array, box.bottom);
    host::ArrayAddNumber(array, box.right);
    host::ArrayAddNumber(array, box.top);
    return array;
}

// The writer is told the matrix only when the source page was really drawn, so an index out of
// range leaves no placement behind.
void PlaceAndRecord(CAX_PageExtract* placer, PDObj page, int32_t pageIndex, CAX_PageComments* writer) {
    if (!placer || !page) return;
    Matrix placement{1, 0, 0, 1, 0, 0};
    if (placer->PlaceSourcePage(page, pageIndex, &placement)) writer->RecordPlacement(page, placement);
}

// Releases from the inside out: the records, the list that held them, then the entry. Clearing at
// the end leaves no dangling pointers, so a second call does nothing.
void FreePageLists(std::vector<PageCommentList*>& lists) {
    for (PageCommentList* entry : lists) {
        if (!entry) continue;
        FreeCommentList(entry->comments);
        delete entry->comments;
        delete entry;
    }
    lists.clear();
}

}  // namespace

// Appends at the end of the document, since the new page's index is the current page count. Null
// when the host creates no page.
PDObj AddSummaryPage(PDDoc summaryDoc, const FloatRect& pageBox, const FloatRect& cropBox) {
    PDObj page = host::PDDocCreatePage(summaryDoc, host::PDDocGetPageCount(summaryDoc));
    if (!page) return nullptr;
    host::DictSetAt(page, "MediaBox", NewBoxArray(pageBox), summaryDoc);
    host::DictSetAt(page, "CropBox", NewBoxArray(cropBox), summaryDoc);
    return page;
}

// Opens the summary pages for one source page and leaves the writer at the top of the one that
// takes comments. Layouts 0 and 3 draw the source on a page of its own and add a second page for
// comments unless sourceOnly is set; 1 and 4 use one page for both; other layouts draw no source
// page.
PDObj AddPagesForSourcePage(CAX_PageExtract* placer, int32_t pageIndex, int32_t layout, CAX_PageComments* writer,
                            PDDoc summaryDoc, const FloatRect& pageBox, const FloatRect& cropBox, bool sourceOnly) {
    PDObj page = AddSummaryPage(summaryDoc, pageBox, cropBox);
    writer->SetCurrentPage(page);
    writer->ResetCursorY();
    if (layout == 0 || layout == 3) {
        PlaceAndRecord(placer, page, pageIndex, writer);
        if (!sourceOnly) {
            writer->SetCurrentPage(AddSummaryPage(summaryDoc, pageBox, cropBox));
            writer->ResetCursorY();
        }
    } else if (layout == 1 || layout == 4) {
        PlaceAndRecord(placer, page, pageIndex, writer);
    }
    return writer->GetCurrentPage();
}

// An empty result means no heading; sorting by page gives that, as it has its own page heading.
std::u16string CommentGroupHeading(const CommentRecord* comment, int32_t sortBy) {
    if (!comment) return {};
    switch (sortBy) {
        case kSortByAuthor: return LoadModuleString(IDS_LABEL_AUTHOR) + comment->author;
        case kSortByDate: return LoadModuleString(IDS_LABEL_DATE) + comment->modDate;
        case kSortByType: return LoadModuleString(IDS_LABEL_TYPE) + CommentTypeName(comment->type);
        default: return {};
    }
}

bool ComposeSummaryDocument(PDDoc sourceDoc, PDDoc summaryDoc, PageCommentList** pageLists, SummaryOptions* options,
                            Progress progress) {
    FontMap fontMap = host::PDDocGetFontMap(summaryDoc);
    PDObj catalog = host::PDDocGetRoot(summaryDoc);
    if (!catalog) {
        // The font map was taken before the catalog was checked, so this exit and the later ones
        // must release it.
        host::PDDocReleaseFontMap(summaryDoc);
        return false;
    }
    const int32_t layout = options->layout;
    // These layouts put the comments on the page after the source page; two columns let a viewer
    // show both together.
    if (layout == 0 || layout == 3) host::DictSetName(catalog, "PageLayout", "TwoColumnLeft");

    const SummaryRects rects = ComputeRects(*options);
    auto placer = std::make_unique<CAX_PageExtract>(sourceDoc, summaryDoc);
    placer->SetTargetRect(rects.sourceArea);
    auto writer = std::make_unique<CAX_PageComments>(sourceDoc, summaryDoc);
    writer->rightToLeft = options->rightToLeft;
    writer->headerRightToLeft = options->rightToLeft;
    writer->SetArea(rects.commentArea);
    bool titlePending = true;

    // Shared by the drawing functions. It only points to the placer and writer, which stay owned
    // here, and its pageIndex must be set for a source page before anything is drawn for it.
    PageContext context;
    context.placer = placer.get();
    context.layout = layout;
    context.writer = writer.get();
    context.summaryDoc = summaryDoc;
    context.pageBox = rects.pageBox;
    context.cropBox = rects.pageBox;

    // Captures by reference, so it uses the pageIndex current at the time of the call.
    auto openPages = [&](bool sourceOnly) {
        AddPagesForSourcePage(placer.get(), context.pageIndex, layout, writer.get(), summaryDoc, rects.pageBox,
                              rects.pageBox, sourceOnly);
    };
    // The first call draws the title and a thick rule; later calls just open pages. A source-only
    // page bypasses this, so the title waits for the first page that shows comments or the note
    // that there are none.
    auto openPagesWithTitle = [&] {
        if (!titlePending) {
            openPages(false);
            return;
        }
        std::u16string title = LoadModuleString(IDS_SUMMARY_TITLE);
        if (!options->documentName.empty()) title += u": " + options->documentName;
        DrawTitle(context, fontMap, title, options->fontSize);
        DrawRule(context, kBlack, 2);
        titlePending = false;
    };

    const int32_t first = options->firstPage;
    for (int32_t p = first; p < host::PDDocGetPageCount(sourceDoc) && p <= options->lastPage; ++p) {
        context.pageIndex = p;
        // Entry 0 belongs to firstPage, not to page 0: with firstPage 5, page 7 uses entry 2.
        const PageCommentList* entry = pageLists ? pageLists[p - first] : nullptr;
        const CommentList* list = entry ? entry->comments : nullptr;
        if (list && !list->IsEmpty()) {
            openPagesWithTitle();
            if (options->sortBy == kSortByPage) {
                DrawPageHeading(context, fontMap, options->fontSize);
                DrawRule(context, kBlack, 1);
            }
            // Starts empty for each source page, so a group that goes on from the previous page
            // gets its heading again. Comparing with the last heading is enough because sorting
            // has put equal ones together.
            std::u16string lastHeading;
            const INT_PTR count = list->GetSize();
            for (INT_PTR i = 0; i < count; ++i) {
                const CommentRecord* comment = RecordAt(*list, i);
                if (!comment) continue;
                const std::u16string heading = CommentGroupHeading(comment, options->sortBy);
                if (!heading.empty() && heading != lastHeading) {
                    DrawFlowingText(context, fontMap, heading, GetFontSize(options->fontSize, kFontGroupHeading),
                                    kBlack, nullptr);
                    DrawRule(context, kBlack, 1);
                    lastHeading = heading;
                }
                // Numbers restart at 1 on each source page. The icon, the comment and its guide
                // must get the same one.
                const int32_t number = static_cast<int32_t>(i) + 1;
                CommentAnchor anchor;
                // DrawComment has to come before the icon and the guide, as both use the anchor
                // passed to it. The indent is undone before the next comment, or the comments
                // would drift sideways.
                writer->IndentForIcon();
                DrawComment(context, options, comment, fontMap, comment->annotDict, number, &anchor);
                DrawCommentIcon(comment, summaryDoc, anchor, options, *writer);
                writer->OutdentAfterIcon();
                writer->AddGuide(layout, rects.pageBox, anchor.page, comment, anchor.x, anchor.y, number);
                // With less than 15 points left the next comment starts on new pages, which show
                // the same source page again in layouts that place it. The last comment skips
                // this, so no empty page trails it.
                if (writer->GetRemainingHeight() < kMinColumnHeightForComment && i + 1 < count) openPages(false);
                else writer->AdvanceY(kCommentGap);
            }
        } else if (list && options->includeEmptyPages) {
            if (options->emptyPagesSourceOnly) {
                openPages(true);
            } else {
                openPagesWithTitle();
                DrawNoComments(context, fontMap, options->fontSize);
            }
        }

        // Widened to 64 bits so that the product cannot overflow. For pages 0 to 4, page 2 gives 2
        // * 15 / 4 = 7. A single page would divide by 0 and goes straight to the maximum.
        const int32_t n = options->lastPage - first;
        host::ProgressSetPos(
            progress, n < 1 ? kProgressMax : static_cast<int32_t>(static_cast<int64_t>(p - first) * kProgressMax / n));
        host::ProgressPump(progress);
        // Tested after each source page, so the run stops before saving and the caller closes the
        // unfinished document.
        if (placer->ContentTooLarge()) {
            host::PDDocReleaseFontMap(summaryDoc);
            return false;
        }
        if (host::ProgressIsCancelled(progress)) {
            host::ProgressSetState(progress, 0);
            host::PDDocReleaseFontMap(summaryDoc);
            return false;
        }
    }

    // Runs once the comments of the whole range have registered their guides, and before saving so
    // that the lines reach the file.
    writer->DrawGuides(layout, 1, options->lineColor, options->lineOpacity, fontMap);
    Saver saver = host::SaverNew(summaryDoc);
    host::SaverSaveAs(saver, options->outputPath.c_str(), kSaveFlags);
    host::SaverDestroy(saver);
    host::PDDocReleaseFontMap(summaryDoc);
    return true;
}

namespace {

// A comment answered on other pages is copied onto each of them, before
// their replies (its own page may lie outside the summary), and an
// annotation that several pages list shows on each of them. A long text
// shows whole once and its beginning elsewhere: replies on n pages to a
// long comment, or one listed on n pages, cost n times its length
// otherwise, in memory and in pages. A listed annotation is whole on the
// page its /P names when that page lists it and is summarised, else on the
// first page that lists it; a copy is whole while no page showed the text.
constexpr std::size_t kRepeatedTextLength = 1000;

// One instance must serve the whole run, with Shorten called page by page in ascending order: what
// earlier pages showed decides what later ones cut.
class RepeatedTexts {
public:
    RepeatedTexts(PDDoc doc, int32_t first, int32_t last) : doc_(doc), first_(first), last_(last) {}

    // Walks replies and review states with its own stack instead of recursion, so a long chain of
    // replies cannot exhaust the call stack.
    void Shorten(CommentList* list, int32_t pageIndex) {
        std::vector<CommentRecord*> work;
        for (INT_PTR i = 0; i < list->GetSize(); ++i) work.push_back(RecordAt(*list, i));
        while (!work.empty()) {
            CommentRecord* r = work.back();
            work.pop_back();
            if (!r) continue;
            std::u16string& text = r->contents;
            // WholeHere records what it grants, so it is asked only about long texts. A text of
            // exactly 1000 units stays whole.
            if (text.size() > kRepeatedTextLength && !WholeHere(*r, pageIndex)) {
                // Normally 1000 units and the ellipsis remain. If unit 999 is the first half of a
                // surrogate pair, 999 and the ellipsis do.
                std::size_t end = kRepeatedTextLength;
                if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;  // not half a pair
                text = text.substr(0, end) + u"\u2026";
            }
            for (const CommentList* below : {&r->replies, &r->reviewStates})
                for (INT_PTR i = 0; i < below->GetSize(); ++i) work.push_back(RecordAt(*below, i));
        }
    }

private:
    // Listed annotations have a set of their own, so a copy shown earlier does not cost the home
    // page its whole text. With home page 3, a copy on page 1 is whole, page 3 is whole too, and a
    // copy on page 5 is cut.
    bool WholeHere(const CommentRecord& r, int32_t pageIndex) {
        const PDObj dict = r.annotDict;
        if (r.fromOtherPage) return shown_.insert(dict).second;
        const int32_t home = HomePage(dict);
        // The page test must come first: inserting on a page that is not the home page would use
        // up the one whole showing.
        const bool whole = (home < 0 || home == pageIndex) && listedShown_.insert(dict).second;
        if (whole) shown_.insert(dict);
        return whole;
    }

    // The summarised page that /P names when it lists the annotation; -1
    // otherwise.
    int32_t HomePage(PDObj dict) {
        // Results are kept, -1 included, so an annotation met on many pages is resolved once.
        auto known = home_.find(dict);
        if (known != home_.end()) return known->second;
        int32_t home = -1;
        // Object number 0 counts as having none; such an annotation has no home page and is whole
        // on the first page that lists it.
        const uint32_t number = host::ObjGetObjNum(dict);
        const uint32_t pageNumber = number ? host::ObjGetObjNum(host::DictGetElement(dict, "P")) : 0;
        const int32_t index = pageNumber ? host::PDDocGetPageIndexByObjNum(doc_, pageNumber) : -1;
        // The range check comes first, so Lists is not asked to read a page outside the summary.
        if (index >= first_ && index <= last_ && Lists(index, number)) home = index;
        return home_.emplace(dict, home).first->second;
    }

    // Reads a page's /Annots on the first question about it and keeps the numbers; a page without
    // annotations keeps an empty set and is not read again.
    bool Lists(int32_t pageIndex, uint32_t number) {
        auto listed = listedBy_.find(pageIndex);
        if (listed == listedBy_.end()) {
            listed = listedBy_.emplace(pageIndex, std::set<uint32_t>()).first;
            const PDObj annots = host::DictGetArray(host::PDDocGetPage(doc_, pageIndex), "Annots");
            const int32_t count = annots ? host::ArrayGetCount(annots) : 0;
            for (int32_t i = 0; i < count; ++i)
                if (uint32_t n = host::ObjGetObjNum(host::ArrayGetElement(annots, i))) listed->second.insert(n);
        }
        return listed->second.count(number) != 0;
    }

    PDDoc doc_;
    int32_t first_, last_;
    std::set<PDObj> shown_;        // annotations whose whole text a page showed
    std::set<PDObj> listedShown_;  // those shown whole on a page that lists them
    std::map<PDObj, int32_t> home_;
    std::map<int32_t, std::set<uint32_t>> listedBy_;  // object numbers in /Annots, by page
};

}  // namespace

// Returns the open summary document, or null. `failed` is set to 1 only when composing fails or is
// cancelled; otherwise it is left untouched, so the caller must initialise it to tell failure from
// a range without comments.
PDDoc BuildCommentSummary(PDDoc sourceDoc, SummaryOptions* options, int32_t* failed) {
    if (!options) return nullptr;
    // Pages beyond the document hold nothing and are never read.
    const int32_t last = std::min(options->lastPage, host::PDDocGetPageCount(sourceDoc) - 1);
    std::vector<PageCommentList*> lists;
    // Freed however the run ends, also when a failing host call unwinds it.
    struct ListsOwner {
        // A reference, so that entries added after the owner was created are freed as well.
        std::vector<PageCommentList*>& lists;
        ~ListsOwner() { FreePageLists(lists); }
    } owner{lists};
    bool anyComment = false;
    RepeatedTexts repeated(sourceDoc, options->firstPage, last);
    for (int32_t p = options->firstPage; p <= last; ++p) {
        auto* entry = new PageCommentList{p, new CommentList};
        CollectPageComments(sourceDoc, p, entry->comments, options, false);
        // Must run here, in page order, before the sorting.
        repeated.Shorten(entry->comments, p);
        anyComment = anyComment || !entry->comments->IsEmpty();
        lists.push_back(entry);
    }
    // Leaves before the progress window and the document exist, even if empty pages were asked
    // for.
    if (!anyComment) return nullptr;

    Progress progress = host::ProgressNew(host::AppGetMainWindow(), 1);
    host::ProgressSetTitle(progress, options->progressTitle.c_str());
    host::ProgressSetRange(progress, 0, kProgressMax);
    host::ProgressSetPos(progress, kProgressStart);

    // Reorders comments within a page; the entries themselves keep the page order that composing
    // relies on.
    for (PageCommentList* entry : lists) SortComments(entry->comments, options->sortBy);

    PDDoc summaryDoc = host::PDDocNew();
    if (!ComposeSummaryDocument(sourceDoc, summaryDoc, lists.data(), options, progress)) {
        host::PDDocClose(summaryDoc);
        summaryDoc = nullptr;
        if (failed) *failed = 1;
    }
    host::ProgressDestroy(progress);
    return summaryDoc;
}

}  // namespace annotix
