/*
 * Turns the command line into a Script of dialog steps, runs that script against the module's CSV
 * dialog, then works out from the recorded outcome whether a file was really written. RunCsv goes
 * through fixed stages: flag checks, session and document, script, dialog run, and a chain of
 * outcome tests whose order decides the message and exit code. AddColumns feeds the script and
 * collects names that may turn out wrong, which ColumnsError reports once the dialog has shown its
 * list. WhyNotWritable is asked only after a failure, to find a reason the dialog did not give.
 * The shell and the headless backend are shared by the whole process, so the shell is swapped just
 * for the dialog run.
 */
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
#include "annotix_ui/choices.h"
#include "text/unicode.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"
#include "winsys/winsys.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;

// The control RunDialogCommand is given to open the dialog; the scripted steps act on what it
// opens.
constexpr const char* kCsvButton = "Comment_Panel_Summarize_CSV";

// Column names as the dialog shows them in the interface language, or
// their English names (which scripts keep working with whatever the
// language), case-insensitive; "all". English names are aimed at by place,
// others by the text the list shows. False for an empty name.
bool AddColumns(const std::string& list, Script& script, std::vector<std::string>& unknown) {
    // Only a list that is "all" as a whole gets here, and it ticks row 0 of the separate
    // select-all list. In "all,Foo" the word is looked up like a column name.
    if (NormalName(list) == "all") {
        script.CheckItem(Target::Named(annotix_ui::kCsvSelectAllList), winsys::Item::At(0), true);
        return true;
    }
    std::vector<winsys::Item> items;
    std::size_t start = 0;
    // The bound is <= so that a trailing comma still yields its empty last piece. "Page,Foo" (size
    // 8) gives "Page", then start is 5 and no comma is found, so "Foo" ends at 8 and start becomes
    // 9, which ends the loop. "Page," (size 5) comes round once more with start 5, finds an empty
    // piece and returns false, as does an empty list.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string piece = list.substr(start, comma - start);
        start = comma + 1;
        if (NormalName(piece).empty()) return false;
        // The index in kCsvColumns doubles as the row in the dialog's list, so the table must keep
        // the dialog's order.
        int row = -1;
        for (int i = 0; i < static_cast<int>(std::size(annotix_ui::kCsvColumns)); ++i)
            if (NormalName(annotix_ui::kCsvColumns[i].englishName) == NormalName(piece)) row = i;
        items.push_back(row >= 0 ? winsys::Item::At(row) : winsys::Item::Named(editor::Utf8ToUtf16(piece)));
        // Not an error yet: the name may be the one the dialog shows in its own language. RunCsv
        // looks at this list only if the script fails on the columns.
        if (row < 0) unknown.push_back(piece);
    }
    // Ticks first, so that OK never goes grey on the way.
    script.CheckOnly(Target::Named(annotix_ui::kCsvColumnList), std::move(items));
    return true;
}

// An empty piece is reported as column "", which is how a list with an empty name comes out.
std::string ColumnsError(const std::string& piece, const std::vector<std::string>& shown) {
    std::string error = "--columns: unknown column \"" + piece + "\"; the columns are";
    for (const std::string& text : shown) error += " \"" + text + "\"";
    return error + ", or all";
}

// The command line starts no program unless --open asks for it.
class KeepClosed final : public winsys::Shell {
public:
    std::u16string DesktopFolder() override { return editor::DesktopShell().DesktopFolder(); }
    // Returns true without opening anything, so the caller is told the file was opened and has no
    // failure to handle.
    bool Open(const std::u16string&) override { return true; }
};

