/*
 * Turns a page number into label text for one numbering style. FormatPageNumber picks the style
 * and guards the range that Roman and Letters rely on.
 */
#include "docprocess/page_label_format.h"

namespace editor::docprocess {
namespace {

std::u16string Roman(int64_t n, bool upper) {
    // Greedy subtraction needs the values in descending order, with pairs such as "iv" as entries
    // of their own: 14 takes 10, then 4, giving "xiv".
    static constexpr struct {
        int value;
        const char* digits;
    } kParts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                  {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    // Thousands beyond any sensible page count would make a huge string.
    if (n > 100000) return {};
    std::u16string out;
    for (const auto& part : kParts)
        for (; n >= part.value; n -= part.value)
            for (const char* d = part.digits; *d != 0; ++d) out += static_cast<char16_t>(upper ? *d - 'a' + 'A' : *d);
    return out;
}

std::u16string Letters(int64_t n, bool upper) {
    // 1..26 a..z, 27..52 aa..zz: the letter repeated once more per round.
    const int64_t repeat = (n - 1) / 26 + 1;
    // For 28, repeat is 27 / 26 + 1 = 2 and the letter is b, so "bb". Numbers above 26000 give
    // empty text.
    if (repeat > 1000) return {};
    const auto letter = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
    return std::u16string(static_cast<std::size_t>(repeat), letter);
}

}  // namespace

std::u16string FormatPageNumber(std::string_view style, int64_t number) {
    // Decimal is handled before the check below, so it also formats zero.
    if (style == "D") {
        std::u16string out;
        for (char c : std::to_string(number)) out += static_cast<char16_t>(c);
        return out;
    }
    if (number < 1) return {};
    if (style == "R" || style == "r") return Roman(number, style == "R");
    if (style == "A" || style == "a") return Letters(number, style == "A");
    return {};
}

}  // namespace editor::docprocess
