// Modules that come with the editor and are loaded by internal name
// (PluginLoad), linked into the program.
#pragma once

#include <span>
#include <string_view>

#include "annotix/handshake.h"

namespace editor {

struct SiblingModule {
    const char* internalName;
    PlugInMainProc plugInMain;
    GetPluginSdkVersionProc sdkVersion;
};

std::span<const SiblingModule> SiblingModules();
const SiblingModule* FindSiblingModule(std::string_view internalName);

}  // namespace editor
