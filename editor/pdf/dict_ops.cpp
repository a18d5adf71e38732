// Table 67: dictionaries. A stream stands for its dictionary, a reference
// for what it names. Typed getters resolve references in values.
#include <qpdf/QPDF.hh>

#include <set>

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

using compact::Value;

// The compact dictionary behind the handle (a stream's, a reference's);
// null for a dictionary qpdf holds and for anything else.
compact::DictBody* CompactDictOf(PDObj dict) { return objects::CompactDict(objects::Live(dict)); }

// A key that FindKey does not know gives null, the same answer as a key this dictionary lacks, so
// callers need one check for both. The const_cast is there because setters and HandleOf callers
// need a value they can change.
Value* CompactValue(compact::DictBody* d, const char* key) {
    uint32_t atom = 0;
    if (!compact::FindKey(key, atom)) return nullptr;
    return const_cast<Value*>(d->Get(atom));
}

// Whether a compact dictionary's value counts as there: not null, also
// through references.
bool Present(const Value* v) {
    // A value can resolve to a qpdf object, a compact record or a scalar. When none of the three
    // is set, as for a reference that leads nowhere, the key counts as absent, just as a null
    // does.
    if (v == nullptr) return false;
    compact::Resolved r = compact::Resolve(v);
    if (r.qpdf.isInitialized()) return !r.qpdf.isNull();
    return r.record != nullptr || (r.scalar != nullptr && r.scalar->tag() != Value::Tag::Null);
}

// A compact record a getter gives, moving to the container's document
// as qpdf-held values do.
PDObj Given(PdfObject* record, PdfDocument* owner) {
    // A record that already has an owner keeps it, and a container without a document leaves the
    // record as it was.
    if (record->owner == nullptr && owner != nullptr) objects::MoveTo(record, owner);
    return ToHandle(record);
}

// The dictionary, array or stream under the key of a compact dictionary.
PDObj CompactGet(compact::DictBody* d, const PdfObject* dict, const char* key, compact::Kind kind) {
    compact::Resolved r = compact::Resolve(CompactValue(d, key));
    // The kind must match exactly: a compact stream asked for as a dictionary gives null, not the
    // stream's dictionary.
    if (r.record != nullptr) return r.record->body->kind == kind ? Given(r.record, dict->owner) : nullptr;
    if (!r.qpdf.isInitialized()) return nullptr;
    const bool fits = kind == compact::Kind::Dictionary ? IsDictionary(r.qpdf)
                      : kind == compact::Kind::Array    ? IsArray(r.qpdf)
                                                        : IsStream(r.qpdf);
    // Wrap gets false here where DictGetElement passes isIndirect(): a typed getter gives the
    // object, not the reference that led to it.
    return fits ? ToHandle(objects::Wrap(r.qpdf, false, dict->owner)) : nullptr;
}

// The first `n` numbers of a compact array as RectOf and DictGetMatrix read
// them.
FloatRect CompactRect(const compact::ArrayBody& a) {
    float v[4] = {0, 0, 0, 0};
    // Missing entries stay 0 and entries past the fourth are ignored: an array of 10 20 30 gives
    // left 10, bottom 20, right 30, top 0.
    const std::size_t n = std::min<std::size_t>(a.items.size(), 4);
    for (std::size_t i = 0; i < n; ++i) {
        double d = 0;
        // An entry that is not a number leaves its 0 and reading goes on, while an unusable
        // coordinate throws away the whole rectangle. So 10 /X 30 40 gives 10, 0, 30, 40.
        if (!compact::NumberOf(&a.items[i], d)) continue;
        if (!IsUsableCoordinate(d)) return {};
        v[i] = static_cast<float>(d);
    }
    return {v[0], v[1], v[2], v[3]};
}

// The value under the key of the dictionary behind the handle;
// uninitialised when there is none.
QPDFObjectHandle ValueAt(PDObj dict, const char* key) { return ValueOf(DictOf(objects::Live(dict)), PdfKey(key)); }

// For the getters whose keys are mostly there (resources, contents).
QPDFObjectHandle LikelyValue(PDObj dict, const char* key) {
    return LikelyValueOf(DictOf(objects::Live(dict)), PdfKey(key));
}

