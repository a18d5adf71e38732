// Loading modules: the host's side of the two-stage handshake.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

#include "app/application.h"

namespace editor {
namespace {

// What the module hands over during the handshake, gathered before the
// module record exists.
struct Handshake {
    // Set by the module during the first stage. Connect gives up with NoHandshakeCallback if it is
    // still null once that stage returns.
    PluginHandshakeProc callback = nullptr;
    uint32_t sdkVersion = 0;
    std::string sdkVersionText;
    std::string internalName;
    std::u16string displayName;
    PluginBoolProc exportHfts = nullptr;
    PluginBoolProc init = nullptr;
    PluginBoolProc unload = nullptr;
    bool hasUi = false;
    UICallbacks ui{};
    // RegisterUiCallbacks returns nothing to the module, so a size mismatch is remembered here
    // with the size it gave, and Connect turns it into an error after the second stage.
    bool badUi = false;
    uint32_t badUiSize = 0;
};

// The context is the hostContext that Connect puts in both data blocks. It points at a local of
// Connect, so the registration functions may be called only while Connect is running.
Handshake& From(void* context) { return *static_cast<Handshake*>(context); }

void SetHandshakeCallback(void* context, PluginHandshakeProc proc) { From(context).callback = proc; }

void SetSdkVersion(void* context, uint32_t version) { From(context).sdkVersion = version; }

void SetSdkVersionText(void* context, const char* text) {
    // An exception must not travel into the module's code. If the copy cannot be allocated, the
    // text stays as it was.
    try {
        From(context).sdkVersionText = text != nullptr ? text : "";
    } catch (...) {}
}

void RegisterNames(void* context, const char* internalName, const char16_t* displayName) {
    try {
        // An empty or null internal name is no error here: Connect then uses its fallback name.
        From(context).internalName = internalName != nullptr ? internalName : "";
        From(context).displayName = displayName != nullptr ? displayName : u"";
    } catch (...) {}
}

void RegisterExportHfts(void* context, PluginBoolProc proc) { From(context).exportHfts = proc; }
void RegisterInit(void* context, PluginBoolProc proc) { From(context).init = proc; }
void RegisterUnload(void* context, PluginBoolProc proc) { From(context).unload = proc; }

// Null leaves hasUi false, and the module loads without interface callbacks. A block of the wrong
// size fails the whole load, even if a good one is registered as well, because badUi is not reset.
void RegisterUiCallbacks(void* context, const UICallbacks* callbacks) {
    Handshake& hs = From(context);
    if (callbacks == nullptr) return;
    // Read the size alone first: a block of another layout must not be copied.
    uint32_t size = 0;
    std::memcpy(&size, callbacks, sizeof size);
    if (size != sizeof(UICallbacks)) {
        hs.badUi = true;
        hs.badUiSize = size;
        return;
    }
    std::memcpy(&hs.ui, callbacks, sizeof(UICallbacks));
    hs.hasUi = true;
}

// The longest result, "0xFFFFFFFF", takes ten characters and the terminator, so sixteen bytes are
// enough.
std::string Hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

// Replaces control characters, line breaks among them, so that a path or module name cannot split
// a message. The cast inside matters: where char is signed, bytes from 0x80 up would compare as
// negative and UTF-8 text would turn into question marks.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return text;
}

// Builds "subject: description (detail)", leaving out the brackets when there is no detail. The
// result's module is not set here.
ModuleLoadResult Failure(ModuleLoadError error, const std::string& subject, const std::string& detail = {}) {
    ModuleLoadResult result;
    result.error = error;
    result.message = OneLine(subject) + ": " + Describe(error);
    if (!detail.empty()) result.message += " (" + OneLine(detail) + ")";
    return result;
}

// std::atexit takes a plain function without arguments, hence this wrapper.
void UnloadAllAtExit() { Application::Instance().UnloadAllModules(); }

}  // namespace

