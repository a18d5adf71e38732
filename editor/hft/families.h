// Each family of host operations registers itself from one function, called
// explicitly: a static registrar would be dropped from a static library.
#pragma once

#include "hft/registry.h"

namespace editor {

void RegisterHftOps(Registry& registry);     // table 0
void RegisterStringOps(Registry& registry);  // tables 17, 18
void RegisterAppOps(Registry& registry);     // table 20
void RegisterLangOps(Registry& registry);    // table 21
void RegisterViewOps(Registry& registry);    // table 26
void RegisterRibbonOps(Registry& registry);  // tables 151 to 154

// Every family the editor serves.
void RegisterAllOps(Registry& registry);

}  // namespace editor
