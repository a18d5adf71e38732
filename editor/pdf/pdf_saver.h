// Writing a document to a file through the output writer (win32/output_file.h):
// a regular file appears whole or not at all, a device or FIFO is written in
// place. The same document gives the same bytes; dates are written only
// when SOURCE_DATE_EPOCH is set.
#pragma once

#include <filesystem>
#include <string>

namespace win32 {
class OutputFile;
}

namespace editor {

class PdfDocument;

// False on any failure, with a one-line reason in *error when given; the
// target is then untouched and no temporary file is left.
bool SavePdf(PdfDocument& doc, const std::filesystem::path& target, std::string* error = nullptr);
// The same into an output that is open already (standard output); it is
// committed on success and discarded on failure.
bool SavePdf(PdfDocument& doc, win32::OutputFile& file, std::string* error = nullptr);

// A path from the module: UTF-16, with backslashes as separators as well.
std::filesystem::path PathFromModule(std::u16string_view path);

// Runs right before a document is written: what the editor has deferred
// until saving (the fonts used by generated text are embedded here).
void PrepareForSave(PdfDocument& doc);

}  // namespace editor
