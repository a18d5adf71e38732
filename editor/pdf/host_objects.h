// Objects of the PDF layer that the caller owns and frees (page objects,
// annotation lists, appearance parsers, stream readers, documents made by
// PDDocNew). Each kind is kept in its handle table, so a handle that was
// freed or never made is refused, and what a module leaves behind is
// released at the editor's reset.
#pragma once

#include <memory>

#include "hft/handle_table.h"

namespace editor {

class PdfDocument;
class PageObject;
struct AnnotListObject;
class DefaultAppearance;
struct StreamReader;

HandleTable<PdfDocument>& CreatedDocuments();
HandleTable<PageObject>& PageObjects();
HandleTable<AnnotListObject>& AnnotLists();
HandleTable<DefaultAppearance>& Appearances();
HandleTable<StreamReader>& StreamReaders();

// A document made by PDDocNew handed on (to a view document, which then
// owns it); null when the document is no such document.
std::unique_ptr<PdfDocument> TakeCreatedDocument(const PdfDocument* doc);

// The editor's reset: releases everything above, the unattached objects
// and host memory that was never handed over.
void ReleaseHostPdfObjects();

}  // namespace editor
