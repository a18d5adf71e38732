// Table 0: function tables that modules publish for each other.
#include "app/application.h"
#include "hft/host_ops.h"
#include "hft/hft_handles.h"

namespace editor::ops {

HFT HftNew(int32_t entryCount) { return ToHandle(Application::Instance().Hfts().New(entryCount)); }

// A null name returns 0 before the application is asked, the same result as a registration that is
// refused.
int32_t HftRegister(const char* name, int32_t version, HFT table) {
    if (name == nullptr) return 0;
    Application& app = Application::Instance();
    return app.Hfts().Register(name, version, FromHandle(table), app.CurrentPluginId()) ? 1 : 0;
}

HFT HftFindByName(const char* name, int32_t version) {
    if (name == nullptr) return nullptr;
    return ToHandle(Application::Instance().Hfts().Find(name, version));
}

// IsLive must pass before t is dereferenced, since the module may still hold the handle of a table
// that is gone. A result of 0 covers both that case and an index or entry that Set refuses.
int32_t HftSetEntry(HFT table, int32_t index, HostProc proc) {
    HftTable* t = FromHandle(table);
    if (!Application::Instance().Hfts().IsLive(t)) return 0;
    return t->Set(index, proc) ? 1 : 0;
}

// Null means either a table that is not live or an entry for which Get has nothing.
HostProc HftGetEntry(HFT table, int32_t index) {
    HftTable* t = FromHandle(table);
    if (!Application::Instance().Hfts().IsLive(t)) return nullptr;
    return t->Get(index);
}

}  // namespace editor::ops
