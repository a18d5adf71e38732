// Table 34: PDF documents.
#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "pdf/document_state.h"
#include "pdf/host_objects.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "text/text_engine.h"

namespace editor::ops {

// The table of created documents owns the new document until PDDocClose destroys it there.
PDDoc PDDocNew() { return ToHandle(CreatedDocuments().Add(PdfDocument::CreateEmpty())); }

void PDDocClose(PDDoc doc) {
    // Only documents the caller owns; a view's document stays open.
    if (PdfDocument* owned = CreatedDocuments().Find(FromHandle(doc))) text::ForgetDocument(owned);
    // Comes after ForgetDocument, which is given the document's pointer and needs it to be still
    // alive.
    CreatedDocuments().Destroy(FromHandle(doc));
}

PDObj PDDocGetRoot(PDDoc doc) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return nullptr;
    // A compact document's catalog is a record in its state, so qpdf's trailer is not consulted
    // for it.
    if (d->State().compact) return ToHandle(d->State().catalog);
    QPDFObjectHandle root = d->Qpdf().getTrailer().getKey("/Root");
    return root.isDictionary() ? ToHandle(objects::Wrap(root, false, d)) : nullptr;
}

int32_t PDDocGetPageCount(PDDoc doc) {
    PdfDocument* d = LiveDocument(doc);
    return d != nullptr ? d->PageCount() : 0;
}

PDObj PDDocGetPage(PDDoc doc, int32_t index) {
    PdfDocument* d = LiveDocument(doc);
    // Negative indexes are turned away before the casts to an unsigned type below.
    if (d == nullptr || index < 0) return nullptr;
    if (d->State().compact) {
        const auto& pages = d->State().pages;
        return static_cast<std::size_t>(index) < pages.size() ? ToHandle(pages[static_cast<std::size_t>(index)])
                                                              : nullptr;
    }
    const auto& pages = d->Qpdf().getAllPages();
    if (static_cast<std::size_t>(index) >= pages.size()) return nullptr;
    return ToHandle(objects::Wrap(pages[static_cast<std::size_t>(index)], false, d));
}

// Gives -1 for a dead document, for number 0, which no indirect object has, and for a number that
// leads to no dictionary.
int32_t PDDocGetPageIndexByObjNum(PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr || objNum == 0) return -1;
    if (DocumentState& state = d->State(); state.compact) {
        // Runs before the stale check, so that the flag and the page list are read as flattening
        // leaves them.
        objects::FlattenPageTree(d);
        if (state.pageIndexesStale) {
            // Putting a page before others shifts the indexes after it, so the map is built anew
            // on the next look-up and not at each insert. Pages numbered 12, 7 and 9 give 12 to 0,
            // 7 to 1 and 9 to 2.
            state.pageIndexes.clear();
            for (std::size_t i = 0; i < state.pages.size(); ++i)
                state.pageIndexes[state.pages[i]->body->number] = static_cast<int>(i);
            state.pageIndexesStale = false;
        }
        auto found = state.pageIndexes.find(objNum);
        return found != state.pageIndexes.end() ? found->second : -1;
    }
    // qpdf keeps the index of every page object: asking for each of a
    // summary's numbered comments must not walk the whole page list.
    QPDFObjectHandle object = d->State().ObjectByNumber(objNum);
    if (!object.isInitialized() || !object.isDictionary()) return -1;
    return d->Qpdf().findPage(object.getObjGen());
}

PDObj PDDocCreatePage(PDDoc doc, int32_t index) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr || index < 0) return nullptr;
    if (d->State().compact) {
        PdfObject* page = objects::NewCompactPage(d, index);
        return page != nullptr ? ToHandle(page) : nullptr;
    }
    QPDF& q = d->Qpdf();
    const std::vector<QPDFObjectHandle>& pages = q.getAllPages();
    // An index equal to the page count is allowed and appends: with three pages, 3 adds a fourth
    // and 4 is refused.
    if (static_cast<std::size_t>(index) > pages.size()) return nullptr;
    // qpdf moves inherited values down to the pages as it adds one.
    d->State().inherited.clear();
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    // Made indirect before the insert, so that the handle returned below names the same object as
    // the page tree.
    page = q.makeIndirectObject(page);
    // The list is qpdf's own and changes with the insert, so the neighbouring page's handle is
    // copied out of it first. The new page goes before that neighbour.
    if (static_cast<std::size_t>(index) == pages.size()) q.addPage(page, false);
    else q.addPageAt(page, true, QPDFObjectHandle(pages[static_cast<std::size_t>(index)]));
    return ToHandle(objects::Wrap(page, false, d));
}

// Returns the object's number in this document, or 0 when it cannot be added. An object that is
// already indirect here keeps its number, so adding it twice does not make a second one.
uint32_t PDDocAddIndirectObject(PDDoc doc, PDObj object) {
    PdfDocument* d = LiveDocument(doc);
    PdfObject* o = objects::Live(object);
    if (d == nullptr || o == nullptr) return 0;
    if (o->Compact()) {
        if (d->State().compact) return objects::MakeIndirect(o, d);
        o = objects::Target(o);
        // An object without an owner may still join this document; one that belongs to another may
        // not.
        if (o == nullptr || (o->owner != nullptr && o->owner != d)) return 0;
        // Read from the document's file: indirect there already.
        if (o->Compact() && o->owner == d && o->body->number != 0) return o->body->number;
        // A document qpdf holds takes qpdf objects.
        if (o->Compact() && o->body->number == 0 && !objects::Attach(o, d)) return 0;
        // Still compact after the attempt to attach it, so there is no qpdf object to number.
        if (o->Compact()) return 0;
        if (o->object.isIndirect()) return o->object.getOwningQPDF() == &d->Qpdf() ? o->object.getObjectID() : 0;
    }
    QPDFObjectHandle h = o->object;
    if (h.isIndirect()) return h.getOwningQPDF() == &d->Qpdf() ? static_cast<uint32_t>(h.getObjectID()) : 0;
    if (o->owner != nullptr && o->owner != d) return 0;
    // Made indirect, a shared value would be indirect wherever it is.
    if (o->shares) {
        objects::Unshare(o);
        // Read again because unsharing gives the object a handle of its own; the old one still
        // names the shared value.
        h = o->object;
    }
    // Every direct null shares one handle: a null of its own is made
    // indirect instead.
    if (h.isNull())
        return static_cast<uint32_t>(d->Qpdf().makeIndirectObject(QPDFObjectHandle::newNull()).getObjectID());
    QPDFObjectHandle indirect = d->Qpdf().makeIndirectObject(h);
    // Records the document as the object's owner now that its value lives there.
    objects::Attach(o, d);
    return static_cast<uint32_t>(indirect.getObjectID());
}

}  // namespace editor::ops
