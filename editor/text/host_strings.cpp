/*
 * Creates, finds and frees the host's strings, keeping the address of each live one in a set for
 * its kind. A handle is looked up there before it is turned into a usable pointer, so a stale or
 * foreign one is counted and never dereferenced. The sets and counters are shared by all callers
 * through Table.
 */
#include "text/host_strings.h"

#include <cstdint>
#include <vector>

#include "text/pointer_set.h"
#include "text/string_handles.h"

namespace editor {
namespace {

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

// The member pointer chooses the set, so a wide handle looked up among byte strings counts as bad.
// Null passes through uncounted.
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
    // Erasing doubles as the liveness check, so a second free of the same handle finds nothing and
    // never reaches delete.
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

// An existing string is overwritten in place and its handle stays valid. If *out is not live, the
// value is dropped and ByteStringOf counts a bad handle.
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
