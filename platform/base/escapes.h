// The escapes of the tree's tab-separated text files (string tables and
// translations, lines "<id><TAB><text>"): \n, \t and \\.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Nullopt for a backslash at the end or before another character; *bad
// (when given) is then that backslash's index.
std::optional<std::string> UnescapeLineText(std::string_view text, std::size_t* bad = nullptr);

}  // namespace base
