/*
 * Takes the parsed words of a command line to one command and turns its outcome into an exit
 * status. Run settles what needs no command first (parse errors, help, the --lang check), then
 * hands over to RunCommand, which picks the handler by name. The listing of ribbon commands and
 * the version are made here; the other commands live in their own sources. Warnings about unsaved
 * choices and failed host operations come after the command has returned, since they read state
 * gathered while it ran.
 */
#include "cli/commands.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "annotix/version.h"
#include "app/languages.h"
#include "app/settings_store.h"

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/comments_command.h"
#include "cli/csv_command.h"
#include "cli/help.h"
#include "cli/interrupts.h"
#include "cli/memory.h"
#include "cli/open_command.h"
#include "cli/print_summary_command.h"
#include "cli/session.h"
#include "cli/settings_command.h"
#include "cli/summarize_command.h"
#include "hft/op_faults.h"

namespace cli {
namespace {

// "en", "de_AT", "zh-Hant", "fr_FR.UTF-8": the language part must be one the
// editor has.
bool KnownLanguage(const std::string& code) {
    // Without a separator find_first_of gives npos and the whole code is kept. "de_AT" and "DE"
    // both end as "de", so the region is never checked.
    std::string language = code.substr(0, code.find_first_of("_-.@"));
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const editor::HostLanguage& known : editor::HostLanguages()) {
        const std::string name = known.code;
        // The editor's own codes are cut at '_' too, so a language matches whichever region the
        // editor has it for.
        if (name.substr(0, name.find('_')) == language) return true;
    }
    return false;
}

std::string LanguageCodes() {
    std::string out;
    for (const editor::HostLanguage& known : editor::HostLanguages())
        out += (out.empty() ? "" : ", ") + std::string(known.code);
    return out;
}

// An empty name asks for the general help; a name without a help text is a usage error, not a
// fallback to the general text.
int PrintHelp(const std::string& command) {
    if (command.empty()) {
        std::fputs(HelpText().c_str(), stdout);
        return PrintedStatus();
    }
    std::optional<std::string> text = CommandHelpText(command);
    if (!text) return UsageError("unknown command " + command);
    std::fputs(text->c_str(), stdout);
    return PrintedStatus();
}

// The editor's own line is printed before the module is loaded, so a module that fails to load
// still leaves that much, with the failure as the status.
int RunVersion(const Arguments& args) {
    std::printf("annotix %s (Annotix editor)\n", ANNOTIX_VERSION_TEXT);
    Session session(args);
    editor::LoadedModule* module = nullptr;
    if (auto failed = session.LoadModule(&module)) return *failed;
    std::printf("module %s: SDK version %s\n", module->InternalName().c_str(), module->ExportedSdkVersion().c_str());
    return PrintedStatus();
}

int RunCommands(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(args.operands, WithBatchValued({}), WithBatchFlags({}));
    if (!operands.error.empty()) return UsageError("commands: " + operands.error);
    // This has to precede the count below, which would reject the several files a batch accepts.
    // An empty result means the command goes on in this process.
    if (auto batch = RunBatchIfMany(args, operands, WithBatchFlags({}), {BatchOutput::StandardOutput, ".txt"}))
        return *batch;
    if (operands.files.size() != 1) return UsageError("commands takes one PDF file");
    Session session(args);
    // The module is loaded before the document is opened, and either failure ends the command with
    // its own status.
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(operands.files[0])) return *failed;
    for (const auto& command : session.App().RibbonCommands())
        std::printf("%s\t%s\n", command.name.c_str(), command.enabled ? "enabled" : "disabled");
    return PrintedStatus();
}

int RunCommand(const Arguments& args) {
    // --version wins over any command named beside it.
    if (args.version) return RunVersion(args);
    if (args.command.empty()) return UsageError("no command given");
    if (args.command == "commands") return RunCommands(args);
    if (args.command == "comments") return RunComments(args);
    if (args.command == "print-summary") return RunPrintSummary(args);
    if (args.command == "csv") return RunCsv(args);
    if (args.command == "summarize") return RunSummarize(args);
    if (args.command == "settings") return RunSettings(args);
    if (args.command == "open") return RunOpen(args);
    return UsageError("unknown command " + args.command);
}

// The operations whose implementation threw while the module ran: the
// module saw their failure results, the user sees why.
void ShowHostFaults() {
    const editor::OpFaultLog& faults = editor::HostOpFaults();
    for (std::size_t i = 0; i < faults.Kept(); ++i) {
        const std::string what = faults[i].what.data();
        Error(std::string("warning: host operation ") + faults[i].op + " failed" + (what.empty() ? "" : ": " + what));
    }
    // The log counts more faults than it keeps: with 12 counted and 10 kept, ten are described and
    // the last line says "2 more".
    if (faults.Count() > faults.Kept())
        Error("warning: " + std::to_string(faults.Count() - faults.Kept()) + " more host operations failed");
}

// A run that succeeded remembers the dialogs' choices; one whose choices
// could not be stored says so, since later runs will not have them.
void WarnOfUnrememberedChoices() {
    for (editor::SettingsFile* file : {&editor::Preferences(), &editor::ProfileSettings()})
        if (!file->WriteFailure().empty())
            Warning(file->Path().string() + ": the choices made could not be remembered: " + file->WriteFailure());
}

}  // namespace

int Run(const std::vector<std::string>& words) {
    ParseResult parsed = ParseArguments(words);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const Arguments& args = parsed.arguments;
    SetQuiet(args.quiet);
    // "help csv" and "csv --help" reach the same text; when both forms are mixed, the operand of
    // help names the command.
    if (args.help)
        return PrintHelp(args.command == "help" ? (args.operands.empty() ? "" : args.operands[0]) : args.command);
    if (args.command == "help") {
        if (args.operands.size() > 1) return UsageError("help takes one command");
        return PrintHelp(args.operands.empty() ? "" : args.operands[0]);
    }
    // Checked after help, so a wrong --lang doesn't keep the help from being shown.
    if (args.language && !KnownLanguage(*args.language))
        return UsageError("--lang: unknown language \"" + *args.language + "\"", "use one of " + LanguageCodes());
    EndOnInterrupt();
    WatchMemory();
    const int status = RunCommand(args);
    // Failed runs skip this warning, while the host faults below are shown for every status when
    // --verbose is given. Neither changes the status returned.
    if (status == kExitOk) WarnOfUnrememberedChoices();
    if (args.verbose) ShowHostFaults();
    return status;
}

}  // namespace cli
