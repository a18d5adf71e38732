// Table 26, entry 1: a document made by PDDocNew opened in a new window.
#include "app/application.h"
#include "app/app_handles.h"
#include "app/view_document.h"
#include "hft/host_ops.h"
#include "pdf/host_objects.h"
#include "pdf/pdf_handles.h"
#include "text/unicode.h"

namespace editor::ops {

ViewDoc ViewDocOpenFromPDDoc(PDDoc doc, const char16_t* title) {
    PdfDocument* pdf = LiveDocument(doc);
    if (pdf == nullptr) return nullptr;
    const std::u16string name = title != nullptr ? std::u16string(title) : std::u16string();
    std::unique_ptr<PdfDocument> taken = TakeCreatedDocument(pdf);
    // Only a document the caller owns can be handed over.
    if (!taken) return nullptr;
    std::unique_ptr<ViewDocument> view;
    try {
        view = ViewDocument::Untitled(std::move(taken), name);
    } catch (...) {
        // A document not taken is still the caller's.
        if (taken) CreatedDocuments().Add(std::move(taken));
        throw;
    }
    return ToHandle(Application::Instance().AddDocument(std::move(view)));
}

}  // namespace editor::ops
