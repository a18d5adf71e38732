// Table 66: arrays. A reference to an array stands for the array.
#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "pdf/document_state.h"
#include "pdf/object_store.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"

namespace editor::ops {
namespace {

QPDFObjectHandle Item(QPDFObjectHandle array, int32_t index) {
    if (!array.isInitialized() || index < 0 || index >= array.getArrayNItems()) return {};
    return array.getArrayItem(index);
}

}  // namespace

PDObj ArrayNew() { return ToHandle(objects::NewUnattached(QPDFObjectHandle::newArray())); }

int32_t ArrayGetCount(PDObj array) {
    QPDFObjectHandle a = ArrayOf(objects::Live(array));
    return a.isInitialized() ? a.getArrayNItems() : 0;
}

PDObj ArrayGetElement(PDObj array, int32_t index) {
    PdfObject* o = objects::Live(array);
    QPDFObjectHandle item = Item(ArrayOf(o), index);
    if (!item.isInitialized()) return nullptr;
    return ToHandle(objects::Wrap(item, item.isIndirect(), o->owner));
}

FloatRect* ArrayGetRect(FloatRect* out, PDObj array) {
    if (out == nullptr) return out;
    *out = RectOf(ArrayOf(objects::Live(array)));
    return out;
}

PDObj ArrayGetArray(PDObj array, int32_t index) {
    PdfObject* o = objects::Live(array);
    QPDFObjectHandle item = Item(ArrayOf(o), index);
    return IsArray(item) ? ToHandle(objects::Wrap(item, false, o->owner)) : nullptr;
}

float ArrayGetNumber(PDObj array, int32_t index) {
    double v = 0;
    return NumberOf(Item(ArrayOf(objects::Live(array)), index), v) ? static_cast<float>(v) : 0.0f;
}

void ArrayAdd(PDObj array, PDObj value) {
    PdfObject* o = objects::Live(array);
    QPDFObjectHandle a = ArrayOf(o);
    if (!a.isInitialized()) return;
    QPDFObjectHandle v = StorableValue(objects::Live(value), o->owner, a);
    if (v.isInitialized()) a.appendItem(v);
}

void ArrayAddNumber(PDObj array, float value) {
    QPDFObjectHandle a = ArrayOf(objects::Live(array));
    if (a.isInitialized()) a.appendItem(NumberObject(value));
}

void ArrayAddReference(PDObj array, PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    QPDFObjectHandle a = ArrayOf(objects::Live(array));
    if (d == nullptr || !a.isInitialized()) return;
    QPDFObjectHandle target = d->State().ObjectByNumber(objNum);
    if (target.isInitialized()) a.appendItem(target);
}

}  // namespace editor::ops
