/*
 * Turns one command line into a scripted run of the PDF Summary dialog and delivers the document
 * that comes out of it. Flags are checked first and become steps in a Script; a Session then loads
 * the module, opens the input and plays the script through RunDialogCommand. The result is
 * recognised as a document that was not in the application's list before the run. It is then moved
 * or saved to standard output or a file. From the moment the remembered choices are captured, each
 * failing return has to go through the `failed` lambda so that they are restored.
 */
#include "cli/summarize_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "app/progress.h"
#include "cli/batch.h"
#include "cli/desktop_windows.h"
#include "cli/dialog_flags.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "cli/settings_command.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_saver.h"
#include "text/font_face.h"
#include "text/unicode.h"
#include "annotix/host_types.h"
#include "annotix_ui/choices.h"
#include "annotix_ui/resource.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"
#include "win32/windows.h"
#include "winsys/winsys.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;

// Buttons that run the summary in the two ribbon layouts.
constexpr const char* kSummaryButtons[] = {"Comment_Panel_Summarize_PDF", "Comment_Panel_Summarize"};

// Accepts exactly "#" and six hex digits. from_chars stops at the first character that is not a
// hex digit, so the end check is what refuses "#12G456". "#12AB34" parses to 0x12AB34 and is
// returned as 0x34AB12.
std::optional<uint32_t> ParseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t rgb = 0;
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    if (ec != std::errc() || end != text.data() + 7) return std::nullopt;
    // Colours travel as 0x00BBGGRR.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

