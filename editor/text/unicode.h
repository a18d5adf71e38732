// Conversions between the encodings host strings meet. Malformed input
// never fails: each bad sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace editor {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
bool IsValidUtf8(std::string_view bytes);
std::u16string PdfDocToUtf16(std::string_view bytes);
// UTF-16 with a byte-order mark (either order), UTF-8 (a leading mark is
// dropped), and PDFDocEncoding for bytes that are no valid UTF-8.
std::u16string DecodeTextBytes(std::string_view bytes);

}  // namespace editor
