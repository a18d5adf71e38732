/*
 * Derives measurement values of a comment from its annotation dictionary: slope and rise/drop
 * texts, and the comment's box on the displayed page in centimetres. ReadSlopeAndRiseDrop formats
 * the slope entries and then searches the parsed rich text, through FindRiseDropText and
 * SearchXml, for the rise/drop text. ComputePositionBox picks two corners by comment kind, moves
 * them through the page's display matrix and scales them with ConvertUnits. It needs the
 * PageGeometry that ReadPageGeometry fills, which can serve all comments of one page.
 */
#include "model/measurement.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "host/host_strings.h"

namespace annotix {
namespace {

// Deeper rich text is not searched; a hostile file cannot exhaust the stack.
constexpr int kMaxXmlDepth = 256;

// Widens byte by byte, which is right for ASCII only; the callers pass digits made by to_chars or
// to_string.
std::u16string Ascii(const char* begin, const char* end) { return std::u16string(begin, end); }

// to_chars ignores the locale, so the decimal sign is a point everywhere. The largest float has 39
// digits before the point, so 64 characters are enough.
std::u16string FixedTwoDigits(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? Ascii(buffer, result.ptr) : std::u16string();
}

// Cuts towards zero: 45.9 gives "45" and -0.5 gives "0". The bound of 2^31 keeps the cast to
// int32_t defined; larger and non-finite values are written from the float itself.
std::u16string TruncatedInteger(float value) {
    const float whole = std::trunc(value);
    if (std::isfinite(whole) && std::fabs(whole) < 2147483648.0f) {
        const std::string digits = std::to_string(static_cast<int32_t>(whole));
        return Ascii(digits.data(), digits.data() + digits.size());
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    return result.ec == std::errc() ? Ascii(buffer, result.ptr) : std::u16string();
}

std::u16string TrimBlanks(const std::u16string& text) {
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// "Rise/Drop = 3 ft " gives "3 ft"; a text without "=" gives an empty string.
std::u16string AfterFirstEquals(const std::u16string& text) {
    const size_t equals = text.find(u'=');
    return equals == std::u16string::npos ? std::u16string() : TrimBlanks(text.substr(equals + 1));
}

// Which outputs a search wrote.
constexpr int kWroteSlope = 1;
constexpr int kWroteRiseDrop = 2;

// Every text child of a node stands for the node's first text, and each
// of them sets what that text holds. That text is read once per node, not
// once per text child (a long paragraph broken by thousands of line breaks
// was copied again for each of its pieces), and what it sets is written
// where the last of them would have left it: after the elements before it.
// Returns the outputs written.
int SearchXml(XmlNode node, std::u16string* slopeOut, std::u16string* riseDropOut, int depth) {
    if (!node || depth > kMaxXmlDepth) return 0;
    const int32_t count = host::XmlCountChildren(node);
    bool textRead = false;
    std::u16string slope, riseDrop;
    int found = 0;    // what the node's first text holds
    int pending = 0;  // what it is still to set
    int wrote = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = host::XmlGetChildKind(node, i);
        if (kind == annotix_sdk::kXmlText) {
            if (!textRead) {
                textRead = true;
                auto content = host::ScopedWStr::New();
                host::XmlGetContent(node, 0, content.out());
                const std::u16string text = content.Text();
                if (text.find(u"Slope =") != std::u16string::npos) {
                    slope = AfterFirstEquals(text);
                    found |= kWroteSlope;
                }
                if (text.find(u"Rise/Drop =") != std::u16string::npos) {
                    riseDrop = AfterFirstEquals(text);
                    found |= kWroteRiseDrop;
                }
            }
            // Every text child arms the outputs again, even those an element in between has
            // written. With the text "Slope = 1", an element holding "Slope = 2" and no further
            // text, 2 stays; with one more text child after the element, 1 is written over it.
            pending |= found;
        } else if (kind == annotix_sdk::kXmlElement) {
            const int below = SearchXml(host::XmlGetChild(node, i), slopeOut, riseDropOut, depth + 1);
            // What the element wrote comes later in the document than the text so far, so this
            // node must not overwrite it at the end.
            pending &= ~below;
            wrote |= below;
        }
    }
    if (pending & kWroteSlope) *slopeOut = std::move(slope);
    if (pending & kWroteRiseDrop) *riseDropOut = std::move(riseDrop);
    // The caller needs the outputs of the whole subtree, to drop its own pending ones in the same
    // way.
    return wrote | pending;
}

struct Point {
    float x = 0;
    float y = 0;
};

FloatRect ReadRect(PDObj dict, const char* key) {
    FloatRect r{};
    host::DictGetRect(&r, dict, key);
    return r;
}

FloatRect Normalized(FloatRect r) {
    host::RectNormalize(&r);
    return r;
}

// RD insets: left, bottom, right, top.
void ReadInsets(PDObj dict, float insets[4]) {
    PDObj rd = host::DictGetArray(dict, "RD");
    for (int32_t i = 0; i < 4; ++i) insets[i] = rd ? host::ArrayGetNumber(rd, i) : 0.0f;
}

}  // namespace

float ConvertUnits(float value, int fromUnit, int toUnit) {
    // How many of each unit make an inch, indexed by LengthUnit, so both must keep the same order.
    // 612 points are 612 / 72 = 8.5 inches, or 8.5 * 2.54 = 21.59 cm.
    static constexpr float kPerInch[] = {72.0f, 1.0f, 2.54f, 6.0f, 25.4f};
    if (fromUnit < 0 || fromUnit > 4) return 0.0f;
    const float inches = value / kPerInch[fromUnit];
    if (toUnit < 0 || toUnit > 4) return inches;
    return inches * kPerInch[toUnit];
}

// The outputs are written only on a match and otherwise keep what they held, so a caller who wants
// "not found" to read as empty must clear them first. The last match in document order wins.
void FindRiseDropText(XmlNode node, std::u16string* slopeOut, std::u16string* riseDropOut) {
    if (!slopeOut || !riseDropOut) return;
    SearchXml(node, slopeOut, riseDropOut, 0);
}

void ReadSlopeAndRiseDrop(CommentRecord* record, PDObj dict, host::ScopedWStr& text) {
    if (!record || !dict) return;
    record->riseDropText.clear();
    record->slopeText.clear();
    record->riseDrop = host::DictKeyExists(dict, "RiseDrop") ? host::DictGetNumber(dict, "RiseDrop") : 0.0f;

    if (host::DictKeyExists(dict, "Slope")) {
        const float slope = host::DictGetNumber(dict, "Slope");
        // SlopeType picks the wording: a slope of 4 under type 0 gives "4.00/12 Pitch", 45.9 under
        // type 1 gives 45 with a degree sign, 33.333 under type 2 gives "33.33% Grade". Another
        // type leaves slopeText empty.
        switch (host::DictGetInteger(dict, "SlopeType")) {
            case 0: record->slopeText = FixedTwoDigits(slope) + u"/12 Pitch"; break;
            case 1: record->slopeText = TruncatedInteger(slope) + u"\u00B0"; break;
            case 2: record->slopeText = FixedTwoDigits(slope) + u"% Grade"; break;
            default: break;
        }
    }

    // The caller reuses this string, so text from an earlier read must not be taken for this
    // entry's rich text.
    host::WStrClear(text.get());
    host::DictGetText(dict, "RC", text.out());
    if (host::WStrIsEmpty(text.get())) return;
    auto bytes = host::ScopedBStr::New();
    host::WStrToBStr(text.get(), bytes.out());
    XmlNode root = host::XmlParse(host::BStrGetChars(bytes.get()), host::BStrGetLength(bytes.get()), 0, nullptr);
    if (!root) return;
    auto tag = host::ScopedBStr::New();
    host::XmlGetTagName(root, 0, tag.out());
    auto body = host::ScopedBStr::FromText("body");
    // Rich text is searched only when its root element is named exactly "body"; otherwise
    // riseDropText stays empty.
    if (!host::BStrEqualBStr(tag.get(), body.get())) return;
    // Only the entries' own "Slope" counts; the rich text's is not used.
    std::u16string slopeInText;
    const int32_t count = host::XmlCountChildren(root);
    for (int32_t i = 0; i < count; ++i)
        if (XmlNode child = host::XmlGetChild(root, i)) FindRiseDropText(child, &slopeInText, &record->riseDropText);
}

// A null page gives the identity matrix and a zero size; its null handle then makes
// ComputePositionBox return before it divides by that size.
PageGeometry ReadPageGeometry(PageObj page) {
    PageGeometry geometry;
    geometry.page = page;
    if (!page) return geometry;
    host::PageObjGetDisplayMatrix(&geometry.display, page);
    geometry.width = host::PageObjGetWidth(page);
    geometry.height = host::PageObjGetHeight(page);
    return geometry;
}

// Each case sets p1 and p2 in page space, and the code after the switch converts them for all
// kinds alike. Cases that return early skip that conversion. hasPosition is only ever cleared
// here, so the caller has to set it beforehand.
void ComputePositionBox(CommentRecord* record, const PageGeometry& page, PDObj dict, const FloatRect* rect) {
    if (!record || !page.page || !dict) return;
    const auto readRect = [&] { return rect ? *rect : ReadRect(dict, "Rect"); };
    Point p1, p2;
    switch (record->type) {
        case kCommentText:
        case kCommentFileAttachment:
            if (host::DictKeyExists(dict, "Rect")) {
                const FloatRect r = readRect();
                // These two kinds run from bottom left to top right, while the other rectangle
                // kinds start at the top left.
                p1 = {r.left, r.bottom};
                p2 = {r.right, r.top};
            }
            break;
        case kCommentFreeText: {
            const FloatRect r = readRect();
            if (host::DictKeyExists(dict, "IT") && host::DictKeyExists(dict, "RD")) {
                float rd[4];
                ReadInsets(dict, rd);
                // RD gives the distance from Rect to the inner text box, so each side moves
                // inwards: a left edge at 100 with an inset of 20 becomes 120.
                p1 = {r.left + rd[0], r.top - rd[3]};
                p2 = {r.right - rd[2], r.bottom + rd[1]};
            } else {
                p1 = {r.left, r.top};
                p2 = {r.right, r.bottom};
            }
            break;
        }
        case kCommentLine: {
            FloatRect l{};
            if (PDObj array = host::DictGetArray(dict, "L")) host::ArrayGetRect(&l, array);
            // L holds the start and end point of the line. Normalizing makes the box independent
            // of the direction in which the line was drawn.
            l = Normalized(l);
            p1 = {l.left, l.top};
            p2 = {l.right, l.bottom};
            // Such a line takes the other diagonal: p1 becomes the bottom left corner and p2 the
            // top right one.
            if (host::DictKeyExists(dict, "MeasurementTypes") && host::DictGetUInt(dict, "MeasurementTypes") == 2178)
                std::swap(p1.y, p2.y);
            break;
        }
        case kCommentSquare:
        case kCommentCircle:
        case kCommentHighlight:
        case kCommentUnderline:
        case kCommentStrikeOut:
        case kCommentStamp: {
            const FloatRect r = Normalized(readRect());
            p1 = {r.left, r.top};
            p2 = {r.right, r.bottom};
            break;
        }
        case kCommentPolygon:
        case kCommentPolyLine:
            if (host::DictKeyExists(dict, "CountStyle")) {
                if (host::DictGetInteger(dict, "NumCounts") < 2) {
                    record->hasPosition = false;
                    return;
                }
                const FloatRect r = readRect();
                // The centre of Rect stands for the whole count: edges at 100 and 200 give an x of
                // 150.
                p1 = {(r.left + r.right) * 0.5f, (r.bottom + r.top) * 0.5f};
            } else if (PDObj vertices = host::DictGetArray(dict, "Vertices")) {
                const int32_t count = host::ArrayGetCount(vertices);
                // Coordinates come in pairs; a single number left over at the end is ignored.
                for (int32_t i = 0; i + 1 < count; i += 2) {
                    const float x = host::ArrayGetNumber(vertices, i);
                    const float y = host::ArrayGetNumber(vertices, i + 1);
                    // The first vertex seeds both corners, or the initial zeros would be counted
                    // as a point. After that p1 gathers the smallest x and largest y, p2 the
                    // opposite: (10,50), (30,20), (5,40) give p1 (5,50) and p2 (30,20).
                    if (i == 0) {
                        p1 = {x, y};
                        p2 = {x, y};
                        continue;
                    }
                    p1 = {std::fmin(p1.x, x), std::fmax(p1.y, y)};
                    p2 = {std::fmax(p2.x, x), std::fmin(p2.y, y)};
                }
            }
            break;
        case kCommentSquiggly:
        case kCommentCaret:
            for (float& v : record->positionBox) v = 0.0f;
            return;
        case kCommentInk:
            if (PDObj paths = host::DictGetArray(dict, "InkList")) {
                bool first = true;
                const int32_t count = host::ArrayGetCount(paths);
                for (int32_t i = 0; i < count; ++i) {
                    PDObj path = host::ArrayGetArray(paths, i);
                    if (!path) continue;
                    FloatRect r{};
                    host::ArrayGetRect(&r, path);
                    r = Normalized(r);
                    // `first` lets the first usable path replace the initial zeros; without it,
                    // paths lying wholly right of x = 0 would never move p1.
                    if (first || r.left < p1.x) p1 = {r.left, r.top};
                    if (first || r.right > p2.x) p2 = {r.right, r.bottom};
                    first = false;
                }
            }
            break;
        default:  // Projection
            break;
    }

    const float w = page.width;
    const float h = page.height;
    // The corners are not sorted again afterwards, so on a rotated page p1 need not be the left or
    // upper one any more.
    host::MatrixTransformPoint(&page.display, p1.x, p1.y, &p1.x, &p1.y);
    host::MatrixTransformPoint(&page.display, p2.x, p2.y, &p2.x, &p2.y);
    const float widthCm = ConvertUnits(w, kUnitPoints, kUnitCentimetres);
    const float heightCm = ConvertUnits(h, kUnitPoints, kUnitCentimetres);
    // The y values are flipped by h - y. On a 612 by 792 point page, a displayed point (72, 720)
    // gives x = 72 / 612 * 21.59 = 2.54 and y = 27.94 * 72 / 792 = 2.54.
    record->positionBox[0] = p1.x / w * widthCm;
    record->positionBox[1] = heightCm * (h - p1.y) / h;
    record->positionBox[2] = p2.x / w * widthCm;
    record->positionBox[3] = heightCm * (h - p2.y) / h;
}

}  // namespace annotix
