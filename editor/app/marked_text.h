// The words a document's markups mark, as the host offers them to modules
// (AnnotGetMarkedText) and to the command line. Reading page text is the
// job of a source installed on the application (the command line installs
// one on poppler); without one the host has no marked text.
#pragma once

#include <optional>
#include <string>

#include "pdf/markup_area.h"

namespace editor {

class PdfDocument;
struct PdfObject;

class MarkedTextSource {
public:
    virtual ~MarkedTextSource() = default;
    // The words under the area on the page, in reading order; empty when
    // there are none or the page's text cannot be read.
    virtual std::u16string Text(PdfDocument& doc, int pageIndex, const MarkupArea& area) = 0;
};

// Nothing when no source is installed; empty for an annotation that marks
// no text.
std::optional<std::u16string> MarkedTextOf(PdfDocument& doc, int pageIndex, const PdfObject* annotDict);

}  // namespace editor
