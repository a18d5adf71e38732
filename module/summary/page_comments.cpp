#include "summary/page_comments.h"

#include <algorithm>
#include <utility>

#include "annotix_ui/resource.h"
#include "host/module_strings.h"
#include "model/comment_sort.h"
#include "summary/content_writer.h"
#include "summary/page_tables.h"
#include "summary/text_parts.h"
#include "summary/summary_driver.h"

namespace annotix {

namespace {

constexpr float kIconIndent = 13;
constexpr float kReplyIndent = 30;
// Replies are indented no further than leaves their text this wide, or
// half the column when that is less: a step more per level down a thread
// of fifty made a column of one letter per line.
constexpr float kMinReplyWidth = 144;
constexpr float kEmptyTextGap = 10;
constexpr float kBoxGrowth = 2;  // a drawn text box is its text's height and this
constexpr float kRuleStep = 1;   // how far the hairline under a header moves down
constexpr uint32_t kBlack = 0;

PDObj StartNewPage(const PageContext& context) {
    return AddPagesForSourcePage(context.placer, context.pageIndex, context.layout, context.writer, context.summaryDoc,
                                 context.pageBox, context.cropBox, false);
}

// Where the text resumes after a piece that ends at `split`: the one blank
// or line feed the line broke at is not drawn on either page.
int32_t ContinuationIndex(const std::u16string& text, int32_t split) {
    // A split at the end of the text is returned as it is, since there is no character to look at.
    // For "one two" split at 3 the blank is skipped and the next page starts at 4.
    if (split < static_cast<int32_t>(text.size())) {
        const char16_t c = text[static_cast<size_t>(split)];
        if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029') return split + 1;
    }
    return split;
}

// The end of the piece drawn before `split`: a CR of the CR LF the line
// ended at stays off the page, or it would break once more.
int32_t PieceEnd(const std::u16string& text, int32_t start, int32_t split) {
    // For "ab\r\ncd" split at 3, the piece ends at 2 and ContinuationIndex resumes at 4, so
    // neither character is drawn. The test against start keeps the look back inside the current
    // piece.
    if (split > start && split < static_cast<int32_t>(text.size()) && text[static_cast<size_t>(split)] == u'\n' &&
        text[static_cast<size_t>(split) - 1] == u'\r')
        return split - 1;
    return split;
}

}  // namespace

CAX_PageComments::CAX_PageComments(PDDoc source, PDDoc summary) : sourceDoc(source), summaryDoc(summary) {}

// Both containers hold raw pointers made with new, so they are freed here; the two documents are
// not closed.
CAX_PageComments::~CAX_PageComments() {
    for (CAX_CommentsGuide* guide : guides) delete guide;
    for (auto& entry : placements) delete entry.second;
}

// Set rightToLeft before calling this, because it decides which edge the cursor starts from.
void CAX_PageComments::SetArea(const FloatRect& rect) {
    area = rect;
    cursorX = rightToLeft ? area.right : area.left;
    cursorY = area.top;
}

float CAX_PageComments::GetAvailableWidth() const { return rightToLeft ? cursorX - area.left : area.right - cursorX; }

// Stopping at the bottom keeps the remaining height from going negative and makes IsCursorAtBottom
// true: from 60 with a bottom of 50, a height of 30 gives 50.
void CAX_PageComments::AdvanceY(float height) { cursorY = std::max(cursorY - height, area.bottom); }

// Not clamped, so a matching OutdentAfterIcon brings the cursor back to where it was.
void CAX_PageComments::IndentForIcon() { cursorX += rightToLeft ? -kIconIndent : kIconIndent; }

void CAX_PageComments::OutdentAfterIcon() { cursorX += rightToLeft ? kIconIndent : -kIconIndent; }

void CAX_PageComments::IndentReply() {
    ++replyDepth;
    const float least = std::min(kMinReplyWidth, (area.right - area.left) / 2);
    if (GetAvailableWidth() - kReplyIndent < least) return;
    ++indentedLevels;
    cursorX += rightToLeft ? -kReplyIndent : kReplyIndent;
}

// Back by the step its level moved in, if it did.
void CAX_PageComments::OutdentReply() {
    if (replyDepth == 0) return;
    if (replyDepth-- > indentedLevels) return;
    --indentedLevels;
    if (rightToLeft) cursorX = std::min(cursorX + kReplyIndent, area.right);
    else cursorX = std::max(cursorX - kReplyIndent, area.left);
}

// The near side of the frame is the cursor, so indents narrow the text, while the far side and the
// bottom stay those of the column.
TextBoxFrame CAX_PageComments::GetTextFrame() const {
    if (rightToLeft) return TextBoxFrame{area.left, cursorX, cursorY, area.bottom};
    return TextBoxFrame{cursorX, area.right, cursorY, area.bottom};
}

float CAX_PageComments::DrawTextRun(PDObj page, FontMap fontMap, float fontSize, const std::u16string& text,
                                    int32_t start, int32_t end, uint32_t colour) {
    const int32_t length = static_cast<int32_t>(text.size());
    end = std::min(end, length);
    start = std::clamp(start, 0, length);
    const std::u16string piece =
        end > start ? text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) : std::u16string();
    return DrawTextBox(page, GetTextFrame(), fontMap, fontSize, piece, colour, false, 0, false, 0);
}

