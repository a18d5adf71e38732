// Table 118: saving. A saver is bound to one document and refuses to save
// once that document has been closed.
#include <memory>
#include <string>

#include "hft/handle_table.h"
#include "hft/host_ops.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_saver.h"
#include "pdf/saver_objects.h"

namespace editor {

// Holds the document as a bare pointer and does not keep it alive, so the pointer may be followed
// only after PdfDocument::IsLive has accepted it.
struct SaverObject {
    PdfDocument* doc;
};

namespace {

HandleTable<SaverObject>& Savers() { return LiveHandles<SaverObject>(); }

}  // namespace

std::size_t LiveSavers() { return Savers().Size(); }

void ReleaseSavers() { Savers().Clear(); }

namespace ops {

Saver SaverNew(PDDoc doc) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return nullptr;
    return ToHandle(Savers().Add(std::make_unique<SaverObject>(SaverObject{d})));
}

void SaverDestroy(Saver saver) { Savers().Destroy(saver); }

// Every save writes the whole document, whatever the flags ask for.
int32_t SaverSaveAs(Saver saver, const char16_t* path, int32_t) {
    if (path == nullptr || *path == u'\0') return 0;
    const SaverObject* s = Savers().Find(saver);
    if (s == nullptr || !PdfDocument::IsLive(s->doc)) return 0;
    PdfDocument* doc = s->doc;
    return SavePdf(*doc, PathFromModule(path)) ? 1 : 0;
}

}  // namespace ops

}  // namespace editor
