// The editor's own records for the objects of documents it makes: what
// the module builds (dictionaries, arrays, values, streams) is kept here
// rather than as qpdf objects, which cost several times as much. A record
// is the handle itself (PdfObject::body); numbers are kept as numbers,
// names and keys interned, dictionaries as flat arrays sorted by key.
//
// A value inside a container is either stored in place (null, booleans,
// numbers, names, strings) or names a handle (Object): a direct container,
// an indirect object (written as a reference), or a handle still held by
// qpdf (a font of the document, a value read from a source).
//
// qpdf sees none of this unless something asks for it: objects::ToQpdf
// turns records into qpdf objects in place, the handles unchanged.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace editor {

struct PdfObject;

namespace compact {

// Names and keys as written, with their slash ("/Type"). Interned for the
// life of the process.
uint32_t Intern(std::string_view name);
// False when the name was never interned (no record can hold it).
bool Find(std::string_view name, uint32_t& atom);
// The same for a key as the host's operations take it, with or without its
// slash ("Type", "/Type"); false for an empty key ("", "/").
bool FindKey(const char* key, uint32_t& atom);
bool InternKey(const char* key, uint32_t& atom);
const std::string& NameOf(uint32_t atom);

// 8-aligned wherever it is held, so that the pointer a value may hold
// (raw_ + 6) is aligned too: the leak checker only sees aligned pointers.
class alignas(8) Value {
public:
    enum class Tag : uint8_t { Null, False, True, Integer, Real, Name, String, Object };

    Value() = default;
    Value(const Value& other) { CopyFrom(other); }
    Value(Value&& other) noexcept {
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        other.tag_ = Tag::Null;
    }
    Value& operator=(const Value& other) {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(static_cast<void*>(this), &other, sizeof *this);
            other.tag_ = Tag::Null;
        }
        return *this;
    }
    ~Value() { Release(); }

    static Value Boolean(bool b) { return Value(b ? Tag::True : Tag::False); }
    static Value Integer(long long i) {
        Value v(Tag::Integer);
        v.Put(i);
        return v;
    }
    // A real as qpdf keeps it: its text.
    static Value Real(std::string_view text) { return Text(Tag::Real, text); }
    static Value String(std::string_view bytes) { return Text(Tag::String, bytes); }
    static Value Name(uint32_t atom) {
        Value v(Tag::Name);
        v.Put(atom);
        return v;
    }
    static Value Object(PdfObject* object) {
        Value v(Tag::Object);
        v.Put(object);
        return v;
    }

    Tag tag() const { return tag_; }
    long long AsInteger() const { return Get<long long>(); }
    uint32_t AsAtom() const { return Get<uint32_t>(); }
    PdfObject* AsObject() const { return Get<PdfObject*>(); }
    // A real's text or a string's bytes.
    std::string_view AsText() const {
        if (size_ == kHeap) return *Get<std::string*>();
        return std::string_view(raw_, size_);
    }

private:
    static constexpr uint8_t kHeap = 0xFF;
    static constexpr std::size_t kInline = 14;
    explicit Value(Tag tag) : tag_(tag) {}

    static Value Text(Tag tag, std::string_view text) {
        Value v(tag);
        if (text.size() <= kInline) {
            v.size_ = static_cast<uint8_t>(text.size());
            if (!text.empty()) std::memcpy(v.raw_, text.data(), text.size());
        } else {
            v.size_ = kHeap;
            v.Put(new std::string(text));
        }
        return v;
    }

    // Pointers and integers sit 8-aligned within the value.
    template <typename T>
    T Get() const {
        T t;
        std::memcpy(&t, raw_ + 6, sizeof t);
        return t;
    }
    template <typename T>
    void Put(T t) {
        std::memcpy(raw_ + 6, &t, sizeof t);
    }

    bool OwnsText() const { return (tag_ == Tag::Real || tag_ == Tag::String) && size_ == kHeap; }
    void Release() {
        if (OwnsText()) delete Get<std::string*>();
        tag_ = Tag::Null;
        size_ = 0;
    }
    void CopyFrom(const Value& other) {
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        if (other.OwnsText()) Put(new std::string(*other.Get<std::string*>()));
    }

    Tag tag_ = Tag::Null;
    uint8_t size_ = 0;
    char raw_[kInline] = {};
};
static_assert(sizeof(Value) == 16);

struct Entry {
    uint32_t key;  // atom
    Value value;
};
static_assert(sizeof(Entry) % alignof(Value) == 0, "every entry's value is aligned");

enum class Kind : uint8_t { Scalar, Array, Dictionary, Stream, Reference };

// The first object number of records made indirect. qpdf numbers its own
// objects of a made document (fonts) from 1 up, far below.
constexpr uint32_t kFirstNumber = 1u << 24;

struct Body {
    explicit Body(Kind k) : kind(k) {}
    Kind kind;
    bool encoded = false;  // Stream: data is filtered as its /Filter says
    bool spilled = false;  // Stream: data is in the owner's spill file
    // Stream: data is in the owner's file (read from it, never changed).
    bool inFile = false;
    // Indirect in the owner under this number; 0 while direct.
    uint32_t number = 0;
    // Stream: its dictionary (none yet: empty). Reference: the object it
    // names. A dictionary or array read from a source's file: the stream
    // it was read with.
    PdfObject* link = nullptr;
    // Indirect objects: their reference handle, once asked for.
    PdfObject* reference = nullptr;
};

struct ScalarBody : Body {
    ScalarBody() : Body(Kind::Scalar) {}
    Value value;
};

struct ArrayBody : Body {
    ArrayBody() : Body(Kind::Array) {}
    std::vector<Value> items;
};

struct DictBody : Body {
    DictBody() : Body(Kind::Dictionary) {}
    std::vector<Entry> entries;  // sorted by atom

    const Value* Get(uint32_t atom) const;
    // A null value removes the key, as qpdf does.
    void Set(uint32_t atom, Value value);
    void Erase(uint32_t atom);
    // Keys in the order they are written (by their text), nulls left out.
    std::vector<const Entry*> Ordered() const;
};

struct StreamBody : Body {
    StreamBody() : Body(Kind::Stream) {}
    std::string data;      // empty while spilled or in the file
    uint64_t spillAt = 0;  // where in the spill file, or in the file
    uint32_t spillSize = 0;
};

void Destroy(Body* body);

// A value as the typed readers see it, through references: a value stored
// in place or a scalar record's (`scalar`), a compact container or stream
// (`record`), or a value qpdf holds (`qpdf`). All empty for a dead record.
struct Resolved {
    const Value* scalar = nullptr;
    PdfObject* record = nullptr;
    QPDFObjectHandle qpdf;
};
Resolved Resolve(const Value* value);

// As the readers of pdf_values.h: integers and reals; a name's text
// without its slash or a string's bytes.
bool NumberOf(const Value* value, double& out);
std::string NameBytes(const Value* value);
// Whether the value is (names) a compact record of that kind, or a qpdf
// one.
bool IsKindOf(const Value* value, Kind kind);

// A qpdf object of a value stored in place; null for one that names a
// record.
QPDFObjectHandle InPlaceToQpdf(const Value& value);
// A detached qpdf copy of a value (the direct part of what it names; an
// indirect object qpdf holds as itself), for qpdf's filters to read.
QPDFObjectHandle Snapshot(const Value& value);

}  // namespace compact
}  // namespace editor
