/*
 * Carries what commands share: the message functions on standard error, the check that standard
 * output took everything, and the Session around the one Application instance. A Session resets
 * the application with the merged options, then LoadModule and OpenDocument each return an exit
 * status on failure or nothing on success, so a caller can pass the status straight on. The
 * password found while opening is kept for OfferMarkedText. The destructor unloads the modules and
 * removes the temporary folder.
 */
#include "cli/session.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "cli/interrupts.h"
#include "cli/memory.h"
#include "marked/marked_source.h"
#include "win32/config_folder.h"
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
    // The link names the running executable, so the plug-ins are found from any working directory.
    // The current folder serves only when the link cannot be read.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ((ec ? fs::current_path() : self.parent_path()) / ANNOTIX_PLUGIN_FOLDER).lexically_normal();
}

// The environment gives the starting values and the command line wins over them. Language and
// configuration folder are replaced only when given, while oldRibbon and rightToLeft are taken
// from the arguments in any case.
editor::HostOptions HostOptionsFor(const Arguments& args) {
    editor::HostOptions options = editor::HostOptions::FromEnvironment();
    if (args.language) options.language = *args.language;
    if (args.configDir) options.configDir = *args.configDir;
    options.oldRibbon = args.oldRibbon;
    options.rightToLeft = args.rightToLeft;
    return options;
}

