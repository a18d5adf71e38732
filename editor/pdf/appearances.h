// Appearances for comment annotations that have none. Viewers draw
// markups written without an appearance stream (by browsers' viewers,
// scripts, XFDF imports, older editors) from their geometry, and so does a
// desktop host: when a document is opened, the editor gives each such
// annotation a normal appearance in its objects in memory (the file is
// never written), so that whatever draws appearances finds one.
#pragma once

#include <cstddef>

namespace editor {

class PdfDocument;

// Every annotation of the document's pages that a viewer draws from its
// geometry (the markup kinds, notes, free text, stamps, carets and file
// attachments) and that has no usable normal appearance gets one; Popups
// and replies are left alone. (Whether a viewer hides an annotation is for
// whatever draws it to tell.) Returns how many were
// made. Never throws: an annotation that cannot be drawn keeps what it
// had.
std::size_t GenerateMissingAppearances(PdfDocument& doc) noexcept;

}  // namespace editor
