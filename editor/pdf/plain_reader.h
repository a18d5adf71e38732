// Opening a document reads its plain annotation dictionaries and its object
// streams with a reader of our own, ahead of qpdf's object parser
// (plain_reader.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "pdf/pdf_io.h"

class QPDF;

namespace editor {

// Reads the annotations of every page with the reader, before anything
// else resolves them; what it does not take is left to qpdf. For a
// document just opened without warnings and not encrypted; `bytes` is the
// whole file qpdf was opened on. Returns how many annotations it read.
std::size_t PreloadAnnotations(QPDF& qpdf, std::string_view bytes);

// Reads the objects of every object stream with the reader, a stream at a
// time and only streams it can read whole; for a document just opened
// without warnings and not encrypted, before anything is resolved (qpdf
// reads a stream whole as soon as one of its objects is asked for). A
// stream qpdf warns about is left to it, and the warnings to its own
// reading. Annotation dictionaries that `records` keeps (when not null)
// are left to it. Returns how many objects it read.
std::size_t PreloadObjectStreams(QPDF& qpdf, MemberRecords* records);

// The reader of the streams of the file (`bytes`, which must outlive it)
// whose dictionaries the reader takes, whose /Length is a number that
// ends the data at "endstream", in generation 0. For a document just
// opened without warnings and not encrypted.
std::unique_ptr<PlainStreams> NewPlainStreams(QPDF& qpdf, std::string_view bytes);

}  // namespace editor