// The value under the key when it names a stream the source's file holds
// plainly, read without qpdf's parser: asking qpdf whether the value is
// null would have it parse the stream. Null otherwise.
PdfObject* ReadFromFile(const PdfObject* o, QPDFObjectHandle dict, const std::string& key) {
    if (o == nullptr || o->owner == nullptr || !o->owner->State().plainStreams || !dict.isInitialized() || key.empty())
        return nullptr;
    try {
        QPDFObjectHandle v = dict.getKey(key);
        // An object of another QPDF could have the same number as one in this file, so ownership
        // is compared before FromFile looks the object up.
        if (!v.isIndirect() || v.getOwningQPDF() != &o->owner->Qpdf() || objects::FromFile(o->owner, v) == nullptr)
            return nullptr;
        return objects::Wrap(v, true, o->owner);
    } catch (...) {
        // A throw counts as "not readable this way": both callers then go on to their ordinary
        // qpdf look-up.
        return nullptr;
    }
}

// Shared by the integer, unsigned and float getters. They take the value as a double and convert
// it themselves; false lets them choose what a missing or non-numeric value reads as.
bool Number(PDObj dict, const char* key, double& out) {
    if (compact::DictBody* d = CompactDictOf(dict)) return compact::NumberOf(CompactValue(d, key), out);
    return NumberOf(ValueAt(dict, key), out);
}

// The atom of a name value as NameObject gives it.
uint32_t NameAtom(const char* name) {
    // The slash is part of the atom, so Foo and /Foo give the same name. The pointer must not be
    // null; DictSetName checks that before calling.
    if (name[0] == '/') return compact::Intern(name);
    return compact::Intern(std::string("/") + name);
}

// The qpdf twin of NameAtom; the two must treat the slash alike, or a name would differ with the
// kind of dictionary it is stored in. An empty string becomes a lone slash.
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
    // Without a dictionary behind the handle, or with a key PdfKey turns into an empty string,
    // nothing is stored and the caller is not told.
    if (!d.isInitialized() || k.empty()) return;
    PdfDocument* owner = o->owner != nullptr ? o->owner : doc;
    // With asIs, direct is stored without going through StorableValue and value is ignored. The
    // name, number and reference setters use this, since they build or look up the qpdf object
    // themselves.
    QPDFObjectHandle v = asIs ? direct : StorableValue(value, owner, d);
    if (!v.isInitialized()) return;
    // An indirect object belongs to one QPDF, so a reference to another document's object is not
    // stored.
    if (asIs && v.isIndirect() && owner != nullptr && v.getOwningQPDF() != &owner->Qpdf()) return;
    d.replaceKey(k, v);
}

}  // namespace

// A new dictionary is a compact record, so the accessors below take their compact branch for it.
PDObj DictNew() { return ToHandle(objects::NewCompactDict()); }

// Gives the value as it stands, without following a reference, and tries three sources in turn:
// the compact record, the source's file, then qpdf.
PDObj DictGetElement(PDObj dict, const char* key) {
    PdfObject* o = objects::Live(dict);
    if (compact::DictBody* d = objects::CompactDict(o)) {
        Value* v = CompactValue(d, key);
        return v != nullptr ? ToHandle(objects::HandleOf(*v, o->owner)) : nullptr;
    }
    // Has to come before LikelyValue, whose look-up could start the very parse that ReadFromFile
    // avoids.
    if (PdfObject* read = ReadFromFile(o, DictOf(o), PdfKey(key))) return ToHandle(read);
    QPDFObjectHandle v = LikelyValue(dict, key);
    if (!v.isInitialized()) return nullptr;
    // Passing isIndirect() keeps a reference a reference, so the caller can still see that the
    // value was not direct.
    return ToHandle(objects::Wrap(v, v.isIndirect(), o->owner));
}

// The bytes are gathered first and stored once at the end, so out is overwritten on the fault path
// too.
void DictGetName(PDObj dict, const char* key, BStr* out) {
    std::string bytes;
    try {
        if (compact::DictBody* d = CompactDictOf(dict)) bytes = compact::NameBytes(CompactValue(d, key));
        else bytes = NameBytes(ValueAt(dict, key));
    } catch (...) {
        // An unreadable value reads as absent, not as the string's old text.
        RecordCurrentFault("DictGetName");
        bytes.clear();
    }
    StoreOut(out, std::move(bytes));
}

