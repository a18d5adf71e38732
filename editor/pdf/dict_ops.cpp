// Table 67: dictionaries. A stream stands for its dictionary, a reference
// for what it names. Typed getters resolve references in values.
#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "hft/trampoline.h"
#include "pdf/document_state.h"
#include "pdf/object_store.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_values.h"
#include "pdf/stream_data.h"
#include "pdf/geometry.h"
#include "text/host_strings.h"
#include "text/unicode.h"

namespace editor::ops {
namespace {

// The value under the key of the dictionary behind the handle;
// uninitialised when there is none.
QPDFObjectHandle Value(PDObj dict, const char* key) { return ValueOf(DictOf(objects::Live(dict)), PdfKey(key)); }

// For the getters whose keys are mostly there (resources, contents).
QPDFObjectHandle LikelyValue(PDObj dict, const char* key) {
    return LikelyValueOf(DictOf(objects::Live(dict)), PdfKey(key));
}

bool Number(PDObj dict, const char* key, double& out) { return NumberOf(Value(dict, key), out); }

QPDFObjectHandle NameObject(const char* name) {
    std::string text = name;
    if (text.empty() || text[0] != '/') text = "/" + text;
    return QPDFObjectHandle::newName(text);
}

// Stores into the dictionary behind the handle, the value made storable
// for the dictionary's document (or `doc` while the dictionary has none).
void Store(PDObj dict, const char* key, PdfObject* value, PdfDocument* doc, bool asIs = false,
           QPDFObjectHandle direct = {}) {
    PdfObject* o = objects::Live(dict);
    QPDFObjectHandle d = DictOf(o);
    const std::string k = PdfKey(key);
    if (!d.isInitialized() || k.empty()) return;
    PdfDocument* owner = o->owner != nullptr ? o->owner : doc;
    QPDFObjectHandle v = asIs ? direct : StorableValue(value, owner, d);
    if (!v.isInitialized()) return;
    if (asIs && v.isIndirect() && owner != nullptr && v.getOwningQPDF() != &owner->Qpdf()) return;
    d.replaceKey(k, v);
}

}  // namespace

PDObj DictNew() { return ToHandle(objects::NewUnattached(QPDFObjectHandle::newDictionary())); }

PDObj DictGetElement(PDObj dict, const char* key) {
    QPDFObjectHandle v = LikelyValue(dict, key);
    if (!v.isInitialized()) return nullptr;
    return ToHandle(objects::Wrap(v, v.isIndirect(), objects::Live(dict)->owner));
}

void DictGetName(PDObj dict, const char* key, BStr* out) {
    std::string bytes;
    try {
        bytes = NameBytes(Value(dict, key));
    } catch (...) {
        // An unreadable value reads as absent, not as the string's old text.
        RecordCurrentFault("DictGetName");
        bytes.clear();
    }
    StoreOut(out, std::move(bytes));
}

void DictGetText(PDObj dict, const char* key, WStr* out) {
    std::u16string text;
    try {
        QPDFObjectHandle v = Value(dict, key);
        if (v.isInitialized() && v.isString()) text = PdfTextToUtf16(v.getStringValue());
        else if (v.isInitialized() && v.isName()) text = Utf8ToUtf16(v.getName().substr(1));
    } catch (...) {
        // An unreadable value reads as absent, not as the string's old text.
        RecordCurrentFault("DictGetText");
        text.clear();
    }
    StoreOut(out, std::move(text));
}

int32_t DictGetInteger(PDObj dict, const char* key) {
    double v = 0;
    return Number(dict, key, v) ? ToInt32(v) : 0;
}

int32_t DictGetIntegerOr(PDObj dict, const char* key, int32_t fallback) {
    double v = 0;
    return Number(dict, key, v) ? ToInt32(v) : fallback;
}

PDObj DictGetDict(PDObj dict, const char* key) {
    QPDFObjectHandle v = LikelyValue(dict, key);
    return IsDictionary(v) ? ToHandle(objects::Wrap(v, false, objects::Live(dict)->owner)) : nullptr;
}

PDObj DictGetStream(PDObj dict, const char* key) {
    QPDFObjectHandle v = Value(dict, key);
    if (!v.isInitialized()) return nullptr;
    // A stream the editor keeps is known by its handle, not by qpdf.
    PdfObject* stream = objects::Wrap(v, false, objects::Live(dict)->owner);
    return streams::IsStream(stream) ? ToHandle(stream) : nullptr;
}

PDObj DictGetArray(PDObj dict, const char* key) {
    QPDFObjectHandle v = Value(dict, key);
    return IsArray(v) ? ToHandle(objects::Wrap(v, false, objects::Live(dict)->owner)) : nullptr;
}

FloatRect* DictGetRect(FloatRect* out, PDObj dict, const char* key) {
    if (out == nullptr) return out;
    *out = RectOf(Value(dict, key));
    return out;
}

Matrix* DictGetMatrix(Matrix* out, PDObj dict, const char* key) {
    if (out == nullptr) return out;
    *out = geometry::kIdentity;
    QPDFObjectHandle v = Value(dict, key);
    if (!IsArray(v) || v.getArrayNItems() < 6) return out;
    double m[6];
    for (int i = 0; i < 6; ++i)
        if (!NumberOf(v.getArrayItem(i), m[i])) return out;
    *out = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
            static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5])};
    return out;
}

