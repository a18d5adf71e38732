/*
 * Keeps PDF objects as small records of the program's own and turns them into qpdf objects when
 * qpdf has to hold them. Names are interned to numbers (atoms), dictionaries are vectors sorted by
 * atom, and a host handle is a record that holds either a compact body or a qpdf object. A made
 * document starts out compact and goes over to qpdf as a whole through HandToQpdf. A source
 * document is qpdf's from the start, but some streams and annotations are read into records listed
 * in `fromFile`, and Materialise flips these before a change. A flip keeps the record and destroys
 * its body, so handles survive it while pointers to bodies, items or entries do not.
 */
#include "pdf/compact_objects.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <new>
#include <random>
#include <set>
#include <stdexcept>

#include <qpdf/QPDF.hh>

#include "pdf/document_state.h"
#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_values.h"

namespace editor {
namespace compact {
namespace {

// The interned names: open addressing over one array of (hash, atom)
// slots, at most half full. Every dictionary operation of the host looks
// its key up here, so a look-up is one hash of a short name and, nearly
// always, one probe.
class Atoms {
public:
    Atoms() {
        // A seed of the process's own: names come from files, and a table
        // whose collisions could be planned would cost a reader its time.
        std::random_device random;
        seed_ = (uint64_t{random()} << 32) ^ random();
        // The size must stay a power of two, because Mask takes size - 1 as a bit mask; Grow keeps
        // this by doubling.
        slots_.assign(1024, Slot{});
    }

    // The low bits of the hash choose the slot and the upper half is compared there, so most
    // strangers met on the way are passed without comparing text. The loop has no bound of its
    // own: it ends because the table is at most half full and an empty slot is reached.
    bool Find(std::string_view name, uint32_t& atom) const {
        const uint64_t h = Hash(name);
        for (std::size_t i = h & Mask();; i = (i + 1) & Mask()) {
            const Slot& s = slots_[i];
            if (s.atom == kEmpty) return false;
            if (s.hash == static_cast<uint32_t>(h >> 32) && views_[s.atom] == name) {
                atom = s.atom;
                return true;
            }
        }
    }

    uint32_t Intern(std::string_view name) {
        if (uint32_t atom = 0; Find(name, atom)) return atom;
        // With 1024 slots, 512 names fit; the 513th makes (512 + 1) * 2 = 1026, and the table
        // doubles before the name is placed.
        if ((names_.size() + 1) * 2 > slots_.size()) Grow();
        const auto atom = static_cast<uint32_t>(names_.size());
        // The view points into the string held by the deque. A deque does not move its elements
        // when it grows at the end, so views and the references NameOf gives stay good; in a
        // vector, short strings would move with their text.
        views_.push_back(names_.emplace_back(name));
        Place(Hash(name), atom);
        return atom;
    }

    const std::string& NameOf(uint32_t atom) const { return names_[atom]; }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        uint32_t hash = 0;  // the hash's upper half
        uint32_t atom = kEmpty;
    };

    std::size_t Mask() const { return slots_.size() - 1; }

    // The length goes into the start value, and the tail is read so that it overlaps rather than
    // byte by byte. For 20 bytes the loop takes bytes 0-7 and 8-15 and `last` takes 12-19; for the
    // 5 bytes of "/Type" the two halves of `last` are bytes 0-3 and 1-4. One to three bytes are
    // covered by the first, middle and last.
    uint64_t Hash(std::string_view name) const {
        const char* p = name.data();
        const std::size_t n = name.size();
        uint64_t h = seed_ ^ (n * 0x9E3779B97F4A7C15ull);
        uint64_t last = 0;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8) h = Mix(h ^ Load<uint64_t>(p + i));
            last = Load<uint64_t>(p + n - 8);  // overlaps the word before
        } else if (n >= 4) {
            last = Load<uint32_t>(p) | uint64_t{Load<uint32_t>(p + n - 4)} << 32;
        } else if (n > 0) {
            last = uint64_t{static_cast<unsigned char>(p[0])} | uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
                   uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
        }
        return Mix(h ^ last);
    }

    // Copied with memcpy because `p` may stand at any alignment.
    template <typename Word>
    static Word Load(const char* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    static uint64_t Mix(uint64_t h) {
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }

    // Does not look for the name first: Intern calls it after Find has failed, and Grow places
    // names that are already distinct. A second call for one name would take a second slot.
    void Place(uint64_t h, uint32_t atom) {
        std::size_t i = h & Mask();
        while (slots_[i].atom != kEmpty) i = (i + 1) & Mask();
        slots_[i] = {static_cast<uint32_t>(h >> 32), atom};
    }

    // Atoms are positions in `names_`, so they survive this; the slots alone are rebuilt, from
    // names hashed again with the same seed.
    void Grow() {
        slots_.assign(slots_.size() * 2, Slot{});
        for (uint32_t atom = 0; atom < names_.size(); ++atom) Place(Hash(names_[atom]), atom);
    }

    uint64_t seed_ = 0;
    std::deque<std::string> names_;        // where the names stay
    std::vector<std::string_view> views_;  // the same, by atom
    std::vector<Slot> slots_;
};

// Never destroyed: records may be released from other statics at exit.
Atoms& A() {
    static auto* atoms = new Atoms;
    return *atoms;
}

// A host key ("Type" or "/Type") as the name it stands for; empty for ""
// and "/". A key without its slash is given one in `buffer` (keys are
// short: `spill` takes the rare long one).
std::string_view KeyName(const char* key, char (&buffer)[64], std::string& spill) {
    if (key == nullptr || key[0] == '\0' || (key[0] == '/' && key[1] == '\0')) return {};
    if (key[0] == '/') return key;
    const std::size_t length = std::strlen(key);
    // A key of 63 characters still fits: the slash and the text fill the 64 bytes, and the view
    // needs no terminator.
    if (length < sizeof buffer) {
        buffer[0] = '/';
        std::memcpy(buffer + 1, key, length);
        return {buffer, length + 1};
    }
    spill.assign(1, '/');
    spill.append(key, length);
    return spill;
}

}  // namespace

uint32_t Intern(std::string_view name) { return A().Intern(name); }

bool Find(std::string_view name, uint32_t& atom) { return A().Find(name, atom); }

namespace {

// The atoms of the keys last asked for, by the key's address: callers pass
// the same literals again and again. A hit is checked against the name's
// text, so a buffer that holds another key since is no hit.
struct KeyCache {
    struct Slot {
        const char* key = nullptr;
        uint32_t atom = 0;
    };
    Slot slots[512];

    // Literals lie at different addresses, so dropping the low three bits spreads them over the
    // 512 slots. Two keys that meet in one slot push each other out, which costs a look-up in the
    // table and nothing else.
    Slot& For(const char* key) { return slots[(reinterpret_cast<uintptr_t>(key) >> 3) % std::size(slots)]; }

    bool Find(const char* key, uint32_t& atom) {
        const Slot& s = For(key);
        if (s.key != key) return false;
        const std::string& name = A().NameOf(s.atom);
        // Interned names carry their slash and a host key may not. For "Type", 4 + 1 must equal
        // the 5 bytes of "/Type", and the text is compared from the second byte on.
        const std::size_t skip = key[0] == '/' ? 0 : 1;
        const std::size_t length = std::strlen(key);
        if (name.size() != length + skip || std::memcmp(key, name.data() + skip, length) != 0) return false;
        atom = s.atom;
        return true;
    }
};

KeyCache& Keys() {
    static auto* keys = new KeyCache;
    return *keys;
}

}  // namespace

// Looks without interning, so asking for a key nobody has used adds no name. False also means that
// no dictionary here can hold the key, since every stored key is an atom. A miss is not cached,
// because the name may be interned later.
bool FindKey(const char* key, uint32_t& atom) {
    if (key == nullptr) return false;
    if (Keys().Find(key, atom)) return true;
    char buffer[64];
    std::string spill;
    const std::string_view name = KeyName(key, buffer, spill);
    if (name.empty() || !A().Find(name, atom)) return false;
    Keys().For(key) = {key, atom};
    return true;
}

// Like FindKey, but an unknown name gets an atom. It fails for null, "" and "/" alone, which stand
// for no key.
bool InternKey(const char* key, uint32_t& atom) {
    if (key == nullptr) return false;
    if (Keys().Find(key, atom)) return true;
    char buffer[64];
    std::string spill;
    const std::string_view name = KeyName(key, buffer, spill);
    if (name.empty()) return false;
    atom = A().Intern(name);
    Keys().For(key) = {key, atom};
    return true;
}

