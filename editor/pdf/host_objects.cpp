/*
 * Keeps one table for each kind of PDF object the caller owns, and empties them together at the
 * editor's reset. A created document that is taken leaves its table, so the reset no longer
 * destroys it. The reset empties the document table before it sweeps up the unattached objects.
 */
#include "pdf/host_objects.h"

#include "pdf/annotations.h"
#include "pdf/default_appearance.h"
#include "pdf/host_memory.h"
#include "pdf/object_table.h"
#include "pdf/page_object.h"
#include "pdf/pdf_document.h"
#include "pdf/stream_data.h"

namespace editor {

HandleTable<PdfDocument>& CreatedDocuments() { return LiveHandles<PdfDocument>(); }
HandleTable<PageObject>& PageObjects() { return LiveHandles<PageObject>(); }
HandleTable<AnnotListObject>& AnnotLists() { return LiveHandles<AnnotListObject>(); }
HandleTable<DefaultAppearance>& Appearances() { return LiveHandles<DefaultAppearance>(); }
HandleTable<StreamReader>& StreamReaders() { return LiveHandles<StreamReader>(); }

std::unique_ptr<PdfDocument> TakeCreatedDocument(const PdfDocument* doc) { return CreatedDocuments().Take(doc); }

void ReleaseHostPdfObjects() {
    PageObjects().Clear();
    AnnotLists().Clear();
    Appearances().Clear();
    StreamReaders().Clear();
    streams::ForgetCache();
    CreatedDocuments().Clear();
    objects::ReleaseUnattached();
    host_memory::FreeAll();
}

}  // namespace editor
