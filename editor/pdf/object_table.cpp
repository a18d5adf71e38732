#include "pdf/object_table.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <qpdf/QPDF.hh>

#include "pdf/document_state.h"
#include "pdf/pdf_document.h"

namespace editor {

// A summary holds hundreds of thousands of records.
static_assert(sizeof(PdfObject) <= 40);

namespace {

// Records come in blocks of this many; a block that holds no live record
// after a pool is cleared goes back to the system.
constexpr std::size_t kBlockRecords = 4096;
constexpr std::size_t kBlockBytes = kBlockRecords * sizeof(PdfObject);

struct Block {
    uintptr_t begin = 0;
    std::unique_ptr<PdfObject[]> records;
    std::size_t live = 0;
    bool dropped = false;
};

// The handle of each keyed qpdf object: open addressing over one array,
// so a look-up costs one probe sequence and no allocation. A key is the
// qpdf object's address with the low bit set for references (objects are
// aligned, so the bit is free); 0 marks an empty slot.
class KeyMap {
public:
    static uintptr_t KeyOf(const void* object, bool reference) {
        return reinterpret_cast<uintptr_t>(object) | (reference ? 1u : 0u);
    }

    PdfObject* Find(uintptr_t key) const {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == key) return s.value;
            if (s.key == 0) return nullptr;
        }
    }

    void Insert(uintptr_t key, PdfObject* value) {
        if ((size_ + 1) * 4 > slots_.size() * 3) Resize(std::max<std::size_t>(1024, slots_.size() * 2));
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key == key) {
                s.value = value;
                return;
            }
            if (s.key == 0) {
                s = {key, value};
                ++size_;
                return;
            }
        }
    }

    // Removes the entry when it maps to `value`.
    void Erase(uintptr_t key, const PdfObject* value) {
        if (slots_.empty()) return;
        std::size_t i = Home(key);
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].key == 0) return;
            if (slots_[i].key == key) break;
        }
        if (slots_[i].value != value) return;
        // Backward shift: later entries of the run move up when the hole
        // lies between their home and where they are.
        for (std::size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --size_;
    }

    // After documents close: a table far bigger than its contents shrinks.
    void Trim() {
        if (slots_.size() > 1024 && size_ * 16 < slots_.size()) {
            std::size_t want = 1024;
            while (size_ * 2 > want) want *= 2;
            Resize(want);
        }
    }

private:
    struct Slot {
        uintptr_t key = 0;
        PdfObject* value = nullptr;
    };

    std::size_t Home(uintptr_t key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }

    void Resize(std::size_t capacity) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(capacity));
        size_ = 0;
        for (const Slot& s : old)
            if (s.key != 0) Insert(s.key, s.value);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t size_ = 0;
};

struct Table {
    std::vector<Block> blocks;  // sorted by address
    // Free records, oldest first: a freed handle is reused as late as can be.
    PdfObject* freeHead = nullptr;
    PdfObject* freeTail = nullptr;
    std::size_t liveCount = 0;
    KeyMap byKey;
    ObjectPool unattached;
    PdfObject* null = nullptr;  // every direct null shares one handle
    // Key snapshots of dictionary walks under way, by record.
    std::unordered_map<const PdfObject*, std::vector<std::string>> keySnapshots;

    // The block the address lies in; null for none.
    // Handles come in runs from one block, and a summary's calls alternate
    // between the source's records and the summary's: the two blocks last
    // found are tried first (indexes, checked against the block list as it
    // is now).
    Block* BlockOf(const void* address) {
        const auto p = reinterpret_cast<uintptr_t>(address);
        if (lastBlock < blocks.size() && p - blocks[lastBlock].begin < kBlockBytes) return &blocks[lastBlock];
        if (otherBlock < blocks.size() && p - blocks[otherBlock].begin < kBlockBytes) {
            std::swap(lastBlock, otherBlock);
            return &blocks[lastBlock];
        }
        auto it =
            std::upper_bound(blocks.begin(), blocks.end(), p, [](uintptr_t v, const Block& b) { return v < b.begin; });
        if (it == blocks.begin()) return nullptr;
        --it;
        if (p - it->begin >= kBlockBytes) return nullptr;
        otherBlock = lastBlock;
        lastBlock = static_cast<std::size_t>(it - blocks.begin());
        return &*it;
    }
    std::size_t lastBlock = 0;
    std::size_t otherBlock = 0;

    void PushFree(PdfObject* record) {
        record->next = nullptr;
        if (freeTail != nullptr) freeTail->next = record;
        else freeHead = record;
        freeTail = record;
    }

    PdfObject* NewRecord() {
        if (freeHead == nullptr) {
            Block block;
            block.records = std::make_unique<PdfObject[]>(kBlockRecords);
            block.begin = reinterpret_cast<uintptr_t>(block.records.get());
            for (std::size_t i = 0; i < kBlockRecords; ++i) PushFree(&block.records[i]);
            auto at = std::upper_bound(blocks.begin(), blocks.end(), block.begin,
                                       [](uintptr_t v, const Block& b) { return v < b.begin; });
            blocks.insert(at, std::move(block));
        }
        PdfObject* record = freeHead;
        freeHead = record->next;
        if (freeHead == nullptr) freeTail = nullptr;
        record->body = nullptr;
        ++BlockOf(record)->live;
        ++liveCount;
        record->live = true;
        return record;
    }

