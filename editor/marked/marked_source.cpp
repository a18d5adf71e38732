/*
 * Answers text queries through one reader per document, opened on the first query and reused
 * after; a document made here gets no reader and yields empty text.
 */
#include "marked/marked_source.h"

#include "pdf/pdf_document.h"

namespace editor {

std::u16string PopplerMarkedText::Text(PdfDocument& doc, int pageIndex, const MarkupArea& area) {
    auto found = readers_.find(&doc);
    if (found == readers_.end())
        found =
            readers_
                .emplace(&doc, doc.MadeHere() ? nullptr
                                              : MarkedTextReader::Open(doc.Path(), password_, doc.WarningCount() == 0))
                .first;
    return found->second ? found->second->Text(pageIndex, area.quads, area.rule) : std::u16string();
}

}  // namespace editor