const std::string& NameOf(uint32_t atom) { return A().NameOf(atom); }

namespace {

// Relies on the entries being in ascending order of atom. That is the order in which names were
// first interned, not the alphabet, so code that fills `entries` directly has to sort or copy in
// order.
std::vector<Entry>::const_iterator Lower(const std::vector<Entry>& entries, uint32_t atom) {
    return std::lower_bound(entries.begin(), entries.end(), atom, [](const Entry& e, uint32_t a) { return e.key < a; });
}

}  // namespace

// The pointer leads into the vector and is lost with the next Set or Erase.
const Value* DictBody::Get(uint32_t atom) const {
    auto it = Lower(entries, atom);
    return it != entries.end() && it->key == atom ? &it->value : nullptr;
}

void DictBody::Set(uint32_t atom, Value value) {
    // A null value means the same as a missing key in a PDF dictionary, so storing one removes the
    // key and entries stored through here hold no nulls.
    if (value.tag() == Value::Tag::Null) {
        Erase(atom);
        return;
    }
    auto at = entries.begin() + (Lower(entries, atom) - entries.cbegin());
    if (at != entries.end() && at->key == atom) at->value = std::move(value);
    else entries.insert(at, Entry{atom, std::move(value)});
}

void DictBody::Erase(uint32_t atom) {
    auto at = entries.begin() + (Lower(entries, atom) - entries.cbegin());
    if (at != entries.end() && at->key == atom) entries.erase(at);
}

// Sorts by the names' text, because atom order depends on what the process interned first. The
// pointers are good until the dictionary changes.
std::vector<const Entry*> DictBody::Ordered() const {
    std::vector<const Entry*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(&e);
    std::sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) { return NameOf(a->key) < NameOf(b->key); });
    return out;
}

void Destroy(Body* body) {
    // No body is a normal case: converting a reference's target can flip the reference record too,
    // and Become then runs on it a second time.
    if (body == nullptr) return;
    // The delete goes through the class that the kind names, so a body must carry the kind of the
    // class it was made as.
    switch (body->kind) {
        case Kind::Scalar: delete static_cast<ScalarBody*>(body); break;
        case Kind::Array: delete static_cast<ArrayBody*>(body); break;
        case Kind::Dictionary: delete static_cast<DictBody*>(body); break;
        case Kind::Stream: delete static_cast<StreamBody*>(body); break;
        case Kind::Reference: delete body; break;
    }
}

}  // namespace compact

namespace objects {
namespace {

using compact::Kind;
using compact::Value;

bool IsKind(const PdfObject* o, Kind kind) { return o != nullptr && o->Compact() && o->body->kind == kind; }

// Whether `target` lies in the direct part of `root`. Bounded: a value
// past the budget is taken as safe rather than walked for ever.
bool ContainsDirectly(const PdfObject* root, const PdfObject* target) {
    if (target == nullptr) return false;
    if (root == target) return true;
    // Most values stored are scalars: nothing to walk.
    if (root->body->kind != Kind::Dictionary && root->body->kind != Kind::Array) return false;
    constexpr int kBudget = 1 << 20;
    std::vector<const PdfObject*> pending{root};
    int visited = 0;
    const auto push = [&](const Value& v) {
        if (v.tag() != Value::Tag::Object) return;
        const PdfObject* r = Live(v.AsObject());
        if (r != nullptr && r->Compact() && r->body->number == 0) pending.push_back(r);
    };
    while (!pending.empty() && visited++ < kBudget) {
        const PdfObject* o = pending.back();
        pending.pop_back();
        if (o == target) return true;
        if (o->body->kind == Kind::Dictionary)
            for (const compact::Entry& e : static_cast<const compact::DictBody*>(o->body)->entries) push(e.value);
        else if (o->body->kind == Kind::Array)
            for (const Value& v : static_cast<const compact::ArrayBody*>(o->body)->items) push(v);
    }
    return false;
}

// A record read from a source's file: the only compact records a
// document qpdf holds keeps (others become qpdf's as they go in).
bool FromSource(const PdfObject* o) {
    return o != nullptr && o->Compact() && o->owner != nullptr && !o->owner->State().compact;
}

// Flips a compact record to the qpdf object made of it.
void Become(PdfObject* o, QPDFObjectHandle h, bool reference = false) {
    compact::Body* body = o->body;
    o->body = nullptr;
    compact::Destroy(body);
    o->object = std::move(h);
    o->reference = reference;
    Register(o);
}

// Makes qpdf objects of compact records. In a whole document (`whole`),
// indirect records are its numbered objects: values name them by number,
// and the caller makes each.
class Converter {
public:
    Converter(PdfDocument* doc, bool whole) : doc_(doc), whole_(whole) {}

    QPDFObjectHandle Of(const Value& v, int depth) {
        if (v.tag() != Value::Tag::Object) return compact::InPlaceToQpdf(v);
        PdfObject* r = Live(v.AsObject());
        return r != nullptr ? Record(r, depth + 1) : QPDFObjectHandle::newNull();
    }

    // The qpdf object of a record, flipping it when it is compact.
    QPDFObjectHandle Record(PdfObject* r, int depth) {
        if (!r->Compact()) return r->object;
        // What a source's file holds is qpdf's object already.
        if (FromSource(r)) {
            Materialise(r);
            if (!r->Compact()) return r->object;
        }
        // Direct containers are flipped after their contents, so a direct cycle would recurse
        // without end; the depth limit turns it into an exception, which ToQpdf reports as an
        // uninitialized handle.
        if (depth > kMaxDepth) throw std::runtime_error("objects are nested too deeply");
        compact::Body* b = r->body;
        if (b->kind == Kind::Reference) {
            PdfObject* target = Live(b->link);
            if (target == nullptr) return QPDFObjectHandle::newNull();
            QPDFObjectHandle t = Record(target, depth + 1);
            // Only an indirect object can be referred to. A target that came out direct, a null
            // for instance, is passed on and the reference record stays as it is.
            if (!t.isIndirect()) return t;
            Become(r, t, true);
            return r->object;
        }
        if (b->number != 0) {
            // During a whole conversion the number already holds a placeholder in qpdf, so a
            // handle by number is enough, even for objects not converted yet and for cycles such
            // as page and parent.
            if (whole_ && r->owner == doc_) return doc_->Qpdf().getObject(static_cast<int>(b->number), 0);
            // Reached from elsewhere: its whole document goes to qpdf.
            if (r->owner == nullptr) return QPDFObjectHandle::newNull();
            HandToQpdf(r->owner);
            // If that document is already in the middle of its own handover, the call returns at
            // once and the record is still compact; the value is then null.
            return r->Compact() ? QPDFObjectHandle::newNull() : r->object;
        }
        QPDFObjectHandle h = Content(r, depth);
        if (b->kind == Kind::Stream) h = NewStream(r, h);
        // From here on the record answers with the same qpdf object, so a direct container named
        // from two places is converted once and shared.
        Become(r, h);
        return r->object;
    }

    // A direct qpdf object with the record's contents; for a stream, its
    // dictionary.
    QPDFObjectHandle Content(PdfObject* r, int depth) {
        compact::Body* b = r->body;
        switch (b->kind) {
            case Kind::Scalar: return Of(static_cast<compact::ScalarBody*>(b)->value, depth);
            case Kind::Array: {
                std::vector<QPDFObjectHandle> items;
                for (const Value& v : static_cast<compact::ArrayBody*>(b)->items) items.push_back(Of(v, depth));
                return QPDFObjectHandle::newArray(items);
            }
            case Kind::Dictionary: {
                QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
                for (const compact::Entry& e : static_cast<compact::DictBody*>(b)->entries)
                    d.replaceKey(compact::NameOf(e.key), Of(e.value, depth));
                return d;
            }
            case Kind::Stream: {
                PdfObject* dict = Live(b->link);
                QPDFObjectHandle d = dict != nullptr ? Record(dict, depth + 1) : QPDFObjectHandle::newDictionary();
                // A stream's dictionary has to be direct; anything else is replaced by an empty
                // one so that the stream can still be made.
                if (!d.isDictionary() || d.isIndirect()) d = QPDFObjectHandle::newDictionary();
                return d;
            }
            case Kind::Reference: break;
        }
        return QPDFObjectHandle::newNull();
    }

