#include "hft/registry.h"

#include <stdexcept>
#include <string>

namespace editor {

void Registry::Serve(int32_t table, int32_t entry, const char* name, HostProc proc) {
    if (proc == nullptr)
        throw std::logic_error(std::string("no function for host operation ") + name);
    auto [it, inserted] = ops_.emplace(std::make_pair(table, entry), Op{name, proc});
    if (!inserted)
        throw std::logic_error(std::string("host operation ") + name + " clashes with " +
                               it->second.name);
    index_.emplace(Key(table, entry), proc);
}

HostProc Registry::Find(int32_t table, int32_t entry) const {
    auto it = index_.find(Key(table, entry));
    return it == index_.end() ? nullptr : it->second;
}

std::vector<annotix_sdk::HostOpInfo> Registry::Served() const {
    std::vector<annotix_sdk::HostOpInfo> out;
    out.reserve(ops_.size());
    for (const auto& [key, op] : ops_) out.push_back({key.first, key.second, op.name});
    return out;
}

}  // namespace editor