    // The record must be dead already.
    void FreeRecord(PdfObject* record) {
        record->object = QPDFObjectHandle();
        record->owner = nullptr;
        compact::Body* body = record->body;
        record->body = nullptr;
        compact::Destroy(body);
        if (record->walked) keySnapshots.erase(record);
        record->walked = false;
        record->reference = false;
        record->shares = false;
        record->keyed = false;
        record->unread = false;
        --BlockOf(record)->live;
        PushFree(record);
    }

    // Gives back blocks without live records, keeping one for what comes next.
    void ReleaseEmptyBlocks() {
        bool kept = false;
        bool any = false;
        for (Block& block : blocks) {
            if (block.live != 0) continue;
            if (kept) block.dropped = any = true;
            kept = true;
        }
        if (any) {
            // The free list without the records of the blocks that go.
            PdfObject* o = freeHead;
            freeHead = freeTail = nullptr;
            while (o != nullptr) {
                PdfObject* next = o->next;
                if (!BlockOf(o)->dropped) PushFree(o);
                o = next;
            }
            std::erase_if(blocks, [](const Block& b) { return b.dropped; });
            lastBlock = otherBlock = 0;
        }
        byKey.Trim();
    }
};

// The shared values (objects::SharedValue), never released.
class SharedValues {
public:
    QPDFObjectHandle Of(QPDFObjectHandle value) {
        switch (value.getTypeCode()) {
            case ::ot_boolean:
                return Keep(bools_[value.getBoolValue() ? 1 : 0],
                            [&] { return QPDFObjectHandle::newBool(value.getBoolValue()); });
            case ::ot_integer: {
                const long long v = value.getIntValue();
                if (v < kLeast || v > kMost) return {};
                return Keep(integers_[static_cast<std::size_t>(v - kLeast)],
                            [&] { return QPDFObjectHandle::newInteger(v); });
            }
            case ::ot_name: {
                std::string name = value.getName();
                if (name.size() > kLongestName) return {};
                auto found = names_.find(name);
                if (found != names_.end()) return found->second;
                if (names_.size() >= kMostNames) return {};
                QPDFObjectHandle shared = QPDFObjectHandle::newName(name);
                objects_.insert(shared.getObjectPtr());
                return names_.emplace(std::move(name), shared).first->second;
            }
            default: return {};
        }
    }

    bool Has(const void* object) const { return objects_.count(object) != 0; }

private:
    static constexpr std::size_t kLongestName = 40;
    static constexpr std::size_t kMostNames = 4096;
    static constexpr long long kLeast = -16;
    static constexpr long long kMost = 1024;

    template <typename Make>
    QPDFObjectHandle Keep(QPDFObjectHandle& slot, Make make) {
        if (!slot.isInitialized()) {
            slot = make();
            objects_.insert(slot.getObjectPtr());
        }
        return slot;
    }

    std::unordered_map<std::string, QPDFObjectHandle> names_;
    QPDFObjectHandle integers_[kMost - kLeast + 1];
    QPDFObjectHandle bools_[2];
    std::unordered_set<const void*> objects_;
};

SharedValues& Shared() {
    static auto* shared = new SharedValues;
    return *shared;
}

// Never destroyed: documents may be closed from other statics at exit.
Table& T() {
    static auto* table = new Table;
    return *table;
}

}  // namespace

struct ObjectTableAccess {
    static ObjectPool& PoolOf(PdfDocument* owner) { return owner != nullptr ? owner->State().objects : T().unattached; }

    static PdfObject* New(PdfDocument* owner) {
        PdfObject* object = T().NewRecord();
        object->owner = owner;
        ++PoolOf(owner).size_;
        return object;
    }

    static void Register(PdfObject* object) {
        object->keyed = true;
        T().byKey.Insert(KeyMap::KeyOf(object->object.getObjectPtr(), object->reference), object);
    }

    static void Move(PdfObject* object, PdfDocument* owner) {
        if (!object->live || object->owner == owner) return;
        --PoolOf(object->owner).size_;
        object->owner = owner;
        ++PoolOf(owner).size_;
    }