    // A qpdf stream of the document with the record's data and `dict`.
    QPDFObjectHandle NewStream(PdfObject* r, QPDFObjectHandle dict) {
        PdfDocument* doc = r->owner != nullptr ? r->owner : doc_;
        if (doc == nullptr) throw std::runtime_error("a stream belongs to no document");
        std::string spilled;
        std::string_view data;
        if (!CompactData(*r, spilled, data)) throw std::runtime_error("stream data could not be read back");
        QPDFObjectHandle stream = doc->Qpdf().newStream();
        stream.replaceDict(dict);
        // Plain data is given with a null filter, so that qpdf does not take it for encoded when
        // the dictionary names a /Filter. Encoded data keeps the filter and parameters its
        // dictionary states.
        QPDFObjectHandle filter = QPDFObjectHandle::newNull();
        QPDFObjectHandle parms = QPDFObjectHandle::newNull();
        if (r->body->encoded) {
            if (dict.hasKey("/Filter")) filter = dict.getKey("/Filter");
            if (dict.hasKey("/DecodeParms")) parms = dict.getKey("/DecodeParms");
        }
        // Copied, because the view may point into the record's body, which Become destroys
        // afterwards.
        stream.replaceStreamData(std::string(data), filter, parms);
        return stream;
    }

private:
    static constexpr int kMaxDepth = 500;
    PdfDocument* doc_;
    bool whole_;
};

}  // namespace

// The record takes over `body` and has no document yet; MoveTo, Attach or MakeIndirect gives it
// one later.
PdfObject* NewCompact(compact::Body* body) {
    PdfObject* o = NewRecord(nullptr);
    o->body = body;
    return o;
}

PdfObject* NewCompactDict() { return NewCompact(new compact::DictBody); }
PdfObject* NewCompactArray() { return NewCompact(new compact::ArrayBody); }

PdfObject* NewCompactScalar(Value value) {
    auto* body = new compact::ScalarBody;
    body->value = std::move(value);
    return NewCompact(body);
}

PdfObject* NewCompactStream(std::string data, bool encoded, PdfObject* dict) {
    auto* body = new compact::StreamBody;
    body->data = std::move(data);
    body->encoded = encoded;
    // Its own empty dictionary is made when it is asked for: the module
    // mostly gives a stream one of its own.
    body->link = dict;
    return NewCompact(body);
}

// A copy of a compact record: the top level only, or the whole direct
// structure (indirect objects stay shared, as references).
PdfObject* CloneCompact(PdfObject* o, bool deep, int depth) {
    compact::Body* b = o->body;
    const auto copyValue = [&](const Value& v) -> Value {
        if (!deep || v.tag() != Value::Tag::Object || depth > 500) return v;
        PdfObject* r = Live(v.AsObject());
        if (r == nullptr || !r->Compact() || r->body->number != 0 || r->body->kind == Kind::Stream) return v;
        return Value::Object(CloneCompact(r, true, depth + 1));
    };
    switch (b->kind) {
        case Kind::Scalar: return NewCompactScalar(static_cast<compact::ScalarBody*>(b)->value);
        case Kind::Array: {
            PdfObject* copy = NewCompactArray();
            auto& items = static_cast<compact::ArrayBody*>(copy->body)->items;
            for (const Value& v : static_cast<compact::ArrayBody*>(b)->items) items.push_back(copyValue(v));
            return copy;
        }
        case Kind::Dictionary: {
            PdfObject* copy = NewCompactDict();
            auto& entries = static_cast<compact::DictBody*>(copy->body)->entries;
            for (const compact::Entry& e : static_cast<compact::DictBody*>(b)->entries)
                entries.push_back({e.key, copyValue(e.value)});
            return copy;
        }
        case Kind::Stream:
        case Kind::Reference: break;
    }
    return nullptr;
}

// Follows one reference, which is enough: ReferenceTo is given the numbered record itself, so its
// link does not lead to another reference.
PdfObject* Target(PdfObject* object) {
    if (IsKind(object, Kind::Reference)) return Live(object->body->link);
    return object;
}

// The record that holds the keys: the dictionary itself, or a stream's dictionary, made on first
// use. A qpdf object comes back unchanged whatever its type, so the caller must still check it;
// CompactDict does so with IsKind.
PdfObject* DictRecord(PdfObject* object) {
    PdfObject* o = Target(object);
    if (o == nullptr) return nullptr;
    if (o->Compact()) {
        if (o->body->kind == Kind::Dictionary) return o;
        if (o->body->kind == Kind::Stream) {
            PdfObject* dict = Live(o->body->link);
            if (dict == nullptr) {
                dict = NewCompactDict();
                // The late dictionary joins the stream's document, as it would have if it had been
                // there when the stream was numbered.
                if (o->owner != nullptr) MoveTo(dict, o->owner);
                o->body->link = dict;
            }
            return dict;
        }
        return nullptr;
    }
    return o;
}

compact::DictBody* CompactDict(const PdfObject* object) {
    PdfObject* d = DictRecord(const_cast<PdfObject*>(object));
    return IsKind(d, Kind::Dictionary) ? static_cast<compact::DictBody*>(d->body) : nullptr;
}

compact::ArrayBody* CompactArray(const PdfObject* object) {
    PdfObject* a = Target(const_cast<PdfObject*>(object));
    return IsKind(a, Kind::Array) ? static_cast<compact::ArrayBody*>(a->body) : nullptr;
}

compact::StreamBody* CompactStream(const PdfObject* object) {
    PdfObject* s = Target(const_cast<PdfObject*>(object));
    return IsKind(s, Kind::Stream) ? static_cast<compact::StreamBody*>(s->body) : nullptr;
}

// One reference record is kept per object, so reading the same reference twice gives the host the
// same handle. The kept one is used only if it is still alive and still links to this object;
// otherwise a new one replaces it.
PdfObject* ReferenceTo(PdfObject* indirect) {
    compact::Body* b = indirect->body;
    if (PdfObject* r = Live(b->reference); IsKind(r, Kind::Reference) && r->body->link == indirect) return r;
    auto* body = new compact::Body(Kind::Reference);
    body->link = indirect;
    PdfObject* r = NewRecord(indirect->owner);
    r->body = body;
    b->reference = r;
    return r;
}

PdfObject* Named(const Value& value) {
    if (value.tag() != Value::Tag::Object) return nullptr;
    PdfObject* o = Live(value.AsObject());
    // A reference from an annotation's record is left unread until somebody looks at it. FromFile
    // then gives the compact stream or annotation of that number, or null, and the qpdf handle is
    // used as it is.
    if (o != nullptr && o->unread)
        if (PdfObject* read = FromFile(o->owner, o->object)) return read;
    return Target(o);
}

namespace {

// In a source, whose records are read-only, a name, boolean or small
// integer gets the one handle the document has for that value (no
// operation changes a scalar, and a clone is the scalar itself): a summary
// reads hundreds of thousands of them out of the source's appearances.
// Null for any other value or document.
PdfObject* SharedScalar(const Value& value, PdfDocument* doc) {
    // Sharing is limited to documents that are not compact; in a made document each value gets a
    // record of its own from HandleOf.
    if (doc == nullptr || doc->State().compact) return nullptr;
    // The upper 32 bits of the key tell the type and the lower ones the value, so a name and an
    // integer cannot meet. The integer 5 becomes 5 + 16 = 21 and -16 becomes 0; the range limits
    // how many integers can be listed.
    uint64_t key = 0;
    switch (value.tag()) {
        case Value::Tag::False: key = 1; break;
        case Value::Tag::True: key = 2; break;
        case Value::Tag::Name: key = (uint64_t{3} << 32) | value.AsAtom(); break;
        case Value::Tag::Integer:
            if (value.AsInteger() < -16 || value.AsInteger() > 1024) return nullptr;
            key = (uint64_t{4} << 32) | static_cast<uint32_t>(value.AsInteger() + 16);
            break;
        default: return nullptr;
    }
    PdfObject*& shared = doc->State().sharedScalars[key];
    // The listed record may have been released since, so it is checked and, if gone, replaced
    // under the same key.
    if (PdfObject* live = Live(shared); live != nullptr && live->owner == doc) return live;
    auto* body = new compact::ScalarBody;
    body->value = value;
    shared = NewRecord(doc);
    shared->body = body;
    return shared;
}

}  // namespace

// Takes the value by reference because it may change it: a scalar stored in place is moved into a
// new record that the container then names. A dead record reads as null, and a numbered one is
// given as a reference, so the host can tell it from a direct object.
PdfObject* HandleOf(Value& value, PdfDocument* context) {
    switch (value.tag()) {
        case Value::Tag::Object: {
            PdfObject* r = Live(value.AsObject());
            if (r == nullptr) return Wrap(QPDFObjectHandle::newNull(), false, nullptr);
            if (!r->Compact()) return Wrap(r->object, r->object.isIndirect(), context);
            if (r->body->number != 0) return ReferenceTo(r);
            if (r->owner == nullptr && context != nullptr) MoveTo(r, context);
            return r;
        }
        case Value::Tag::Null: return Wrap(QPDFObjectHandle::newNull(), false, nullptr);
        default: {
            if (PdfObject* shared = SharedScalar(value, context)) return shared;
            // Stored in place: it gets a record, and the container names it.
            auto* body = new compact::ScalarBody;
            body->value = value;
            PdfObject* r = NewRecord(context);
            r->body = body;
            value = Value::Object(r);
            return r;
        }
    }
}

// Decides whether `value` may go into `container` and gives the value to store. On false `out` is
// not set. The checks come before any store, but a direct value may already have been attached to
// `doc`, and in a document qpdf holds it has then become a qpdf object.
bool StorableIn(PdfObject* value, PdfDocument* doc, const PdfObject* container, Value& out) {
    PdfObject* v = Target(value);
    if (v == nullptr) return false;
    // A direct number, name or string goes in by value: the record may be
    // another document's (a clone is the scalar itself).
    if (IsKind(v, Kind::Scalar) && v->body->number == 0)
        if (const Value& scalar = static_cast<compact::ScalarBody*>(v->body)->value;
            scalar.tag() != Value::Tag::Object) {
            out = scalar;
            return true;
        }
    if (v->Compact()) {
        if (v->body->number != 0) {
            // A number means something in its own document only, so a foreign numbered object is
            // refused. A container without a document takes it.
            if (doc != nullptr && v->owner != doc) return false;
            out = Value::Object(v);
            return true;
        }
        if (v->body->kind == Kind::Stream) {
            // PDF streams are indirect, so storing one needs a document that can number it; in a
            // compact document Attach does that through AttachCompact.
            if (doc == nullptr || !Attach(v, doc) || v->owner != doc) return false;
            out = Value::Object(v);
            return true;
        }
        // Must precede Attach: for a document qpdf holds, attaching converts the value, and a
        // cycle has to be refused before that.
        if (ContainsDirectly(v, container)) return false;
        if (doc != nullptr && !Attach(v, doc)) return false;
        out = Value::Object(v);
        return true;
    }
    const QPDFObjectHandle& h = v->object;
    if (!h.isInitialized()) return false;
    if (h.isIndirect()) {
        if (doc != nullptr && h.getOwningQPDF() != &doc->Qpdf()) return false;
    } else if (doc != nullptr) {
        Attach(v, doc);
    }
    out = Value::Object(v);
    return true;
}

// Compact numbers are handed out in sequence from kFirstNumber, so number kFirstNumber + 2 is at
// index 2. The record is checked to be alive, compact, of this document and still bearing the
// number, since the list does not own what it names.
PdfObject* CompactByNumber(PdfDocument* doc, uint32_t number) {
    if (doc == nullptr || !doc->State().compact || number < compact::kFirstNumber) return nullptr;
    const std::size_t at = number - compact::kFirstNumber;
    std::vector<PdfObject*>& numbered = doc->State().numbered;
    if (at >= numbered.size()) return nullptr;
    PdfObject* o = Live(numbered[at]);
    return o != nullptr && o->Compact() && o->owner == doc && o->body->number == number ? o : nullptr;
}

// Returns the number the object already has in `doc`, a new one, or 0 if it cannot get one: not
// compact, another document's, or a document that qpdf holds.
uint32_t MakeIndirect(PdfObject* object, PdfDocument* doc) {
    PdfObject* o = Target(object);
    if (o == nullptr || !o->Compact() || !PdfDocument::IsLive(doc) || !doc->State().compact) return 0;
    if (o->body->number != 0) return o->owner == doc ? o->body->number : 0;
    if (o->owner != nullptr && o->owner != doc) return 0;
    DocumentState& state = doc->State();
    const auto number = static_cast<uint32_t>(compact::kFirstNumber + state.numbered.size());
    // The count is cut to 32 bits, so running out shows as a number that wrapped below the first
    // one.
    if (number < compact::kFirstNumber) return 0;  // out of numbers
    state.numbered.push_back(o);
    o->body->number = number;
    MoveTo(o, doc);
    if (o->body->kind == Kind::Stream) {
        if (PdfObject* dict = Live(o->body->link); dict != nullptr && dict->owner == nullptr) MoveTo(dict, doc);
        // Comes last because Spill needs the owner that MoveTo has just set; it moves large data
        // out of memory.
        Spill(o);
    }
    return number;
}

bool AttachCompact(PdfObject* object, PdfDocument* doc) {
    if (doc->State().compact) {
        if (object->body->kind == Kind::Stream) return MakeIndirect(object, doc) != 0;
        MoveTo(object, doc);
        return true;
    }
    // In a document qpdf holds, the record is converted at once, so compact records from elsewhere
    // do not stay inside qpdf's containers. False means the conversion failed.
    QPDFObjectHandle h = ToQpdf(object, doc);
    if (!h.isInitialized()) return false;
    MoveTo(object, doc);
    return true;
}

QPDFObjectHandle ToQpdf(PdfObject* object, PdfDocument* doc) {
    if (object == nullptr) return {};
    if (!object->Compact()) return object->object;
    // Conversion can throw on deep nesting or unreadable stream data; callers see an uninitialized
    // handle instead.
    try {
        return Converter(doc, false).Record(object, 0);
    } catch (...) {
        return {};
    }
}

void HandToQpdf(PdfDocument* doc) {
    if (!PdfDocument::IsLive(doc) || !doc->State().compact) return;
    DocumentState& state = doc->State();
    // Cleared before the work starts. Converting may reach another document whose conversion leads
    // back here, and that second call must return at once rather than start over.
    state.compact = false;
    QPDF& q = doc->Qpdf();
    std::vector<PdfObject*> numbered;
    for (PdfObject* o : state.numbered)
        if (PdfObject* live = Live(o); live != nullptr && live->Compact() && live->owner == doc)
            numbered.push_back(live);
    // Every number is taken first, so that references find their object.
    // Not by a null: qpdf takes a key whose value is null for a key not
    // there.
    for (PdfObject* o : numbered)
        q.replaceObject(QPDFObjGen(static_cast<int>(o->body->number), 0), QPDFObjectHandle::newInteger(0));
    Converter convert(doc, true);
    for (PdfObject* o : numbered) {
        const QPDFObjGen og(static_cast<int>(o->body->number), 0);
        QPDFObjectHandle content = convert.Content(o, 0);
        if (o->body->kind == Kind::Stream) {
            QPDFObjectHandle stream = convert.NewStream(o, content);
            // newStream gave the stream a number of its own, but references name the record's
            // number. The swap puts the stream there and leaves the placeholder under the new
            // number.
            q.swapObjects(og, stream.getObjGen());
        } else {
            q.replaceObject(og, content);
        }
        QPDFObjectHandle indirect = q.getObject(og);
        // The reference record is reached through the body of `o`, so it is flipped first;
        // Become(o) destroys that body.
        if (PdfObject* ref = Live(o->body->reference); IsKind(ref, Kind::Reference) && ref->body->link == o)
            Become(ref, indirect, true);
        Become(o, indirect);
    }
    if (state.catalog != nullptr && !state.catalog->Compact())
        q.getTrailer().replaceKey("/Root", state.catalog->object);
    // The page tree was put in place object by object, so qpdf has to build its list of pages
    // anew.
    q.updateAllPagesCache();
    state.numbered.clear();
    state.pages.clear();
    state.pageIndexes.clear();
}

void NeedQpdf(PdfDocument* doc) { HandToQpdf(doc); }

void Spill(PdfObject* stream) {
    compact::StreamBody* s = CompactStream(stream);
    // A reference is turned away: the data belongs to the record it names, and so does the owner
    // used below.
    if (s == nullptr || stream->owner == nullptr || Target(stream) != stream) return;
    if (s->spilled || s->data.size() < SpillFile::kSmallest) return;
    uint64_t at = 0;
    // If the spill file does not take the data, it simply stays in memory.
    if (!stream->owner->State().spill.Put(s->data, at)) return;
    s->spillAt = at;
    s->spillSize = static_cast<uint32_t>(s->data.size());
    s->spilled = true;
    // The swap frees the memory; clear() would keep the string's capacity.
    std::string().swap(s->data);
}

// The bytes come from one of three places: the body, the source's own file, or the spill file,
// which is read into `scratch`. The view is good while that place is unchanged, so keep `scratch`
// alive and do not flip the stream while using it.
bool CompactData(const PdfObject& stream, std::string& scratch, std::string_view& data) {
    const compact::StreamBody* s = CompactStream(&stream);
    if (s == nullptr) return false;
    if (!s->spilled) {
        data = s->data;
        return true;
    }
    const PdfObject* owner = Target(const_cast<PdfObject*>(&stream));
    if (s->inFile) {
        if (owner->owner == nullptr) return false;
        const std::string_view file = owner->owner->Bytes();
        // Compared by subtraction so that no sum can overflow; the first test keeps the
        // subtraction from wrapping. With 100 bytes, offset 90 and size 20, 20 > 10 and the read
        // is refused.
        if (s->spillAt > file.size() || s->spillSize > file.size() - s->spillAt) return false;
        data = file.substr(static_cast<std::size_t>(s->spillAt), s->spillSize);
        return true;
    }
    if (owner->owner == nullptr || !owner->owner->State().spill.Get(s->spillAt, s->spillSize, scratch)) return false;
    data = scratch;
    return true;
}

}  // namespace objects
}  // namespace editor

