// Host memory (MemAlloc): buffers a module fills and hands over to the
// host, which then frees them. Every block is tracked, so the host frees
// only what it gave out and never reads past a block's end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace editor::host_memory {

// The largest block handed out; larger requests get null.
constexpr uint64_t kMaxBlock = uint64_t{1} << 31;

void* Allocate(uint64_t size, bool zeroed);
// The size of a live block; 0 for anything else.
std::size_t SizeOf(const void* block);
// Frees a live block; false (nothing freed) for anything else.
bool Free(void* block);
// Frees every block never handed over (the editor's reset).
void FreeAll();
std::size_t LiveBlocks();

}  // namespace editor::host_memory
