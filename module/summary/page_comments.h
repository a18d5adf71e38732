// The comment list of the summary: a column with a cursor that moves down
// from item to item and from page to page, the placements of the source
// pages shown beside it, and the guides drawn at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "annotix/host_types.h"
#include "model/comment_record.h"
#include "summary/summary_geometry.h"
#include "model/summary_options.h"

namespace annotix {

class CAX_PageExtract;

// One guide per top-level comment: where its anchor lies on the placed
// source page and where its header starts.
struct CAX_CommentsGuide {
    FloatRect frame{};
    PDObj sourcePage = nullptr;
    PDObj commentPage = nullptr;
    float anchorX = 0;
    float anchorY = 0;
    float boxX = 0;
    float boxY = 0;
    int32_t sequenceNumber = 0;
};

class CAX_PageComments {
public:
    CAX_PageComments(PDDoc sourceDoc, PDDoc summaryDoc);
    virtual ~CAX_PageComments();
    CAX_PageComments(const CAX_PageComments&) = delete;
    CAX_PageComments& operator=(const CAX_PageComments&) = delete;

    // Cursor and frame.
    void SetArea(const FloatRect& area);
    void SetCurrentPage(PDObj page) { currentPage = page; }
    PDObj GetCurrentPage() const { return currentPage; }
    void ResetCursorY() { cursorY = area.top; }
    bool IsCursorAtBottom() const { return area.bottom >= cursorY; }
    float GetRemainingHeight() const { return cursorY - area.bottom; }
    float GetAvailableWidth() const;
    void AdvanceY(float height);
    void IndentForIcon();
    void OutdentAfterIcon();
    // One reply level in or out. Each level indents by a step until the
    // text would be left less than a readable width; deeper levels stay
    // there, and their headers give the depth (ReplyDepth).
    void IndentReply();
    void OutdentReply();
    int32_t ReplyDepth() const { return replyDepth; }
    bool DeeperThanIndented() const { return replyDepth > indentedLevels; }
    TextBoxFrame GetTextFrame() const;
    float DrawTextRun(PDObj page, FontMap fontMap, float fontSize, const std::u16string& text, int32_t start,
                      int32_t end, uint32_t colour);
    void RecordPlacement(PDObj page, const Matrix& matrix);

    // The text box primitive (content writer).
    float DrawTextBox(PDObj page, const TextBoxFrame& frame, FontMap fontMap, float fontSize,
                      const std::u16string& text, uint32_t textColour, bool fill, uint32_t fillColour, bool border,
                      uint32_t borderColour);

    // Guides.
    void AddGuide(int32_t layout, const FloatRect& pageBox, PDObj commentPage, const CommentRecord* comment, float boxX,
                  float boxY, int32_t sequenceNumber);
    void DrawGuides(int32_t layout, int32_t lineWidth, uint32_t lineColour, int32_t opacity, FontMap fontMap);
    PDObj FindSourcePage(PDObj commentPage) const;

    // A module string of the comment headers, loaded once per summary:
    // every comment's header has three to five of them.
    const std::u16string& HeaderLabel(int32_t stringId);

    PDDoc sourceDoc;
    PDDoc summaryDoc;
    FloatRect area{};
    std::map<PDObj, Matrix*> placements;  // owned records
    float cursorX = 0;
    float cursorY = 0;
    int32_t rightToLeft = 0;
    int32_t headerRightToLeft = 0;
    PDObj currentPage = nullptr;
    std::vector<CAX_CommentsGuide*> guides;  // owned

private:
    std::map<int32_t, std::u16string> headerLabels;
    int32_t replyDepth = 0;
    int32_t indentedLevels = 0;  // of replyDepth, those that moved cursorX
};

// Every routine that may start a new page takes what AddPagesForSourcePage
// needs: the placer, the source page index, the layout, the writer, the
// summary document and the page boxes.
struct PageContext {
    CAX_PageExtract* placer = nullptr;
    int32_t pageIndex = 0;
    int32_t layout = 0;
    CAX_PageComments* writer = nullptr;
    PDDoc summaryDoc = nullptr;
    FloatRect pageBox{};
    FloatRect cropBox{};
};

void DrawFlowingText(const PageContext& context, FontMap fontMap, const std::u16string& text, float fontSize,
                     uint32_t colour, CommentAnchor* anchor);
void DrawRule(const PageContext& context, uint32_t colour, int32_t width);
void DrawComment(const PageContext& context, const SummaryOptions* options, const CommentRecord* comment,
                 FontMap fontMap, PDObj threadRoot, int32_t sequenceNumber, CommentAnchor* anchor);
void DrawTitle(const PageContext& context, FontMap fontMap, const std::u16string& title, int32_t fontSizeRow);
void DrawNoComments(const PageContext& context, FontMap fontMap, int32_t fontSizeRow);
void DrawPageHeading(const PageContext& context, FontMap fontMap, int32_t fontSizeRow);

// The anchor of a comment in source page coordinates.
struct AnchorPoint {
    float x = 0;
    float y = 0;
};
AnchorPoint GetCommentAnchor(const CommentRecord* comment);
AnchorPoint RotateAnchor(AnchorPoint point, const CommentRecord* comment);

}  // namespace annotix