namespace editor::compact {

// Sets at most one of the three fields: `scalar` for a simple value, in place or in a record,
// `record` for a compact container or stream, and `qpdf` for an object qpdf holds. Nothing set
// means there is no value. The scalar pointer leads into its holder and is lost when that changes.
Resolved Resolve(const Value* value) {
    Resolved r;
    if (value == nullptr) return r;
    if (value->tag() != Value::Tag::Object) {
        r.scalar = value;
        return r;
    }
    PdfObject* o = objects::Named(*value);
    if (o == nullptr) return r;
    if (!o->Compact()) r.qpdf = o->object;
    else if (o->body->kind == Kind::Scalar) r.scalar = &static_cast<ScalarBody*>(o->body)->value;
    else r.record = o;
    return r;
}

bool NumberOf(const Value* value, double& out) {
    Resolved r = Resolve(value);
    if (r.qpdf.isInitialized()) return editor::NumberOf(r.qpdf, out);
    if (r.scalar == nullptr) return false;
    if (r.scalar->tag() == Value::Tag::Integer) {
        out = static_cast<double>(r.scalar->AsInteger());
        return true;
    }
    if (r.scalar->tag() == Value::Tag::Real) {
        // Reals are kept as the text they were written with and become a number here, when
        // somebody asks.
        out = std::strtod(std::string(r.scalar->AsText()).c_str(), nullptr);
        return true;
    }
    return false;
}

std::string NameBytes(const Value* value) {
    Resolved r = Resolve(value);
    if (r.qpdf.isInitialized()) return editor::NameBytes(r.qpdf);
    if (r.scalar == nullptr) return {};
    // Interned names begin with the slash, so "/Square" gives "Square". A string gives its bytes,
    // and other values give an empty result.
    if (r.scalar->tag() == Value::Tag::Name) return NameOf(r.scalar->AsAtom()).substr(1);
    if (r.scalar->tag() == Value::Tag::String) return std::string(r.scalar->AsText());
    return {};
}

// Meant for containers: a scalar gives false for every kind, Kind::Scalar included.
bool IsKindOf(const Value* value, Kind kind) {
    Resolved r = Resolve(value);
    if (r.record != nullptr) return r.record->body->kind == kind;
    if (!r.qpdf.isInitialized()) return false;
    switch (kind) {
        case Kind::Array: return IsArray(r.qpdf);
        case Kind::Dictionary: return IsDictionary(r.qpdf);
        case Kind::Stream: return IsStream(r.qpdf);
        default: return false;
    }
}

}  // namespace editor::compact