// The switch has no default, so a compiler can warn when an enumerator is added without a text.
// Values outside the enumeration reach the return at the end.
const char* Describe(ModuleLoadError error) {
    switch (error) {
        case ModuleLoadError::None: return "loaded";
        case ModuleLoadError::FileNotFound: return "no such module file";
        case ModuleLoadError::OpenFailed: return "cannot be loaded as a module";
        case ModuleLoadError::MissingEntryPoint: return "the module lacks an entry point";
        case ModuleLoadError::EntryPointFailed: return "the module's PlugInMain failed";
        case ModuleLoadError::WrongHandshakeVersion: return "the module speaks another handshake version";
        case ModuleLoadError::NoConnectFunction: return "the module gave no connection function";
        case ModuleLoadError::ConnectRefused: return "the module refused to connect";
        case ModuleLoadError::NoHandshakeCallback: return "the module registered no handshake callback";
        case ModuleLoadError::HandshakeRefused: return "the module refused the handshake";
        case ModuleLoadError::BadUiCallbacks: return "the module's interface callbacks are malformed";
        case ModuleLoadError::AlreadyLoaded: return "a module of that name is already loaded";
        case ModuleLoadError::ExportFailed: return "the module failed to export its tables";
        case ModuleLoadError::InitFailed: return "the module failed to initialise";
    }
    return "unknown error";
}

// False means the module has no such callback, not that the callback failed. The scope lasts until
// the function returns, so the callback runs inside it.
bool LoadedModule::RebuildRibbon() {
    if (!hasUi_ || ui_.rebuildRibbon == nullptr) return false;
    Application::ModuleScope scope(pluginId_);
    ui_.rebuildRibbon();
    return true;
}

bool LoadedModule::UiIdle() {
    if (!hasUi_ || ui_.uiIdle == nullptr) return false;
    Application::ModuleScope scope(pluginId_);
    ui_.uiIdle();
    return true;
}

ModuleLoadResult Application::LoadModule(const std::filesystem::path& path) {
    std::error_code ec;
    // Always a path with a separator: a bare name would make dlopen search
    // the library path instead of opening the file meant.
    const std::filesystem::path file = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return Failure(ModuleLoadError::FileNotFound, path.string(), ec.message());
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted and a dangling one
    // counts as not found.
    if (::stat(file.c_str(), &st) != 0) return Failure(ModuleLoadError::FileNotFound, file.string());
    if (!S_ISREG(st.st_mode)) return Failure(ModuleLoadError::OpenFailed, file.string(), "not a regular file");

    ::dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call. RTLD_LOCAL
    // keeps the module's symbols from resolving those of libraries loaded later; modules all
    // export the same entry point names.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        return Failure(ModuleLoadError::OpenFailed, file.string(), why != nullptr ? why : "");
    }
    // A library that is loaded already comes back with the same handle; its
    // code must not be connected a second time.
    for (const auto& m : modules_)
        if (m->library_ == library) {
            ::dlclose(library);
            // The dlclose above gives back only the reference this dlopen added. The module loaded
            // earlier still holds its own, so its code stays mapped.
            return Failure(ModuleLoadError::AlreadyLoaded, file.string(), m->InternalName());
        }
    auto plugInMain = reinterpret_cast<PlugInMainProc>(::dlsym(library, annotix_sdk::kPlugInMainSymbol));
    auto sdkVersion = reinterpret_cast<GetPluginSdkVersionProc>(::dlsym(library, annotix_sdk::kSdkVersionSymbol));
    if (plugInMain == nullptr || sdkVersion == nullptr) {
        ::dlclose(library);
        return Failure(ModuleLoadError::MissingEntryPoint, file.string(),
                       std::string("no ") +
                           (plugInMain == nullptr ? annotix_sdk::kPlugInMainSymbol : annotix_sdk::kSdkVersionSymbol));
    }
    // The fallback name is the file name without its last extension: "/m/tool.so" gives "tool".
    // Connect never closes the library. On failure it is closed here, after Connect has dropped
    // whatever pointed into it; on success the record keeps the handle for UnloadModule.
    ModuleLoadResult result = Connect(plugInMain, sdkVersion, file.stem().string(), file, library);
    if (!result) ::dlclose(library);
    return result;
}

