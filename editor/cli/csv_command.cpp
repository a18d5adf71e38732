#include "cli/csv_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/desktop.h"
#include "cli/batch.h"
#include "cli/desktop_windows.h"
#include "cli/dialog_flags.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "cli/settings_command.h"
#include "annotix/host_types.h"
#include "text/unicode.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"
#include "winsys/winsys.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;

constexpr const char* kCsvButton = "Comment_Panel_Summarize_CSV";

// The dialog's column list in its order, by the keys of the texts it shows.
constexpr const char* kColumnKeys[] = {
    "IDS_STR_SUBJECT",   "IDS_STR_PAGE_LABEL", "IDS_STR_COMMENTS", "IDS_STR_PAGE_INDEX", "IDS_STR_AUTHOR",
    "IDS_STR_CREATE_DATE", "IDS_STR_MODIFY_DATE", "IDS_STR_LAYER", "IDS_STR_LABEL",      "IDS_STR_CAPTURE",
    "IDS_STR_COUNT",     "IDS_STR_RISE_DROP",  "IDS_STR_SLOPE",    "IDS_STR_LOCK",       "IDS_STR_CHECKMARK",
};

struct SortName {
    const char* name;
    const char* key;
};
constexpr SortName kSortNames[] = {
    {"author", "IDS_STR_AUTHOR"}, {"date", "IDS_STR_MODIFY_DATE"}, {"page", "IDS_STR_PAGE"}, {"type", "IDS_STR_TYPE"}};

std::u16string Text(const std::map<std::string, std::u16string>& texts, const char* key) {
    auto it = texts.find(key);
    return it == texts.end() ? std::u16string() : it->second;
}

std::u16string Trimmed(std::u16string s) {
    while (!s.empty() && s.front() == u' ') s.erase(s.begin());
    while (!s.empty() && s.back() == u' ') s.pop_back();
    return s;
}

// Column names as the dialog shows them, or their English names (which
// scripts keep working with whatever the language), case-insensitive; "all".
bool AddColumns(const std::string& list, const std::map<std::string, std::u16string>& texts, Script& script,
                std::string& error) {
    const auto english = ModuleUiTexts("en");
    if (NormalName(list) == "all") {
        script.CheckItem(Target::Named(u"treeView_SelAll"), Trimmed(Text(texts, "IDS_STR_CHECK_ALL")), true);
        return true;
    }
    std::vector<bool> wanted(std::size(kColumnKeys), false);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string piece = list.substr(start, comma - start);
        const std::string name = NormalName(piece);
        start = comma + 1;
        bool found = false;
        for (std::size_t i = 0; i < std::size(kColumnKeys); ++i) {
            if (name.empty() || (NormalName(editor::Utf16ToUtf8(Text(texts, kColumnKeys[i]))) != name &&
                                 NormalName(editor::Utf16ToUtf8(Text(english, kColumnKeys[i]))) != name))
                continue;
            wanted[i] = found = true;
        }
        if (!found) {
            error = "--columns: unknown column \"" + piece + "\"; the columns are";
            for (const char* key : kColumnKeys) error += " \"" + editor::Utf16ToUtf8(Trimmed(Text(texts, key))) + "\"";
            error += ", or all";
            return false;
        }
    }
    // Ticks first, so that OK never goes grey on the way.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i]) script.CheckItem(Target::Named(u"treeView"), Trimmed(Text(texts, kColumnKeys[i])), true);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!wanted[i]) script.CheckItem(Target::Named(u"treeView"), Trimmed(Text(texts, kColumnKeys[i])), false);
    return true;
}

// The command line starts no program unless --open asks for it.
class KeepClosed final : public winsys::Shell {
public:
    std::u16string DesktopFolder() override { return editor::DesktopShell().DesktopFolder(); }
    bool Open(const std::u16string&) override { return true; }
};

