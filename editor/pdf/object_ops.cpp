// Tables 61 and 72: PDF objects and references.
#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "pdf/document_state.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"
#include "pdf/stream_data.h"

namespace editor::ops {
namespace {

using compact::Kind;
using compact::Value;

// Folds value tags into object types: True and False both give boolean, Integer and Real both give
// number. An Object value names another record instead of holding a scalar, so it leaves the
// switch and reports null.
int32_t TypeOf(const Value& v) {
    switch (v.tag()) {
        case Value::Tag::Null: return annotix_sdk::kObjNull;
        case Value::Tag::False:
        case Value::Tag::True: return annotix_sdk::kObjBoolean;
        case Value::Tag::Integer:
        case Value::Tag::Real: return annotix_sdk::kObjNumber;
        case Value::Tag::Name: return annotix_sdk::kObjName;
        case Value::Tag::String: return annotix_sdk::kObjString;
        case Value::Tag::Object: break;
    }
    return annotix_sdk::kObjNull;
}

}  // namespace

int32_t ObjGetType(PDObj object) {
    PdfObject* o = objects::Live(object);
    if (o == nullptr) return annotix_sdk::kObjInvalid;
    // This test has to come before the type switch: a qpdf-held reference already holds its
    // target, so a reference to a dictionary would otherwise be reported as a dictionary.
    if (o->reference) return annotix_sdk::kObjReference;
    if (o->Compact()) {
        switch (o->body->kind) {
            case Kind::Scalar: return TypeOf(static_cast<compact::ScalarBody*>(o->body)->value);
            case Kind::Array: return annotix_sdk::kObjArray;
            case Kind::Dictionary: return annotix_sdk::kObjDictionary;
            case Kind::Stream: return annotix_sdk::kObjStream;
            case Kind::Reference: return annotix_sdk::kObjReference;
        }
    }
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
    // Target follows a compact reference, while a qpdf-held reference already holds the object it
    // names, so a reference and its target give the same number. A dead handle and a direct object
    // both give 0.
    PdfObject* o = objects::Target(objects::Live(object));
    if (o == nullptr) return 0;
    if (o->Compact()) return o->body->number;
    if (!o->object.isInitialized() || !o->object.isIndirect()) return 0;
    return static_cast<uint32_t>(o->object.getObjectID());
}

PDObj ObjClone(PDObj object, int32_t deep) {
    PdfObject* o = objects::Live(object);
    if (o == nullptr) return nullptr;
    // A reference is a value: its copy is itself. So is a number, name or
    // string the editor keeps (no operation changes one), which is stored
    // by value wherever it goes: a summary copies hundreds of thousands.
    if (o->reference || (o->Compact() && (o->body->kind == Kind::Reference || o->body->kind == Kind::Scalar)))
        return object;
    if (compact::StreamBody* s = objects::CompactStream(o)) {
        std::string spilled;
        std::string_view data;
        // The data view may point into spilled, which must therefore outlive it; the new stream
        // below gets a copy of its own. Data that cannot be read back fails the clone.
        if (!objects::CompactData(*o, spilled, data)) return nullptr;
        // The dictionary's whole direct structure is copied.
        PdfObject* dict = objects::Live(s->link);
        // Stays null when the stream has no live dictionary record, and NewCompactStream then
        // makes an empty one.
        PdfObject* own = nullptr;
        if (dict != nullptr)
            own = dict->Compact() ? objects::CloneCompact(dict, true)
                                  : objects::NewUnattached(DictOf(dict).shallowCopy());
        return ToHandle(objects::NewCompactStream(std::string(data), s->encoded, own));
    }
    if (o->Compact()) return ToHandle(objects::CloneCompact(o, deep != 0));
    // From here the source is held by qpdf. Simple values share one qpdf object where they can:
    // clones of a direct 1024 hold the same one, while 1025 is past the shared range and is
    // copied.
    QPDFObjectHandle h = o->object;
    // A qpdf stream is cloned into a compact one with its bytes marked as encoded. The deep flag
    // plays no part, since the dictionary's direct structure is copied whole either way.
    if (IsStream(h)) {
        const std::string* raw = streams::RawData(o);
        if (raw == nullptr) return nullptr;
        return ToHandle(objects::NewCompactStream(*raw, true, objects::NewUnattached(h.getDict().shallowCopy())));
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
    if (o->Compact() && o->body->kind == Kind::Reference) return ToHandle(objects::Target(o));
    if (!o->reference) return object;
    // Wrapped without the reference flag, the target is looked up under a different key, so its
    // handle differs from the reference's yet stays the same between calls.
    return ToHandle(objects::Wrap(o->object, false, o->owner));
}

PDObj ObjGetDict(PDObj object) {
    PdfObject* o = objects::Live(object);
    if (PdfObject* d = objects::DictRecord(o); d != nullptr && d->Compact()) {
        // An unattached dictionary of a stream already in a document joins that document; left
        // unattached, it would be freed by ReleaseUnattached at the reset.
        if (d->owner == nullptr && o->owner != nullptr) objects::MoveTo(d, o->owner);
        return ToHandle(d);
    }
    QPDFObjectHandle dict = DictOf(o);
    if (!dict.isInitialized()) return nullptr;
    return ToHandle(objects::Wrap(dict, false, o->owner));
}

PDObj RefNew(PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return nullptr;
    if (PdfObject* target = objects::CompactByNumber(d, objNum)) return ToHandle(objects::ReferenceTo(target));
    QPDFObjectHandle target = d->State().ObjectByNumber(objNum);
    return target.isInitialized() ? ToHandle(objects::Wrap(target, true, d)) : nullptr;
}

uint32_t RefGetObjNum(PDObj reference) {
    // Unlike ObjGetObjNum, this answers only for references: an indirect dictionary numbered 12
    // gives 0, and a reference to it gives 12.
    PdfObject* o = objects::Live(reference);
    if (o != nullptr && o->Compact())
        return o->body->kind == Kind::Reference ? ObjGetObjNum(ToHandle(objects::Target(o))) : 0;
    return o != nullptr && o->reference ? static_cast<uint32_t>(o->object.getObjectID()) : 0;
}

}  // namespace editor::ops