// Strings are decoded as PDF text; names are read as UTF-8 and lose their slash, so /Foo reads as
// Foo. Values of other types give an empty text.
void DictGetText(PDObj dict, const char* key, WStr* out) {
    std::u16string text;
    try {
        QPDFObjectHandle v;
        if (compact::DictBody* d = CompactDictOf(dict)) {
            compact::Resolved r = compact::Resolve(CompactValue(d, key));
            if (r.scalar != nullptr && r.scalar->tag() == Value::Tag::String)
                text = PdfTextToUtf16(std::string(r.scalar->AsText()));
            else if (r.scalar != nullptr && r.scalar->tag() == Value::Tag::Name)
                text = Utf8ToUtf16(compact::NameOf(r.scalar->AsAtom()).substr(1));
            // Passes a value that resolved into qpdf on to the checks below, which both kinds of
            // dictionary share. An uninitialised handle leaves the text set above alone.
            v = r.qpdf;
        } else {
            v = ValueAt(dict, key);
        }
        if (v.isInitialized() && v.isString()) text = PdfTextToUtf16(v.getStringValue());
        else if (v.isInitialized() && v.isName()) text = Utf8ToUtf16(v.getName().substr(1));
    } catch (...) {
        // An unreadable value reads as absent, not as the string's old text.
        RecordCurrentFault("DictGetText");
        text.clear();
    }
    StoreOut(out, std::move(text));
}

// A missing key, a value that is not a number and a stored 0 all read as 0; DictGetIntegerOr can
// tell the last from the others.
int32_t DictGetInteger(PDObj dict, const char* key) {
    double v = 0;
    return Number(dict, key, v) ? ToInt32(v) : 0;
}

// The fallback stands in for a missing key and for a value that is not a number, but not for a
// stored 0.
int32_t DictGetIntegerOr(PDObj dict, const char* key, int32_t fallback) {
    double v = 0;
    return Number(dict, key, v) ? ToInt32(v) : fallback;
}

// A value of another type gives null, just as a missing key does.
PDObj DictGetDict(PDObj dict, const char* key) {
    const PdfObject* o = objects::Live(dict);
    if (compact::DictBody* d = objects::CompactDict(o)) return CompactGet(d, o, key, compact::Kind::Dictionary);
    QPDFObjectHandle v = LikelyValue(dict, key);
    return IsDictionary(v) ? ToHandle(objects::Wrap(v, false, objects::Live(dict)->owner)) : nullptr;
}

PDObj DictGetStream(PDObj dict, const char* key) {
    const PdfObject* o = objects::Live(dict);
    if (compact::DictBody* d = objects::CompactDict(o)) return CompactGet(d, o, key, compact::Kind::Stream);
    QPDFObjectHandle v = ValueAt(dict, key);
    if (!v.isInitialized()) return nullptr;
    // A stream the editor keeps is known by its handle, not by qpdf.
    PdfObject* stream = objects::Wrap(v, false, objects::Live(dict)->owner);
    return streams::IsStream(stream) ? ToHandle(stream) : nullptr;
}

PDObj DictGetArray(PDObj dict, const char* key) {
    const PdfObject* o = objects::Live(dict);
    if (compact::DictBody* d = objects::CompactDict(o)) return CompactGet(d, o, key, compact::Kind::Array);
    QPDFObjectHandle v = ValueAt(dict, key);
    return IsArray(v) ? ToHandle(objects::Wrap(v, false, objects::Live(dict)->owner)) : nullptr;
}

// Returns the pointer it was given, and writes through it unless it is null.
FloatRect* DictGetRect(FloatRect* out, PDObj dict, const char* key) {
    if (out == nullptr) return out;
    if (compact::DictBody* d = CompactDictOf(dict)) {
        // An array held as a compact record is read directly. In the other cases r.qpdf goes to
        // RectOf, which also settles what an uninitialised handle reads as, the same way as for a
        // dictionary qpdf holds.
        compact::Resolved r = compact::Resolve(CompactValue(d, key));
        if (compact::ArrayBody* a = objects::CompactArray(r.record)) *out = CompactRect(*a);
        else *out = RectOf(r.qpdf);
        return out;
    }
    *out = RectOf(ValueAt(dict, key));
    return out;
}