namespace editor::objects {

// Asking for a compact object by number hands its whole document to qpdf, because the objects it
// names must be there too. Unlike CompactByNumber, this needs a document that is not null.
QPDFObjectHandle ToQpdfByNumber(PdfDocument* doc, uint32_t number) {
    if (CompactByNumber(doc, number) != nullptr) HandToQpdf(doc);
    return doc->State().ObjectByNumber(number);
}

}  // namespace editor::objects

namespace editor::compact {

QPDFObjectHandle InPlaceToQpdf(const Value& value) {
    switch (value.tag()) {
        case Value::Tag::False: return QPDFObjectHandle::newBool(false);
        case Value::Tag::True: return QPDFObjectHandle::newBool(true);
        case Value::Tag::Integer: return QPDFObjectHandle::newInteger(value.AsInteger());
        case Value::Tag::Real: return QPDFObjectHandle::newReal(std::string(value.AsText()));
        case Value::Tag::Name: return QPDFObjectHandle::newName(NameOf(value.AsAtom()));
        case Value::Tag::String: return QPDFObjectHandle::newString(std::string(value.AsText()));
        case Value::Tag::Null:
        // Callers deal with record values before they come here; one that got through would read
        // as null.
        case Value::Tag::Object: break;
    }
    return QPDFObjectHandle::newNull();
}

// Builds qpdf objects beside the records and flips none of them, where ToQpdf turns the records
// themselves. Direct qpdf objects are copied one level deep, and a compact stream gives null.
QPDFObjectHandle Snapshot(const Value& value) {
    if (value.tag() != Value::Tag::Object) return InPlaceToQpdf(value);
    PdfObject* r = objects::Named(value);
    if (r == nullptr) return QPDFObjectHandle::newNull();
    if (!r->Compact()) return r->object.isIndirect() ? r->object : r->object.shallowCopy();
    // An object of a source's file is referred to, as qpdf would.
    if (r->body->number != 0 && r->owner != nullptr && !r->owner->State().compact)
        return r->owner->Qpdf().getObject(static_cast<int>(r->body->number), 0);
    switch (r->body->kind) {
        case Kind::Scalar: return Snapshot(static_cast<ScalarBody*>(r->body)->value);
        case Kind::Array: {
            std::vector<QPDFObjectHandle> items;
            for (const Value& v : static_cast<ArrayBody*>(r->body)->items) items.push_back(Snapshot(v));
            return QPDFObjectHandle::newArray(items);
        }
        case Kind::Dictionary: {
            QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
            for (const Entry& e : static_cast<DictBody*>(r->body)->entries)
                d.replaceKey(NameOf(e.key), Snapshot(e.value));
            return d;
        }
        default: return QPDFObjectHandle::newNull();
    }
}

}  // namespace editor::compact

