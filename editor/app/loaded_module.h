// A module the editor has loaded, and how loading one can fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "annotix/handshake.h"

namespace editor {

enum class ModuleLoadError {
    None,
    FileNotFound,
    OpenFailed,             // not a loadable shared library
    MissingEntryPoint,      // PlugInMain or the SDK version function
    EntryPointFailed,       // PlugInMain returned false
    WrongHandshakeVersion,  // PlugInMain gave another version than 0x10000
    NoConnectFunction,      // PlugInMain gave no function
    ConnectRefused,         // ConnectToHost returned false
    NoHandshakeCallback,    // ConnectToHost registered none
    HandshakeRefused,       // the handshake callback returned false
    BadUiCallbacks,         // the UICallbacks block is not 80 bytes
    AlreadyLoaded,          // a module of that internal name is loaded
    ExportFailed,           // ExportHFTs returned false
    InitFailed,             // InitPlugin returned false
};

const char* Describe(ModuleLoadError error);

class LoadedModule {
public:
    uint64_t PluginId() const { return pluginId_; }
    const std::string& InternalName() const { return internalName_; }
    const std::u16string& DisplayName() const { return displayName_; }
    // Empty for a module linked into the program.
    const std::filesystem::path& Path() const { return path_; }
    // What the module announced in the handshake.
    uint32_t SdkVersion() const { return sdkVersion_; }
    const std::string& SdkVersionText() const { return sdkVersionText_; }
    // What its exported SDK version function answers.
    const std::string& ExportedSdkVersion() const { return exportedSdkVersion_; }

    PluginBoolProc ExportHftsProc() const { return exportHfts_; }
    PluginBoolProc InitProc() const { return init_; }
    PluginBoolProc UnloadProc() const { return unload_; }
    bool HasUiCallbacks() const { return hasUi_; }
    const UICallbacks& UiCallbacks() const { return ui_; }

    // Call the module's slots; false when the module left the slot empty.
    bool RebuildRibbon();
    bool UiIdle();

private:
    friend class Application;

    uint64_t pluginId_ = 0;
    std::string internalName_;
    std::u16string displayName_;
    std::filesystem::path path_;
    void* library_ = nullptr;  // dlopen handle; null for a linked module
    uint32_t sdkVersion_ = 0;
    std::string sdkVersionText_;
    std::string exportedSdkVersion_;
    PluginBoolProc exportHfts_ = nullptr;
    PluginBoolProc init_ = nullptr;
    PluginBoolProc unload_ = nullptr;
    bool hasUi_ = false;
    UICallbacks ui_{};
};

struct ModuleLoadResult {
    ModuleLoadError error = ModuleLoadError::None;
    std::string message;  // one line; empty on success
    LoadedModule* module = nullptr;
    explicit operator bool() const { return error == ModuleLoadError::None; }
};

}  // namespace editor