float DictGetNumber(PDObj dict, const char* key) {
    double v = 0;
    return Number(dict, key, v) ? static_cast<float>(v) : 0.0f;
}

int32_t DictKeyExists(PDObj dict, const char* key) {
    return HasValue(DictOf(objects::Live(dict)), PdfKey(key)) ? 1 : 0;
}

DictPos DictGetStartPosition(PDObj dict) {
    PdfObject* o = objects::Live(dict);
    QPDFObjectHandle d = DictOf(o);
    if (!d.isInitialized()) return nullptr;
    const auto keys = d.getKeys();
    if (keys.empty()) {
        objects::DropKeySnapshot(o);
        return nullptr;
    }
    objects::KeySnapshot(o, true)->assign(keys.begin(), keys.end());
    return ToPosition(0);
}

PDObj DictGetNextElement(PDObj dict, DictPos* position, BStr* key) {
    PdfObject* o = objects::Live(dict);
    if (o == nullptr || position == nullptr || *position == nullptr) return nullptr;
    const std::size_t index = FromPosition(*position);
    std::vector<std::string>* keys = objects::KeySnapshot(o, false);
    if (keys == nullptr || index >= keys->size()) {
        *position = nullptr;
        return nullptr;
    }
    std::string k = (*keys)[index];
    if (index + 1 < keys->size()) {
        *position = ToPosition(index + 1);
    } else {
        // The walk is over: its snapshot goes (a deep copy walks every
        // dictionary it copies).
        *position = nullptr;
        objects::DropKeySnapshot(o);
    }
    StoreOut(key, k.substr(1));
    // The key was there when the walk started: one look-up.
    QPDFObjectHandle v = LikelyValueOf(DictOf(o), k);
    if (!v.isInitialized()) v = QPDFObjectHandle::newNull();  // removed since the start
    return ToHandle(objects::Wrap(v, v.isIndirect(), o->owner));
}

void DictSetAt(PDObj dict, const char* key, PDObj value, PDDoc doc) {
    if (value == nullptr) {
        QPDFObjectHandle d = DictOf(objects::Live(dict));
        const std::string k = PdfKey(key);
        if (d.isInitialized() && !k.empty()) d.removeKey(k);
        return;
    }
    Store(dict, key, objects::Live(value), LiveDocument(doc));
}

void DictSetName(PDObj dict, const char* key, const char* name) {
    if (name == nullptr) return;
    Store(dict, key, nullptr, nullptr, true, NameObject(name));
}

void DictSetInteger(PDObj dict, const char* key, int32_t value) {
    Store(dict, key, nullptr, nullptr, true, QPDFObjectHandle::newInteger(value));
}

void DictSetNumber(PDObj dict, const char* key, float value) {
    Store(dict, key, nullptr, nullptr, true, NumberObject(value));
}

void DictSetReference(PDObj dict, const char* key, PDDoc doc, uint32_t objNum) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return;
    QPDFObjectHandle target = d->State().ObjectByNumber(objNum);
    if (target.isInitialized()) Store(dict, key, nullptr, nullptr, true, target);
}

uint32_t DictGetUInt(PDObj dict, const char* key) {
    double v = 0;
    return Number(dict, key, v) ? ToUInt32(v) : 0;
}

}  // namespace editor::ops