namespace editor::objects {
namespace {

using compact::Kind;
using compact::Value;

void SetName(PdfObject* dict, const char* key, const char* name) {
    static_cast<compact::DictBody*>(dict->body)->Set(compact::Intern(key), compact::Value::Name(compact::Intern(name)));
}

}  // namespace

void SetUpMadeDocument(PdfDocument* doc) {
    DocumentState& state = doc->State();
    // Has to be set first: MakeIndirect refuses a document that is not compact, and the catalog
    // and page tree need their numbers.
    state.compact = true;
    PdfObject* catalog = NewCompactDict();
    PdfObject* tree = NewCompactDict();
    PdfObject* kids = NewCompactArray();
    MakeIndirect(catalog, doc);
    MakeIndirect(tree, doc);
    // The kids array gets an owner but no number, so it stays a direct value of the page tree.
    MoveTo(kids, doc);
    SetName(catalog, "/Type", "/Catalog");
    static_cast<compact::DictBody*>(catalog->body)->Set(compact::Intern("/Pages"), compact::Value::Object(tree));
    auto* t = static_cast<compact::DictBody*>(tree->body);
    SetName(tree, "/Type", "/Pages");
    t->Set(compact::Intern("/Kids"), compact::Value::Object(kids));
    t->Set(compact::Intern("/Count"), compact::Value::Integer(0));
    state.catalog = catalog;
    state.pageTree = tree;
}

void FlattenPageTree(PdfDocument* doc) {
    DocumentState& state = doc->State();
    if (!state.compact || state.pagesIndexed) return;
    // An empty list of pages is not marked as done, so the work is tried again once there are
    // pages.
    state.pagesIndexed = !state.pages.empty();
    compact::DictBody* tree = CompactDict(state.pageTree);
    if (tree == nullptr) return;
    // These attributes are inherited from the tree. They move to the pages that have none of their
    // own: with /Rotate 90 on the tree, a page with /Rotate 0 keeps 0, a page without gets 90, and
    // the tree loses the key.
    for (const char* key : {"/CropBox", "/MediaBox", "/Resources", "/Rotate"}) {
        const uint32_t atom = compact::Intern(key);
        const compact::Value* found = tree->Get(atom);
        if (found == nullptr) continue;
        // A copy, because Erase below removes the entry that `found` points to.
        compact::Value value = *found;
        compact::Resolved r = compact::Resolve(&value);
        if (r.scalar != nullptr && r.scalar->tag() == Value::Tag::Null) continue;
        // A direct container is made indirect rather than copied to every
        // page.
        if (PdfObject* direct = Live(value.tag() == Value::Tag::Object ? value.AsObject() : nullptr);
            direct != nullptr && direct->Compact() && direct->body->number == 0 && direct->body->kind != Kind::Scalar)
            MakeIndirect(direct, doc);
        tree->Erase(atom);
        for (PdfObject* page : state.pages)
            if (compact::DictBody* p = CompactDict(page); p != nullptr && p->Get(atom) == nullptr) p->Set(atom, value);
    }
    if (const compact::Value* v = tree->Get(compact::Intern("/Kids")))
        if (compact::ArrayBody* kids = CompactArray(Named(*v))) {
            // The kids become the pages themselves, in page order, which lets NewCompactPage use
            // one index for both lists.
            kids->items.clear();
            for (PdfObject* page : state.pages) kids->items.push_back(Value::Object(page));
        }
}

// `index` may equal the number of pages, which appends. Null comes back for a bad index, a
// document that is not compact, a lost page tree, or when no number is left.
PdfObject* NewCompactPage(PdfDocument* doc, int index) {
    DocumentState& state = doc->State();
    if (!state.compact || index < 0 || static_cast<std::size_t>(index) > state.pages.size()) return nullptr;
    // Before the page exists: attributes on the tree are moved to the old pages first, so the new
    // page does not inherit them.
    FlattenPageTree(doc);
    compact::DictBody* tree = CompactDict(state.pageTree);
    if (tree == nullptr) return nullptr;
    // The tree's /Kids as the page tree has them; a new one if it went.
    compact::ArrayBody* kids = nullptr;
    if (const compact::Value* v = tree->Get(compact::Intern("/Kids"))) kids = CompactArray(Named(*v));
    if (kids == nullptr) {
        PdfObject* fresh = NewCompactArray();
        MoveTo(fresh, doc);
        tree->Set(compact::Intern("/Kids"), compact::Value::Object(fresh));
        kids = CompactArray(fresh);
    }
    PdfObject* page = NewCompactDict();
    const uint32_t number = MakeIndirect(page, doc);
    if (number == 0) return nullptr;
    SetName(page, "/Type", "/Page");
    static_cast<compact::DictBody*>(page->body)
        ->Set(compact::Intern("/Parent"), compact::Value::Object(state.pageTree));
    const auto at = static_cast<std::size_t>(index);
    // Kids stand in the order of the pages.
    kids->items.insert(kids->items.begin() + static_cast<std::ptrdiff_t>(std::min(at, kids->items.size())),
                       compact::Value::Object(page));
    state.pages.insert(state.pages.begin() + static_cast<std::ptrdiff_t>(at), page);
    tree->Set(compact::Intern("/Count"), compact::Value::Integer(static_cast<long long>(state.pages.size())));
    state.pagesIndexed = true;
    // Appending shifts no other page: with three pages, index 3 gives 3 + 1 == 4 and one entry is
    // added. An insertion at 1 moves the later pages, so the whole index is marked stale.
    if (at + 1 == state.pages.size() && !state.pageIndexesStale) state.pageIndexes[number] = index;
    else state.pageIndexesStale = true;
    return page;
}

}  // namespace editor::objects

namespace editor::objects {
namespace {

using compact::Kind;
using compact::Value;

// A record is being read from a file: the objects it names are qpdf's,
// so that reading one never reads another (a chain of them could be as
// long as the file).
bool readingFile = false;

// The value of a direct qpdf object as read by the plain reader (no
// nulls; references as qpdf handles), its containers records of `doc`.
Value FileValue(const QPDFObjectHandle& h, PdfDocument* doc, PdfObject* stream) {
    QPDFObjectHandle v = h;
    // Tested before the type, since asking an indirect handle for its type makes qpdf read the
    // object.
    if (v.isIndirect()) return Value::Object(Wrap(v, true, doc));
    switch (v.getTypeCode()) {
        case ::ot_boolean: return Value::Boolean(v.getBoolValue());
        case ::ot_integer: return Value::Integer(v.getIntValue());
        case ::ot_real: return Value::Real(v.getRealValue());
        case ::ot_name: return Value::Name(compact::Intern(v.getName()));
        case ::ot_string: return Value::String(v.getStringValue());
        case ::ot_array: {
            auto* body = new compact::ArrayBody;
            // Leads a nested container back to the stream it was read with, so that Materialise,
            // called on the container, finds what has to be flipped.
            body->link = stream;
            PdfObject* r = NewRecord(doc);
            r->body = body;
            const std::vector<QPDFObjectHandle> items = v.getArrayAsVector();
            // Exactly as many as there are: a document holds many such.
            body->items.reserve(items.size());
            for (const QPDFObjectHandle& item : items) body->items.push_back(FileValue(item, doc, stream));
            return Value::Object(r);
        }
        case ::ot_dictionary: {
            auto* body = new compact::DictBody;
            body->link = stream;
            PdfObject* r = NewRecord(doc);
            r->body = body;
            const std::map<std::string, QPDFObjectHandle> items = v.getDictAsMap();
            body->entries.reserve(items.size());
            for (const auto& [key, item] : items)
                body->entries.push_back({compact::Intern(key), FileValue(item, doc, stream)});
            // The map comes in order of the names' text, but look-ups search by atom.
            std::sort(body->entries.begin(), body->entries.end(),
                      [](const compact::Entry& a, const compact::Entry& b) { return a.key < b.key; });
            return Value::Object(r);
        }
        default: return Value();
    }
}

// A detached qpdf object of what a record read from an object stream
// holds, as qpdf would parse it: what it names as references.
QPDFObjectHandle MemberQpdf(const PdfObject* r, int depth);

QPDFObjectHandle MemberQpdf(const Value& v, int depth) {
    if (v.tag() != Value::Tag::Object) return compact::InPlaceToQpdf(v);
    const PdfObject* r = Live(v.AsObject());
    if (r == nullptr) return QPDFObjectHandle::newNull();
    if (!r->Compact()) return r->object;
    return MemberQpdf(r, depth + 1);
}

// Leaves the records compact, unlike Converter. Depth 0 is the object asked for and is written out
// in full; a numbered record met further down becomes a reference, which also ends a cycle through
// it.
QPDFObjectHandle MemberQpdf(const PdfObject* r, int depth) {
    if (depth > 64) throw std::runtime_error("objects are nested too deeply");
    const compact::Body* b = r->body;
    if (b->number != 0 && depth > 0 && r->owner != nullptr)
        return r->owner->Qpdf().getObject(static_cast<int>(b->number), 0);
    switch (b->kind) {
        case Kind::Scalar: return MemberQpdf(static_cast<const compact::ScalarBody*>(b)->value, depth);
        case Kind::Array: {
            std::vector<QPDFObjectHandle> items;
            for (const Value& v : static_cast<const compact::ArrayBody*>(b)->items)
                items.push_back(MemberQpdf(v, depth));
            return QPDFObjectHandle::newArray(items);
        }
        case Kind::Dictionary: {
            // Not key by key: qpdf would read every object a value names
            // to tell whether it is null.
            std::map<std::string, QPDFObjectHandle> items;
            for (const compact::Entry& e : static_cast<const compact::DictBody*>(b)->entries)
                items.emplace(compact::NameOf(e.key), MemberQpdf(e.value, depth));
            return QPDFObjectHandle::newDictionary(items);
        }
        case Kind::Reference: {
            const PdfObject* target = Live(b->link);
            return target != nullptr ? MemberQpdf(target, depth + 1) : QPDFObjectHandle::newNull();
        }
        case Kind::Stream: break;
    }
    return QPDFObjectHandle::newNull();
}

// Makes the compact records read with a stream the qpdf objects qpdf
// reads for them, innermost first.
void Adopt(PdfObject* r, const QPDFObjectHandle& h, int depth) {
    if (r == nullptr || !r->Compact() || (depth > 0 && r->body->number != 0) || depth > 64) return;
    QPDFObjectHandle q = h;
    const auto sub = [&](const Value& v) -> PdfObject* {
        if (v.tag() != Value::Tag::Object) return nullptr;
        PdfObject* o = Live(v.AsObject());
        return o != nullptr && o->Compact() && o->body->number == 0 && o->body->kind != Kind::Stream &&
                       o->body->kind != Kind::Reference
                   ? o
                   : nullptr;
    };
    if (r->body->kind == Kind::Dictionary) {
        for (const compact::Entry& e : static_cast<compact::DictBody*>(r->body)->entries)
            if (PdfObject* o = sub(e.value)) {
                const std::string& key = compact::NameOf(e.key);
                Adopt(o, q.isDictionary() && q.hasKey(key) ? q.getKey(key) : QPDFObjectHandle::newNull(), depth + 1);
            }
    } else if (r->body->kind == Kind::Array) {
        const auto& items = static_cast<compact::ArrayBody*>(r->body)->items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (PdfObject* o = sub(items[i])) {
                const int at = static_cast<int>(i);
                Adopt(o, q.isArray() && at < q.getArrayNItems() ? q.getArrayItem(at) : QPDFObjectHandle::newNull(),
                      depth + 1);
            }
    }
    Become(r, q);
}

}  // namespace

PdfObject* FromFile(PdfDocument* doc, const QPDFObjectHandle& object) {
    if (doc == nullptr) return nullptr;
    DocumentState& state = doc->State();
    if (state.fromFile.empty() && !state.plainStreams) return nullptr;
    const QPDFObjGen og = object.getObjGen();
    // `fromFile` is keyed by number alone, so other generations are left to qpdf.
    if (og.getObj() <= 0 || og.getGen() != 0) return nullptr;
    const auto number = static_cast<uint32_t>(og.getObj());
    // An entry with a null record is an answer as well: the object is qpdf's, and no second
    // attempt is made.
    if (auto found = state.fromFile.find(number); found != state.fromFile.end()) return Live(found->second);
    if (!state.plainStreams) return nullptr;
    // Asked for while another is read, or not such a stream: qpdf's.
    state.fromFile.emplace(number, nullptr);
    if (readingFile) return nullptr;
    QPDFObjectHandle dict;
    std::size_t offset = 0, length = 0;
    try {
        if (!state.plainStreams->Read(og.getObj(), dict, offset, length)) return nullptr;
    } catch (...) {
        return nullptr;
    }
    auto* body = new compact::StreamBody;
    body->number = number;
    body->encoded = true;
    // Spilled and `inFile` together mean that the offset and size refer to the source's own bytes;
    // CompactData then gives a view of them and nothing is copied.
    body->spilled = true;
    body->inFile = true;
    body->spillAt = offset;
    body->spillSize = static_cast<uint32_t>(length);
    PdfObject* stream = NewRecord(doc);
    stream->body = body;
    // Known before its dictionary is read: the dictionary may name it.
    state.fromFile[number] = stream;
    readingFile = true;
    try {
        Value d = FileValue(dict, doc, stream);
        body->link = d.tag() == Value::Tag::Object ? d.AsObject() : nullptr;
    } catch (...) {
        // The flag has to be cleared on this path too, or later objects would be refused as if a
        // read were still going on.
        readingFile = false;
        throw;
    }
    readingFile = false;
    return stream;
}

namespace {

// Makes the records of an annotation as the reader gives its values: a
// container's record when it begins, its contents (sized to what it holds)
// when it ends.
class MemberBuilder final : public MemberRecords::Builder {
public:
    MemberBuilder(PdfDocument* doc, PdfObject* member) : doc_(doc), member_(member) {}