// Why a file cannot be written there, when the dialog only said it cannot.
std::string WhyNotWritable(const fs::path& target) {
    // The tests run from the plainest cause to the least specific, and the first that fits is the
    // answer. A bare name such as out.csv has no parent path, so its folder is taken to be the
    // current one.
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return "cannot be written: its folder does not exist";
    if (fs::is_directory(target, ec)) return "cannot be written: it is a folder";
    if (IsReadOnlyFile(target)) return kReadOnlyOutput;
    // Failures are looked up under the path with links resolved, as RunCsv does for its own test
    // after the run.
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
    // Several inputs are handled as a batch, whose exit code ends the command here. Otherwise the
    // call returns nothing and the single-file path goes on.
    if (operands.error.empty())
        if (auto batch = RunBatchIfMany(givenArgs, operands, flagNames, {BatchOutput::NamedFile, ".csv"}))
            return *batch;
    DialogCommandFlags flags;
    if (auto failed = ReadDialogCommandFlags("csv", operands, flags)) return *failed;
    const bool gui = operands.options.count("--gui") != 0;
    // A person names the file in the file dialog.
    if (gui && flags.output) return UsageError("csv: --gui takes the file name in its file dialog, not from -o");
    // These conflicts are settled before a desktop is opened or a document loaded, so a wrong
    // command line ends without that work.
    if (operands.options.count("--open") && operands.options.count("--no-open"))
        return UsageError("csv: --open and --no-open exclude each other");
    const bool open = operands.options.count("--open") > 0;
    if (open && flags.toStdout) return UsageError("csv: --open cannot open standard output");
    if (givenArgs.oldRibbon) return UsageError("csv: the older ribbon layout has no CSV export");
    if (flags.input == "-" && !flags.output)
        return UsageError("csv: a PDF from standard input has no folder to write beside", "give -o OUT.csv or -o -");
    // -1 means that no --sort was given and the dialog keeps its own order. An unknown word also
    // gives a negative index, but returns at once, so a negative value further down can only mean
    // the flag is absent.
    int sort = -1;
    if (auto v = OptionValue(operands, "--sort"); v && (sort = IndexOf(*v, kSorts, 4)) < 0)
        return UsageError("csv: --sort takes author, date, page or type");

    // Declared before the session, so that it is destroyed after it.
    DesktopWindows desktop;
    if (gui)
        if (auto failed = desktop.Open("csv")) return *failed;
    // A copy, because UseScratchConfig may change the arguments. The session must be built from
    // this copy and after that call, and scratch is declared first so that it outlives the
    // session.
    Arguments args = givenArgs;
    const bool defaults = operands.options.count("--defaults") > 0;
    std::optional<ScratchConfig> scratch;
    if (!UseScratchConfig(defaults, args, scratch)) return kExitFailure;
    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(flags.input)) return *failed;
    if (operands.options.count("--marked-text")) session.OfferMarkedText();

    Script script;
    ChoiceFlags choices;
    std::vector<std::string> unknownColumns;
    if (auto columns = OptionValue(operands, "--columns")) {
        // Labels the steps that follow with their flag, so that choices.Failed can later tell
        // which flag the dialog refused. It has to come before the steps it labels.
        choices.Next(script, "--columns");
        if (!AddColumns(*columns, script, unknownColumns)) {
            // The dialog has not been shown yet, so there are no displayed names to list and the
            // English ones stand in.
            std::vector<std::string> english;
            for (const annotix_ui::CsvColumn& column : annotix_ui::kCsvColumns) english.push_back(column.englishName);
            return UsageError("csv: " + ColumnsError("", english));
        }
    }
    const std::optional<std::string> typeFlag = OptionValue(operands, "--type");
    if (typeFlag) {
        choices.Next(script, "--type");
        script.Select(Target::Named(annotix_ui::kCsvTypeList), KindItem(*typeFlag));
    }
    // Chosen by place, so kSorts must keep the order of the dialog's sort list.
    if (sort >= 0) script.Select(Target::Named(annotix_ui::kCsvSortList), winsys::Item::At(sort));
    AddPageChoice(flags,
                  {Target::Named(annotix_ui::kCsvAllPages), Target::Named(annotix_ui::kCsvVisiblePages),
                   Target::Named(annotix_ui::kCsvFromPages), Target::Named(annotix_ui::kCsvFirstPage),
                   Target::Named(annotix_ui::kCsvLastPage)},
                  script);
    if (open) script.SetCheck(Target::Named(annotix_ui::kCsvAutoOpen), true);
    if (operands.options.count("--no-open")) script.SetCheck(Target::Named(annotix_ui::kCsvAutoOpen), false);
    // OK comes after every choice above, since it closes the settings. With --gui the person
    // presses it.
    if (!gui) script.Click(Target::Named(annotix_ui::kCsvOk));

    std::error_code ec;
    fs::path target;
    // The module writes to a file, so standard output goes through a temporary one named after the
    // process. A leftover of that name is removed first, or the existence test after the run could
    // take it for fresh output.
    if (flags.toStdout) {
        target = session.App().TempFolder() / ("stdout-" + std::to_string(::getpid()) + ".csv");
        fs::remove(target, ec);
        script.AnswerFile(win32::WindowsPath(target.string()));
    } else if (flags.output) {
        target = fs::absolute(*flags.output, ec);
        script.AnswerFile(win32::WindowsPath(target.string()));
    } else if (!gui) {
        // With no name given, the file dialog's own proposal is accepted; it is read back from the
        // outcome after the run.
        script.AcceptFile();
    }

    // Returns directly rather than through failed(), as no remembered choices have been captured
    // yet and the dialog has changed none.
    if (!session.Document()->IsPermitted(annotix_sdk::kPermExtract)) {
        FileError(flags.input, kNotPermitted, kNotPermittedFix);
        return kExitNotPermitted;
    }
    // Must be taken before the dialog runs, because failed() puts these choices back when the
    // export does not succeed.
    const RememberedChoices before(session.App().Options().configDir);
    KeepClosed keepClosed;
    if (!open) winsys::SetShell(&keepClosed);
    const bool clicked = RunDialogCommand(session, flags, std::move(script), {kCsvButton});
    // Put back straight after the run, before any return: keepClosed is a local object and the
    // shell pointer must not outlive it.
    winsys::SetShell(&editor::DesktopShell());
    const DialogOutcome outcome = ReadOutcome(winsys::HeadlessBackend::Instance());
    if (!outcome.fileDialogShown && !flags.output) target = fs::path();
    // What a person named in the file dialog, else what it proposed.
    if (outcome.fileDialogShown && !flags.output && !flags.toStdout)
        target = win32::PosixPath(gui && outcome.fileChosen ? outcome.chosenFile : outcome.proposedFile);
    const std::string shown = flags.toStdout ? "-" : flags.output ? *flags.output : target.string();

    // Failures from here on return through this, so that the remembered choices are restored and
    // the temporary file is removed. The status is passed through unchanged.
    const auto failed = [&](int status) {
        before.Restore();
        if (flags.toStdout) fs::remove(target, ec);
        return status;
    };
    if (!clicked) {
        FileError(flags.input, kNotPermitted, kNotPermittedFix);
        return failed(kExitNotPermitted);
    }
    // A message with no file dialog after it means the module stopped before asking for a name.
    // The hint about remembered narrowing is dropped under --defaults, where remembered settings
    // are not in play.
    if (!outcome.fileDialogShown && outcome.messageBefore) {
        FileError(flags.input, editor::Utf16ToUtf8(*outcome.messageBefore),
                  defaults ? "" : RememberedNarrowing(true, typeFlag.has_value(), flags.pagesFlag.has_value()));
        return failed(kExitNoComments);
    }
    // Comes before the general script failure below, so that a refused flag gets an answer naming
    // the valid choices. Only --type and --columns are labelled, so what is not --type is about
    // columns.
    if (const auto missing = choices.Failed(winsys::HeadlessBackend::Instance()); missing && !gui) {
        if (missing->flag == "--type") return failed(UsageError("csv: --type takes one of " + KindChoices()));
        // The first name the list does not show.
        std::string piece;
        // Compares against what the dialog really listed, so a valid name in the interface
        // language is passed over. For "Foo,Bar" with neither shown, piece stays "Foo".
        for (const std::string& name : unknownColumns) {
            bool shown = false;
            for (const std::string& text : missing->shown) shown = shown || NormalName(text) == NormalName(name);
            if (!shown && piece.empty()) piece = name;
        }
        return failed(UsageError("csv: " + ColumnsError(piece, missing->shown)));
    }
    if (!outcome.scriptFailure.empty()) {
        const std::string why =
            "the CSV settings dialog did not take the choices: " + editor::Utf16ToUtf8(outcome.scriptFailure);
        // Without a person the choices cannot be completed, so the run fails. With --gui the
        // person could still set them by hand, so it is only a warning.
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
    // The person chose the file. The module told them why it could not be
    // written there, but not that writing it failed: they then cancelled.
    if (gui && outcome.failedAfterChoice) {
        Error(winsys::LastOutputFailure());
        return failed(kExitCannotWrite);
    }
    // A --gui run with no message after the file dialog ends here, without the file tests and the
    // Wrote line below.
    if (gui && !outcome.messageAfter) return kExitOk;
    // The module's writer says only that it failed; the output writer knows why.
    const fs::path written = win32::FollowLinks(target);
    const bool writeFailed = !written.empty() && !winsys::OutputFailureFor(written.string()).empty();
    // Existence alone proves little, since an older file of the same name may have been there
    // before. Success therefore also needs a file dialog that was shown, no message after it, and
    // no failure recorded by the output writer.
    if (!outcome.fileDialogShown || outcome.messageAfter || writeFailed || target.empty() ||
        !fs::exists(fs::status(target, ec))) {
        // For standard output the reason would be about the temporary file, which the user never
        // named, so only the general words are given.
        OutputError(shown, flags.toStdout ? "cannot be written" : WhyNotWritable(target));
        return failed(kExitCannotWrite);
    }
    if (flags.toStdout) {
        std::string bytes;
        const bool read = ReadAll(target, bytes);
        // Removed before the read result is looked at, so that no path leaves it behind. When
        // failed() removes it again, a missing file is no error.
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
