/*
 * Keeps one registry for each kind of caller-owned PDF object, made at first use, and empties them
 * together at the reset.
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
namespace {

// Never destroyed, like the application: modules may call in at exit.
template <typename T>
OwnedObjects<T>& Registry() {
    // Each T has its own static, so a handle of one kind is not found in the registry of another.
    static auto* registry = new OwnedObjects<T>;
    return *registry;
}

}  // namespace

OwnedObjects<PdfDocument>& CreatedDocuments() { return Registry<PdfDocument>(); }
OwnedObjects<PageObject>& PageObjects() { return Registry<PageObject>(); }
OwnedObjects<AnnotListObject>& AnnotLists() { return Registry<AnnotListObject>(); }
OwnedObjects<DefaultAppearance>& Appearances() { return Registry<DefaultAppearance>(); }
OwnedObjects<StreamReader>& StreamReaders() { return Registry<StreamReader>(); }

std::unique_ptr<PdfDocument> TakeCreatedDocument(const PdfDocument* doc) {
    // Ownership passes to the caller, after which PDDocClose no longer finds the document.
    return CreatedDocuments().Take(doc);
}

void ReleaseHostPdfObjects() {
    // Page objects, lists and readers go before the documents, since they may still refer to one.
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
