// Page label numbering styles as PDF defines them (/S of a label range).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace editor::docprocess {

// `style` is the /S name: "D" decimal, "R"/"r" roman, "A"/"a" letters
// (a..z, then aa..zz, ...). Empty for another style or a number below 1
// (roman and letters have no zero).
std::u16string FormatPageNumber(std::string_view style, int64_t number);

}  // namespace editor::docprocess