const std::u16string& CAX_PageComments::HeaderLabel(int32_t stringId) {
    auto found = headerLabels.find(stringId);
    // References into a std::map survive later insertions, so a returned label stays valid while
    // others are loaded.
    if (found == headerLabels.end()) found = headerLabels.emplace(stringId, LoadModuleString(stringId)).first;
    return found->second;
}

// An existing matrix is overwritten in place: emplace would keep the old entry and leave the new
// matrix without an owner.
void CAX_PageComments::RecordPlacement(PDObj page, const Matrix& matrix) {
    auto found = placements.find(page);
    if (found != placements.end()) {
        *found->second = matrix;
        return;
    }
    placements.emplace(page, new Matrix(matrix));
}

namespace {

// Where the text measured for one column may end. The whole rest of a long
// text was laid out for every page it continues on, which made a comment
// of n characters cost n squared. A part of it breaks into the same lines
// as the whole up to its last line, so a part that is at least two lines
// taller than the room splits where the whole would; its end doubles until
// it is, or until it is the whole rest. Where the rest may hold
// right-to-left text, a part ends only where what follows cannot change
// the directions within it.
int32_t MeasuredEnd(FontMap fontMap, float fontSize, float width, float room, const std::u16string& text, int32_t start,
                    bool rightToLeftAhead) {
    constexpr std::size_t kFirstPart = 4096;
    // More than two lines of any face the summary text is drawn with.
    const float margin = 4 * fontSize;
    const std::size_t length = text.size();
    for (std::size_t part = kFirstPart; static_cast<std::size_t>(start) + part < length; part *= 2) {
        auto end = static_cast<int32_t>(static_cast<std::size_t>(start) + part);
        if (rightToLeftAhead && (end = LastStableCut(text, start, end)) == start) continue;
        if (MeasureTextHeight(fontMap, fontSize, width, text, start, end) > room + margin) return end;
    }
    return static_cast<int32_t>(length);
}

}  // namespace

