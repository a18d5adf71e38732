// Paper sizes, font sizes and the fixed distances of the summary's page
// layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annotix/host_types.h"
#include "annotix_ui/resource.h"

namespace annotix {

// Portrait as listed, in points; the row index is the dialog's list index.
struct PaperSize {
    int32_t stringId;
    int32_t width;
    int32_t height;
};

inline constexpr int32_t kPaperSizeCount = 44;
extern const PaperSize kPaperSizes[kPaperSizeCount];

inline constexpr int32_t kDefaultPaperRow = 13;  // Letter
inline constexpr int32_t kDefaultFontRow = 1;    // Medium

// Columns of the font size table: one per kind of text.
enum FontSizeColumn : int32_t {
    kFontTitle = 0,
    kFontNoComments = 1,
    kFontPageHeading = 2,
    kFontGroupHeading = 3,
    kFontCommentHeader = 4,
    kFontCommentText = 5,
};

inline constexpr int32_t kFontSizeRows = 3;  // Small, Medium, Large
inline constexpr int32_t kFontSizeColumns = 6;
extern const float FontSizeTable[kFontSizeRows][kFontSizeColumns];
inline constexpr int32_t kFontSizeNameIds[kFontSizeRows] = {IDS_FONT_SMALL, IDS_FONT_MEDIUM, IDS_FONT_LARGE};

// Distances of the layout, in points.
inline constexpr float kDefaultMargin = 50;
inline constexpr float kCommentGap = 15;                 // after each comment
inline constexpr float kMinColumnHeightForComment = 15;  // less: the next comment starts a new page
inline constexpr float kIconOffsetLeft = 14;             // icon left of the comment's anchor
inline constexpr float kIconOffsetMirrored = 2;          // right of it, right to left
inline constexpr float kIconOffsetDown = 15;
inline constexpr FloatRect kFallbackPageBox{0, 0, 612, 792};  // for an empty or inverted source box
inline constexpr float kMinSourceBoxSize = 1;                 // width and height when fitting a source box

// A single-page layout page holds the source page and the comments side by side.
inline float SinglePageWidth(const FloatRect& paperBox) { return 2 * paperBox.right; }

// False (outputs untouched) for a row outside the table.
bool GetPaperSize(int32_t row, float* width, float* height);

// {0, 0, width, height} of the row; row 0 for a row outside the table.
FloatRect PaperBoxForRow(int32_t row);

// Points for a font row and column; row 0 for a row outside the table,
// 0 for a column outside it.
float GetFontSize(int32_t row, int32_t column);

// The names in the host's language, in row order, for the dialog's lists.
std::vector<std::u16string> PaperSizeNames();
std::vector<std::u16string> FontSizeNames();

}  // namespace annotix
