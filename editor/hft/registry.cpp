/*
 * Keeps each served operation twice: in an ordered map that holds its name and detects clashes,
 * and in rows of pointers that Find indexes directly. Serve fills both, and its own throws leave
 * both as they were.
 */
#include "hft/registry.h"

#include <stdexcept>
#include <string>

namespace editor {

void Registry::Serve(int32_t table, int32_t entry, const char* name, HostProc proc) {
    if (proc == nullptr) throw std::logic_error(std::string("no function for host operation ") + name);
    auto [it, inserted] = ops_.emplace(std::make_pair(table, entry), Op{name, proc});
    if (!inserted) throw std::logic_error(std::string("host operation ") + name + " clashes with " + it->second.name);
    // This runs after the insertion, so the new map entry is erased before throwing. It must
    // precede the casts below, where a negative number would become a huge size.
    if (table < 0 || table >= kMaxTable || entry < 0 || entry >= kMaxEntry) {
        ops_.erase(it);
        throw std::logic_error(std::string("host operation ") + name + " lies outside the tables");
    }
    const auto t = static_cast<std::size_t>(table), e = static_cast<std::size_t>(entry);
    // Rows grow only as far as needed: serving (2, 5) first makes three rows and gives row 2 six
    // slots, the unused ones null.
    if (index_.size() <= t) index_.resize(t + 1);
    tables_ = index_.size();
    if (index_[t].size() <= e) index_[t].resize(e + 1, nullptr);
    index_[t][e] = proc;
}

std::vector<annotix_sdk::HostOpInfo> Registry::Served() const {
    std::vector<annotix_sdk::HostOpInfo> out;
    out.reserve(ops_.size());
    for (const auto& [key, op] : ops_) out.push_back({key.first, key.second, op.name});
    return out;
}

}  // namespace editor
