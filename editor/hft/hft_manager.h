// The host's HFTManager record: the only way a module reaches the
// operations of the registry, and only with a plug-in id the host issued.
#pragma once

#include <cstdint>
#include <vector>

#include "annotix/handshake.h"
#include "hft/registry.h"

namespace editor {

class HftManager {
public:
    explicit HftManager(const Registry& registry);
    HftManager(const HftManager&) = delete;
    HftManager& operator=(const HftManager&) = delete;

    // The record handed to modules; its context points back here.
    HFTManager* Record() { return &record_; }

    uint64_t IssuePluginId();
    void RevokePluginId(uint64_t id);
    bool IsIssued(uint64_t id) const {
        if (id == 0) return false;
        for (uint64_t issued : issued_)
            if (issued == id) return true;
        return false;
    }

    // What a module gets for (table, entry): null for an id never issued
    // (or revoked) and for operations the editor does not serve.
    HostProc Lookup(int32_t table, int32_t entry, uint64_t pluginId) const noexcept {
        if (!IsIssued(pluginId)) return nullptr;
        return registry_.Find(table, entry);
    }

private:
    // Nothing in a look-up throws.
    static HostProc GetEntry(const HFTManager* manager, int32_t table, int32_t entry, uint64_t pluginId) noexcept;

    const Registry& registry_;
    HFTManager record_;
    std::vector<uint64_t> issued_;  // a few modules: a scan beats a tree
    uint64_t nextId_;
};

}  // namespace editor