void DrawFlowingText(const PageContext& context, FontMap fontMap, const std::u16string& text, float fontSize,
                     uint32_t colour, CommentAnchor* anchor) {
    CAX_PageComments& writer = *context.writer;
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t lastRightToLeft = LastMayBeRightToLeft(text);
    int32_t p = 0;
    bool first = true;
    PDObj page = writer.GetCurrentPage();
    while (p < length) {
        if (writer.IsCursorAtBottom()) page = StartNewPage(context);
        const float width = writer.GetAvailableWidth();
        const float room = writer.GetRemainingHeight();
        const int32_t end = MeasuredEnd(fontMap, fontSize, width, room, text, p, lastRightToLeft >= p);
        const float height = MeasureTextHeight(fontMap, fontSize, width, text, p, end);
        if (end == length && room > height) {
            if (first && anchor) *anchor = CommentAnchor{page, writer.cursorX, writer.cursorY};
            writer.AdvanceY(writer.DrawTextRun(page, fontMap, fontSize, text, p, length, colour));
            return;
        }
        const int32_t split = FindTextSplit(fontMap, fontSize, width, room, text, p, end);
        if (split <= p) {
            // Not even one line fits below the cursor: a fresh page may
            // hold it; only what fits on no page is left out.
            if (writer.cursorY < writer.area.top) {
                page = StartNewPage(context);
                continue;
            }
            return;
        }
        if (first) {
            if (anchor) *anchor = CommentAnchor{page, writer.cursorX, writer.cursorY};
            first = false;
        }
        writer.AdvanceY(writer.DrawTextRun(page, fontMap, fontSize, text, p, PieceEnd(text, p, split), colour));
        p = ContinuationIndex(text, split);
        if (p < length) page = StartNewPage(context);
    }
}

void DrawRule(const PageContext& context, uint32_t colour, int32_t width) {
    CAX_PageComments& writer = *context.writer;
    const float x1 = writer.cursorX;
    const float x2 = writer.rightToLeft ? writer.area.left : writer.area.right;
    if (static_cast<float>(width) + writer.area.bottom > writer.cursorY) StartNewPage(context);
    const float y = writer.cursorY - static_cast<float>(width) / 2.0f;
    AppendPageContent(context.summaryDoc, writer.GetCurrentPage(), RuleContent(width, colour, x1, y, x2), nullptr, -1);
    writer.AdvanceY(width > 0 ? static_cast<float>(width) : 1.0f);
}

namespace {

// One record's own part: header line, rule and text.
void DrawCommentItself(const PageContext& context, const SummaryOptions* options, const CommentRecord* comment,
                       FontMap fontMap, PDObj threadRoot, int32_t sequenceNumber, CommentAnchor* anchor) {
    CAX_PageComments& writer = *context.writer;
    if (!writer.GetCurrentPage()) StartNewPage(context);

    const std::u16string gap = u"  ";
    std::u16string header;
    // A reply below the deepest indentation says how deep it is.
    if (writer.DeeperThanIndented()) header += u"\u203A " + Decimal(writer.ReplyDepth()) + gap;
    if (comment->annotDict == threadRoot && (options->layout == 3 || options->layout == 4))
        header += writer.HeaderLabel(IDS_LABEL_NUMBER) + Decimal(sequenceNumber) + gap;
    if (options->sortBy != kSortByPage)
        header += writer.HeaderLabel(IDS_LABEL_PAGE) + Decimal(context.pageIndex + 1) + gap;
    if (options->sortBy != kSortByAuthor) header += writer.HeaderLabel(IDS_LABEL_AUTHOR) + comment->author + gap;
    if (!comment->subject.empty()) header += writer.HeaderLabel(IDS_LABEL_SUBJECT) + comment->subject + gap;
    header += writer.HeaderLabel(IDS_LABEL_DATE) + comment->modDate;

    // A header is never the last thing on a sheet: unless its text's
    // first line fits below it and its rule, it starts the next sheet
    // together with them (and with its icon and connector, which go to
    // its anchor).
    const float headerSize = GetFontSize(options->fontSize, kFontCommentHeader);
    const float textSize = GetFontSize(options->fontSize, kFontCommentText);
    if (writer.cursorY < writer.area.top) {
        const float width = writer.GetAvailableWidth();
        float needed = MeasureTextHeight(fontMap, headerSize, width, header, 0) + kBoxGrowth + kRuleStep;
        if (!comment->contents.empty())
            needed += MeasureTextHeight(fontMap, textSize, width, comment->contents.substr(0, 1), 0);
        if (writer.GetRemainingHeight() < needed) StartNewPage(context);
    }

    DrawFlowingText(context, fontMap, header, headerSize, kBlack, anchor);
    DrawRule(context, kBlack, 0);

    if (comment->contents.empty()) {
        if (writer.GetRemainingHeight() < kEmptyTextGap) StartNewPage(context);
        else writer.AdvanceY(kEmptyTextGap);
        return;
    }
    const int32_t saved = writer.headerRightToLeft;
    writer.headerRightToLeft = 0;
    DrawFlowingText(context, fontMap, comment->contents, textSize, static_cast<uint32_t>(comment->textColor), nullptr);
    writer.headerRightToLeft = saved ? 1 : 0;
}

// The latest review state: the last one, then the last of its own, down.
const CommentRecord* LatestReviewState(const CommentRecord* comment) {
    const CommentRecord* state = RecordAt(comment->reviewStates, comment->reviewStates.GetSize() - 1);
    while (state && !state->reviewStates.IsEmpty())
        state = RecordAt(state->reviewStates, state->reviewStates.GetSize() - 1);
    return state;
}

}  // namespace

