// PDDoc handles are the addresses of the editor's PdfDocument objects.
#pragma once

#include "annotix/host_types.h"
#include "pdf/pdf_document.h"

namespace editor {

inline PDDoc ToHandle(PdfDocument* doc) { return reinterpret_cast<PDDoc>(doc); }
inline PdfDocument* FromHandle(PDDoc handle) { return reinterpret_cast<PdfDocument*>(handle); }

}  // namespace editor
