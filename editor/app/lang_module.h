// A module's resources opened for string loading (table 21).
#pragma once

#include "annotix/host_types.h"
#include "app/languages.h"

namespace editor {

struct LanguageModule {
    ModuleInstance instance;
    const HostLanguage* language;
};

}  // namespace editor
