#include "text/host_strings.h"

#include <mutex>
#include <unordered_set>

#include "text/string_handles.h"

namespace editor {
namespace {

struct StringTable {
    std::mutex mutex;
    std::unordered_set<const void*> bytes;
    std::unordered_set<const void*> wides;
    int64_t badFrees = 0;
    int64_t badHandles = 0;
};

// Never destroyed: modules may free strings from their own static
// destructors, after this file's statics would be gone.
StringTable& Table() {
    static auto* table = new StringTable;
    return *table;
}

template <typename Handle, typename Value>
Value* Lookup(std::unordered_set<const void*> StringTable::*set, Handle handle) {
    if (handle == nullptr) return nullptr;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    if ((t.*set).count(handle) == 0) {
        ++t.badHandles;
        return nullptr;
    }
    return reinterpret_cast<Value*>(handle);
}

template <typename Value>
bool Free(std::unordered_set<const void*> StringTable::*set, void* handle) {
    if (handle == nullptr) return true;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    if ((t.*set).erase(handle) == 0) {
        ++t.badFrees;
        return false;
    }
    delete static_cast<Value*>(handle);
    return true;
}

}  // namespace

StringCounters StringStats() {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    return {static_cast<int64_t>(t.bytes.size()), static_cast<int64_t>(t.wides.size()),
            t.badFrees, t.badHandles};
}

BStr NewByteString(std::string value) {
    auto* s = new std::string(std::move(value));
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.bytes.insert(s);
    return ToHandle(s);
}

WStr NewWideString(std::u16string value) {
    auto* s = new std::u16string(std::move(value));
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.wides.insert(s);
    return ToHandle(s);
}

std::string* ByteStringOf(BStr handle) {
    return Lookup<BStr, std::string>(&StringTable::bytes, handle);
}

std::u16string* WideStringOf(WStr handle) {
    return Lookup<WStr, std::u16string>(&StringTable::wides, handle);
}

bool FreeByteString(BStr handle) {
    return Free<std::string>(&StringTable::bytes, FromHandle(handle));
}

bool FreeWideString(WStr handle) {
    return Free<std::u16string>(&StringTable::wides, FromHandle(handle));
}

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
