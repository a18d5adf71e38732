// The live objects behind one kind of handle the editor gives out. A handle
// is its object's address; one never made, or already freed, finds nothing,
// so a stale or forged handle is refused instead of followed. Modules call
// the host on its one user-interface thread (editor/README.md), so tables
// take no locks.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace editor {

template <typename T>
class HandleTable {
public:
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        if (raw != nullptr) items_.emplace(raw, std::move(item));
        return raw;
    }
    // Null for null and for handles that are not live.
    T* Find(const void* handle) const {
        auto it = items_.find(handle);
        return it != items_.end() ? it->second.get() : nullptr;
    }
    std::unique_ptr<T> Take(const void* handle) {
        auto it = items_.find(handle);
        if (it == items_.end()) return nullptr;
        std::unique_ptr<T> item = std::move(it->second);
        items_.erase(it);
        return item;
    }
    // The object is destroyed after it left the table: a destructor that
    // calls back into the host finds a consistent table.
    bool Destroy(const void* handle) { return Take(handle) != nullptr; }
    void Clear() {
        auto doomed = std::move(items_);
        items_.clear();
    }
    std::size_t Size() const { return items_.size(); }

private:
    std::unordered_map<const void*, std::unique_ptr<T>> items_;
};

// The application's table of each kind. Never destroyed: modules may still
// free what they hold from their own exit code.
template <typename T>
HandleTable<T>& LiveHandles() {
    static auto* table = new HandleTable<T>;
    return *table;
}

}  // namespace editor