// Walks the thread with a stack of its own, so that a reply chain of any
// depth in a file cannot exhaust the call stack.
void DrawComment(const PageContext& context, const SummaryOptions* options, const CommentRecord* comment,
                 FontMap fontMap, PDObj threadRoot, int32_t sequenceNumber, CommentAnchor* anchor) {
    if (!comment || !context.writer || !options) return;
    enum class Step { kDraw, kIndent, kOutdent };
    std::vector<std::pair<Step, const CommentRecord*>> work{{Step::kDraw, comment}};
    while (!work.empty()) {
        // Copied out before the pop, which destroys the stack entry.
        const auto [step, record] = work.back();
        work.pop_back();
        if (step == Step::kIndent) {
            context.writer->IndentReply();
            continue;
        }
        if (step == Step::kOutdent) {
            context.writer->OutdentReply();
            continue;
        }
        // Just the comment passed in reports its position; replies and states share the thread's
        // guide.
        DrawCommentItself(context, options, record, fontMap, threadRoot, sequenceNumber,
                          record == comment ? anchor : nullptr);
        // Pushed in reverse: the state, then the replies between an indent
        // and an outdent.
        work.emplace_back(Step::kOutdent, nullptr);
        for (INT_PTR i = record->replies.GetSize() - 1; i >= 0; --i)
            if (const CommentRecord* reply = RecordAt(record->replies, i)) work.emplace_back(Step::kDraw, reply);
        work.emplace_back(Step::kIndent, nullptr);
        if (const CommentRecord* state = LatestReviewState(record)) work.emplace_back(Step::kDraw, state);
    }
}

// Starts a page of its own, unlike the two routines below, which go on from the current cursor.
void DrawTitle(const PageContext& context, FontMap fontMap, const std::u16string& title, int32_t fontSizeRow) {
    StartNewPage(context);
    DrawFlowingText(context, fontMap, title, GetFontSize(fontSizeRow, kFontTitle), kBlack, nullptr);
}

void DrawNoComments(const PageContext& context, FontMap fontMap, int32_t fontSizeRow) {
    DrawFlowingText(context, fontMap, LoadModuleString(IDS_PAGE_NO_COMMENTS), GetFontSize(fontSizeRow, kFontNoComments),
                    kBlack, nullptr);
}

void DrawPageHeading(const PageContext& context, FontMap fontMap, int32_t fontSizeRow) {
    DrawFlowingText(context, fontMap, LoadModuleString(IDS_LABEL_PAGE) + Decimal(context.pageIndex + 1),
                    GetFontSize(fontSizeRow, kFontPageHeading), kBlack, nullptr);
}

}  // namespace annotix