    void Boolean(bool value) override { Put(Value::Boolean(value)); }
    void Integer(long long value) override { Put(Value::Integer(value)); }
    void Real(std::string_view text) override { Put(Value::Real(text)); }
    void Name(std::string_view name) override { Put(Value::Name(compact::Intern(name))); }
    void String(std::string_view bytes) override { Put(Value::String(bytes)); }
    void Reference(const QPDFObjectHandle& object) override {
        PdfObject* r = NewRecord(doc_);
        r->object = object;
        r->reference = true;
        // Marks the reference for Named, which tries FromFile when the value is first looked at;
        // reading one annotation therefore reads none of the objects it names.
        r->unread = true;
        Put(Value::Object(r));
    }
    void BeginArray() override { Begin(new compact::ArrayBody); }
    // Values gather in a buffer for their depth and move to the record at the end. For a
    // dictionary holding [0 0 10 20], four values gather in items_[1], the array reserves exactly
    // 4 and takes them, the buffer shrinks back, and End puts the array under the dictionary's
    // key.
    void EndArray() override {
        Open& o = open_.back();
        auto& items = static_cast<compact::ArrayBody*>(o.record->body)->items;
        items.reserve(o.count);
        auto& held = items_[open_.size() - 1];
        for (std::size_t i = held.size() - o.count; i < held.size(); ++i) items.push_back(std::move(held[i]));
        held.resize(held.size() - o.count);
        End();
    }
    void BeginDictionary() override {
        // The annotation itself: the member's own record.
        if (open_.empty()) Push(member_);
        else Begin(new compact::DictBody);
    }
    void Key(std::string_view key) override { open_.back().key = compact::Intern(key); }
    void EndDictionary() override {
        Open& o = open_.back();
        auto& entries = static_cast<compact::DictBody*>(o.record->body)->entries;
        entries.reserve(o.count);
        auto& held = entries_[open_.size() - 1];
        for (std::size_t i = held.size() - o.count; i < held.size(); ++i) entries.push_back(std::move(held[i]));
        held.resize(held.size() - o.count);
        // DictBody finds keys by binary search on the atom, and the file gives them in its own
        // order.
        std::sort(entries.begin(), entries.end(),
                  [](const compact::Entry& a, const compact::Entry& b) { return a.key < b.key; });
        End();
    }

private:
    struct Open {
        PdfObject* record;
        uint32_t key = 0;       // a dictionary's key being read
        std::size_t count = 0;  // values read so far
    };

    void Begin(compact::Body* body) {
        // Points at the annotation, so Materialise can get from a nested container to the numbered
        // record.
        body->link = member_;
        PdfObject* r = nullptr;
        try {
            r = NewRecord(doc_);
        } catch (...) {
            // Until a record holds the body nobody else would free it.
            compact::Destroy(body);
            throw;
        }
        r->body = body;
        Push(r);
    }

    void Push(PdfObject* r) {
        open_.push_back({r});
        if (items_.size() < open_.size()) {
            items_.resize(open_.size());
            entries_.resize(open_.size());
        }
    }

    // A container that ends is a value of the one it is in.
    void End() {
        PdfObject* r = open_.back().record;
        // Popped before Put, which adds to the container on top; otherwise the value would land in
        // itself.
        open_.pop_back();
        if (!open_.empty()) Put(Value::Object(r));
    }

    // Needs an open container, so the reader's first call has to be BeginDictionary, which opens
    // the annotation itself.
    void Put(Value v) {
        Open& o = open_.back();
        if (o.record->body->kind == Kind::Dictionary) entries_[open_.size() - 1].push_back({o.key, std::move(v)});
        else items_[open_.size() - 1].push_back(std::move(v));
        ++o.count;
    }

