#include "text/host_strings.h"

#include <cstdint>
#include <vector>

#include "text/string_handles.h"

namespace editor {
namespace {

// The live handles. A listing keeps hundreds of thousands of strings alive
// at once, so the set is open addressing with linear probing (one cache
// line per look-up) rather than a node per handle.
class PointerSet {
public:
    std::size_t count(const void* p) const { return Find(p) != kNone ? 1 : 0; }
    std::size_t size() const { return live_; }
    void insert(const void* p) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        std::size_t i = Home(p);
        while (slots_[i] != nullptr && slots_[i] != Tomb()) i = (i + 1) & mask_;
        if (slots_[i] == nullptr) ++used_;
        slots_[i] = p;
        ++live_;
    }
    std::size_t erase(const void* p) {
        const std::size_t i = Find(p);
        if (i == kNone) return 0;
        slots_[i] = Tomb();
        --live_;
        return 1;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    static const void* Tomb() { return reinterpret_cast<const void*>(1); }
    std::size_t Home(const void* p) const {
        return ((reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask_;
    }
    std::size_t Find(const void* p) const {
        if (slots_.empty()) return kNone;
        for (std::size_t i = Home(p);; i = (i + 1) & mask_) {
            if (slots_[i] == p) return i;
            if (slots_[i] == nullptr) return kNone;
        }
    }
    void Grow() {
        std::vector<const void*> old;
        old.swap(slots_);
        std::size_t n = 1024;
        while (n < live_ * 4) n *= 2;
        slots_.assign(n, nullptr);
        mask_ = n - 1;
        used_ = live_ = 0;
        for (const void* p : old)
            if (p != nullptr && p != Tomb()) insert(p);
    }
    std::vector<const void*> slots_;
    std::size_t mask_ = 0, used_ = 0, live_ = 0;
};

struct StringTable {
    PointerSet bytes;
    PointerSet wides;
    int64_t badFrees = 0;
    int64_t badHandles = 0;
};

// Never destroyed: modules may free strings from their own static
// destructors, after this file's statics would be gone.
StringTable& Table() {
    static auto* table = new StringTable;
    return *table;
}

template <typename Handle>
auto* Lookup(PointerSet StringTable::*set, Handle handle) {
    auto& t = Table();
    if (handle != nullptr && (t.*set).count(handle) == 0) {
        ++t.badHandles;
        handle = nullptr;
    }
    return FromHandle(handle);
}

template <typename Handle>
bool Free(PointerSet StringTable::*set, Handle handle) {
    if (handle == nullptr) return true;
    auto& t = Table();
    if ((t.*set).erase(handle) == 0) {
        ++t.badFrees;
        return false;
    }
    delete FromHandle(handle);
    return true;
}

}  // namespace

StringCounters StringStats() {
    auto& t = Table();
    return {static_cast<int64_t>(t.bytes.size()), static_cast<int64_t>(t.wides.size()), t.badFrees, t.badHandles};
}

BStr NewByteString(std::string value) {
    auto* s = new std::string(std::move(value));
    auto& t = Table();
    t.bytes.insert(s);
    return ToHandle(s);
}

WStr NewWideString(std::u16string value) {
    auto* s = new std::u16string(std::move(value));
    auto& t = Table();
    t.wides.insert(s);
    return ToHandle(s);
}

std::string* ByteStringOf(BStr handle) { return Lookup(&StringTable::bytes, handle); }

std::u16string* WideStringOf(WStr handle) { return Lookup(&StringTable::wides, handle); }

bool FreeByteString(BStr handle) { return Free(&StringTable::bytes, handle); }

bool FreeWideString(WStr handle) { return Free(&StringTable::wides, handle); }

void StoreOut(BStr* out, std::string value) {
    if (out == nullptr) return;
    if (*out == nullptr) {
        *out = NewByteString(std::move(value));
    } else if (auto* s = ByteStringOf(*out)) {
        *s = std::move(value);
    }
}

void StoreOut(WStr* out, std::u16string value) {
    if (out == nullptr) return;
    if (*out == nullptr) {
        *out = NewWideString(std::move(value));
    } else if (auto* s = WideStringOf(*out)) {
        *s = std::move(value);
    }
}

}  // namespace editor
