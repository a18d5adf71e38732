// UI files of a context (dialog layouts, translations).
#pragma once

#include <string>

#include "wexel/wexel_export.h"

namespace Wexel {

// "<root>/<context>/", where root is $WEXEL_UI_DIR when set, else the folder
// "ui" beside this library.
WEXEL_API std::u16string GetUiDirPath(const std::u16string& context);

// Reads a UI file of a context. A file present under the context's folder
// wins; otherwise the file comes from the resource of type "WEXELUI" named by
// its path relative to that folder (e.g. "translations/en.tr") in the loaded
// module registered under the context's name. Relative paths may use '/' or
// '\\'; paths that leave the context's folder are refused.
WEXEL_API bool ReadUiFile(const std::u16string& context, const std::u16string& relativePath, std::string& bytes);
// The same for a path under GetUiDirPath(context).
WEXEL_API bool ReadUiFile(const std::u16string& path, std::string& bytes);

}  // namespace Wexel
