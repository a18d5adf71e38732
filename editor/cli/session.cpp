#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "marked/marked_source.h"
#include "winsys/winsys.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleFile = "libannotix.so";
constexpr std::size_t kShownWarnings = 10;

// The plug-in folder of the installed tree the command belongs to.
fs::path PluginFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ((ec ? fs::current_path() : self.parent_path()) / ANNOTIX_PLUGIN_FOLDER).lexically_normal();
}

editor::HostOptions HostOptionsFor(const Arguments& args) {
    editor::HostOptions options = editor::HostOptions::FromEnvironment();
    if (args.language) options.language = *args.language;
    if (args.configDir) options.configDir = *args.configDir;
    options.oldRibbon = args.oldRibbon;
    options.rightToLeft = args.rightToLeft;
    return options;
}

// The password from the options or the environment; nothing, with an
// error message, when a password file cannot be read.
std::optional<std::string> Password(const Arguments& args, std::string& error) {
    if (args.password) return *args.password;
    if (args.passwordFile) {
        std::ifstream in(*args.passwordFile);
        std::string line;
        if (!in || (!std::getline(in, line) && !in.eof())) {
            error = "cannot read the password file " + *args.passwordFile;
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    if (const char* env = std::getenv("ANNOTIX_PASSWORD")) return std::string(env);
    return std::string();
}

int StatusFor(editor::PdfOpenStatus status) {
    using editor::PdfOpenStatus;
    switch (status) {
        case PdfOpenStatus::Ok: return kExitOk;
        case PdfOpenStatus::MissingFile:
        case PdfOpenStatus::NotRegularFile:
        case PdfOpenStatus::Unreadable: return kExitInputMissing;
        case PdfOpenStatus::EmptyFile:
        case PdfOpenStatus::NotPdf: return kExitNotPdf;
        case PdfOpenStatus::Damaged: return kExitDamaged;
        case PdfOpenStatus::PasswordRequired:
        case PdfOpenStatus::WrongPassword: return kExitPassword;
    }
    return kExitFailure;
}

}  // namespace

void Error(const std::string& message) { std::fprintf(stderr, "annotix: %s\n", message.c_str()); }

int UsageError(const std::string& message) {
    Error(message);
    std::fprintf(stderr, "Try 'annotix --help'.\n");
    return kExitUsage;
}

Session::Session(const Arguments& args) : args_(args), app_(editor::Application::Instance()) {
    app_.Reset(HostOptionsFor(args));
    // Message boxes of the dialogs reach the user as lines on standard error.
    winsys::HeadlessBackend::Instance().SetMessagePrefix(u"annotix: ");
}

Session::~Session() {
    app_.UnloadAllModules();
    app_.RemoveTempFolder();
}

std::optional<int> Session::LoadModule(editor::LoadedModule** module) {
    const fs::path folder = args_.pluginsDir ? fs::path(*args_.pluginsDir) : PluginFolder();
    const fs::path path = folder / kModuleFile;
    editor::ModuleLoadResult loaded = app_.LoadModule(path);
    if (!loaded) {
        Error(loaded.message.empty() ? "cannot load the comment module " + path.string() : loaded.message);
        return kExitModule;
    }
    if (module) *module = loaded.module;
    return std::nullopt;
}

std::optional<int> Session::OpenDocument(const std::string& file) {
    std::string error;
    std::optional<std::string> password = Password(args_, error);
    if (!password) {
        Error(error);
        return kExitUsage;
    }
    password_ = *password;
    editor::DocumentOpenResult opened = app_.OpenDocument(file, *password);
    document_ = opened.document;
    if (!opened) {
        for (std::size_t i = 0; i < opened.warnings.size() && i < kShownWarnings; ++i)
            Error("warning: " + opened.warnings[i]);
        Error(opened.message);
        return StatusFor(opened.status);
    }
    ShowNewWarnings();
    return std::nullopt;
}

void Session::OfferMarkedText() { app_.SetMarkedTextSource(std::make_unique<editor::PopplerMarkedText>(password_)); }

void Session::ShowNewWarnings() {
    if (!document_ || !document_->Pdf()) return;
    editor::PdfDocument& pdf = *document_->Pdf();
    pdf.CollectWarnings();
    const std::size_t total = pdf.WarningCount();
    if (total <= warningsShown_) return;
    const auto& kept = pdf.Warnings();
    std::size_t shown = 0;
    for (std::size_t i = warningsShown_; i < kept.size() && shown < kShownWarnings; ++i, ++shown)
        Error("warning: " + kept[i]);
    if (total - warningsShown_ > shown)
        Error(std::to_string(total - warningsShown_ - shown) + " more warnings about " + pdf.Path().string());
    warningsShown_ = total;
}

}  // namespace cli
