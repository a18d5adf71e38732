/*
 * Copies the text once from left to right, turning each two-character escape into one character,
 * and gives up at the first bad one.
 */
#include "base/escapes.h"

namespace base {

std::optional<std::string> UnescapeLineText(std::string_view text, std::size_t* bad) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // A final backslash reads as NUL here, so it lands in the error branch.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == 'n') {
            out.push_back('\n');
        } else if (next == 't') {
            out.push_back('\t');
        } else if (next == '\\') {
            out.push_back('\\');
        } else {
            if (bad) *bad = i;
            return std::nullopt;
        }
        ++i;
    }
    return out;
}

}  // namespace base