// The first line of a password file ("-": standard input), at most
// win32::kMaxConfigFileBytes of it; nothing, after the error was reported,
// when it cannot be read. A named file must be a regular one: a FIFO would
// block and a device (/dev/zero) never end.
std::optional<std::string> FirstLine(const std::string& file) {
    std::string line;
    if (file == "-") {
        char c = 0;
        while (line.size() < win32::kMaxConfigFileBytes && std::cin.get(c) && c != '\n') line += c;
        if (std::cin.bad()) {
            FileError("standard input", "the password file cannot be read");
            return std::nullopt;
        }
    } else {
        std::string bytes;
        switch (win32::ReadConfigFile(file, bytes)) {
            case win32::ConfigFileRead::kRead:
            // A file that was cut at the size limit is accepted like a whole one, as only its
            // first line is used.
            case win32::ConfigFileRead::kCut: break;
            case win32::ConfigFileRead::kNotRegular:
                FileError(file, "the password file cannot be read", "not a regular file");
                return std::nullopt;
            case win32::ConfigFileRead::kMissing:
            case win32::ConfigFileRead::kFailed:
                FileError(file, "the password file cannot be read", std::strerror(errno));
                return std::nullopt;
        }
        // Without a line end, find gives npos and substr takes all the bytes.
        line = bytes.substr(0, bytes.find('\n'));
    }
    // A file with Windows line ends leaves "secret\r" here, and the carriage return is no part of
    // the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The password from the options or the environment; nothing, after the
// error was reported, when a password file cannot be read.
std::optional<std::string> Password(const Arguments& args) {
    // The first source that is set wins: the option, then the file, then the environment. With
    // none of them the result is an empty string and not nullopt, because OpenDocument takes
    // nullopt for a failure already reported.
    if (args.password) return *args.password;
    if (args.passwordFile) return FirstLine(*args.passwordFile);
    if (const char* env = std::getenv("ANNOTIX_PASSWORD")) return std::string(env);
    return std::string();
}

// Several causes share a status. Both password results give kExitPassword, which OpenDocument
// tests to add its hint on how to give one.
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
    // For example "a.pdf", "It is locked." and the fix "unlock it" give "annotix: a.pdf: It is
    // locked: unlock it".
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

int PrintedStatus() {
    // A write that failed before this one left its reason in errno.
    const int before = errno;
    const bool flushed = std::fflush(stdout) == 0;
    // The error flag stays set after an earlier printf failed, so a flush that has nothing left to
    // write is not taken for success.
    if (flushed && !std::ferror(stdout)) return kExitOk;
    // A failed flush sets errno itself. When only the flag tells of a failure, the value saved
    // before the flush is the one to go by.
    const int error = flushed ? before : errno;
    if (error == EPIPE) return kExitBrokenPipe;
    OutputError("-", error ? std::string("cannot write: ") + std::strerror(error) : "cannot write");
    return kExitCannotWrite;
}

void SetQuiet(bool quiet) { g_quiet = quiet; }

void Warning(const std::string& message) {
    if (!g_quiet) Error("warning: " + message);
}

void Done(const std::string& line) {
    if (!g_quiet && ::isatty(STDERR_FILENO)) Error(line);
}

void Wrote(const std::string& path) { Done("wrote " + path); }

// args_ is a reference that LoadModule and OpenDocument read later, so the Arguments must outlive
// the Session. The application is one shared instance, and Reset gives it this run's options.
Session::Session(const Arguments& args) : args_(args), app_(editor::Application::Instance()) {
    app_.Reset(HostOptionsFor(args));
    // Message boxes of the dialogs reach the user as lines on standard error.
    winsys::HeadlessBackend::Instance().SetMessagePrefix(u"annotix: ");
    // A run ended by a signal does not reach the destructor, so the folder needs this second way
    // out. The function captures nothing of the Session and asks for the instance again.
    cleanUp_ = OnInterrupt([] { editor::Application::Instance().RemoveTempFolder(); });
}

Session::~Session() {
    // The clean-up is withdrawn first, as the removal is done here. Modules are unloaded before
    // the folder goes, in case one still uses a file in it.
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
    // Settled before the input is touched, so an unreadable password file ends the run before any
    // document is read.
    std::optional<std::string> password = Password(args_);
    if (!password) return kExitUsage;
    if (file == "-" && args_.passwordFile == "-")
        return UsageError("the input and the password cannot both come from standard input");
    fs::path path = file;
    if (file == "-") {
        // Standard input is kept in the private temporary folder while it is open.
        // A read that fails is no end of the file: what came before it would
        // open as a shorter document.
        std::string bytes;
        for (char buffer[1 << 16];;) {
            // A read broken off by a signal (EINTR) is simply tried again; other errors end the
            // run.
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0) break;
            else if (errno != EINTR) {
                FileError("standard input", "cannot be read", std::strerror(errno));
                return kExitInputMissing;
            }
        }
        path = app_.TempFolder() / "stdin.pdf";
        std::string error;
        // Without a temporary folder, path would be a bare "stdin.pdf" in the working directory.
        // The test for it stands first, so nothing is written there.
        if (app_.TempFolder().empty() || !win32::WriteOutputFile(path, bytes, &error, {.privateFile = true})) {
            FileError("standard input", "cannot be kept in the temporary folder" + (error.empty() ? "" : ": " + error));
            return kExitFailure;
        }
    }
    password_ = *password;
    NoteInput(file == "-" ? "standard input" : file);
    editor::DocumentOpenResult opened = app_.OpenDocument(path, *password);
    document_ = opened.document;
    if (!opened) {
        // These come from the open result, since ShowNewWarnings needs a document. They are capped
        // at the same number, without a count of the rest.
        for (std::size_t i = 0; i < opened.warnings.size() && i < kShownWarnings; ++i) Warning(opened.warnings[i]);
        std::string message = opened.message;
        // The user never named the temporary file, so its path at the start of a message is
        // replaced: "PATH/stdin.pdf: damaged" becomes "standard input: damaged". The rfind from
        // position 0 matches only at the start.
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

// password_ is filled in by OpenDocument and is empty until then, so a protected document has to
// be opened first.
void Session::OfferMarkedText() { app_.SetMarkedTextSource(std::make_unique<editor::PopplerMarkedText>(password_)); }

void Session::ShowNewWarnings() {
    if (!document_ || !document_->Pdf()) return;
    editor::PdfDocument& pdf = *document_->Pdf();
    pdf.CollectWarnings();
    // With 4 warnings shown before and 20 now, the loop prints those at index 4 to 13, and the
    // last line speaks of 20 - 4 - 10 = 6 more. The loop is bounded by the kept list but the rest
    // is counted from total, so warnings missing from the list are still counted.
    const std::size_t total = pdf.WarningCount();
    if (total <= warningsShown_) return;
    const auto& kept = pdf.Warnings();
    std::size_t shown = 0;
    for (std::size_t i = warningsShown_; i < kept.size() && shown < kShownWarnings; ++i, ++shown) Warning(kept[i]);
    if (total - warningsShown_ > shown)
        Warning(std::to_string(total - warningsShown_ - shown) + " more warnings about " + pdf.Path().string());
    // Set to the total and not to what was printed, so warnings passed over by the cap do not come
    // up at the next call.
    warningsShown_ = total;
}

}  // namespace cli
