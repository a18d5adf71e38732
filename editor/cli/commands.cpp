#include "cli/commands.h"


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/application.h"
#include "cli/arguments.h"

#ifndef ANNOTIX_EDITOR_VERSION
#define ANNOTIX_EDITOR_VERSION "0.0.0"
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleFile = "libannotix.so";
constexpr std::size_t kShownWarnings = 10;

const char* const kHelp =
    "Usage: annotix [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Opens a PDF file in the editor, loads the comment module and runs one of\n"
    "its commands. The input file is never written.\n"
    "\n"
    "Commands:\n"
    "  commands FILE.pdf     list the ribbon buttons the module binds, with whether\n"
    "                        each is enabled for FILE\n"
    "  --version             print the editor's version and the module's SDK version\n"
    "  --help                print this text\n"
    "\n"
    "Options (before or after the command):\n"
    "  --lang CODE           interface language: en, de, fr, es, it, nl, da, ja, ko,\n"
    "                        zh_CN, zh_TW (default: from the locale)\n"
    "  --config-dir DIR      where preferences live (default: $XDG_CONFIG_HOME/annotix)\n"
    "  --old-ribbon          the editor's older ribbon layout (one summary button)\n"
    "  --rtl                 a right-to-left interface layout\n"
    "  --password PW         password of an encrypted input (other local users can\n"
    "                        see it in the process list; prefer the two below)\n"
    "  --password-file FILE  read the password from the first line of FILE\n"
    "                        (without either, $ANNOTIX_PASSWORD is used when set)\n"
    "  --plugins DIR         load libannotix.so from DIR instead of beside annotix\n"
    "\n"
    "Exit statuses:\n"
    "  0  success\n"
    "  1  unexpected failure\n"
    "  2  wrong command line\n"
    "  3  the input file is missing or cannot be read\n"
    "  4  the input file is empty or not a PDF file\n"
    "  5  the input file is damaged beyond repair\n"
    "  6  the input file is encrypted and the password is missing or wrong\n"
    "  7  the comment module cannot be found or loaded\n";

void Error(const std::string& message) { std::fprintf(stderr, "annotix: %s\n", message.c_str()); }

int UsageError(const std::string& message) {
    Error(message);
    std::fprintf(stderr, "Try 'annotix --help'.\n");
    return kExitUsage;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

fs::path ModulePath(const Arguments& args) {
    const fs::path folder = args.pluginsDir ? fs::path(*args.pluginsDir) : ExecutableFolder();
    return folder / kModuleFile;
}

editor::HostOptions HostOptionsFor(const Arguments& args) {
    editor::HostOptions options = editor::HostOptions::FromEnvironment();
    if (args.language) options.language = *args.language;
    if (args.configDir) options.configDir = *args.configDir;
    options.oldRibbon = args.oldRibbon;
    options.rightToLeft = args.rightToLeft;
    return options;
}

// The password from the options or the environment; nullopt with an error
// message when a password file cannot be read.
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

void ShowWarnings(const std::vector<std::string>& warnings) {
    for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i)
        Error("warning: " + warnings[i]);
    if (warnings.size() > kShownWarnings)
        Error("warning: " + std::to_string(warnings.size() - kShownWarnings) + " more warnings");
}

// The editor with the module loaded, as after start-up; unloads the module
// when it goes out of scope.
class Session {
public:
    explicit Session(const Arguments& args) : app_(editor::Application::Instance()) {
        app_.Reset(HostOptionsFor(args));
    }
    ~Session() { app_.UnloadAllModules(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the module; on failure reports it and gives the exit status.
    std::optional<int> LoadModule(const Arguments& args, editor::LoadedModule** module = nullptr) {
        const fs::path path = ModulePath(args);
        editor::ModuleLoadResult loaded = app_.LoadModule(path);
        if (!loaded) {
            Error(loaded.message.empty() ? "cannot load the comment module " + path.string()
                                         : loaded.message);
            return kExitModule;
        }
        if (module) *module = loaded.module;
        return std::nullopt;
    }

    std::optional<int> OpenDocument(const Arguments& args, const std::string& file) {
        std::string error;
        std::optional<std::string> password = Password(args, error);
        if (!password) {
            Error(error);
            return kExitUsage;
        }
        editor::DocumentOpenResult opened = app_.OpenDocument(file, *password);
        ShowWarnings(opened.warnings);
        if (!opened) {
            Error(opened.message);
            return StatusFor(opened.status);
        }
        return std::nullopt;
    }

    editor::Application& App() { return app_; }

private:
    editor::Application& app_;
};

int RunVersion(const Arguments& args) {
    std::printf("annotix %s (Annotix editor)\n", ANNOTIX_EDITOR_VERSION);
    Session session(args);
    editor::LoadedModule* module = nullptr;
    if (auto failed = session.LoadModule(args, &module)) return *failed;
    std::printf("module %s: SDK version %s\n", module->InternalName().c_str(),
                module->ExportedSdkVersion().c_str());
    return kExitOk;
}

int RunCommands(const Arguments& args) {
    if (args.operands.size() != 1 || args.operands[0].rfind("-", 0) == 0)
        return UsageError(args.operands.empty() ? "commands needs a PDF file"
                                                : "commands takes one PDF file and no options of its own");
    Session session(args);
    if (auto failed = session.LoadModule(args)) return *failed;
    if (auto failed = session.OpenDocument(args, args.operands[0])) return *failed;
    for (const auto& command : session.App().RibbonCommands())
        std::printf("%s\t%s\n", command.name.c_str(), command.enabled ? "enabled" : "disabled");
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& words) {
    ParseResult parsed = ParseArguments(words);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const Arguments& args = parsed.arguments;
    if (args.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (args.version) return RunVersion(args);
    if (args.command.empty()) return UsageError("no command given");
    if (args.command == "commands") return RunCommands(args);
    return UsageError("unknown command " + args.command);
}

}  // namespace cli
