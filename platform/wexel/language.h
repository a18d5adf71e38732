// The user interface language.
#pragma once

#include <string>

#include "wexel/wexel_export.h"

namespace Wexel {

// language: "<lang>_<REGION>" as the host names it, e.g. "en_US", "de_DE".
// With reload, every context whose strings are loaded is loaded again in the
// new language. Initially "en_US".
WEXEL_API void SetCurrentLanguage(const std::u16string& language, bool reload);
WEXEL_API std::u16string GetCurrentLanguage();

}  // namespace Wexel
