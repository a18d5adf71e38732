/*
 * Keeps one list of resource modules for the whole process, guarded by a mutex. Registration
 * appends and lookup walks backwards, so the newest record of a name wins, and unregistering it
 * uncovers the older one. Records are told apart by their instance pointer, since names may
 * repeat.
 */
#include "winsys/winsys.h"

#include <algorithm>
#include <mutex>

namespace winsys {
namespace {

struct ModuleRecord {
    std::u16string name;
    const void* instance;
};

struct ModuleRegistry {
    std::mutex mutex;
    std::vector<ModuleRecord> modules;
};

// Never destroyed: binaries unregister from their static destructors, which
// may run after this library's own would have.
ModuleRegistry& Registry() {
    static ModuleRegistry* registry = new ModuleRegistry;
    return *registry;
}

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool EqualIgnoringAsciiCase(const std::u16string& a, const std::u16string& b) {
    // The sizes are compared first because std::equal reads as many units from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace

void RegisterModule(const std::u16string& name, const void* instance) {
    if (!instance) return;
    ModuleRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto same = [&](const ModuleRecord& m) { return m.instance == instance; };
    // Registering an instance again moves it to the end under its new name instead of leaving two
    // entries.
    std::erase_if(r.modules, same);
    r.modules.push_back({name, instance});
}

void UnregisterModule(const void* instance) {
    ModuleRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.modules, [&](const ModuleRecord& m) { return m.instance == instance; });
}

const void* FindModule(const std::u16string& name) {
    ModuleRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.modules.rbegin(); it != r.modules.rend(); ++it)
        if (EqualIgnoringAsciiCase(it->name, name)) return it->instance;
    return nullptr;
}

}  // namespace winsys
