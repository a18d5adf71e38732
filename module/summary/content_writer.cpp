/*
 * Turns summary text, rules, connector lines and boxes into PDF operators and adds them to pages
 * as content streams. The small append helpers build operands in one string, the template
 * functions wrap them in q ... Q, and AppendPageContent stores the result on the page together
 * with its fonts. Text goes through a host layout object: DrawTextBox draws it, while
 * MeasureTextHeight and FindTextSplit lay it out only to find its height or where it must break.
 * All three set up the layout through NewTextLayout, so a text measured at the drawing width and
 * font size breaks into the same lines when drawn.
 */
#include "summary/content_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "host/host_ops.h"
#include "host/host_strings.h"
#include "summary/page_comments.h"

namespace annotix {

namespace {

// The host's language code for which the summary uses the host's default
// font with the Shift-JIS character set.
constexpr int32_t kJapaneseLanguage = 49033;
constexpr int32_t kDefaultCharset = 1;
constexpr int32_t kShiftJisCharset = 128;

// A layout set up as every text box and measurement needs it; the caller
// destroys it.
TextLayout NewTextLayout(FontMap fontMap, float fontSize, const FloatRect& plate) {
    TextLayout layout = host::TextLayoutNew();
    // The font index belongs to the map it was added to, so the layout must be given the same map
    // that LoadSummaryFont was called with.
    host::TextLayoutSetFontMap(layout, fontMap, LoadSummaryFont(fontMap));
    host::TextLayoutSetPlateRect(layout, &plate, 0, 0);
    host::TextLayoutSetFontSize(layout, fontSize, 1);
    host::TextLayoutSetMultiLine(layout, 1, 1);
    // With wrapping on, the plate's width decides the line breaks. A measurement therefore
    // predicts the drawing only when it uses the same width and font size.
    host::TextLayoutSetAutoWrap(layout, 1, 1);
    return layout;
}

// The piece text[start, end), with a negative start taken as 0, a negative end as the end of the
// text and an end past the text cut back to it. A range that is empty or reversed gives an empty
// string: for ten characters, (4, -1) gives the last six and (10, -1) gives none.
std::u16string Part(const std::u16string& text, int32_t start, int32_t end) {
    const std::size_t from = static_cast<std::size_t>(std::max(start, 0));
    const std::size_t to = end < 0 ? text.size() : std::min(static_cast<std::size_t>(end), text.size());
    if (from == 0 && to == text.size()) return text;
    return from < to ? text.substr(from, to - from) : std::u16string();
}

}  // namespace

namespace {

// FormatNumber's text appended to `out`: the templates below are built in
// one string rather than from a temporary per operand.
void AppendNumber(std::string& out, double value) {
    // Readers refuse what is not finite, and some integers of 2^63 and more
    // (large values are written with the digits of an integer): a value is
    // kept within their integer limit.
    constexpr double kLargest = 2147483647.0;
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    value = std::clamp(value, -kLargest, kLargest);
    // Page coordinates and colour components: the value times 10^4,
    // rounded, when that cannot fall on the other side of a half (below
    // 10^6 the product is off by less than 2e-6, and values within 1e-3 of
    // a half go the general way); the digits are those of the general way.
    if (std::fabs(value) < 1e6) {
        // Traced for 12.34: scaled and rounded to 123400, split into 12 and the fraction 3400,
        // written as "12.34" once the zeros are dropped.
        const double scaled = value * 10000.0;
        const double rounded = std::nearbyint(scaled);
        // The distance from the rounded value is at most 0.5, and close to 0.5 the multiplication
        // error could tip the rounding. 0.00005 scales to about 0.5, so it is left to to_chars
        // below, which rounds from the exact binary value.
        if (std::fabs(std::fabs(scaled - rounded) - 0.5) > 1e-3) {
            const auto units = static_cast<long long>(std::fabs(rounded));
            char text[32];
            char* end = text;
            // The sign comes from the value and not from the rounded digits, so a tiny negative
            // such as -0.00001 is written "-0", just as the general path writes it.
            if (std::signbit(value)) *end++ = '-';
            end = std::to_chars(end, text + sizeof text, units / 10000).ptr;
            if (long long fraction = units % 10000; fraction != 0) {
                char digits[4];
                // Filled from the right to keep leading zeros: 1.0005 has the fraction 5, which
                // must become "0005". The trimming loop after it needs no lower bound, since a
                // nonzero fraction has a nonzero digit to stop at.
                for (int i = 3; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
                int used = 4;
                while (digits[used - 1] == '0') --used;
                *end++ = '.';
                for (int i = 0; i < used; ++i) *end++ = digits[i];
            }
            out.append(text, end);
            return;
        }
    }
    // Large enough for any finite double in fixed notation with 4 decimals.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    // Zeros are trimmed only when there is a point, and the trimming stops there, so 2000000.0000
    // becomes "2000000" and keeps its integer zeros.
    if (std::find(buffer, end, '.') != end) {
        while (end != buffer && end[-1] == '0') --end;
        if (end != buffer && end[-1] == '.') --end;
    }
    out.append(buffer, end);
}

void AppendInteger(std::string& out, int32_t value) {
    char text[16];
    // The longest int32_t, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room and its error code is not checked.
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The shift starts at the low byte, which is red. For example 0xdcfafa has the bytes fa, fa, dc
// from the low end and gives "0.9804 0.9804 0.8627".
void AppendColour(std::string& out, uint32_t colour) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (shift != 0) out += ' ';
        AppendNumber(out, static_cast<float>((colour >> shift) & 0xff) / 255.0f);
    }
}

// "a b"
void AppendPair(std::string& out, float a, float b) {
    AppendNumber(out, a);
    out += ' ';
    AppendNumber(out, b);
}

}  // namespace

std::string FormatNumber(double value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

std::string FormatInteger(int32_t value) { return std::to_string(value); }

std::string ColourOperands(uint32_t colour) {
    std::string text;
    AppendColour(text, colour);
    return text;
}

namespace {

// A stroked line from (x1, y1) to (x2, y2), after `start` ("q " and any
// graphics state).
std::string LineContent(const char* start, int32_t width, uint32_t colour, float x1, float y1, float x2, float y2) {
    // The start text must open with "q", because the template closes with "Q". With "q ", width 1
    // and black, a line from (10, 20) to (30, 20) becomes "q 1 w 0 0 0 RG 10 20 m 30 20 l S Q".
    std::string out = start;
    out.reserve(80);
    AppendInteger(out, width);
    out += " w ";
    AppendColour(out, colour);
    out += " RG ";
    AppendPair(out, x1, y1);
    out += " m ";
    AppendPair(out, x2, y2);
    out += " l S Q\n";
    return out;
}

// A rectangle painted by `paint` ("re f Q " or "re S Q "), after `start`
// and the colour set by `colourOperator`.
std::string BoxContent(const char* start, const char* colourOperator, const char* paint, uint32_t colour, float x,
                       float y, float w, float h) {
    // As with lines, the start text supplies the "q" that the "Q" in the paint text closes. The
    // paint text also ends with a space, so that further operators can be joined on directly.
    std::string out = start;
    out.reserve(64);
    AppendColour(out, colour);
    out += colourOperator;
    AppendPair(out, x, y);
    out += ' ';
    AppendPair(out, w, h);
    out += paint;
    return out;
}

}  // namespace

std::string RuleContent(int32_t width, uint32_t colour, float x1, float y, float x2) {
    return LineContent("q ", width, colour, x1, y, x2, y);
}

std::string ConnectorLineContent(int32_t width, uint32_t colour, float x1, float y1, float x2, float y2) {
    // The "R0" named here is looked up in the resources of the page that gets the content, so
    // SetStrokeOpacityState has to have put it there.
    return LineContent("q /R0 gs ", width, colour, x1, y1, x2, y2);
}

std::string BoxFillContent(uint32_t colour, float x, float y, float w, float h) {
    return BoxContent("q ", " rg ", " re f Q ", colour, x, y, w, h);
}

std::string BoxBorderContent(uint32_t colour, float x, float y, float w, float h) {
    // A line width of 0 asks for the thinnest line the output device can draw, whatever the zoom.
    return BoxContent("q 0 w ", " RG ", " re S Q ", colour, x, y, w, h);
}

void AppendPageContent(PDDoc summaryDoc, PDObj page, const std::string& content, const FontEntry* fonts,
                       int32_t count) {
    if (content.empty()) return;

    PDObj resources = host::DictGetDict(page, "Resources");
    if (!resources) {
        host::DictSetAt(page, "Resources", host::DictNew(), summaryDoc);
        // Read back from the page, so that the entries made below go into the dictionary the page
        // now holds.
        resources = host::DictGetDict(page, "Resources");
    }
    PDObj fontDict = host::DictGetDict(resources, "Font");
    if (!fontDict) {
        PDObj created = host::DictNew();
        host::PDDocAddIndirectObject(summaryDoc, created);
        host::DictSetAt(resources, "Font", created, summaryDoc);
        fontDict = host::DictGetDict(resources, "Font");
    }
    // The list pointer guards the loop, so the count of -1 passed without a list is not used. An
    // entry with an empty name is skipped, as no content could select a font by it.
    if (fonts) {
        for (int32_t i = 0; i < count; ++i) {
            const std::string name = host::BStrGetText(fonts[i].resourceName);
            if (name.empty()) continue;
            host::DictSetAt(fontDict, name.c_str(), host::FontGetDict(fonts[i].font), summaryDoc);
        }
    }

    PDObj stored = host::DictGetElement(page, "Contents");
    if (!stored) {
        host::DictSetAt(page, "Contents", host::ArrayNew(), summaryDoc);
        stored = host::DictGetElement(page, "Contents");
    }
    // A page's Contents may be a single stream or an array of streams. Both end up as an array
    // here, so that the new stream can follow what is already there and paint over it.
    PDObj contents = host::ObjGetDirect(stored);
    const int32_t kind = host::ObjGetType(contents);
    if (kind == annotix_sdk::kObjDictionary || kind == annotix_sdk::kObjStream) {
        uint32_t number = host::ObjGetObjNum(contents);
        // A direct stream cannot be referred to; making it indirect keeps it.
        if (number == 0) number = host::PDDocAddIndirectObject(summaryDoc, contents);
        PDObj array = host::ArrayNew();
        host::ArrayAddReference(array, summaryDoc, number);
        host::DictSetAt(page, "Contents", array, summaryDoc);
        contents = host::ObjGetDirect(host::DictGetElement(page, "Contents"));
    } else if (kind != annotix_sdk::kObjArray) {
        contents = nullptr;
    }

    PDObj stream = host::StreamNew();
    host::StreamSetData(stream, reinterpret_cast<const uint8_t*>(content.data()), static_cast<int32_t>(content.size()),
                        host::DictNew());
    // Streams must be indirect objects in a PDF, so the new one is registered first and the array
    // receives only a reference to it.
    const uint32_t number = host::PDDocAddIndirectObject(summaryDoc, stream);
    if (contents && number) host::ArrayAddReference(contents, summaryDoc, number);
}

void SetStrokeOpacityState(PDObj page, int32_t opacityPercent, PDDoc summaryDoc) {
    PDObj resources = host::DictGetDict(page, "Resources");
    if (!resources) return;
    PDObj state = host::DictNew();
    // CA is the opacity of strokes alone, so fills and text painted under this state keep theirs.
    // A value of 50 percent is stored as 0.5.
    host::DictSetNumber(state, "CA", static_cast<float>(opacityPercent) / 100.0f);
    PDObj states = host::DictNew();
    host::DictSetAt(states, "R0", state, summaryDoc);
    host::DictSetAt(resources, "ExtGState", states, summaryDoc);
}

int32_t LoadSummaryFont(FontMap fontMap) {
    if (host::LangGetUILanguage() != kJapaneseLanguage)
        return host::FontMapAddFont(fontMap, "Helvetica", kDefaultCharset, 0, 1, 0, 0);
    // The host gives the face name as a wide string and the font map is passed a narrow one, hence
    // the conversion.
    host::ScopedWStr face = host::ScopedWStr::New();
    host::AppGetDefaultFontFace(face.out());
    host::ScopedBStr narrow = host::ScopedBStr::New();
    host::BStrFromWStr(face.get(), narrow.out());
    return host::FontMapAddFont(fontMap, narrow.Text().c_str(), kShiftJisCharset, 0, 1, 0, 0);
}

// Lays the text out in the frame, puts the optional fill and border before it so that the text
// lies on top, and appends everything as one piece of content. The result is the height of the
// text plus 2, which callers use to move their cursor down.
float CAX_PageComments::DrawTextBox(PDObj page, const TextBoxFrame& frame, FontMap fontMap, float fontSize,
                                    const std::u16string& text, uint32_t textColour, bool fill, uint32_t fillColour,
                                    bool border, uint32_t borderColour) {
    const FloatRect plate{frame.left, frame.bottom, frame.right, frame.top};
    TextLayout layout = NewTextLayout(fontMap, fontSize, plate);
    if (rightToLeft) {
        // This applies only within a right-to-left column. DrawCommentItself clears
        // headerRightToLeft while it draws a comment's own text, so that text is aligned like the
        // header but gets no direction call.
        if (headerRightToLeft) host::TextLayoutSetRightToLeft(layout, 1, 1, 0);
        host::TextLayoutSetAlignment(layout, 2, 0);
    }
    host::TextLayoutInitialize(layout);
    host::TextLayoutSetText(layout, text.c_str(), 1, 0);

    FloatRect bounds{};
    host::TextLayoutGetContentRect(&bounds, layout);
    // The box is offset by a fixed 10, not by the font size.
    const float x = bounds.left - 1;
    const float y = (bounds.top + 1) - 10;
    const float w = (bounds.right + 1) - (bounds.left - 1);
    // The content rectangle grows by 1 on each side: a text from 700 down to 688 gives |701 - 687|
    // = 14.
    const float h = std::fabs((bounds.top + 1) - (bounds.bottom - 1));

    std::string content;
    if (fill) content += BoxFillContent(fillColour, x, y, w, h);
    if (border) content += BoxBorderContent(borderColour, x, y, w, h);

    // The content is generated twice: the first call has no font array and only reports how many
    // fonts the text uses, and the second fills an array of that size.
    int32_t count = 0;
    host::ScopedBStr first = host::ScopedBStr::New();
    host::TextLayoutGenerateContent(layout, 0.0f, 0.0f, 0, 1, 0, nullptr, &count, first.out());
    std::vector<FontEntry> fonts(count > 0 ? static_cast<size_t>(count) : 0);
    // Each entry needs a name string of its own before the second call. These strings are freed by
    // hand at the end, after AppendPageContent has read the names.
    for (FontEntry& entry : fonts) entry = FontEntry{nullptr, host::BStrNew()};
    int32_t filled = static_cast<int32_t>(fonts.size());
    host::ScopedBStr generated = host::ScopedBStr::New();
    host::TextLayoutGenerateContent(layout, 0.0f, 0.0f, 0, 1, 0, fonts.empty() ? nullptr : fonts.data(), &filled,
                                    generated.out());
    const int32_t length = host::BStrGetLength(generated.get());
    // Without generated text no BT ... ET pair is written. If there is no fill or border either,
    // the content stays empty and the page is left as it was.
    if (length > 0) {
        content += "BT " + ColourOperands(textColour) + " rg ";
        content.append(host::BStrGetChars(generated.get()), static_cast<size_t>(length));
        content += " ET ";
    }
    host::TextLayoutDestroy(layout);

    // The second call may change the count, so it is capped at the entries that were allocated.
    const int32_t used = std::min<int32_t>(filled, static_cast<int32_t>(fonts.size()));
    AppendPageContent(summaryDoc, page, content, fonts.empty() ? nullptr : fonts.data(), used);
    for (FontEntry& entry : fonts) host::BStrFree(entry.resourceName);
    return h;
}

float MeasureTextHeight(FontMap fontMap, float fontSize, float width, const std::u16string& text, int32_t start,
                        int32_t end) {
    // The plate has the real width but no height, as only the width matters for wrapping. The
    // height is read from the content rectangle afterwards.
    TextLayout layout = NewTextLayout(fontMap, fontSize, FloatRect{0, 0, width, 0});
    host::TextLayoutInitialize(layout);
    host::TextLayoutSetText(layout, Part(text, start, end).c_str(), 1, 0);
    FloatRect bounds{};
    host::TextLayoutGetContentRect(&bounds, layout);
    host::TextLayoutDestroy(layout);
    return std::fabs(bounds.top - bounds.bottom);
}

int32_t FindTextSplit(FontMap fontMap, float fontSize, float width, float height, const std::u16string& text,
                      int32_t start, int32_t end) {
    TextLayout layout = NewTextLayout(fontMap, fontSize, FloatRect{0, 0, width, 0});
    host::TextLayoutInitialize(layout);
    host::TextLayoutSetText(layout, Part(text, start, end).c_str(), 1, 0);
    TextPlace place = host::TextPlaceNew(-1, -1, -1);
    // The plate's top is at 0 and the text runs down into negative y, so this point is the right
    // edge at the foot of the available room. The place found there is the end of what fits.
    host::TextLayoutHitTest(layout, width, -height, &place);
    const int32_t index = host::TextLayoutPlaceToIndex(layout, place);
    host::TextLayoutDestroy(layout);
    // The layout saw only the part, so its index is moved back to the whole text: start 4096 and
    // index 500 give 4596. A result equal to start means that nothing fits, which DrawFlowingText
    // answers with a new page or, on a fresh one, by stopping.
    return start + index;
}

}  // namespace annotix
