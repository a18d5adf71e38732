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

using compact::Value;

// An index outside the array gives an uninitialized handle, which ArrayGetElement turns into a
// null handle for the host.
QPDFObjectHandle Item(QPDFObjectHandle array, int32_t index) {
    if (!array.isInitialized() || index < 0 || index >= array.getArrayNItems()) return {};
    return array.getArrayItem(index);
}

compact::ArrayBody* CompactArrayOf(PDObj array) { return objects::CompactArray(objects::Live(array)); }

// The pointer leads into the array's own vector, so it is good until the next append. Out of range
// gives null, which Resolve and NumberOf accept as no value.
Value* CompactItem(compact::ArrayBody* a, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= a->items.size()) return nullptr;
    return &a->items[static_cast<std::size_t>(index)];
}

// A value that StorableIn refuses, such as a container that holds this array or an object numbered
// in another document, is dropped silently and the array stays as it was.
void Add(PdfObject* o, compact::ArrayBody* a, PdfObject* value) {
    Value stored;
    if (objects::StorableIn(value, o->owner, objects::Target(o), stored)) a->items.push_back(std::move(stored));
}

}  // namespace

PDObj ArrayNew() { return ToHandle(objects::NewCompactArray()); }

int32_t ArrayGetCount(PDObj array) {
    if (compact::ArrayBody* a = CompactArrayOf(array)) return static_cast<int32_t>(a->items.size());
    QPDFObjectHandle a = ArrayOf(objects::Live(array));
    return a.isInitialized() ? a.getArrayNItems() : 0;
}

PDObj ArrayGetElement(PDObj array, int32_t index) {
    PdfObject* o = objects::Live(array);
    if (compact::ArrayBody* a = objects::CompactArray(o)) {
        Value* v = CompactItem(a, index);
        // HandleOf may rewrite the stored value: a number kept in place gets a record that the
        // array then names, so asking again gives the same handle.
        return v != nullptr ? ToHandle(objects::HandleOf(*v, o->owner)) : nullptr;
    }
    QPDFObjectHandle item = Item(ArrayOf(o), index);
    if (!item.isInitialized()) return nullptr;
    return ToHandle(objects::Wrap(item, item.isIndirect(), o->owner));
}

FloatRect* ArrayGetRect(FloatRect* out, PDObj array) {
    if (out == nullptr) return out;
    if (compact::ArrayBody* a = CompactArrayOf(array)) {
        float v[4] = {0, 0, 0, 0};
        *out = {};
        const std::size_t n = std::min<std::size_t>(a->items.size(), 4);
        for (std::size_t i = 0; i < n; ++i) {
            double d = 0;
            // An item that is no number leaves its place at 0: [10 20 /X 40] gives {10, 20, 0,
            // 40}, and a short array is padded with zeros.
            if (!compact::NumberOf(&a->items[i], d)) continue;
            // One unusable coordinate empties the whole rectangle: `out` was zeroed before the
            // loop and is filled after it.
            if (!IsUsableCoordinate(d)) return out;
            v[i] = static_cast<float>(d);
        }
        *out = {v[0], v[1], v[2], v[3]};
        return out;
    }
    *out = RectOf(ArrayOf(objects::Live(array)));
    return out;
}

PDObj ArrayGetArray(PDObj array, int32_t index) {
    PdfObject* o = objects::Live(array);
    if (compact::ArrayBody* a = CompactArrayOf(array)) {
        compact::Resolved r = compact::Resolve(CompactItem(a, index));
        if (r.record != nullptr) {
            if (r.record->body->kind != compact::Kind::Array) return nullptr;
            // A direct array made before its container had a document has no owner yet; it joins
            // the container's document before the host gets a handle to it.
            if (r.record->owner == nullptr && o->owner != nullptr) objects::MoveTo(r.record, o->owner);
            return ToHandle(r.record);
        }
        return IsArray(r.qpdf) ? ToHandle(objects::Wrap(r.qpdf, false, o->owner)) : nullptr;
    }
    QPDFObjectHandle item = Item(ArrayOf(o), index);
    return IsArray(item) ? ToHandle(objects::Wrap(item, false, o->owner)) : nullptr;
}

float ArrayGetNumber(PDObj array, int32_t index) {
    double v = 0;
    if (compact::ArrayBody* a = CompactArrayOf(array))
        return compact::NumberOf(CompactItem(a, index), v) ? static_cast<float>(v) : 0.0f;
    return NumberOf(Item(ArrayOf(objects::Live(array)), index), v) ? static_cast<float>(v) : 0.0f;
}

void ArrayAdd(PDObj array, PDObj value) {
    PdfObject* o = objects::Live(array);
    // Must come before the body is looked up: for a record read from a source's file this turns
    // the array into qpdf's object and destroys the compact body.
    objects::BeforeChange(o);
    if (compact::ArrayBody* a = objects::CompactArray(o)) {
        Add(o, a, objects::Live(value));
        return;
    }
    QPDFObjectHandle a = ArrayOf(o);
    if (!a.isInitialized()) return;
    QPDFObjectHandle v = StorableValue(objects::Live(value), o->owner, a);
    if (v.isInitialized()) a.appendItem(v);
}

void ArrayAddNumber(PDObj array, float value) {
    objects::BeforeChange(objects::Live(array));
    if (compact::ArrayBody* a = CompactArrayOf(array)) {
        a->items.push_back(NumberValue(value));
        return;
    }
    QPDFObjectHandle a = ArrayOf(objects::Live(array));
    if (a.isInitialized()) a.appendItem(NumberObject(value));
}

// The number is looked up in `doc`, which need not be the array's document; on the compact path
// Add then refuses a target that belongs elsewhere, unless the array has no document yet.
void ArrayAddReference(PDObj array, PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return;
    PdfObject* o = objects::Live(array);
    objects::BeforeChange(o);
    if (compact::ArrayBody* a = objects::CompactArray(o)) {
        PdfObject* target = objects::CompactByNumber(d, objNum);
        if (target == nullptr) {
            QPDFObjectHandle q = d->State().ObjectByNumber(objNum);
            if (!q.isInitialized()) return;
            target = objects::Wrap(q, true, d);
        }
        Add(o, a, target);
        return;
    }
    QPDFObjectHandle a = ArrayOf(o);
    if (!a.isInitialized()) return;
    // If the number belongs to a compact record, this hands the whole of `d` to qpdf first, since
    // a qpdf array can name qpdf objects only.
    QPDFObjectHandle target = objects::ToQpdfByNumber(d, objNum);
    if (target.isInitialized()) a.appendItem(target);
}

}  // namespace editor::ops
