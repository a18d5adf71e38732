// The editor as the module's host. Host operations are free functions, so
// they reach the one process-wide Application through Instance().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "annotix/handshake.h"
#include "app/languages.h"
#include "app/lang_module.h"
#include "app/loaded_module.h"
#include "app/marked_text.h"
#include "app/ribbon.h"
#include "app/view_document.h"
#include "hft/extension_hfts.h"
#include "hft/handle_table.h"
#include "hft/hft_manager.h"
#include "hft/registry.h"
#include "pdf/pdf_document.h"

namespace winsys {
class Window;
}

namespace editor {

struct HostOptions {
    std::string language = "en";  // a host language code or a locale name ("de_DE.UTF-8")
    std::filesystem::path configDir{};
    std::filesystem::path tempDir{};  // empty: the private folder of the user
    bool oldRibbon = false;           // one summary button instead of PDF and CSV
    bool rightToLeft = false;
    bool withoutUi = false;

    // Language from LC_ALL / LC_MESSAGES / LANG; configDir from
    // $XDG_CONFIG_HOME/annotix or ~/.config/annotix.
    static HostOptions FromEnvironment();
};

struct DocumentOpenResult {
    ViewDocument* document = nullptr;
    PdfOpenStatus status = PdfOpenStatus::Ok;
    std::string message;                // one line; empty on success
    std::vector<std::string> warnings;  // qpdf's, the first PdfDocument::kMaxWarnings
    std::size_t warningCount = 0;       // all of them
    explicit operator bool() const { return document != nullptr; }
};

struct DialogTranslation {
    LangHandle handle;
    HostWindow dialog;
    int32_t templateId;
};

class Application {
public:
    static Application& Instance();

    // Unloads every module, closes every document and starts again with the
    // options; the served operations stay.
    void Reset(HostOptions options = HostOptions::FromEnvironment());

    const HostOptions& Options() const { return options_; }
    const HostLanguage& Language() const { return *language_; }

    const Registry& Ops() const { return registry_; }
    HftManager& Manager() { return manager_; }
    ExtensionHfts& Hfts() { return *hfts_; }

    // The plug-in id of the module whose code is running now (0: none), so
    // that what it registers can be taken back when it goes.
    uint64_t CurrentPluginId() const { return callStack_.empty() ? 0 : callStack_.back(); }
    class ModuleScope {
    public:
        explicit ModuleScope(uint64_t pluginId);
        ~ModuleScope();
        ModuleScope(const ModuleScope&) = delete;
        ModuleScope& operator=(const ModuleScope&) = delete;
    };

    // ---- modules
    // dlopen()s the library and connects to it: PlugInMain, ConnectToHost,
    // the handshake, then ExportHFTs and InitPlugin.
    ModuleLoadResult LoadModule(const std::filesystem::path& path);
    // The same for a module linked into this program.
    ModuleLoadResult LoadModule(PlugInMainProc plugInMain, GetPluginSdkVersionProc sdkVersion, const std::string& name);
    // UnloadPlugin, then the module's ribbon callbacks and tables are
    // dropped and the library closed. False for a module that is not loaded.
    bool UnloadModule(LoadedModule* module);
    void UnloadAllModules();
    LoadedModule* FindModule(const std::string& internalName) const;
    const std::vector<std::unique_ptr<LoadedModule>>& Modules() const { return modules_; }

    // ---- documents
    // Opens the file read-only as a view document and makes it active.
    DocumentOpenResult OpenDocument(const std::filesystem::path& path, const std::string& password = {});
    // Takes the document, makes it active and returns it.
    ViewDocument* AddDocument(std::unique_ptr<ViewDocument> document);
    bool CloseDocument(ViewDocument* document);
    ViewDocument* ActiveDocument() const { return active_; }
    void SetActiveDocument(ViewDocument* document);
    bool IsLive(const ViewDocument* document) const;
    const std::vector<std::unique_ptr<ViewDocument>>& Documents() const { return documents_; }

    // ---- user interface (none of it without a user interface)
    ribbon::Bar* Ribbon() { return ribbon_.get(); }
    void ReplaceRibbon(std::unique_ptr<ribbon::Bar> bar);
    std::vector<ribbon::Bar::Command> RibbonCommands();
    // Runs the element's execute callback; false when there is none or the
    // element is disabled.
    bool ClickRibbon(const std::string& elementName);
    winsys::Window* MainWindow();

    // ---- resources and language (table 21)
    LanguageModule* OpenLanguageModule(ModuleInstance instance);
    bool CloseLanguageModule(LanguageModule* module);
    bool IsLive(const LanguageModule* module) const;
    std::vector<DialogTranslation>& DialogTranslations() { return dialogTranslations_; }

    // ---- the words markups mark (none until a reader is installed)
    MarkedTextSource* MarkedText() { return markedText_.get(); }
    void SetMarkedTextSource(std::unique_ptr<MarkedTextSource> source) { markedText_ = std::move(source); }

    // The module's temporary folder: a private folder of this run of the
    // editor below the user's private temporary folder (temp_folder.h), so
    // that runs side by side never touch each other's files; or
    // HostOptions::tempDir when one is set. Empty when none can be made.
    std::filesystem::path TempFolder();
    // Removes this run's folder and what is left in it; the next
    // TempFolder() makes a new one.
    void RemoveTempFolder();

private:
    Application();

    ModuleLoadResult Connect(PlugInMainProc plugInMain, GetPluginSdkVersionProc sdkVersion,
                             const std::string& fallbackName, const std::filesystem::path& path, void* library);
    void Forget(uint64_t pluginId);

    Registry registry_;
    HftManager manager_;
    std::unique_ptr<MarkedTextSource> markedText_;
    HostOptions options_;
    const HostLanguage* language_;
    std::unique_ptr<ExtensionHfts> hfts_;
    std::vector<uint64_t> callStack_;
    std::vector<std::unique_ptr<LoadedModule>> modules_;
    std::vector<std::unique_ptr<ViewDocument>> documents_;
    ViewDocument* active_ = nullptr;
    std::unique_ptr<ribbon::Bar> ribbon_;
    winsys::Window* mainWindow_ = nullptr;
    HandleTable<LanguageModule> languageModules_;
    std::vector<DialogTranslation> dialogTranslations_;
    std::filesystem::path tempFolder_;
};

}  // namespace editor
