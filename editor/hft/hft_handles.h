// HFT handles are the addresses of the host's HftTable objects.
#pragma once

#include "annotix/host_types.h"
#include "hft/extension_hfts.h"

namespace editor {

inline HFT ToHandle(HftTable* table) { return reinterpret_cast<HFT>(table); }
inline HftTable* FromHandle(HFT handle) { return reinterpret_cast<HftTable*>(handle); }

}  // namespace editor
