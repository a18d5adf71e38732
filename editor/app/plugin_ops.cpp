// Table 275: modules by internal name.
#include "app/application.h"
#include "app/sibling_modules.h"
#include "hft/host_ops.h"
#include "text/unicode.h"

namespace editor::ops {

// Gives 1 for a module that is loaded already, without loading it again, and 0 for a null name, a
// name that is not in the sibling table or a failed load.
int32_t PluginLoad(const char16_t* name) {
    if (name == nullptr) return 0;
    const std::string internal = Utf16ToUtf8(name);
    Application& app = Application::Instance();
    if (app.FindModule(internal) != nullptr) return 1;
    const SiblingModule* sibling = FindSiblingModule(internal);
    if (sibling == nullptr) return 0;
    ModuleLoadResult r = app.LoadModule(sibling->plugInMain, sibling->sdkVersion, sibling->internalName);
    // The module might announce another name than the table's.
    return r && app.FindModule(internal) != nullptr ? 1 : 0;
}

// The name is compared as given, without the UTF-16 conversion PluginLoad needs.
int32_t PluginIsLoaded(const char* name) {
    return name != nullptr && Application::Instance().FindModule(name) != nullptr ? 1 : 0;
}

}  // namespace editor::ops