int RunSummarize(const Arguments& givenArgs) {
    const std::set<std::string> flagNames =
        WithBatchFlags({"--empty-pages", "--no-empty-pages", "--defaults", "--gui"});
    // The same flagNames set goes to the parser and to RunBatchIfMany, so a new flag without a
    // value is added in one place. An option that takes a value belongs in the other list.
    CommandOperands operands = ParseCommandOperands(
        givenArgs.operands,
        WithBatchValued({"-o", "--output", "--layout", "--type", "--paper", "--font-size", "--sort", "--pages",
                         "--visible-pages", "--line-color", "--line-opacity"}),
        flagNames);
    // With a parse error the batch step is skipped, and the operands go on to
    // ReadDialogCommandFlags with the error still in them.
    if (operands.error.empty())
        if (auto batch = RunBatchIfMany(givenArgs, operands, flagNames, {BatchOutput::DefaultName, ".pdf"}))
            return *batch;
    DialogCommandFlags flags;
    if (auto failed = ReadDialogCommandFlags("summarize", operands, flags)) return *failed;
    const bool gui = operands.options.count("--gui") != 0;

    // Every value is checked before anything runs.
    Script script;
    if (auto v = OptionValue(operands, "--layout")) {
        // The index found in kLayouts is used directly in kLayoutRadios, so both arrays must keep
        // the same order.
        const int layout = IndexOf(*v, kLayouts, 5);
        if (layout < 0) return UsageError("summarize: --layout takes " + Joined(kLayouts, 5));
        script.Click(Target::WithId(annotix_ui::kLayoutRadios[layout]));
    }
    // Only read here, not checked: the names it may take depend on the interface language, which
    // needs the dialog. A bad kind is reported after the run, through choices.Failed.
    const std::optional<std::string> kindFlag = OptionValue(operands, "--type");
    // -1 means the flag was not given, and the dialog's own choice is then left alone. Other
    // values are row numbers in the dialog's lists, so kFontSizes and kSorts must follow the order
    // of the rows.
    int paper = -1, fontSize = -1, sort = -1;
    if (auto v = OptionValue(operands, "--paper"); v && (paper = PaperRow(*v)) < 0)
        return UsageError("summarize: --paper takes one of " + PaperChoices());
    if (auto v = OptionValue(operands, "--font-size"); v && (fontSize = IndexOf(*v, kFontSizes, 3)) < 0)
        return UsageError("summarize: --font-size takes " + Joined(kFontSizes, 3));
    if (auto v = OptionValue(operands, "--sort"); v && (sort = IndexOf(*v, kSorts, 4)) < 0)
        return UsageError("summarize: --sort takes " + Joined(kSorts, 4));
    if (operands.options.count("--empty-pages") && operands.options.count("--no-empty-pages"))
        return UsageError("summarize: --empty-pages and --no-empty-pages exclude each other");
    std::optional<uint32_t> colour;
    if (auto v = OptionValue(operands, "--line-color"); v && !(colour = ParseColour(*v)))
        return UsageError("summarize: --line-color takes a colour as #RRGGBB");
    std::optional<std::string> opacity = OptionValue(operands, "--line-opacity");
    if (opacity &&
        (opacity->empty() || opacity->size() > 9 || opacity->find_first_not_of("0123456789") != std::string::npos))
        return UsageError("summarize: --line-opacity takes a percentage from 0 to 100");

    if (RefuseBinaryOnTerminal("summarize", flags.output.value_or(""))) return kExitUsage;
    if (flags.input == "-" && !flags.output)
        return UsageError("summarize: a PDF from standard input has no name to give the summary",
                          "give -o OUT.pdf or -o -");

    // The person sees the dialog with the flags' choices made, and finishes it.
    DesktopWindows desktop;
    // Opened only after the flag checks above, so a usage error ends the command before any
    // desktop window is involved.
    if (gui)
        if (auto failed = desktop.Open("summarize")) return *failed;

    // The session is built from this copy, after UseScratchConfig has had it. `scratch` is
    // declared before `session` and therefore outlives it, since locals are destroyed in reverse
    // order.
    Arguments args = givenArgs;
    const bool defaults = operands.options.count("--defaults") > 0;
    std::optional<ScratchConfig> scratch;
    if (!UseScratchConfig(defaults, args, scratch)) return kExitFailure;
    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    editor::text::PrepareFonts();
    if (auto failed = session.OpenDocument(flags.input)) return *failed;
    // A kind is also known by the name the type list shows in the interface language.
    ChoiceFlags choices;
    if (kindFlag) {
        choices.Next(script, "--type");
        script.Select(Target::WithId(IDC_COMMENT_TYPE), KindItem(*kindFlag));
    }
    if (paper >= 0) script.Select(Target::WithId(IDC_PAPER_SIZE), winsys::Item::At(paper));
    if (fontSize >= 0) script.Select(Target::WithId(IDC_FONT_SIZE), winsys::Item::At(fontSize));
    if (sort >= 0) script.Select(Target::WithId(IDC_SORT), winsys::Item::At(sort));
    AddPageChoice(flags,
                  {Target::WithId(IDC_ALL_PAGES), Target::WithId(IDC_VISIBLE_PAGES), Target::WithId(IDC_FROM_PAGES),
                   Target::WithId(IDC_FIRST_PAGE), Target::WithId(IDC_LAST_PAGE)},
                  script);
    if (operands.options.count("--empty-pages")) script.SetCheck(Target::WithId(IDC_PAGES_NO_COMMENTS), true);
    if (operands.options.count("--no-empty-pages")) script.SetCheck(Target::WithId(IDC_PAGES_NO_COMMENTS), false);
    // The click opens a colour dialog of its own, and AnswerColour supplies the reply to it. The
    // value already has the byte order that ParseColour produced.
    if (colour) script.Click(Target::WithId(IDC_LINE_COLOR)).AnswerColour(*colour);
    if (opacity) script.Type(Target::WithId(IDC_OPACITY_EDIT), editor::Utf8ToUtf16(*opacity));
    // A click on OK: Return would go to the focused control, and on the colour
    // button it opens the colour dialog again.
    if (!gui) script.Click(Target::WithId(IDOK));

    // Checked before the choices are captured and before the dialog runs, so a plain return is
    // enough here.
    if (!session.Document()->IsPermitted(annotix_sdk::kPermExtract)) {
        FileError(flags.input, kNotPermitted, kNotPermittedFix);
        return kExitNotPermitted;
    }
    // The dialog stores its choices once the summary is made; a run that
    // fails after that puts back what was remembered before.
    const RememberedChoices before(session.App().Options().configDir);
    // Successful returns do not use this, which lets the choices of a finished run stay
    // remembered.
    const auto failed = [&before](int status) {
        before.Restore();
        return status;
    };
    editor::ViewDocument* source = session.Document();
    // Both counts must be taken before the dialog runs. They are the baseline for finding the new
    // document and for telling an interrupt during the run from an earlier one.
    const std::size_t documentsBefore = session.App().Documents().size();
    const int interruptsBefore = editor::InterruptsReceived();
    // The script is moved away here, so no step can be added to it afterwards.
    const bool clicked =
        RunDialogCommand(session, flags, std::move(script), {std::begin(kSummaryButtons), std::end(kSummaryButtons)});
    if (!clicked) {
        FileError(flags.input, kNotPermitted, kNotPermittedFix);
        return failed(kExitNotPermitted);
    }

    const DialogOutcome outcome = ReadOutcome(winsys::HeadlessBackend::Instance());
    // Tested before the general script failure, so a wrong kind gets a message listing the valid
    // ones. With --gui it is passed over, because the person could still choose a kind.
    if (const auto missing = choices.Failed(winsys::HeadlessBackend::Instance()); missing && !gui) {
        return failed(UsageError("summarize: --type takes one of " + KindChoices()));
    }
    if (!outcome.scriptFailure.empty()) {
        const std::string why =
            "the PDF Summary dialog did not take the choices: " + editor::Utf16ToUtf8(outcome.scriptFailure) +
            ((colour || opacity) ? " (the line colour and opacity belong to the connector-line layouts)" : "");
        // A person finished the dialog anyway.
        if (!gui) {
            Error(why);
            return failed(kExitUsage);
        }
        Warning(why);
    }
    // The summary opens as a new document window.
    editor::ViewDocument* summary = nullptr;
    const auto& documents = session.App().Documents();
    // Looks only at entries added since the baseline: with one document before and two after, only
    // index 1 is examined. If several were added, the last one that is not the source wins.
    for (std::size_t i = documentsBefore; i < documents.size(); ++i)
        if (documents[i].get() != source) summary = documents[i].get();
    if (summary == nullptr) {
        // The causes are tried from the most specific to the least: an interrupt, a message the
        // dialog command left, a cancelled dialog, then a build failure. Each has its own exit
        // status, so the order decides what a calling script sees.
        if (editor::InterruptsReceived() != interruptsBefore) {
            Error("interrupted; nothing was written");
            return failed(kExitInterrupted);
        }
        if (outcome.messageBefore) {
            FileError(flags.input, editor::Utf16ToUtf8(*outcome.messageBefore),
                      defaults ? "" : RememberedNarrowing(false, kindFlag.has_value(), flags.pagesFlag.has_value()));
            return failed(kExitNoComments);
        }
        if (gui) {
            Error("summarize: the dialog was cancelled; nothing was written");
            return failed(kExitCancelled);
        }
        FileError(flags.input, "the summary could not be built");
        return failed(kExitSummary);
    }

    // The module has saved the summary into its temporary folder: that file
    // is moved or copied, not written a second time.
    const fs::path saved = summary->Pdf()->SavedFile();
    std::string error;
    if (flags.toStdout) {
        // An empty path means there is no saved file to hand on, and the document is then written
        // directly below.
        if (!saved.empty()) return MoveOutput(saved, "-") ? kExitOk : failed(kExitCannotWrite);
        win32::OutputFile out;
        out.Adopt(STDOUT_FILENO);
        if (!editor::SavePdf(*summary->Pdf(), out, &error)) {
            OutputError("-", error);
            return failed(kExitCannotWrite);
        }
        return kExitOk;
    }
    // The dialog's title names the default; it never takes another file's place.
    fs::path target =
        flags.output ? fs::path(*flags.output) : fs::path(win32::PosixPath(summary->FilePath())).filename();
    // Only a derived name is adjusted; a path given with -o is used as it stands. The suffix is
    // appended, not substituted, so "report.v2" becomes "report.v2.pdf". The directory was dropped
    // above, which leaves the name relative to the working directory.
    if (!flags.output) {
        if (target.extension() != ".pdf") target += ".pdf";
        target = UnusedName(target);
    }
    if (!saved.empty()) {
        if (!MoveOutput(saved, target.string())) return failed(kExitCannotWrite);
        Wrote(target.string());
        return kExitOk;
    }
    win32::OutputFile out;
    if (!OpenOutput(out, target.string())) return failed(kExitCannotWrite);
    if (!editor::SavePdf(*summary->Pdf(), out, &error)) {
        // The output file's own error is preferred when there is one, and the saver's text is the
        // fallback.
        OutputError(target.string(), out.Error().empty() ? error : out.Error());
        return failed(kExitCannotWrite);
    }
    Wrote(target.string());
    return kExitOk;
}

}  // namespace cli