// For entry points already in the process. There is no library handle, so nothing is closed on
// failure or unload, and with an empty path the messages name the module by `name`.
ModuleLoadResult Application::LoadModule(PlugInMainProc plugInMain, GetPluginSdkVersionProc sdkVersion,
                                         const std::string& name) {
    if (plugInMain == nullptr || sdkVersion == nullptr)
        return Failure(ModuleLoadError::MissingEntryPoint, name,
                       std::string("no ") +
                           (plugInMain == nullptr ? annotix_sdk::kPlugInMainSymbol : annotix_sdk::kSdkVersionSymbol));
    return Connect(plugInMain, sdkVersion, name, {}, nullptr);
}

// Runs the entry point, both handshake stages, the table export and the initialisation, in that
// order, stopping at the first failure. `library` may be null and stays the caller's to close
// unless the result is a success.
ModuleLoadResult Application::Connect(PlugInMainProc plugInMain, GetPluginSdkVersionProc sdkVersion,
                                      const std::string& fallbackName, const std::filesystem::path& path,
                                      void* library) {
    const std::string subject = path.empty() ? fallbackName : path.string();

    uint32_t version = 0;
    void* function = nullptr;
    // No plugin id exists yet, so failures up to the connection function need no Forget and return
    // Failure directly.
    if (!plugInMain(&version, &function)) return Failure(ModuleLoadError::EntryPointFailed, subject);
    if (version != annotix_sdk::kHandshakeVersion)
        return Failure(ModuleLoadError::WrongHandshakeVersion, subject,
                       Hex(version) + ", expected " + Hex(annotix_sdk::kHandshakeVersion));
    if (function == nullptr) return Failure(ModuleLoadError::NoConnectFunction, subject);
    auto connect = reinterpret_cast<ConnectToHostProc>(function);
    const char* exported = sdkVersion();

    // From here on each failure must go through `fail`, or the id and anything registered under it
    // would outlive the attempt.
    const uint64_t id = manager_.IssuePluginId();
    // Whatever the module managed to register before failing goes with it.
    auto fail = [&](ModuleLoadError error, const std::string& detail = {}) {
        Forget(id);
        return Failure(error, subject, detail);
    };

    // Collects what both stages register. No record is made until the module has passed them, so a
    // refusal leaves nothing of it in modules_.
    Handshake hs;
    HostHandshakeData host{};
    host.size = sizeof host;
    host.hostContext = &hs;
    host.hftManager = manager_.Record();
    host.pluginId = id;
    host.SetHandshakeCallback = &SetHandshakeCallback;
    host.SetSdkVersion = &SetSdkVersion;
    host.SetSdkVersionText = &SetSdkVersionText;
    {
        ModuleScope scope(id);
        if (!connect(annotix_sdk::kHandshakeVersion, &host)) return fail(ModuleLoadError::ConnectRefused);
    }
    if (hs.callback == nullptr) return fail(ModuleLoadError::NoHandshakeCallback);

    PluginHandshakeData plugin{};
    plugin.size = sizeof plugin;
    plugin.hostContext = &hs;
    plugin.RegisterNames = &RegisterNames;
    plugin.RegisterExportHftsProc = &RegisterExportHfts;
    plugin.RegisterUiCallbacks = &RegisterUiCallbacks;
    plugin.RegisterInitProc = &RegisterInit;
    plugin.RegisterUnloadProc = &RegisterUnload;
    {
        ModuleScope scope(id);
        if (!hs.callback(annotix_sdk::kHandshakeVersion, &plugin)) return fail(ModuleLoadError::HandshakeRefused);
    }
    // Checked only now because the module may register its callbacks at any time during the second
    // stage.
    if (hs.badUi)
        return fail(ModuleLoadError::BadUiCallbacks,
                    "size " + std::to_string(hs.badUiSize) + ", expected " + std::to_string(sizeof(UICallbacks)));
    std::string name = hs.internalName.empty() ? fallbackName : hs.internalName;
    // Must come before the record is added, or the search would find the new module itself. Forget
    // erases by id, so the module that already has the name is untouched.
    if (FindModule(name) != nullptr) return fail(ModuleLoadError::AlreadyLoaded, name);

    auto record = std::make_unique<LoadedModule>();
    record->pluginId_ = id;
    record->internalName_ = std::move(name);
    record->displayName_ = std::move(hs.displayName);
    record->path_ = path;
    record->library_ = library;
    record->sdkVersion_ = hs.sdkVersion;
    record->sdkVersionText_ = std::move(hs.sdkVersionText);
    record->exportedSdkVersion_ = exported != nullptr ? exported : "";
    record->exportHfts_ = hs.exportHfts;
    record->init_ = hs.init;
    record->unload_ = hs.unload;
    record->hasUi_ = hs.hasUi;
    record->ui_ = hs.ui;
    // The record is held by unique_ptr, so this address stays good when modules_ grows. A failure
    // below erases the record, and `module` must not be used after that.
    LoadedModule* module = record.get();
    // Added before the module's procedures run, so FindModule already finds it during export and
    // initialisation.
    modules_.push_back(std::move(record));

    {
        ModuleScope scope(id);
        // Tables are exported before initialisation, and a procedure that was not registered
        // counts as success. A failure in either drops the record without calling the unload
        // procedure.
        if (module->exportHfts_ != nullptr && !module->exportHfts_()) return fail(ModuleLoadError::ExportFailed);
        if (module->init_ != nullptr && !module->init_()) return fail(ModuleLoadError::InitFailed);
    }

    // Registered after the module's own exit code, so it runs before the
    // module's static objects are destroyed.
    static bool exitHandler = false;
    // Exit handlers run in reverse order of registration, so each library needs a new one, later
    // than its own. With A and then B loaded, the handler added after B runs first and unloads
    // both; the one added after A then finds an empty list. Modules without a library need just
    // one registration.
    if (library != nullptr || !exitHandler) {
        std::atexit(&UnloadAllAtExit);
        exitHandler = true;
    }

    ModuleLoadResult result;
    result.module = module;
    return result;
}

