// UTF-8 and UTF-16 for every layer of the tree. Ill-formed input never
// fails a conversion: UTF-8 follows the standard's table of well-formed
// byte sequences and gives one U+FFFD for each maximal ill-formed part; a
// lone surrogate becomes U+FFFD (or the replacement given).
#pragma once

#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
bool IsValidUtf8(std::string_view bytes);

// Append to `out`; false when anything had to be replaced.
bool DecodeUtf8(std::string_view in, std::u16string& out);
bool EncodeUtf8(std::u16string_view in, std::string& out, std::string_view replacement = "\xEF\xBF\xBD");

// One code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

}  // namespace base
