// PDF text strings and names as UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// A text string's bytes: UTF-16BE after its byte-order mark (UTF-16LE is
// taken too), UTF-8 after its mark, PDFDocEncoding otherwise. Language
// escapes inside UTF-16 text are dropped; unpaired surrogates become
// U+FFFD.
std::u16string PdfTextToUtf16(std::string_view bytes);

}  // namespace editor
