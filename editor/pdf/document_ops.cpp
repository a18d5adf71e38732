// Table 34: PDF documents.
#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "pdf/document_state.h"
#include "pdf/host_objects.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "text/text_engine.h"

namespace editor::ops {
namespace {

int32_t PageCount(PdfDocument* doc) { return static_cast<int32_t>(doc->Qpdf().getAllPages().size()); }

}  // namespace

PDDoc PDDocNew() { return ToHandle(CreatedDocuments().Add(PdfDocument::CreateEmpty())); }

void PDDocClose(PDDoc doc) {
    // Only documents the caller owns; a view's document stays open.
    if (PdfDocument* owned = CreatedDocuments().Find(FromHandle(doc))) text::ForgetDocument(owned);
    CreatedDocuments().Destroy(FromHandle(doc));
}

PDObj PDDocGetRoot(PDDoc doc) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return nullptr;
    QPDFObjectHandle root = d->Qpdf().getTrailer().getKey("/Root");
    return root.isDictionary() ? ToHandle(objects::Wrap(root, false, d)) : nullptr;
}

int32_t PDDocGetPageCount(PDDoc doc) {
    PdfDocument* d = LiveDocument(doc);
    return d != nullptr ? PageCount(d) : 0;
}

PDObj PDDocGetPage(PDDoc doc, int32_t index) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr || index < 0) return nullptr;
    const auto& pages = d->Qpdf().getAllPages();
    if (static_cast<std::size_t>(index) >= pages.size()) return nullptr;
    return ToHandle(objects::Wrap(pages[static_cast<std::size_t>(index)], false, d));
}

int32_t PDDocGetPageIndexByObjNum(PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr || objNum == 0) return -1;
    // qpdf keeps the index of every page object: asking for each of a
    // summary's numbered comments must not walk the whole page list.
    QPDFObjectHandle object = d->State().ObjectByNumber(objNum);
    if (!object.isInitialized() || !object.isDictionary()) return -1;
    return d->Qpdf().findPage(object.getObjGen());
}

PDObj PDDocCreatePage(PDDoc doc, int32_t index) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr || index < 0) return nullptr;
    QPDF& q = d->Qpdf();
    const std::vector<QPDFObjectHandle>& pages = q.getAllPages();
    if (static_cast<std::size_t>(index) > pages.size()) return nullptr;
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page = q.makeIndirectObject(page);
    if (static_cast<std::size_t>(index) == pages.size()) q.addPage(page, false);
    else q.addPageAt(page, true, QPDFObjectHandle(pages[static_cast<std::size_t>(index)]));
    return ToHandle(objects::Wrap(page, false, d));
}

uint32_t PDDocAddIndirectObject(PDDoc doc, PDObj object) {
    PdfDocument* d = LiveDocument(doc);
    PdfObject* o = objects::Live(object);
    if (d == nullptr || o == nullptr) return 0;
    if (o->pending) return objects::Attach(o, d) && o->owner == d ? static_cast<uint32_t>(o->object.getObjectID()) : 0;
    QPDFObjectHandle h = o->object;
    if (h.isIndirect()) return h.getOwningQPDF() == &d->Qpdf() ? static_cast<uint32_t>(h.getObjectID()) : 0;
    if (o->owner != nullptr && o->owner != d) return 0;
    // Made indirect, a shared value would be indirect wherever it is.
    if (o->shares) {
        objects::Unshare(o);
        h = o->object;
    }
    // Every direct null shares one handle: a null of its own is made
    // indirect instead.
    if (h.isNull())
        return static_cast<uint32_t>(d->Qpdf().makeIndirectObject(QPDFObjectHandle::newNull()).getObjectID());
    QPDFObjectHandle indirect = d->Qpdf().makeIndirectObject(h);
    objects::Attach(o, d);
    return static_cast<uint32_t>(indirect.getObjectID());
}

}  // namespace editor::ops
