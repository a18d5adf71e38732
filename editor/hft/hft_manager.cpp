#include "hft/hft_manager.h"

#include <algorithm>
#include <random>

namespace editor {

HftManager::HftManager(const Registry& registry) : registry_(registry), record_{} {
    record_.size = sizeof(HFTManager);
    record_.context = this;
    record_.GetEntry = &HftManager::GetEntry;
    // A random start keeps a module from passing off a small guessed number
    // (or another run's id) as its own.
    std::random_device seed;
    // The cleared low byte leaves room for 255 ids before a carry; the cleared top byte keeps the
    // counter far from overflow.
    nextId_ = ((uint64_t{seed()} << 32) | seed()) & 0x00FFFFFFFFFFFF00ull;
    // Id 0 counts as never issued, so the counter must not start there.
    if (nextId_ == 0) nextId_ = 0x100;
}

uint64_t HftManager::IssuePluginId() {
    uint64_t id = ++nextId_;
    issued_.push_back(id);
    return id;
}

void HftManager::RevokePluginId(uint64_t id) {
    issued_.erase(std::remove(issued_.begin(), issued_.end(), id), issued_.end());
}

HostProc HftManager::GetEntry(const HFTManager* manager, int32_t table, int32_t entry, uint64_t pluginId) noexcept {
    if (manager == nullptr || manager->context == nullptr) return nullptr;
    return static_cast<const HftManager*>(manager->context)->Lookup(table, entry, pluginId);
}

}  // namespace editor
