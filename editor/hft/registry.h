// The host operations the editor serves, by (table, entry).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "annotix/host_catalog.h"
#include "annotix/host_types.h"

namespace editor {

class Registry {
public:
    // Throws std::logic_error when (table, entry) is served twice: two
    // families claiming one entry is a build mistake, not a runtime state.
    void Serve(int32_t table, int32_t entry, const char* name, HostProc proc);

    // Every host call of a module comes here: defined in the header so that
    // the look-up inlines into the manager's.
    HostProc Find(int32_t table, int32_t entry) const noexcept {
        const auto t = static_cast<std::size_t>(table), e = static_cast<std::size_t>(entry);
        // Negative numbers wrap to sizes no table has.
        if (t >= tables_) return nullptr;
        const std::vector<HostProc>& row = index_[t];
        return e < row.size() ? row[e] : nullptr;
    }
    bool IsServed(int32_t table, int32_t entry) const { return Find(table, entry) != nullptr; }
    // Sorted by table, then entry.
    std::vector<annotix_sdk::HostOpInfo> Served() const;
    std::size_t Size() const { return ops_.size(); }

private:
    struct Op {
        const char* name;
        HostProc proc;
    };
    // Tables and entries are small numbers: one slot per entry of each
    // table, so a look-up is two index operations.
    static constexpr int32_t kMaxTable = 4096;
    static constexpr int32_t kMaxEntry = 4096;

    std::map<std::pair<int32_t, int32_t>, Op> ops_;
    std::vector<std::vector<HostProc>> index_;
    std::size_t tables_ = 0;  // index_.size(), kept apart: a look-up needs no division
};

}  // namespace editor
