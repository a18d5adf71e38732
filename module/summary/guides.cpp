// Connector lines and sequence numbers: one guide per top-level comment,
// recorded while the list is drawn and drawn all at the end.
#include <algorithm>
#include <cmath>
#include <string>

#include "host/host_ops.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "summary/content_writer.h"
#include "summary/page_comments.h"

namespace annotix {

namespace {

constexpr float kNumberBoxFontSize = 10;
constexpr uint32_t kNumberBoxFill = 0xdcfafa;
constexpr float kNumberFrameRight = 200;
// Wide enough for any sequence number on one line at the box's font size.
constexpr float kNumberFrameMinWidth = 40;
constexpr float kPullInTest = 15;
constexpr float kPullInTo = 11;
// What each digit after the first adds to a number's box (a digit of the
// box's font and size).
constexpr float kDigitWidth = 5.6f;
// How far a number's box reaches below and above its anchor.
constexpr float kNumberBoxBelow = 9;
constexpr float kNumberBoxAbove = 5;

struct RectParts {
    float left, right, top, bottom;
};

// The record keeps its rectangle as left, right, top, bottom, unlike the left, bottom, right, top
// order of a PDF Rect array. Code that indexes rect directly must keep to this order.
RectParts PartsOf(const CommentRecord* comment) {
    return RectParts{comment->rect[0], comment->rect[1], comment->rect[2], comment->rect[3]};
}

AnchorPoint TopRight(const CommentRecord* comment) {
    const RectParts r = PartsOf(comment);
    return AnchorPoint{r.right, r.top};
}

// The anchor on the nearest edge of the placed page (the box of its form
// "P1") when it lies outside: a line must end on the page it points into.
AnchorPoint PullIntoPlacedPage(AnchorPoint point, PDObj summaryPage) {
    PDObj xobjects = host::DictGetDict(host::DictGetDict(summaryPage, "Resources"), "XObject");
    PDObj form = xobjects ? host::DictGetStream(xobjects, "P1") : nullptr;
    PDObj formDict = form ? host::StreamGetDict(form) : nullptr;
    if (!formDict || !host::DictKeyExists(formDict, "BBox")) return point;
    FloatRect box{};
    host::DictGetRect(&box, formDict, "BBox");
    host::RectNormalize(&box);
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return AnchorPoint{box.right, box.top};
    return AnchorPoint{std::clamp(point.x, box.left, box.right), std::clamp(point.y, box.bottom, box.top)};
}

}  // namespace

// Turns the point about the centre of the comment's rectangle by moving the centre to the origin,
// rotating and moving it back. With a rectangle from (100, 200) to (200, 300) and an angle of 180,
// the corner (200, 300) lies (50, 50) from the centre (150, 250) and lands on (100, 200).
AnchorPoint RotateAnchor(AnchorPoint point, const CommentRecord* comment) {
    PDObj dict = comment->annotDict;
    int32_t angle = 0;
    if (host::DictKeyExists(dict, "Rotate")) angle = host::DictGetInteger(dict, "Rotate");
    // "Rotation" is consulted when "Rotate" is absent or zero, so a non-zero "Rotate" wins if both
    // are there.
    if (angle == 0 && host::DictKeyExists(dict, "Rotation")) angle = host::DictGetInteger(dict, "Rotation");
    if (angle == 0) return point;

    const float radians = static_cast<float>(angle % 360) * 3.1415927f / 180.0f;
    const RectParts r = PartsOf(comment);
    const float cx = (r.left + r.right) / 2;
    const float cy = (r.top + r.bottom) / 2;
    const Matrix toCentre{1, 0, 0, 1, -cx, -cy};
    const Matrix back{1, 0, 0, 1, cx, cy};
    Matrix turned{};
    host::MatrixRotate(&turned, &toCentre, radians, 0);
    Matrix whole{};
    host::MatrixConcat(&whole, &turned, &back);
    AnchorPoint out = point;
    host::MatrixTransformPoint(&whole, point.x, point.y, &out.x, &out.y);
    return out;
}

AnchorPoint GetCommentAnchor(const CommentRecord* comment) {
    const AnchorPoint corner = TopRight(comment);
    // A comment listed on the page of its reply is placed where that reply
    // is: its own geometry belongs to another page.
    if (comment->placedBy) return corner;
    PDObj dict = comment->annotDict;
    switch (comment->type) {
        case kCommentFreeText: {
            host::ScopedBStr intent = host::ScopedBStr::New();
            host::DictGetName(dict, "IT", intent.out());
            if (intent.Text() != "FreeTextCallout") return RotateAnchor(corner, comment);
            PDObj callout = host::DictGetArray(dict, "CL");
            if (!callout || host::ArrayGetCount(callout) != 6) return corner;
            // The callout line is in page space already, however the box is turned.
            return AnchorPoint{host::ArrayGetNumber(callout, 0), host::ArrayGetNumber(callout, 1)};
        }
        case kCommentLine:
        case kCommentSquare:
        case kCommentCircle: {
            const RectParts r = PartsOf(comment);
            return AnchorPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
        case kCommentPolygon:
        case kCommentPolyLine: {
            PDObj vertices = host::DictGetArray(dict, "Vertices");
            if (!vertices || host::ArrayGetCount(vertices) <= 1) return corner;
            return RotateAnchor(AnchorPoint{host::ArrayGetNumber(vertices, 0), host::ArrayGetNumber(vertices, 1)},
                                comment);
        }
        case kCommentInk: {
            PDObj strokes = host::DictGetArray(dict, "InkList");
            if (!strokes || host::ArrayGetCount(strokes) < 1) return corner;
            PDObj stroke = host::ArrayGetArray(strokes, 0);
            if (!stroke || host::ArrayGetCount(stroke) <= 1) return corner;
            return RotateAnchor(AnchorPoint{host::ArrayGetNumber(stroke, 0), host::ArrayGetNumber(stroke, 1)}, comment);
        }
        case kCommentStamp: return RotateAnchor(corner, comment);
        default: return corner;
    }
}

// Relies on page order: the source page is the one right before the comment page in the summary.
// An object number of 0 cannot be looked up, and index 0 has no page before it; both give null.
PDObj CAX_PageComments::FindSourcePage(PDObj commentPage) const {
    const uint32_t number = host::ObjGetObjNum(commentPage);
    if (number == 0) return nullptr;
    const int32_t index = host::PDDocGetPageIndexByObjNum(summaryDoc, number);
    if (index <= 0) return nullptr;
    return host::PDDocGetPage(summaryDoc, index - 1);
}

void CAX_PageComments::AddGuide(int32_t layout, const FloatRect& pageBox, PDObj commentPage,
                                const CommentRecord* comment, float boxX, float boxY, int32_t sequenceNumber) {
    if (!comment) return;
    PDObj sourcePage = nullptr;
    if (layout == 0 || layout == 3) sourcePage = FindSourcePage(commentPage);
    else if (layout == 1 || layout == 4) sourcePage = commentPage;
    else return;
    if (!sourcePage) return;
    auto placement = placements.find(sourcePage);
    if (placement == placements.end()) return;

    const AnchorPoint anchor = PullIntoPlacedPage(GetCommentAnchor(comment), sourcePage);
    float x = anchor.x;
    float y = anchor.y;
    host::MatrixTransformPoint(placement->second, anchor.x, anchor.y, &x, &y);

    // Wider numbers are pulled in further, so that their last digit shows.
    float extra = 0;
    for (int32_t n = sequenceNumber; n >= 10; n /= 10) extra += kDigitWidth;
    if (layout == 3) {
        if (x + kPullInTest + extra > pageBox.right) x = pageBox.right - kPullInTo - extra;
    } else if (layout == 4) {
        // The right edge of the half that holds the source page.
        const float edge = rightToLeft ? pageBox.right : pageBox.right / 2;
        if (x + kPullInTest + extra > edge) x = edge - kPullInTo - extra;
    }
    // A number at the foot or the head of the page still shows whole.
    if (layout == 3 || layout == 4) y = std::clamp(y, pageBox.bottom + kNumberBoxBelow, pageBox.top - kNumberBoxAbove);

    guides.push_back(new CAX_CommentsGuide{pageBox, sourcePage, commentPage, x, y, boxX, boxY, sequenceNumber});
}

void CAX_PageComments::DrawGuides(int32_t layout, int32_t lineWidth, uint32_t lineColour, int32_t opacity,
                                  FontMap fontMap) {
    for (const CAX_CommentsGuide* guide : guides) {
        switch (layout) {
            case 0: {
                // Each page of the spread carries the whole line, shifted by
                // one page width; side by side the halves join.
                const float w = guide->frame.right - guide->frame.left;
                SetStrokeOpacityState(guide->sourcePage, opacity, summaryDoc);
                AppendPageContent(summaryDoc, guide->sourcePage,
                                  ConnectorLineContent(lineWidth, lineColour, guide->anchorX, guide->anchorY,
                                                       guide->boxX + w, guide->boxY),
                                  nullptr, -1);
                SetStrokeOpacityState(guide->commentPage, opacity, summaryDoc);
                AppendPageContent(summaryDoc, guide->commentPage,
                                  ConnectorLineContent(lineWidth, lineColour, guide->anchorX - w, guide->anchorY,
                                                       guide->boxX, guide->boxY),
                                  nullptr, -1);
                break;
            }
            case 1:
                SetStrokeOpacityState(guide->commentPage, opacity, summaryDoc);
                AppendPageContent(summaryDoc, guide->commentPage,
                                  ConnectorLineContent(lineWidth, lineColour, guide->anchorX, guide->anchorY,
                                                       guide->boxX, guide->boxY),
                                  nullptr, -1);
                break;
            case 3:
            case 4: {
                const float left = guide->anchorX + 1;
                const TextBoxFrame frame{left, std::max(kNumberFrameRight, left + kNumberFrameMinWidth), guide->anchorY,
                                         0};
                DrawTextBox(guide->sourcePage, frame, fontMap, kNumberBoxFontSize, Decimal(guide->sequenceNumber), 0,
                            true, kNumberBoxFill, true, 0);
                break;
            }
            default: break;
        }
    }
}

}  // namespace annotix
