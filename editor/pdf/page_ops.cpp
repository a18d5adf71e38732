// Table 73: page objects.
#include "hft/host_ops.h"
#include "pdf/geometry.h"
#include "pdf/host_objects.h"
#include "pdf/object_table.h"
#include "pdf/page_object.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"

namespace editor::ops {

// Exposes page objects to the host as handles. Creation puts a PageObject into a shared table, and
// the other calls look the handle up there afresh, so a dead one yields zero, null or the identity
// matrix. A page needs a successful load before its getters describe a real page.
PageObj PageObjNew() { return ToHandle(PageObjects().Add(std::make_unique<PageObject>())); }

void PageObjDestroy(PageObj page) { PageObjects().Destroy(page); }

int32_t PageObjLoad(PageObj page, PDDoc doc, PDObj pageDict, int32_t /*flags*/) {
    PageObject* p = PageObjects().Find(page);
    PdfObject* dict = objects::Live(pageDict);
    if (p == nullptr) return 0;
    // Pages are read through qpdf: a page of a document the editor made
    // makes its objects qpdf's.
    if (dict != nullptr && dict->Compact() && dict->owner != nullptr) objects::NeedQpdf(dict->owner);
    // A compact object without an owner skips the conversion above and is refused here like a dead
    // handle, so dict->object is read only once qpdf holds it.
    if (dict == nullptr || dict->Compact()) {
        p->Load(nullptr, {});
        return 0;
    }
    return p->Load(LiveDocument(doc), dict->object) ? 1 : 0;
}

float PageObjGetWidth(PageObj page) {
    PageObject* p = PageObjects().Find(page);
    return p != nullptr ? p->Width() : 0.0f;
}

float PageObjGetHeight(PageObj page) {
    PageObject* p = PageObjects().Find(page);
    return p != nullptr ? p->Height() : 0.0f;
}

Matrix* PageObjGetDisplayMatrix(Matrix* out, PageObj page) {
    if (out == nullptr) return out;
    PageObject* p = PageObjects().Find(page);
    *out = p != nullptr ? p->DisplayMatrix() : geometry::kIdentity;
    return out;
}

PDObj PageObjGetInheritable(PageObj page, const char* key) {
    PageObject* p = PageObjects().Find(page);
    if (p == nullptr) return nullptr;
    // When neither the page nor an ancestor has the key, Wrap receives an uninitialised handle.
    return ToHandle(objects::Wrap(p->Inheritable(PdfKey(key)), false, p->Document()));
}

}  // namespace editor::ops
