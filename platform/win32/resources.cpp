/*
 * Finds a resource in a binary's table by type, name and language, and hands out its bytes or, for
 * strings, a copy of the text. The find functions turn the caller's pointers into keys and scan
 * the entries once; the handle they return is the entry itself, which the load and size functions
 * then read. Nothing is allocated, so handles and data pointers last only as long as the module's
 * record. A failed lookup sets the last error.
 */
#include <algorithm>
#include <cstring>

#include "win32/resources.h"
#include "win32/winerror.h"

namespace {

using win32::ResourceEntry;
using win32::ResourceName;

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// A type or name as asked for: an integer id or a string.
struct Key {
    LPCWSTR text = nullptr;
    uint32_t id = 0;
};

// The key borrows the caller's string, so it must not outlive the call. "#123" becomes id 123,
// while "#12a", "#" and "#70000" stay strings.
Key MakeKey(LPCWSTR p) {
    Key key;
    if (IS_INTRESOURCE(p)) {
        key.id = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(p));
        return key;
    }
    if (p[0] == u'#' && p[1] != 0) {
        uint32_t id = 0;
        const WCHAR* q = p + 1;
        // Stopping once id passes 0xFFFF keeps a long row of digits from overflowing.
        for (; *q >= u'0' && *q <= u'9' && id <= 0xFFFF; ++q) id = id * 10 + uint32_t(*q - u'0');
        if (*q == 0 && id <= 0xFFFF) {
            key.id = id;
            return key;
        }
    }
    key.text = p;
    return key;
}

bool Matches(const ResourceName& name, const Key& key) {
    if (!key.text) return !name.text && name.id == key.id;
    if (!name.text) return false;
    const char16_t* a = name.text;
    const char16_t* b = key.text;
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // Equal only when both strings ended together, so "AB" does not match "ABC".
    return *a == *b;
}

// Lower is better. Wanting 0x0407, an entry with 0x0407 ranks 0, another German one 1 or 2,
// English (US) 3 and the rest 4.
int LanguageRank(LANGID have, LANGID want) {
    if (have == want) return 0;
    if (PRIMARYLANGID(have) == PRIMARYLANGID(want)) return SUBLANGID(have) == SUBLANG_DEFAULT ? 1 : 2;
    if (have == kLangEnglishUS) return 3;
    return 4;
}

HMODULE Resolve(HMODULE module) {
    if (!module) module = win32::GetImageInstance();
    return module && module->magic == win32::kResourceModuleMagic ? module : nullptr;
}

const ResourceEntry* FindEntry(HMODULE module, const Key& type, const Key& name, LANGID language) {
    module = Resolve(module);
    if (!module) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const ResourceEntry* best = nullptr;
    // One worse than the worst rank, so any entry of the right type and name is accepted. The
    // strict comparison below keeps the first of equals, and rank 0 ends the scan.
    int bestRank = 5;
    bool typeSeen = false;
    for (uint32_t i = 0; i < module->entryCount && bestRank > 0; ++i) {
        const ResourceEntry& e = module->entries[i];
        if (!Matches(e.type, type)) continue;
        typeSeen = true;
        if (!Matches(e.name, name)) continue;
        const int rank = LanguageRank(e.language, language);
        if (rank < bestRank) {
            best = &e;
            bestRank = rank;
        }
    }
    if (!best) SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return best;
}

}  // namespace

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, LANGID language) {
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return FindEntry(module, MakeKey(type), MakeKey(name), language);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return FindResourceExW(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return resource->data;
}

const void* LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return resource->size;
}

int LoadStringExW(HINSTANCE instance, UINT id, LANGID language, WCHAR* buffer, int bufferChars) {
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    Key type;
    // The id of RT_STRING. Each string is an entry of its own, named by its id.
    type.id = 6;
    Key name;
    name.id = id;
    const ResourceEntry* e = FindEntry(instance, type, name, language);
    if (!e) return 0;
    const int length = static_cast<int>(e->size / sizeof(WCHAR));
    if (!buffer) return length;
    if (bufferChars <= 0) return 0;
    // Leaves room for the terminator: 10 characters into a buffer of 6 copy 5 and put the zero at
    // index 5. A buffer of 1 receives just the terminator, and the result is 0.
    const int copied = std::min(length, bufferChars - 1);
    std::memcpy(buffer, e->data, size_t(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}

int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int bufferChars) {
    return LoadStringExW(instance, id, kLangEnglishUS, buffer, bufferChars);
}
