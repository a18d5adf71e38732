// Writing the summary's own page content: operands, the fixed operator
// templates, appending a piece of content to a page with its fonts, the
// stroke-opacity state, the summary font and the two text measurements.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"

namespace annotix {

// "%.4f", then trailing zeros and a trailing '.' removed; '.' in every locale.
std::string FormatNumber(double value);
std::string FormatInteger(int32_t value);
// Three operands "r g b" of a 0x00BBGGRR colour, each byte / 255.
std::string ColourOperands(uint32_t colour);

// The operator templates; W is an integer line width.
std::string RuleContent(int32_t width, uint32_t colour, float x1, float y, float x2);
// Strokes through the stroke-opacity state "R0".
std::string ConnectorLineContent(int32_t width, uint32_t colour, float x1, float y1, float x2, float y2);
std::string BoxFillContent(uint32_t colour, float x, float y, float w, float h);
std::string BoxBorderContent(uint32_t colour, float x, float y, float w, float h);

// Appends the content as a new uncompressed content stream of the page and
// registers the fonts under their resource names; nothing for empty content.
// `count` is -1 when there is no font list.
void AppendPageContent(PDDoc summaryDoc, PDObj page, const std::string& content, const FontEntry* fonts, int32_t count);

// Resources /ExtGState << /R0 << /CA opacity/100 >> >> of the page (replacing
// any it had); nothing for a page without resources.
void SetStrokeOpacityState(PDObj page, int32_t opacityPercent, PDDoc summaryDoc);

// The font index of the summary font in the font map.
int32_t LoadSummaryFont(FontMap fontMap);

// Height of text[start..end) laid out at the width (end -1: to the end).
float MeasureTextHeight(FontMap fontMap, float fontSize, float width, const std::u16string& text, int32_t start,
                        int32_t end = -1);
// Index into the whole text where the part of text[start..end) that fits
// into width x height ends.
int32_t FindTextSplit(FontMap fontMap, float fontSize, float width, float height, const std::u16string& text,
                      int32_t start, int32_t end = -1);

}  // namespace annotix