    PdfDocument* doc_;
    PdfObject* member_;
    std::vector<Open> open_;
    // What the open containers hold so far, by depth.
    std::vector<std::vector<Value>> items_;
    std::vector<std::vector<compact::Entry>> entries_;
};

}  // namespace

// Reads an annotation into a compact record through `give`, which drives the builder. False leaves
// the object to qpdf: it is already listed, even as one left to qpdf, or reading it threw.
bool KeepMember(PdfDocument* doc, int number, const std::function<void(MemberRecords::Builder&)>& give) noexcept {
    if (doc == nullptr || number <= 0) return false;
    DocumentState& state = doc->State();
    const auto n = static_cast<uint32_t>(number);
    if (state.fromFile.count(n) != 0) return false;
    auto* body = new (std::nothrow) compact::DictBody;
    if (body == nullptr) return false;
    body->number = n;
    PdfObject* member = nullptr;
    try {
        member = NewRecord(doc);
        member->body = body;
        state.fromFile[n] = member;
        MemberBuilder builder(doc, member);
        give(builder);
        return true;
    } catch (...) {
        // Left to qpdf; what was made goes with the document.
        if (member == nullptr) delete body;
        state.fromFile.erase(n);
        return false;
    }
}

namespace {
void MaterialiseMembers(DocumentState& state);
}  // namespace

// Flips a source's record, with everything read along with it, to qpdf's object. A nested
// container leads through its link to its annotation or stream, which is flipped as a whole.
// Records not from a source's file are left as they are.
void Materialise(PdfObject* object) {
    PdfObject* o = Target(object);
    if (!FromSource(o)) return;
    if (PdfObject* member = o->body->number != 0 ? o : Live(o->body->link);
        member != nullptr && member->Compact() && member->body->number != 0 && member->body->kind != Kind::Stream) {
        DocumentState& state = member->owner->State();
        if (auto read = state.fromFile.find(member->body->number);
            read == state.fromFile.end() || read->second != member)
            return;
        // An annotation read from an object stream: qpdf gets it as read,
        // in place of the stand-in it holds.
        PdfDocument* doc = member->owner;
        const QPDFObjGen og(static_cast<int>(member->body->number), 0);
        // Taken off the list before qpdf is touched, so a second call for this annotation returns
        // above and FromFile leaves the number to qpdf from now on.
        state.fromFile[member->body->number] = nullptr;
        QPDFObjectHandle q;
        try {
            doc->Qpdf().replaceObject(og, MemberQpdf(member, 0));
            q = doc->Qpdf().getObject(og);
        } catch (...) {
            // If qpdf cannot take the object, handles to the annotation read as null from here on.
            q = QPDFObjectHandle::newNull();
        }
        // Fetched before Adopt, which destroys the body that names it.
        PdfObject* ref = Live(member->body->reference);
        if (IsKind(ref, Kind::Reference) && ref->body->link == member) Become(ref, q, true);
        Adopt(member, q, 0);
        // What it names through qpdf (its pop-up, the comment it answers or
        // whose group it joins) must be no stand-in: the others follow.
        static bool following = false;
        // MaterialiseMembers calls back here for the others. The flag lets the outermost call
        // alone start that pass, so the calls do not nest once per annotation.
        if (!following) {
            following = true;
            MaterialiseMembers(state);
            following = false;
        }
        return;
    }
    PdfObject* stream = o->body->kind == Kind::Stream ? o : Live(o->body->link);
    if (!IsKind(stream, Kind::Stream) || stream->body->number == 0 || !stream->body->inFile) return;
    PdfDocument* doc = stream->owner;
    const uint32_t number = stream->body->number;
    doc->State().fromFile[number] = nullptr;
    QPDFObjectHandle q = doc->Qpdf().getObject(static_cast<int>(number), 0);
    // The dictionary is reached through the stream's body, so it is flipped before the stream.
    if (PdfObject* dict = Live(stream->body->link))
        Adopt(dict, IsStream(q) ? q.getDict() : QPDFObjectHandle::newDictionary(), 0);
    if (PdfObject* ref = Live(stream->body->reference); IsKind(ref, Kind::Reference) && ref->body->link == stream)
        Become(ref, q, true);
    Become(stream, q);
}

// A qpdf copy for reading that leaves the records compact. It is uninitialized for streams, for
// records not from a source's file, and when the conversion throws.
QPDFObjectHandle DetachedQpdf(const PdfObject* object) {
    PdfObject* o = Target(const_cast<PdfObject*>(object));
    if (!FromSource(o) || o->body->kind == Kind::Stream) return {};
    try {
        return MemberQpdf(o, 0);
    } catch (...) {
        return {};
    }
}

// Call this before taking a pointer to the object's body, as ArrayAdd does; a flip destroys the
// body. Records of a compact document are changed in place and need nothing here.
void BeforeChange(PdfObject* object) {
    if (FromSource(Target(object))) Materialise(object);
}

void StopReadingFile(PdfDocument* doc) {
    if (!PdfDocument::IsLive(doc)) return;
    DocumentState& state = doc->State();
    // The reader goes first, so nothing new is read while the records are being flipped.
    state.plainStreams.reset();
    // Collected before the loop, because Materialise writes to `fromFile` and flipping one
    // annotation flips others. Those are met again below and ignored, being no longer compact.
    std::vector<PdfObject*> read;
    for (const auto& [number, record] : state.fromFile)
        if (PdfObject* r = Live(record)) read.push_back(r);
    for (PdfObject* r : read) Materialise(r);
    state.fromFile.clear();
}

}  // namespace editor::objects

namespace editor::objects {
namespace {

// The record of an annotation read from an object stream that `object`
// names; null when there is none.
PdfObject* MemberNamed(DocumentState& state, const QPDFObjectHandle& object) {
    if (!object.isInitialized() || !object.isIndirect() || object.getGeneration() != 0) return nullptr;
    auto found = state.fromFile.find(static_cast<uint32_t>(object.getObjectID()));
    if (found == state.fromFile.end()) return nullptr;
    PdfObject* r = Live(found->second);
    return r != nullptr && r->Compact() && r->body->kind == Kind::Dictionary ? r : nullptr;
}

bool AnyMember(DocumentState& state) {
    for (const auto& [number, record] : state.fromFile)
        if (PdfObject* r = Live(record); r != nullptr && r->Compact() && r->body->kind == Kind::Dictionary) return true;
    return false;
}

void MaterialiseMembers(DocumentState& state) {
    std::vector<PdfObject*> members;
    for (const auto& [number, record] : state.fromFile)
        if (PdfObject* r = Live(record); r != nullptr && r->Compact() && r->body->kind == Kind::Dictionary)
            members.push_back(r);
    for (PdfObject* r : members) Materialise(r);
}

}  // namespace

void SettleMembers(PdfDocument* doc, bool pageTree) {
    if (!PdfDocument::IsLive(doc)) return;
    DocumentState& state = doc->State();
    if (!AnyMember(state)) return;
    QPDF& q = doc->Qpdf();
    try {
        if (pageTree) {
            // qpdf reads the catalog and walks the page tree itself.
            QPDFObjectHandle root = q.getTrailer().getKey("/Root");
            if (PdfObject* r = MemberNamed(state, root)) Materialise(r);
            std::vector<QPDFObjectHandle> pending{root};
            std::set<QPDFObjGen> seen;
            // A tree cannot have more nodes than the file has objects, so this and `seen` end the
            // walk in a damaged tree whose kids lead back up.
            const std::size_t most = q.getXRefTable().size() + 1;
            while (!pending.empty() && seen.size() <= most) {
                QPDFObjectHandle node = pending.back();
                pending.pop_back();
                if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
                if (!node.isDictionary()) continue;
                for (const char* key : {"/Pages", "/Kids"}) {
                    QPDFObjectHandle next = node.getKey(key);
                    std::vector<QPDFObjectHandle> items;
                    if (next.isIndirect()) {
                        if (PdfObject* r = MemberNamed(state, next)) Materialise(r);
                    }
                    // /Pages names one node and /Kids a list; both are brought to a list here. A
                    // key that is missing gives a null, which is not indirect and goes no further.
                    if (next.isArray()) items = next.getArrayAsVector();
                    else items.push_back(next);
                    for (QPDFObjectHandle& item : items) {
                        if (PdfObject* r = MemberNamed(state, item)) Materialise(r);
                        if (item.isIndirect() && seen.count(item.getObjGen()) == 0) pending.push_back(item);
                    }
                }
            }
            return;
        }
        if (!state.plainStreams) {
            MaterialiseMembers(state);
            return;
        }
        // Annotations qpdf holds may name records through qpdf, which
        // holds stand-ins for them.
        for (QPDFObjectHandle page : q.getAllPages()) {
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray()) continue;
            for (QPDFObjectHandle item : annots.getArrayAsVector())
                if (MemberNamed(state, item) == nullptr) {
                    MaterialiseMembers(state);
                    return;
                }
        }
    } catch (...) {
        // When the pages cannot be walked, flipping everything is the fallback that does not
        // depend on them.
        MaterialiseMembers(state);
    }
}

}  // namespace editor::objects
