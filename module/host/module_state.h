// State that lives for the whole run of the module, set once and kept until
// unload.
#pragma once

#include "annotix/host_types.h"

namespace annotix {

struct ModuleState {
    LangHandle language = nullptr;  // the module's own resources, from InitPlugin
    HFT extensionHft = nullptr;     // the table published by ExportHFTs
    HFT docProcessHft = nullptr;    // the sibling page-label module's table, once found
};

ModuleState& GetModuleState();

}  // namespace annotix
