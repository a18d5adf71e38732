// Conversions between the encodings host strings meet. Malformed input
// never fails: each bad sequence becomes U+FFFD. UTF-8 and UTF-16 are the
// base library's, named here for the editor's code.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"

namespace editor {

using base::IsValidUtf8;
using base::Utf16ToUtf8;
using base::Utf8ToUtf16;

std::u16string PdfDocToUtf16(std::string_view bytes);
// UTF-16 with a byte-order mark (either order), UTF-8 (a leading mark is
// dropped), and PDFDocEncoding for bytes that are no valid UTF-8.
std::u16string DecodeTextBytes(std::string_view bytes);

}  // namespace editor