    // A pool's records are found by their owner: pools are cleared when a
    // document closes and at the editor's reset, and a list through the
    // records would cost two pointers in each.
    static void Clear(ObjectPool& pool) {
        if (pool.size_ == 0) return;
        Table& t = T();
        std::vector<PdfObject*> doomed;
        doomed.reserve(pool.size_);
        for (Block& block : t.blocks)
            for (std::size_t i = 0; i < kBlockRecords && block.live != 0; ++i) {
                PdfObject* o = &block.records[i];
                if (o->live && o->owner == pool.owner_) doomed.push_back(o);
            }
        // Out of the maps first, so nothing finds a half-freed record while
        // the qpdf objects go.
        for (PdfObject* o : doomed) {
            if (o->keyed) t.byKey.Erase(KeyMap::KeyOf(o->object.getObjectPtr(), o->reference), o);
            o->live = false;
            --t.liveCount;
            if (t.null == o) t.null = nullptr;
        }
        pool.size_ = 0;
        for (PdfObject* o : doomed) t.FreeRecord(o);
        t.ReleaseEmptyBlocks();
    }

    static std::vector<std::string>* Snapshot(PdfObject* object, bool make) {
        Table& t = T();
        if (!object->walked) {
            if (!make) return nullptr;
            object->walked = true;
        }
        return &t.keySnapshots[object];
    }

    static void DropSnapshot(PdfObject* object) {
        if (!object->walked) return;
        T().keySnapshots.erase(object);
        object->walked = false;
    }
};

void ObjectPool::Clear() { ObjectTableAccess::Clear(*this); }

namespace objects {

PdfObject* Live(const void* handle) {
    if (handle == nullptr) return nullptr;
    Block* block = T().BlockOf(handle);
    if (block == nullptr) return nullptr;
    if ((reinterpret_cast<uintptr_t>(handle) - block->begin) % sizeof(PdfObject) != 0) return nullptr;
    auto* object = static_cast<PdfObject*>(const_cast<void*>(handle));
    return object->live ? object : nullptr;
}

PdfObject* Wrap(const QPDFObjectHandle& h, bool reference, PdfDocument* context) {
    if (!h.isInitialized()) return nullptr;
    Table& t = T();
    const bool indirect = h.isIndirect();
    if (!indirect) {
        reference = false;
        if (h.isDirectNull()) {
            if (t.null == nullptr) {
                t.null = ObjectTableAccess::New(nullptr);
                t.null->object = QPDFObjectHandle::newNull();
            }
            return t.null;
        }
    }
    // The owner is only needed for a new handle or one still unattached.
    const auto ownerOf = [&]() -> PdfDocument* {
        if (!indirect && context != nullptr) return context;
        return PdfDocument::OfQpdf(h.getOwningQPDF());
    };
    if (PdfObject* found = t.byKey.Find(KeyMap::KeyOf(h.getObjectPtr(), reference))) {
        if (found->owner == nullptr)
            if (PdfDocument* owner = ownerOf()) ObjectTableAccess::Move(found, owner);
        return found;
    }
    PdfDocument* owner = ownerOf();
    if (indirect && owner != nullptr)
        if (PdfObject* read = FromFile(owner, h)) return reference ? ReferenceTo(read) : read;
    PdfObject* object = ObjectTableAccess::New(owner);
    object->object = h;
    object->reference = reference;
    if (!indirect && Shared().Has(h.getObjectPtr())) object->shares = true;
    else ObjectTableAccess::Register(object);
    return object;
}

QPDFObjectHandle SharedValue(QPDFObjectHandle value) {
    if (!value.isInitialized() || value.isIndirect()) return {};
    return Shared().Of(value);
}

PdfObject* NewShared(QPDFObjectHandle value) {
    if (!value.isInitialized()) return nullptr;
    PdfObject* object = ObjectTableAccess::New(nullptr);
    object->object = std::move(value);
    object->shares = true;
    return object;
}

void Unshare(PdfObject* object) {
    if (object == nullptr || !object->shares) return;
    object->object = object->object.shallowCopy();
    object->shares = false;
    ObjectTableAccess::Register(object);
}

PdfObject* NewUnattached(QPDFObjectHandle h) {
    if (!h.isInitialized()) return nullptr;
    PdfObject* object = ObjectTableAccess::New(nullptr);
    object->object = std::move(h);
    ObjectTableAccess::Register(object);
    return object;
}

PdfObject* NewRecord(PdfDocument* owner) { return ObjectTableAccess::New(owner); }

void MoveTo(PdfObject* object, PdfDocument* owner) { ObjectTableAccess::Move(object, owner); }

void Register(PdfObject* object) { ObjectTableAccess::Register(object); }

bool Attach(PdfObject* object, PdfDocument* doc) {
    if (object == nullptr || !PdfDocument::IsLive(doc)) return false;
    // The shared null is everybody's and stays unattached.
    if (object->owner != nullptr || object == T().null) return true;
    if (object->Compact()) return AttachCompact(object, doc);
    ObjectTableAccess::Move(object, doc);
    return true;
}

void ReleaseUnattached() { T().unattached.Clear(); }

std::vector<std::string>* KeySnapshot(PdfObject* object, bool make) {
    return object != nullptr ? ObjectTableAccess::Snapshot(object, make) : nullptr;
}

void DropKeySnapshot(PdfObject* object) {
    if (object != nullptr) ObjectTableAccess::DropSnapshot(object);
}

std::size_t LiveCount() { return T().liveCount; }

}  // namespace objects
}  // namespace editor
