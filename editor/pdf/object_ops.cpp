// Tables 61 and 72: PDF objects and references.
#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "pdf/document_state.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"
#include "pdf/stream_data.h"

namespace editor::ops {

int32_t ObjGetType(PDObj object) {
    PdfObject* o = objects::Live(object);
    if (o == nullptr) return annotix_sdk::kObjInvalid;
    if (o->reference) return annotix_sdk::kObjReference;
    if (o->pending) return annotix_sdk::kObjStream;
    switch (o->object.getTypeCode()) {
        case ::ot_boolean: return annotix_sdk::kObjBoolean;
        case ::ot_integer:
        case ::ot_real: return annotix_sdk::kObjNumber;
        case ::ot_string: return annotix_sdk::kObjString;
        case ::ot_name: return annotix_sdk::kObjName;
        case ::ot_array: return annotix_sdk::kObjArray;
        case ::ot_dictionary: return annotix_sdk::kObjDictionary;
        case ::ot_stream: return annotix_sdk::kObjStream;
        case ::ot_operator:
        case ::ot_inlineimage: return annotix_sdk::kObjInvalid;
        default: return annotix_sdk::kObjNull;  // null, and what qpdf could not read
    }
}

uint32_t ObjGetObjNum(PDObj object) {
    PdfObject* o = objects::Live(object);
    // An unattached stream has no qpdf object yet.
    if (o == nullptr || !o->object.isInitialized() || !o->object.isIndirect()) return 0;
    return static_cast<uint32_t>(o->object.getObjectID());
}

PDObj ObjClone(PDObj object, int32_t deep) {
    PdfObject* o = objects::Live(object);
    if (o == nullptr) return nullptr;
    // A reference is a value: its copy is itself.
    if (o->reference) return object;
    if (o->pending) {
        std::string spilled;
        std::string_view data;
        if (!objects::PendingData(*o, spilled, data)) return nullptr;
        return ToHandle(
            objects::NewPendingStream(o->pending->dict.shallowCopy(), std::string(data), o->pending->encoded));
    }
    QPDFObjectHandle h = o->object;
    if (IsStream(h)) {
        const std::string* raw = streams::RawData(o);
        if (raw == nullptr) return nullptr;
        return ToHandle(objects::NewPendingStream(h.getDict().shallowCopy(), *raw, true));
    }
    if (h.isNull()) return ToHandle(objects::Wrap(QPDFObjectHandle::newNull(), false, nullptr));
    // Names, small integers and booleans: the value every clone of it shares.
    if (QPDFObjectHandle shared = objects::SharedValue(h); shared.isInitialized())
        return ToHandle(objects::NewShared(std::move(shared)));
    // qpdf's shallowCopy copies the whole direct structure; its unsafe
    // one copies the top level only.
    return ToHandle(objects::NewUnattached(deep != 0 ? h.shallowCopy() : h.unsafeShallowCopy()));
}

PDObj ObjGetDirect(PDObj object) {
    PdfObject* o = objects::Live(object);
    if (o == nullptr) return nullptr;
    if (!o->reference) return object;
    return ToHandle(objects::Wrap(o->object, false, o->owner));
}

PDObj ObjGetDict(PDObj object) {
    PdfObject* o = objects::Live(object);
    QPDFObjectHandle dict = DictOf(o);
    if (!dict.isInitialized()) return nullptr;
    return ToHandle(objects::Wrap(dict, false, o->owner));
}

PDObj RefNew(PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return nullptr;
    QPDFObjectHandle target = d->State().ObjectByNumber(objNum);
    return target.isInitialized() ? ToHandle(objects::Wrap(target, true, d)) : nullptr;
}

uint32_t RefGetObjNum(PDObj reference) {
    PdfObject* o = objects::Live(reference);
    return o != nullptr && o->reference ? static_cast<uint32_t>(o->object.getObjectID()) : 0;
}

}  // namespace editor::ops
