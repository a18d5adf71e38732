#include "app/application.h"

#include "app/services.h"

#include <algorithm>
#include <unistd.h>

#include "app/desktop.h"
#include "app/settings_store.h"
#include "app/temp_folder.h"
#include "app/xml_tree.h"
#include "hft/host_ops.h"
#include "hft/op_faults.h"
#include "pdf/appearances.h"
#include "pdf/host_objects.h"
#include "pdf/spill_file.h"
#include "win32/config_folder.h"
#include "winsys/winsys.h"

namespace editor {
namespace {

constexpr uint32_t kMainWindowStyle = 0x00CF0000;  // overlapped: caption, menu, frame, buttons
constexpr uint32_t kExLayoutRtl = 0x00400000;

}  // namespace

HostOptions HostOptions::FromEnvironment() {
    HostOptions options;
    options.language = LanguageFromEnvironment().code;
    options.configDir = win32::UserConfigFolder();
    return options;
}

Application& Application::Instance() {
    // Never destroyed: modules may still call in from their own exit code.
    static Application* app = new Application;
    return *app;
}

Application::Application() : manager_(registry_), language_(&EnglishLanguage()) {
    RegisterAllOps(registry_);
    winsys::SetShell(&DesktopShell());
    // The stream data of documents the editor makes waits for the save on disk.
    SetSpillFolder([] { return Application::Instance().TempFolder(); });
    Reset();
}

Application::ModuleScope::ModuleScope(uint64_t pluginId) { Application::Instance().callStack_.push_back(pluginId); }

Application::ModuleScope::~ModuleScope() { Application::Instance().callStack_.pop_back(); }

void Application::Reset(HostOptions options) {
    // Streams and bars a module left behind call back into it: release them
    // while its code is still loaded.
    ReleaseServiceObjects();
    UnloadAllModules();
    active_ = nullptr;
    markedText_.reset();
    documents_.clear();
    // What modules made and never freed or attached goes with them.
    ReleaseHostPdfObjects();
    ReleaseXmlTree();
    languageModules_.Clear();
    dialogTranslations_.clear();
    if (mainWindow_ != nullptr) winsys::DestroyWindow(mainWindow_);
    mainWindow_ = nullptr;
    RemoveTempFolder();

    options_ = std::move(options);
    HostOpFaults().Clear();
    // The registry code of every binary in the process (the modules' own
    // copies too) keeps its file beside the editor's settings.
    win32::ShareConfigFolder(options_.configDir);
    language_ = &LanguageForLocale(options_.language);
    hfts_ = std::make_unique<ExtensionHfts>();
    ribbon_ =
        options_.withoutUi ? nullptr : ribbon::Bar::Build({.newLayout = !options_.oldRibbon, .commentPanel = true});
}

// ---- documents

DocumentOpenResult Application::OpenDocument(const std::filesystem::path& path, const std::string& password) {
    DocumentOpenResult result;
    PdfOpenResult opened = PdfDocument::Open(path, password);
    result.status = opened.status;
    result.message = std::move(opened.message);
    if (!opened.document) return result;
    // As a desktop host does, before anything looks at the annotations.
    GenerateMissingAppearances(*opened.document);
    opened.document->CollectWarnings();
    result.warnings = opened.document->Warnings();
    result.warningCount = opened.document->WarningCount();
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    result.document = AddDocument(
        std::make_unique<ViewDocument>(std::move(opened.document), ec ? path : absolute.lexically_normal()));
    return result;
}

ViewDocument* Application::AddDocument(std::unique_ptr<ViewDocument> document) {
    if (!document) return nullptr;
    documents_.push_back(std::move(document));
    active_ = documents_.back().get();
    return active_;
}

bool Application::CloseDocument(ViewDocument* document) {
    auto it =
        std::find_if(documents_.begin(), documents_.end(), [document](const auto& d) { return d.get() == document; });
    if (it == documents_.end()) return false;
    documents_.erase(it);
    if (active_ == document) active_ = documents_.empty() ? nullptr : documents_.back().get();
    return true;
}

void Application::SetActiveDocument(ViewDocument* document) {
    // Null is accepted and leaves no document active; a pointer that is not in the list changes
    // nothing.
    if (document == nullptr || IsLive(document)) active_ = document;
}

bool Application::IsLive(const ViewDocument* document) const {
    return document != nullptr &&
           std::any_of(documents_.begin(), documents_.end(), [document](const auto& d) { return d.get() == document; });
}

// ---- user interface

void Application::ReplaceRibbon(std::unique_ptr<ribbon::Bar> bar) {
    if (!options_.withoutUi) ribbon_ = std::move(bar);
}

std::vector<ribbon::Bar::Command> Application::RibbonCommands() {
    if (!ribbon_) return {};
    std::vector<ribbon::Bar::Command> commands = ribbon_->Commands();
    return commands;
}

bool Application::ClickRibbon(const std::string& elementName) {
    if (!ribbon_) return false;
    ribbon::Element* element = ribbon_->FindElement(elementName);
    if (element == nullptr || element->Execute() == nullptr) return false;
    ModuleScope scope(element->Owner());
    if (!ribbon::Bar::IsEnabled(*element)) return false;
    const SettingsBatch batch;  // a dialog's OK stores its choices one by one
    element->Execute()();
    return true;
}

winsys::Window* Application::MainWindow() {
    if (options_.withoutUi) return nullptr;
    if (mainWindow_ == nullptr || !winsys::IsWindow(mainWindow_))
        mainWindow_ =
            winsys::CreateWindow(nullptr, u"Annotix Editor", kMainWindowStyle, options_.rightToLeft ? kExLayoutRtl : 0);
    return mainWindow_;
}

// ---- resources

LanguageModule* Application::OpenLanguageModule(ModuleInstance instance) {
    if (instance == nullptr) return nullptr;
    return languageModules_.Add(std::make_unique<LanguageModule>(LanguageModule{instance, language_}));
}

bool Application::CloseLanguageModule(LanguageModule* module) { return languageModules_.Destroy(module); }

bool Application::IsLive(const LanguageModule* module) const { return languageModules_.Find(module) != nullptr; }

std::filesystem::path Application::TempFolder() {
    if (!options_.tempDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.tempDir, ec);
        // Trailing slashes are cut but a lone root is kept: "/tmp/x/" becomes "/tmp/x" and "/"
        // stays "/".
        std::string s = options_.tempDir.lexically_normal().string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    // Checked again at each use: the folder may have been removed or
    // replaced since.
    if (tempFolder_.empty() || !IsPrivateDirectory(tempFolder_, ::getuid())) {
        tempFolder_.clear();
        const std::filesystem::path base = PrivateTempFolder();
        if (base.empty()) return {};
        // mkdtemp replaces the six X characters in this string, so for process 4711 the name is
        // "run-4711-" and six characters of its choosing.
        std::string pattern = (base / ("run-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        // On failure tempFolder_ stays empty, and the next call tries again.
        if (::mkdtemp(pattern.data()) != nullptr && IsPrivateDirectory(pattern, ::getuid())) tempFolder_ = pattern;
        // However the run ends, its folder goes with it.
        static const bool removedAtExit = std::atexit([] { Application::Instance().RemoveTempFolder(); }) == 0;
        (void)removedAtExit;
    }
    return tempFolder_;
}

void Application::RemoveTempFolder() {
    if (tempFolder_.empty()) return;
    // Only a folder of ours, as it was made: never through a symbolic link.
    std::error_code ec;
    // If the check fails, whatever is at the path is left alone and only the record of it is
    // dropped.
    if (IsPrivateDirectory(tempFolder_, ::getuid())) std::filesystem::remove_all(tempFolder_, ec);
    tempFolder_.clear();
}

}  // namespace editor
