#pragma once

#include <cstdint>

namespace contract {

// Whether the editor serves host operation (table, entry).
bool EditorServes(int32_t table, int32_t entry);

}  // namespace contract
