// Function tables that modules create and publish for each other (table 0).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "annotix/host_types.h"

namespace editor {

class HftTable {
public:
    explicit HftTable(int32_t entryCount) : entries_(static_cast<std::size_t>(entryCount)) {}

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    bool Set(int32_t index, HostProc proc);
    HostProc Get(int32_t index) const;

private:
    std::vector<HostProc> entries_;
};

class ExtensionHfts {
public:
    static constexpr int32_t kMaxEntries = 1 << 16;

    // Null for a count below 1 or beyond kMaxEntries.
    HftTable* New(int32_t entryCount);
    bool IsLive(const HftTable* table) const;

    // `owner` is the plug-in id of the module publishing (0: the host), so
    // that its tables disappear with it. False when the name and version are taken.
    bool Register(const std::string& name, int32_t version, HftTable* table, uint64_t owner);
    HftTable* Find(const std::string& name, int32_t version) const;
    void UnpublishOwner(uint64_t owner);

    struct Published {
        std::string name;
        int32_t version;
        uint64_t owner;
    };
    std::vector<Published> List() const;

private:
    struct Entry {
        HftTable* table;
        uint64_t owner;
    };
    std::vector<std::unique_ptr<HftTable>> tables_;
    std::map<std::pair<std::string, int32_t>, Entry> published_;
};

}  // namespace editor