// The identity is written first, so every early return below leaves a usable matrix: for a missing
// key, for fewer than six entries and for an entry that is not a number.
Matrix* DictGetMatrix(Matrix* out, PDObj dict, const char* key) {
    if (out == nullptr) return out;
    *out = geometry::kIdentity;
    if (compact::DictBody* d = CompactDictOf(dict)) {
        compact::Resolved r = compact::Resolve(CompactValue(d, key));
        if (compact::ArrayBody* a = objects::CompactArray(r.record)) {
            if (a->items.size() < 6) return out;
            // All six numbers are read before out is touched. Five good numbers followed by a name
            // give the identity, not a half-filled matrix.
            double m[6];
            for (std::size_t i = 0; i < 6; ++i)
                if (!compact::NumberOf(&a->items[i], m[i])) return out;
            *out = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                    static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5])};
            return out;
        }
        // A missing value, a scalar or a record that is not an array ends here with the identity.
        if (!r.qpdf.isInitialized()) return out;
    }
    QPDFObjectHandle v = ValueAt(dict, key);
    // The type is tested before the length is asked for; entries past the sixth are ignored.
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

// A key that holds null answers 0, since PDF treats such an entry as if it were not there.
int32_t DictKeyExists(PDObj dict, const char* key) {
    if (compact::DictBody* d = CompactDictOf(dict)) return Present(CompactValue(d, key)) ? 1 : 0;
    return HasValue(DictOf(objects::Live(dict)), PdfKey(key)) ? 1 : 0;
}

// Takes a snapshot of the keys, kept with the dictionary object, and returns a position that is an
// index into it. Changes made during the walk therefore cannot shift the index. The snapshot
// belongs to the object and not to the walk, so starting again on the same object replaces it.
// Null means there is nothing to walk.
DictPos DictGetStartPosition(PDObj dict) {
    PdfObject* o = objects::Live(dict);
    if (compact::DictBody* c = objects::CompactDict(o)) {
        // Straight into the walk's snapshot.
        std::vector<std::string>& keys = *objects::KeySnapshot(o, true);
        keys.clear();
        // Keys with null values are left out, as qpdf's getKeys does in the other branch, so both
        // kinds of dictionary list the same entries.
        for (const compact::Entry* e : c->Ordered())
            if (Present(&e->value)) keys.push_back(compact::NameOf(e->key));
        if (keys.empty()) {
            objects::DropKeySnapshot(o);
            return nullptr;
        }
        return ToPosition(0);
    }
    QPDFObjectHandle d = DictOf(o);
    if (!d.isInitialized()) return nullptr;
    const std::set<std::string> keys = d.getKeys();
    if (keys.empty()) {
        // Also removes what an earlier walk left, so an old position cannot go on over keys that
        // are gone.
        objects::DropKeySnapshot(o);
        return nullptr;
    }
    objects::KeySnapshot(o, true)->assign(keys.begin(), keys.end());
    return ToPosition(0);
}

// Gives the entry at the position and moves the position on; with the last entry the position
// becomes null. For keys A and B the first call gives A and leaves index 1, the second gives B and
// leaves null, so callers stop on the position and not on the returned handle.
PDObj DictGetNextElement(PDObj dict, DictPos* position, BStr* key) {
    PdfObject* o = objects::Live(dict);
    if (o == nullptr || position == nullptr || *position == nullptr) return nullptr;
    const std::size_t index = FromPosition(*position);
    std::vector<std::string>* keys = objects::KeySnapshot(o, false);
    // Another walk over the same object may have dropped or shortened the snapshot since; the walk
    // then ends here without reading past it.
    if (keys == nullptr || index >= keys->size()) {
        *position = nullptr;
        return nullptr;
    }
    // Has to be a copy: dropping the snapshot below destroys the strings, and the key is still
    // needed after that.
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
    if (compact::DictBody* c = objects::CompactDict(o)) {
        uint32_t atom = 0;
        // A key erased during the walk comes back with a null object, not a null handle, so it is
        // not mistaken for a failed call.
        Value* v = compact::Find(k, atom) ? const_cast<Value*>(c->Get(atom)) : nullptr;
        return ToHandle(v != nullptr ? objects::HandleOf(*v, o->owner)
                                     : objects::Wrap(QPDFObjectHandle::newNull(), false, nullptr));
    }
    // The key was there when the walk started: one look-up.
    QPDFObjectHandle d = DictOf(o);
    if (PdfObject* read = ReadFromFile(o, d, k)) return ToHandle(read);
    QPDFObjectHandle v = LikelyValueOf(d, k);
    if (!v.isInitialized()) v = QPDFObjectHandle::newNull();  // removed since the start
    return ToHandle(objects::Wrap(v, v.isIndirect(), o->owner));
}

