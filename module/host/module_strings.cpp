/*
 * Makes UTF-16 texts from string-table entries, whole numbers and paths.
 */
#include "host/module_strings.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "host/host_ops.h"
#include "host/module_state.h"

namespace annotix {

std::u16string LoadModuleString(int id) {
    LangHandle language = GetModuleState().language;
    // Called without a buffer to learn the length; the second call gets that length plus room for
    // the final zero.
    const int32_t length = host::LangLoadString(language, id, nullptr, 0);
    if (length <= 0) return {};
    std::vector<char16_t> buffer(static_cast<size_t>(length) + 1, u'\0');
    host::LangLoadString(language, id, buffer.data(), length + 1);
    return std::u16string(buffer.data());
}

std::u16string Decimal(int64_t value) {
    // The longest int64_t takes 20 characters, sign included.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::u16string(buffer, end);
}

std::u16string SourceName(const std::u16string& path) {
    // Marks the end of the root, so that no part of it is taken for a name: "C:a.pdf" gives
    // "a.pdf", and a bare "\\server" gives an empty text.
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == u':') {
        start = 2;
    } else if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/')) {
        const std::size_t server = path.find_first_of(u"\\/", 2);
        start = server == std::u16string::npos ? path.size() : server;
    }
    const std::size_t separator = path.find_last_of(u"\\/");
    if (separator != std::u16string::npos && separator + 1 > start) start = separator + 1;
    return path.substr(std::min(start, path.size()));
}

}  // namespace annotix
