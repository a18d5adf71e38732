#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include <unistd.h>

#include "cli/interrupts.h"
#include "marked/marked_source.h"
#include "win32/output_file.h"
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

// A password file is read up to here: a password is one short line.
constexpr std::size_t kPasswordFileLimit = 1 << 20;

// The first line of a password file ("-": standard input); nothing when it
// cannot be read.
std::optional<std::string> FirstLine(const std::string& file) {
    std::ifstream named;
    if (file != "-") {
        named.open(file, std::ios::binary);
        if (!named) return std::nullopt;
    }
    std::istream& in = file == "-" ? std::cin : named;
    std::string line;
    char c = 0;
    while (line.size() < kPasswordFileLimit && in.get(c) && c != '\n') line += c;
    if (in.bad()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The password from the options or the environment; nothing, after the
// error was reported, when a password file cannot be read.
std::optional<std::string> Password(const Arguments& args) {
    if (args.password) return *args.password;
    if (args.passwordFile) {
        std::optional<std::string> line = FirstLine(*args.passwordFile);
        if (!line)
            FileError(*args.passwordFile == "-" ? "standard input" : *args.passwordFile,
                      "the password file cannot be read");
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

namespace {
bool g_quiet = false;
}

void Error(const std::string& message) { std::fprintf(stderr, "annotix: %s\n", message.c_str()); }

void FileError(const std::string& file, const std::string& what, const std::string& fix) {
    // A dialog's sentence loses its full stop when a fix follows it.
    const bool stop = !fix.empty() && !what.empty() && what.back() == '.';
    Error(file + ": " + (stop ? what.substr(0, what.size() - 1) : what) + (fix.empty() ? "" : ": " + fix));
}

int UsageError(const std::string& message, const std::string& fix) {
    Error(message + (fix.empty() ? "" : ": " + fix));
    std::fprintf(stderr, "Try 'annotix --help'.\n");
    return kExitUsage;
}

void OutputError(const std::string& output, const std::string& what) {
    FileError(output == "-" ? "standard output" : output, what.empty() ? "cannot be written" : what);
}

void SetQuiet(bool quiet) { g_quiet = quiet; }

void Warning(const std::string& message) {
    if (!g_quiet) Error("warning: " + message);
}

void Done(const std::string& line) {
    if (!g_quiet && ::isatty(STDERR_FILENO)) Error(line);
}

void Wrote(const std::string& path) { Done("wrote " + path); }

Session::Session(const Arguments& args) : args_(args), app_(editor::Application::Instance()) {
    app_.Reset(HostOptionsFor(args));
    // Message boxes of the dialogs reach the user as lines on standard error.
    winsys::HeadlessBackend::Instance().SetMessagePrefix(u"annotix: ");
    cleanUp_ = OnInterrupt([] { editor::Application::Instance().RemoveTempFolder(); });
}

Session::~Session() {
    ForgetInterruptCleanUp(cleanUp_);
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
    std::optional<std::string> password = Password(args_);
    if (!password) return kExitUsage;
    if (file == "-" && args_.passwordFile == "-")
        return UsageError("the input and the password cannot both come from standard input");
    fs::path path = file;
    if (file == "-") {
        // Standard input is kept in the private temporary folder while it is open.
        std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        path = app_.TempFolder() / "stdin.pdf";
        std::string error;
        if (app_.TempFolder().empty() || !win32::WriteOutputFile(path, bytes, &error, {.privateFile = true})) {
            FileError("standard input", "cannot be kept in the temporary folder" + (error.empty() ? "" : ": " + error));
            return kExitFailure;
        }
    }
    password_ = *password;
    editor::DocumentOpenResult opened = app_.OpenDocument(path, *password);
    document_ = opened.document;
    if (!opened) {
        for (std::size_t i = 0; i < opened.warnings.size() && i < kShownWarnings; ++i) Warning(opened.warnings[i]);
        std::string message = opened.message;
        if (file == "-" && message.rfind(path.string(), 0) == 0)
            message = "standard input" + message.substr(path.string().size());
        const int status = StatusFor(opened.status);
        if (status == kExitPassword)
            message += args_.password || args_.passwordFile
                           ? ": give the right one with --password-file FILE or ANNOTIX_PASSWORD"
                           : ": give it with --password-file FILE or ANNOTIX_PASSWORD";
        Error(message);
        return status;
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
        Warning(kept[i]);
    if (total - warningsShown_ > shown)
        Warning(std::to_string(total - warningsShown_ - shown) + " more warnings about " + pdf.Path().string());
    warningsShown_ = total;
}

}  // namespace cli
