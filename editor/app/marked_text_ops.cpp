// Table 52: the words a markup marks.
#include "app/application.h"
#include "app/marked_text.h"
#include "hft/host_ops.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"
#include "text/host_strings.h"

namespace editor {

// Callers must tell the two empty results apart: no value means no source is installed, an empty
// string means there is nothing marked. The source is asked only for areas with at least one quad.
std::optional<std::u16string> MarkedTextOf(PdfDocument& doc, int pageIndex, const PdfObject* annotDict) {
    MarkedTextSource* source = Application::Instance().MarkedText();
    if (source == nullptr) return std::nullopt;
    if (annotDict == nullptr) return std::u16string();
    const std::optional<MarkupArea> area = MarkupAreaOf(ReadableDictOf(annotDict));
    if (!area || area->quads.empty()) return std::u16string();
    return source->Text(doc, pageIndex, *area);
}

}  // namespace editor

namespace editor::ops {

// Returns 1 with an empty string for a markup without text, and 0 without touching out when the
// document is not live or no source is installed. A null out is accepted and only skips the
// storing.
int32_t AnnotGetMarkedText(PDDoc doc, int32_t pageIndex, PDObj annotDict, WStr* out) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr || Application::Instance().MarkedText() == nullptr) return 0;
    const std::optional<std::u16string> text = MarkedTextOf(*d, pageIndex, objects::Live(annotDict));
    if (!text) return 0;
    if (out != nullptr) StoreOut(out, *text);
    return 1;
}

}  // namespace editor::ops
