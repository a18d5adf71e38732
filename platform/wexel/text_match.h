// Answering the scripted user's kFindItem for controls with items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Wexel {

inline std::u16string_view TrimBlanks(std::u16string_view text) {
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// The index of the first item whose text equals lParam's (a const char16_t*)
// with leading and trailing blanks ignored on both sides; -1 when none does.
template <typename TextOf>
intptr_t FindItemText(intptr_t lParam, int32_t count, TextOf textOf) {
    const char16_t* wanted = reinterpret_cast<const char16_t*>(lParam);
    if (!wanted) return -1;
    const std::u16string_view trimmed = TrimBlanks(wanted);
    for (int32_t i = 0; i < count; ++i)
        if (TrimBlanks(textOf(i)) == trimmed) return i;
    return -1;
}

}  // namespace Wexel
