/*
 * Keeps one process-wide pointer to a resource module and answers handle lookups by name.
 * AttachImage publishes the pointer and registers the name, DetachImage withdraws both, and
 * GetModuleHandleW returns the pointer for a null name or asks winsys about any other.
 */
#include <atomic>

#include "win32/resources.h"
#include "win32/winerror.h"

namespace win32 {
namespace {
std::atomic<const ResourceModule*> g_image{nullptr};
}

HINSTANCE GetImageInstance() { return g_image.load(std::memory_order_acquire); }

namespace detail {

void AttachImage(const ResourceModule* module) {
    if (!module || module->magic != kResourceModuleMagic) return;
    // A binary has one image; a second record linked in by mistake stays
    // reachable by name but does not replace the first.
    const ResourceModule* expected = nullptr;
    g_image.compare_exchange_strong(expected, module, std::memory_order_acq_rel);
    winsys::RegisterModule(module->name ? std::u16string(module->name) : std::u16string(), module);
}

void DetachImage(const ResourceModule* module) {
    if (!module) return;
    winsys::UnregisterModule(module);
    const ResourceModule* expected = module;
    // Clears the pointer only while it still holds this module, so detaching a second record
    // leaves the first in place.
    g_image.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

}  // namespace detail
}  // namespace win32

namespace {

// The suffix must be passed in lower case, since only the characters of s are folded.
bool EndsWithIgnoringAsciiCase(const std::u16string& s, std::u16string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char16_t c = s[s.size() - suffix.size() + i];
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name) return win32::GetImageInstance();
    std::u16string key(name);
    const void* found = winsys::FindModule(key);
    // "Tools.DLL" is looked up as written, then as "Tools"; the stem keeps its case.
    for (std::u16string_view suffix : {u".dll", u".so"}) {
        if (found) break;
        if (EndsWithIgnoringAsciiCase(key, suffix))
            found = winsys::FindModule(key.substr(0, key.size() - suffix.size()));
    }
    if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(found);
}
