// Opening a document reads its plain annotation dictionaries with a reader
// of our own, ahead of qpdf's object parser (plain_reader.cpp).
#pragma once

#include <cstddef>
#include <string_view>

class QPDF;

namespace editor {

// Reads the annotations of every page with the reader, before anything
// else resolves them; what it does not take is left to qpdf. For a
// document just opened without warnings and not encrypted; `bytes` is the
// whole file qpdf was opened on. Returns how many annotations it read.
std::size_t PreloadAnnotations(QPDF& qpdf, std::string_view bytes);

}  // namespace editor
