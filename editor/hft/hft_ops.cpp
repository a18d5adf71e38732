// Table 0: function tables that modules publish for each other.
#include "app/application.h"
#include "hft/host_ops.h"
#include "hft/hft_handles.h"

namespace editor::ops {

HFT HftNew(int32_t entryCount) {
    try {
        return ToHandle(Application::Instance().Hfts().New(entryCount));
    } catch (...) {
        return nullptr;
    }
}

int32_t HftRegister(const char* name, int32_t version, HFT table) {
    try {
        if (name == nullptr) return 0;
        Application& app = Application::Instance();
        return app.Hfts().Register(name, version, FromHandle(table), app.CurrentPluginId()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

HFT HftFindByName(const char* name, int32_t version) {
    try {
        if (name == nullptr) return nullptr;
        return ToHandle(Application::Instance().Hfts().Find(name, version));
    } catch (...) {
        return nullptr;
    }
}

int32_t HftSetEntry(HFT table, int32_t index, HostProc proc) {
    try {
        HftTable* t = FromHandle(table);
        if (!Application::Instance().Hfts().IsLive(t)) return 0;
        return t->Set(index, proc) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

HostProc HftGetEntry(HFT table, int32_t index) {
    try {
        HftTable* t = FromHandle(table);
        if (!Application::Instance().Hfts().IsLive(t)) return nullptr;
        return t->Get(index);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace editor::ops
