/*
 * Two globals hold the manager and plug-in id that GetEntry reads anew on every call, so after
 * Disconnect each lookup gives null and nothing reaches the host.
 */
#include "host/hft_access.h"

namespace host {
namespace {

HFTManager* g_manager = nullptr;
uint64_t g_pluginId = 0;

}  // namespace

void Connect(HFTManager* manager, uint64_t pluginId) {
    g_manager = manager;
    g_pluginId = pluginId;
}

void Disconnect() {
    g_manager = nullptr;
    g_pluginId = 0;
}

bool IsConnected() { return g_manager != nullptr && g_manager->GetEntry != nullptr; }

HostProc GetEntry(int32_t table, int32_t entry) {
    if (!IsConnected()) return nullptr;
    return g_manager->GetEntry(g_manager, table, entry, g_pluginId);
}

}  // namespace host
