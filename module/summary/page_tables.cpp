/*
 * Holds the paper and font sizes of the comment summary and hands them out by row number. The name
 * lists are built in the same row order as the tables, so a position in a list serves directly as
 * the row of a lookup. A row out of range falls back to row 0, except in GetPaperSize, which
 * reports it and leaves the fallback to its caller.
 */
#include "summary/page_tables.h"

#include "host/module_strings.h"

namespace annotix {

// Keep the order: rows are addressed by position, and kDefaultPaperRow counts on Letter being row
// 13. A new size also needs kPaperSizeCount raised.
const PaperSize kPaperSizes[kPaperSizeCount] = {
    {IDS_PAPER_A0, 2384, 3370},      {IDS_PAPER_A1, 1684, 2384},      {IDS_PAPER_A2, 1191, 1684},
    {IDS_PAPER_A3, 842, 1191},       {IDS_PAPER_A4, 595, 842},        {IDS_PAPER_A5, 420, 595},
    {IDS_PAPER_A6, 298, 420},        {IDS_PAPER_9X11, 648, 792},      {IDS_PAPER_10X11, 720, 792},
    {IDS_PAPER_10X14, 720, 1008},    {IDS_PAPER_11X17, 792, 1224},    {IDS_PAPER_12X11, 864, 792},
    {IDS_PAPER_15X11, 1080, 792},    {IDS_PAPER_LETTER, 612, 792},    {IDS_PAPER_LEGAL, 612, 1008},
    {IDS_PAPER_SCREEN, 468, 373},    {IDS_PAPER_TABLOID, 792, 1224},  {IDS_PAPER_LEDGER, 1224, 792},
    {IDS_PAPER_STATEMENT, 396, 612}, {IDS_PAPER_EXECUTIVE, 522, 756}, {IDS_PAPER_FOLIO, 612, 936},
    {IDS_PAPER_QUARTO, 609, 780},    {IDS_PAPER_ANSI_C, 1224, 1584},  {IDS_PAPER_ANSI_D, 1584, 2448},
    {IDS_PAPER_ANSI_E, 2448, 3168},  {IDS_PAPER_ANSI_F, 2016, 2880},  {IDS_PAPER_ARCH_A, 648, 864},
    {IDS_PAPER_ARCH_B, 864, 1296},   {IDS_PAPER_ARCH_C, 1296, 1728},  {IDS_PAPER_ARCH_D, 1728, 2592},
    {IDS_PAPER_ARCH_E, 2592, 3456},  {IDS_PAPER_ARCH_E1, 2160, 3024}, {IDS_PAPER_ARCH_E2, 1872, 2736},
    {IDS_PAPER_ARCH_E3, 1944, 2808}, {IDS_PAPER_B5_ISO, 499, 709},    {IDS_PAPER_B4_ISO, 709, 1001},
    {IDS_PAPER_B2_ISO, 1417, 2004},  {IDS_PAPER_B1_ISO, 2004, 2835},  {IDS_PAPER_B5_JIS, 516, 729},
    {IDS_PAPER_B4_JIS, 729, 1032},   {IDS_PAPER_B3_JIS, 1032, 1460},  {IDS_PAPER_B2_JIS, 1460, 2064},
    {IDS_PAPER_B1_JIS, 2064, 2920},  {IDS_PAPER_B0_JIS, 2920, 4127},
};

const float FontSizeTable[kFontSizeRows][kFontSizeColumns] = {
    {12, 10, 9, 8, 6, 4},
    {16, 14, 13, 12, 10, 6},
    {20, 18, 16, 14, 12, 8},
};

// Either output may be null when only the other dimension is wanted.
bool GetPaperSize(int32_t row, float* width, float* height) {
    if (row < 0 || row >= kPaperSizeCount) return false;
    if (width) *width = static_cast<float>(kPaperSizes[row].width);
    if (height) *height = static_cast<float>(kPaperSizes[row].height);
    return true;
}

FloatRect PaperBoxForRow(int32_t row) {
    float width = 0, height = 0;
    if (!GetPaperSize(row, &width, &height)) GetPaperSize(0, &width, &height);
    return {0, 0, width, height};
}

// The column is tested first, so a bad column gives 0 even when the row is bad too. GetFontSize(7,
// 3) becomes row 0, column 3: 8 points.
float GetFontSize(int32_t row, int32_t column) {
    if (column < 0 || column >= kFontSizeColumns) return 0;
    if (row < 0 || row >= kFontSizeRows) row = 0;
    return FontSizeTable[row][column];
}

std::vector<std::u16string> PaperSizeNames() {
    std::vector<std::u16string> names;
    names.reserve(kPaperSizeCount);
    for (const PaperSize& size : kPaperSizes) names.push_back(LoadModuleString(size.stringId));
    return names;
}

std::vector<std::u16string> FontSizeNames() {
    std::vector<std::u16string> names;
    for (int32_t id : kFontSizeNameIds) names.push_back(LoadModuleString(id));
    return names;
}

}  // namespace annotix