// A null value removes the key. Otherwise the value is made fit for the dictionary's own document,
// or for doc while it has none.
void DictSetAt(PDObj dict, const char* key, PDObj value, PDDoc doc) {
    PdfObject* o = objects::Live(dict);
    // Every setter here makes this call before asking whether the dictionary is compact, so that
    // the choice sees the object as the call leaves it.
    objects::BeforeChange(o);
    if (compact::DictBody* d = objects::CompactDict(o)) {
        uint32_t atom = 0;
        if (value == nullptr) {
            // Removal looks the key up with FindKey, as a key it does not know cannot be in the
            // dictionary; storing needs InternKey.
            if (compact::FindKey(key, atom)) d->Erase(atom);
            return;
        }
        if (!compact::InternKey(key, atom)) return;
        Value stored;
        // If StorableIn refuses the value, Set is not reached and the old entry stays.
        if (objects::StorableIn(objects::Live(value), o->owner != nullptr ? o->owner : LiveDocument(doc),
                                objects::DictRecord(o), stored))
            d->Set(atom, std::move(stored));
        return;
    }
    if (value == nullptr) {
        QPDFObjectHandle d = DictOf(objects::Live(dict));
        const std::string k = PdfKey(key);
        if (d.isInitialized() && !k.empty()) d.removeKey(k);
        return;
    }
    Store(dict, key, objects::Live(value), LiveDocument(doc));
}

void DictSetName(PDObj dict, const char* key, const char* name) {
    PdfObject* o = objects::Live(dict);
    objects::BeforeChange(o);
    // A null name changes nothing; unlike a null value in DictSetAt, it does not remove the key.
    if (name == nullptr) return;
    if (compact::DictBody* d = objects::CompactDict(o)) {
        if (uint32_t atom = 0; compact::InternKey(key, atom)) d->Set(atom, Value::Name(NameAtom(name)));
        return;
    }
    Store(dict, key, nullptr, nullptr, true, NameObject(name));
}

void DictSetInteger(PDObj dict, const char* key, int32_t value) {
    PdfObject* o = objects::Live(dict);
    objects::BeforeChange(o);
    if (compact::DictBody* d = objects::CompactDict(o)) {
        if (uint32_t atom = 0; compact::InternKey(key, atom)) d->Set(atom, Value::Integer(value));
        return;
    }
    // A new integer belongs to no document and needs no conversion, so it goes in as is, with no
    // value handle or document.
    Store(dict, key, nullptr, nullptr, true, QPDFObjectHandle::newInteger(value));
}

void DictSetNumber(PDObj dict, const char* key, float value) {
    PdfObject* o = objects::Live(dict);
    objects::BeforeChange(o);
    if (compact::DictBody* d = objects::CompactDict(o)) {
        if (uint32_t atom = 0; compact::InternKey(key, atom)) d->Set(atom, NumberValue(value));
        return;
    }
    Store(dict, key, nullptr, nullptr, true, NumberObject(value));
}

// Here doc is the document that holds the object, not a fallback owner for the dictionary. A dead
// document or an unknown number leaves the entry unchanged.
void DictSetReference(PDObj dict, const char* key, PDDoc doc, uint32_t objNum) {
    PdfObject* o = objects::Live(dict);
    objects::BeforeChange(o);
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return;
    if (compact::DictBody* c = objects::CompactDict(o)) {
        uint32_t atom = 0;
        if (!compact::InternKey(key, atom)) return;
        // Compact objects are tried first; a number not found among them may still be an object
        // qpdf holds, which is then wrapped as a reference.
        PdfObject* target = objects::CompactByNumber(d, objNum);
        if (target == nullptr) {
            QPDFObjectHandle q = d->State().ObjectByNumber(objNum);
            if (!q.isInitialized()) return;
            target = objects::Wrap(q, true, d);
        }
        Value stored;
        if (objects::StorableIn(target, o->owner, objects::DictRecord(o), stored)) c->Set(atom, std::move(stored));
        return;
    }
    // A dictionary held by qpdf needs a qpdf target, so the object is asked for in that form.
    // Store then refuses it if the dictionary belongs to another document.
    QPDFObjectHandle target = objects::ToQpdfByNumber(d, objNum);
    if (target.isInitialized()) Store(dict, key, nullptr, nullptr, true, target);
}

// Converts straight from the double, so a value such as 4000000000 does not have to pass through a
// signed 32-bit integer.
uint32_t DictGetUInt(PDObj dict, const char* key) {
    double v = 0;
    return Number(dict, key, v) ? ToUInt32(v) : 0;
}

}  // namespace editor::ops
