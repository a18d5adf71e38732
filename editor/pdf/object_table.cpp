#include "pdf/object_table.h"

#include <functional>
#include <unordered_set>

#include <qpdf/QPDF.hh>

#include "pdf/document_state.h"
#include "pdf/pdf_document.h"

namespace editor {
namespace {

struct Key {
    const void* object;
    bool reference;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return std::hash<const void*>()(k.object) ^ static_cast<std::size_t>(k.reference);
    }
};

struct Table {
    std::unordered_map<Key, PdfObject*, KeyHash> byKey;
    std::unordered_set<const PdfObject*> live;
    ObjectPool unattached;
    PdfObject* null = nullptr;  // every direct null shares one handle
};

// Never destroyed: documents may be closed from other statics at exit.
Table& T() {
    static auto* table = new Table;
    return *table;
}

}  // namespace

struct ObjectTableAccess {
    static ObjectPool& PoolOf(PdfDocument* owner) {
        return owner != nullptr ? owner->State().objects : T().unattached;
    }

    static PdfObject* Add(std::unique_ptr<PdfObject> object) {
        PdfObject* raw = object.get();
        PoolOf(raw->owner).objects_.emplace(raw, std::move(object));
        T().live.insert(raw);
        return raw;
    }

    static void Register(PdfObject* object) {
        object->key = object->object.getObjectPtr();
        T().byKey[{object->key, object->reference}] = object;
    }

    static void Move(PdfObject* object, PdfDocument* owner) {
        ObjectPool& from = PoolOf(object->owner);
        auto it = from.objects_.find(object);
        if (it == from.objects_.end()) return;
        std::unique_ptr<PdfObject> held = std::move(it->second);
        from.objects_.erase(it);
        held->owner = owner;
        PoolOf(owner).objects_.emplace(object, std::move(held));
    }

    static void Clear(ObjectPool& pool) {
        Table& t = T();
        for (auto& [raw, object] : pool.objects_) {
            if (object->key != nullptr) {
                auto it = t.byKey.find({object->key, object->reference});
                if (it != t.byKey.end() && it->second == raw) t.byKey.erase(it);
            }
            t.live.erase(raw);
            if (t.null == raw) t.null = nullptr;
        }
        // Freed once the maps are clean, so nothing finds a half-freed one.
        auto doomed = std::move(pool.objects_);
        pool.objects_.clear();
    }
};

void ObjectPool::Clear() { ObjectTableAccess::Clear(*this); }

namespace objects {

PdfObject* Live(const void* handle) {
    if (handle == nullptr) return nullptr;
    auto* object = static_cast<const PdfObject*>(handle);
    return T().live.count(object) != 0 ? const_cast<PdfObject*>(object) : nullptr;
}

PdfObject* Wrap(const QPDFObjectHandle& h, bool reference, PdfDocument* context) {
    if (!h.isInitialized()) return nullptr;
    Table& t = T();
    const bool indirect = h.isIndirect();
    PdfDocument* owner = nullptr;
    if (indirect) {
        owner = PdfDocument::OfQpdf(h.getOwningQPDF());
    } else {
        reference = false;
        owner = context != nullptr ? context : PdfDocument::OfQpdf(h.getOwningQPDF());
        if (h.isDirectNull()) {
            if (t.null == nullptr) {
                auto object = std::make_unique<PdfObject>();
                object->object = QPDFObjectHandle::newNull();
                t.null = ObjectTableAccess::Add(std::move(object));
            }
            return t.null;
        }
    }
    auto it = t.byKey.find({h.getObjectPtr(), reference});
    if (it != t.byKey.end()) {
        PdfObject* found = it->second;
        if (found->owner == nullptr && owner != nullptr) ObjectTableAccess::Move(found, owner);
        return found;
    }
    auto object = std::make_unique<PdfObject>();
    object->object = h;
    object->reference = reference;
    object->owner = owner;
    PdfObject* raw = ObjectTableAccess::Add(std::move(object));
    ObjectTableAccess::Register(raw);
    return raw;
}

PdfObject* NewUnattached(QPDFObjectHandle h) {
    if (!h.isInitialized()) return nullptr;
    auto object = std::make_unique<PdfObject>();
    object->object = std::move(h);
    PdfObject* raw = ObjectTableAccess::Add(std::move(object));
    ObjectTableAccess::Register(raw);
    return raw;
}

PdfObject* NewPendingStream(QPDFObjectHandle dict, std::string data, bool encoded) {
    auto object = std::make_unique<PdfObject>();
    object->pending = std::make_unique<PdfObject::PendingStream>();
    object->pending->dict = std::move(dict);
    object->pending->data = std::move(data);
    object->pending->encoded = encoded;
    return ObjectTableAccess::Add(std::move(object));
}

bool Attach(PdfObject* object, PdfDocument* doc) {
    if (object == nullptr || !PdfDocument::IsLive(doc)) return false;
    // The shared null is everybody's and stays unattached.
    if (object->owner != nullptr || object == T().null) return true;
    if (object->pending) {
        PdfObject::PendingStream& p = *object->pending;
        QPDFObjectHandle stream = doc->Qpdf().newStream();
        stream.replaceDict(p.dict);
        QPDFObjectHandle filter = QPDFObjectHandle::newNull();
        QPDFObjectHandle parms = QPDFObjectHandle::newNull();
        if (p.encoded) {
            if (p.dict.hasKey("/Filter")) filter = p.dict.getKey("/Filter");
            if (p.dict.hasKey("/DecodeParms")) parms = p.dict.getKey("/DecodeParms");
        }
        stream.replaceStreamData(p.data, filter, parms);
        object->object = stream;
        object->pending.reset();
        ObjectTableAccess::Register(object);
        // The dictionary's handle, if the module has one, goes along.
        auto it = T().byKey.find({stream.getDict().getObjectPtr(), false});
        if (it != T().byKey.end() && it->second->owner == nullptr)
            ObjectTableAccess::Move(it->second, doc);
    }
    ObjectTableAccess::Move(object, doc);
    return true;
}

void ReleaseUnattached() { T().unattached.Clear(); }

std::size_t LiveCount() { return T().live.size(); }

}  // namespace objects
}  // namespace editor