// Why a file cannot be written there, when the dialog only said it cannot.
std::string WhyNotWritable(const fs::path& target) {
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return "cannot be written: its folder does not exist";
    if (fs::is_directory(target, ec)) return "cannot be written: it is a folder";
    const std::string failure = winsys::OutputFailureFor(win32::FollowLinks(target).string());
    if (!failure.empty()) return failure;
    // The dialog's own check failed before any output was begun: a trial
    // of the output writer says why, in the words the other commands use.
    // Only for what it would not open in place: a FIFO's open would wait.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "cannot be written";
    win32::OutputFile trial;
    if (!trial.Open(target)) return trial.Error();
    return "cannot be written";
}

}  // namespace

int RunCsv(const Arguments& givenArgs) {
    const std::set<std::string> flagNames =
        WithBatchFlags({"--open", "--no-open", "--marked-text", "--defaults", "--gui"});
    CommandOperands operands = ParseCommandOperands(
        givenArgs.operands,
        WithBatchValued({"-o", "--output", "--columns", "--type", "--sort", "--pages", "--visible-pages"}), flagNames);
    if (operands.error.empty())
        if (auto batch = RunBatchIfMany(givenArgs, operands, flagNames, {BatchOutput::NamedFile, ".csv"}))
            return *batch;
    DialogCommandFlags flags;
    if (auto failed = ReadDialogCommandFlags("csv", operands, flags)) return *failed;
    const bool gui = operands.options.count("--gui") != 0;
    // A person names the file in the file dialog.
    if (gui && flags.output) return UsageError("csv: --gui takes the file name in its file dialog, not from -o");
    if (operands.options.count("--open") && operands.options.count("--no-open"))
        return UsageError("csv: --open and --no-open exclude each other");
    const bool open = operands.options.count("--open") > 0;
    if (open && flags.toStdout) return UsageError("csv: --open cannot open standard output");
    if (givenArgs.oldRibbon) return UsageError("csv: the older ribbon layout has no CSV export");
    if (flags.input == "-" && !flags.output)
        return UsageError("csv: a PDF from standard input has no folder to write beside", "give -o OUT.csv or -o -");
    const std::optional<std::string> sortFlag = OptionValue(operands, "--sort");
    const SortName* sort = nullptr;
    if (sortFlag) {
        for (const SortName& s : kSortNames)
            if (NormalName(*sortFlag) == s.name) sort = &s;
        if (!sort) return UsageError("csv: --sort takes author, date, page or type");
    }

    DesktopWindows desktop;
    if (gui)
        if (auto failed = desktop.Open("csv")) return *failed;
    Arguments args = givenArgs;
    const bool defaults = operands.options.count("--defaults") > 0;
    std::optional<ScratchConfig> scratch;
    if (!UseScratchConfig(defaults, args, scratch)) return kExitFailure;
    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(flags.input)) return *failed;
    if (operands.options.count("--marked-text")) session.OfferMarkedText();

    const auto texts = ModuleUiTexts(session.App().Language().code);
    Script script;
    if (auto columns = OptionValue(operands, "--columns")) {
        std::string error;
        if (!AddColumns(*columns, texts, script, error)) return UsageError("csv: " + error);
    }
    const std::optional<std::string> typeFlag = OptionValue(operands, "--type");
    if (typeFlag) {
        const KindName* kind = FindKind(*typeFlag, texts);
        if (!kind) return UsageError("csv: --type takes one of " + KindChoices());
        script.Select(Target::Named(u"comboBox_CommentType"), Trimmed(Text(texts, kind->key)));
    }
    if (sort) script.Select(Target::Named(u"comboBox_CommentSort"), Trimmed(Text(texts, sort->key)));
    AddPageChoice(flags,
                  {Target::Named(u"radioBtn_All"), Target::Named(u"radioBtn_Visible"), Target::Named(u"radioBtn_From"),
                   Target::Named(u"comboBox_From"), Target::Named(u"comboBox_To")},
                  script);
    if (open) script.SetCheck(Target::Named(u"checkBox_AutoOPen"), true);
    if (operands.options.count("--no-open")) script.SetCheck(Target::Named(u"checkBox_AutoOPen"), false);
    if (!gui) script.Click(Target::Named(u"pushButton_OK"));

    std::error_code ec;
    fs::path target;
    if (flags.toStdout) {
        target = session.App().TempFolder() / ("stdout-" + std::to_string(::getpid()) + ".csv");
        fs::remove(target, ec);
        script.AnswerFile(win32::WindowsPath(target.string()));
    } else if (flags.output) {
        target = fs::absolute(*flags.output, ec);
        script.AnswerFile(win32::WindowsPath(target.string()));
    } else if (!gui) {
        script.AcceptFile();
    }

    if (!session.Document()->IsPermitted(annotix_sdk::kPermExtract)) {
        FileError(flags.input, kNotPermitted, kNotPermittedFix);
        return kExitNotPermitted;
    }
    const RememberedChoices before(session.App().Options().configDir);
    KeepClosed keepClosed;
    if (!open) winsys::SetShell(&keepClosed);
    const bool clicked = RunDialogCommand(session, flags, std::move(script), {kCsvButton});
    winsys::SetShell(&editor::DesktopShell());
    const DialogOutcome outcome = ReadOutcome(winsys::HeadlessBackend::Instance());
    if (!outcome.fileDialogShown && !flags.output) target = fs::path();
    if (outcome.fileDialogShown && !flags.output && !flags.toStdout) target = win32::PosixPath(outcome.proposedFile);
    const std::string shown = flags.toStdout ? "-" : flags.output ? *flags.output : target.string();

    const auto failed = [&](int status) {
        before.Restore();
        if (flags.toStdout) fs::remove(target, ec);
        return status;
    };
    if (!clicked) {
        FileError(flags.input, kNotPermitted, kNotPermittedFix);
        return failed(kExitNotPermitted);
    }
    if (!outcome.fileDialogShown && outcome.messageBefore) {
        FileError(flags.input, editor::Utf16ToUtf8(*outcome.messageBefore),
                  defaults ? "" : RememberedNarrowing(true, typeFlag.has_value(), flags.pagesFlag.has_value()));
        return failed(kExitNoComments);
    }
    if (!outcome.scriptFailure.empty()) {
        const std::string why =
            "the CSV settings dialog did not take the choices: " + editor::Utf16ToUtf8(outcome.scriptFailure);
        if (!gui) {
            Error(why);
            return failed(kExitFailure);
        }
        Warning(why);
    }
    if (gui && !outcome.fileChosen && !outcome.messageAfter) {
        Error("csv: the dialog was cancelled; nothing was written");
        return failed(kExitCancelled);
    }
    // The person chose the file; the module told them of any failure.
    if (gui && !outcome.messageAfter) return kExitOk;
    // The module's writer says only that it failed; the output writer knows why.
    const fs::path written = win32::FollowLinks(target);
    const bool writeFailed = !written.empty() && !winsys::OutputFailureFor(written.string()).empty();
    if (!outcome.fileDialogShown || outcome.messageAfter || writeFailed || target.empty() ||
        !fs::exists(fs::status(target, ec))) {
        OutputError(shown, flags.toStdout ? "cannot be written" : WhyNotWritable(target));
        return failed(kExitCannotWrite);
    }
    if (flags.toStdout) {
        std::string bytes;
        const bool read = ReadAll(target, bytes);
        fs::remove(target, ec);
        if (!read) {
            OutputError("-", "the CSV file could not be read back");
            return failed(kExitCannotWrite);
        }
        return WriteOutput("-", bytes) ? kExitOk : failed(kExitCannotWrite);
    }
    Wrote(shown);
    return kExitOk;
}

}  // namespace cli
