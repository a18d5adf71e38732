/*
 * Creates function tables, owns them, and publishes them under a name and version. A table must
 * come from New before Register accepts it.
 */
#include "hft/extension_hfts.h"

#include <algorithm>

namespace editor {

bool HftTable::Set(int32_t index, HostProc proc) {
    if (index < 0 || index >= Count()) return false;
    entries_[static_cast<std::size_t>(index)] = proc;
    return true;
}

HostProc HftTable::Get(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return entries_[static_cast<std::size_t>(index)];
}

HftTable* ExtensionHfts::New(int32_t entryCount) {
    if (entryCount < 1 || entryCount > kMaxEntries) return nullptr;
    // Each table has its own allocation, so its address, which serves as the handle, survives
    // growth of the vector.
    tables_.push_back(std::make_unique<HftTable>(entryCount));
    return tables_.back().get();
}

bool ExtensionHfts::IsLive(const HftTable* table) const {
    // Compares addresses only, so a stale pointer is never followed.
    return table != nullptr &&
           std::any_of(tables_.begin(), tables_.end(), [table](const auto& t) { return t.get() == table; });
}

bool ExtensionHfts::Register(const std::string& name, int32_t version, HftTable* table, uint64_t owner) {
    if (!IsLive(table)) return false;
    // emplace does not overwrite: the first publisher of a name and version keeps it.
    return published_.emplace(std::make_pair(name, version), Entry{table, owner}).second;
}

HftTable* ExtensionHfts::Find(const std::string& name, int32_t version) const {
    auto it = published_.find({name, version});
    return it == published_.end() ? nullptr : it->second.table;
}

void ExtensionHfts::UnpublishOwner(uint64_t owner) {
    // Only the names go; the tables stay allocated, so pointers already handed out remain valid.
    std::erase_if(published_, [owner](const auto& item) { return item.second.owner == owner; });
}

std::vector<ExtensionHfts::Published> ExtensionHfts::List() const {
    std::vector<Published> out;
    for (const auto& [key, entry] : published_) out.push_back({key.first, key.second, entry.owner});
    return out;
}

}  // namespace editor
