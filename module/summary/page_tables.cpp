#include "summary/page_tables.h"

#include "host/module_strings.h"

namespace annotix {

const PaperSize kPaperSizes[kPaperSizeCount] = {
    {1, 2384, 3370},  {2, 1684, 2384},  {3, 1191, 1684},  {4, 842, 1191},   {5, 595, 842},
    {6, 420, 595},    {7, 298, 420},    {8, 648, 792},    {10, 720, 792},   {11, 720, 1008},
    {12, 792, 1224},  {13, 864, 792},   {14, 1080, 792},  {15, 612, 792},   {16, 612, 1008},
    {17, 468, 373},   {18, 792, 1224},  {19, 1224, 792},  {20, 396, 612},   {21, 522, 756},
    {22, 612, 936},   {23, 609, 780},   {24, 1224, 1584}, {25, 1584, 2448}, {26, 2448, 3168},
    {27, 2016, 2880}, {28, 648, 864},   {29, 864, 1296},  {30, 1296, 1728}, {31, 1728, 2592},
    {32, 2592, 3456}, {33, 2160, 3024}, {34, 1872, 2736}, {35, 1944, 2808}, {36, 499, 709},
    {37, 709, 1001},  {38, 1417, 2004}, {39, 2004, 2835}, {40, 516, 729},   {41, 729, 1032},
    {42, 1032, 1460}, {43, 1460, 2064}, {44, 2064, 2920}, {45, 2920, 4127},
};

const float FontSizeTable[kFontSizeRows][kFontSizeColumns] = {
    {12, 10, 9, 8, 6, 4},
    {16, 14, 13, 12, 10, 6},
    {20, 18, 16, 14, 12, 8},
};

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