// Also used for an id that has no record yet, in which case the erase removes nothing. The record
// goes last, and pointers to it are invalid afterwards.
void Application::Forget(uint64_t pluginId) {
    if (ribbon_) ribbon_->UnbindOwner(pluginId);
    hfts_->UnpublishOwner(pluginId);
    manager_.RevokePluginId(pluginId);
    std::erase_if(modules_, [pluginId](const auto& m) { return m->PluginId() == pluginId; });
}

bool Application::UnloadModule(LoadedModule* module) {
    // Compares addresses only, so a pointer that is no longer in the list gives false without
    // being dereferenced.
    auto it = std::find_if(modules_.begin(), modules_.end(), [module](const auto& m) { return m.get() == module; });
    if (it == modules_.end()) return false;
    // Both values are copied out because Forget destroys the record they come from.
    const uint64_t id = module->PluginId();
    void* library = module->library_;
    if (module->unload_ != nullptr) {
        ModuleScope scope(id);
        // The answer is ignored: the module is removed whatever it returns.
        module->unload_();
    }
    Forget(id);
    // Must stay last. Bindings, tables and the record can hold pointers into the library's code,
    // and Forget has to drop them before it may be unmapped.
    if (library != nullptr) ::dlclose(library);
    return true;
}

void Application::UnloadAllModules() {
    // Last loaded, first unloaded: a module may rely on one loaded before it.
    while (!modules_.empty()) UnloadModule(modules_.back().get());
}

// Exact, case-sensitive match. Connect refuses a second module of the same name, so there is one
// match at most.
LoadedModule* Application::FindModule(const std::string& internalName) const {
    for (const auto& m : modules_)
        if (m->InternalName() == internalName) return m.get();
    return nullptr;
}

}  // namespace editor
