/*
 * Hands out C heap blocks and records each with its requested size in one table, which decides
 * what can be measured or freed.
 */
#include "pdf/host_memory.h"

#include <cstdlib>
#include <unordered_map>

namespace editor::host_memory {
namespace {

// The map is never deleted, so calls made during exit still find it.
std::unordered_map<const void*, std::size_t>& Blocks() {
    static auto* blocks = new std::unordered_map<const void*, std::size_t>;
    return *blocks;
}

}  // namespace

void* Allocate(uint64_t size, bool zeroed) {
    if (size > kMaxBlock) return nullptr;
    // A request for 0 bytes still gets a block with an address of its own, recorded with size 0.
    const std::size_t n = size == 0 ? 1 : static_cast<std::size_t>(size);
    void* block = zeroed ? std::calloc(n, 1) : std::malloc(n);
    if (block == nullptr) return nullptr;
    try {
        Blocks().emplace(block, static_cast<std::size_t>(size));
    } catch (...) {
        // A block missing from the table could never be freed through Free, so it is given back at
        // once.
        std::free(block);
        return nullptr;
    }
    return block;
}

std::size_t SizeOf(const void* block) {
    auto it = Blocks().find(block);
    return it != Blocks().end() ? it->second : 0;
}

bool Free(void* block) {
    // The entry goes before the memory does, so a second Free of the same pointer finds nothing
    // and returns false.
    if (block == nullptr || Blocks().erase(block) == 0) return false;
    std::free(block);
    return true;
}

void FreeAll() {
    for (auto& [block, size] : Blocks()) std::free(const_cast<void*>(block));
    Blocks().clear();
}

std::size_t LiveBlocks() { return Blocks().size(); }

}  // namespace editor::host_memory
