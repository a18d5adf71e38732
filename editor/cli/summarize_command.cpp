#include "cli/summarize_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "app/progress.h"
#include "cli/desktop_windows.h"
#include "cli/dialog_flags.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "pdf/pdf_saver.h"
#include "text/unicode.h"
#include "win32/windows.h"
#include "winsys/winsys.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;

// Buttons that run the summary in the two ribbon layouts.
constexpr const char* kSummaryButtons[] = {"Comment_Panel_Summarize_PDF", "Comment_Panel_Summarize"};

// Controls of the dialog's template.
enum Control : uint32_t {
    kOkButton = 1,
    kLayoutFirst = 8000,
    kEmptyPages = 8006,
    kTypeList = 8010,
    kFontList = 8011,
    kColourButton = 8014,
    kOpacityEdit = 8016,
    kPaperList = 22647,
    kAllPages = 22655,
    kVisiblePages = 22656,
    kFromPages = 22657,
    kSortList = 22664,
    kFromList = 22690,
    kToList = 22691,
};

constexpr const char* kLayouts[] = {"connectors-separate", "connectors-single", "comments-only", "numbers-separate",
                                    "numbers-single"};
constexpr const char* kFontSizes[] = {"small", "medium", "large"};
constexpr const char* kSorts[] = {"author", "date", "page", "type"};
constexpr int kFontStrings = 74, kSortStrings = 47;
// The string ids of the paper list's rows, in list order.
constexpr int kPaperStrings[] = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};

int IndexOf(const std::string& value, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (NormalName(value) == NormalName(names[i])) return i;
    return -1;
}

std::string Joined(const char* const* names, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(names[i]);
    return out;
}

// A text of the module's string table, in the interface language.
std::u16string ModuleString(int id, uint16_t language) {
    HMODULE module = GetModuleHandleW(u"Annotix");
    char16_t buffer[512];
    const int n = module ? LoadStringExW(module, static_cast<UINT>(id), language, buffer, 512) : 0;
    return std::u16string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::optional<uint32_t> ParseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t rgb = 0;
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    if (ec != std::errc() || end != text.data() + 7) return std::nullopt;
    // Colours travel as 0x00BBGGRR.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}


// A configuration folder of its own for one run, gone afterwards.
class ScratchConfig {
public:
    ScratchConfig() {
        std::string pattern = (fs::temp_directory_path() / "annotix-defaults-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchConfig() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

int RunSummarize(const Arguments& givenArgs) {
    CommandOperands operands = ParseCommandOperands(
        givenArgs.operands,
        {"-o", "--output", "--layout", "--type", "--paper", "--font-size", "--sort", "--pages", "--visible-pages",
         "--line-color", "--line-opacity"},
        {"--empty-pages", "--no-empty-pages", "--defaults", "--gui"});
    DialogCommandFlags flags;
    if (auto failed = ReadDialogCommandFlags("summarize", operands, flags)) return *failed;
    const bool gui = operands.options.count("--gui") != 0;

    // Every value is checked before anything runs.
    Script script;
    if (auto v = OptionValue(operands, "--layout")) {
        const int layout = IndexOf(*v, kLayouts, 5);
        if (layout < 0) return UsageError("summarize: --layout takes " + Joined(kLayouts, 5));
        script.Click(Target::WithId(kLayoutFirst + static_cast<uint32_t>(layout)));
    }
    // Kinds and papers are checked against the texts the dialog shows, once the module is loaded.
    const std::optional<std::string> kindFlag = OptionValue(operands, "--type");
    int fontSize = -1, sort = -1;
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
    if (opacity && (opacity->empty() || opacity->size() > 9 ||
                    opacity->find_first_not_of("0123456789") != std::string::npos))
        return UsageError("summarize: --line-opacity takes a percentage from 0 to 100");

    // The person sees the dialog with the flags' choices made, and finishes it.
    DesktopWindows desktop;
    if (gui)
        if (auto failed = desktop.Open("summarize")) return *failed;

    Arguments args = givenArgs;
    ScratchConfig scratch;
    if (operands.options.count("--defaults")) {
        if (scratch.Path().empty()) {
            Error("cannot make a temporary configuration folder");
            return kExitFailure;
        }
        args.configDir = scratch.Path().string();
    }
    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(flags.input)) return *failed;
    const uint16_t language = session.App().Language().langId;

    if (kindFlag) {
        const KindName* kind = nullptr;
        for (const KindName& k : KindNames())
            if (NormalName(k.name) == NormalName(*kindFlag) ||
                NormalName(editor::Utf16ToUtf8(ModuleString(k.stringId, language))) == NormalName(*kindFlag))
                kind = &k;
        if (!kind) return UsageError("summarize: --type takes one of " + KindChoices());
        script.Select(Target::WithId(kTypeList), ModuleString(kind->stringId, language));
    }
    if (auto v = OptionValue(operands, "--paper")) {
        int found = -1;
        for (int i = 0; i < static_cast<int>(std::size(kPaperStrings)); ++i)
            if (NormalName(editor::Utf16ToUtf8(ModuleString(kPaperStrings[i], language))) == NormalName(*v)) found = i;
        if (found < 0) {
            std::string names;
            for (int id : kPaperStrings) names += (names.empty() ? "" : ", ") + editor::Utf16ToUtf8(ModuleString(id, language));
            return UsageError("summarize: --paper takes one of " + names);
        }
        script.Select(Target::WithId(kPaperList), ModuleString(kPaperStrings[found], language));
    }
    if (fontSize >= 0) script.Select(Target::WithId(kFontList), ModuleString(kFontStrings + fontSize, language));
    if (sort >= 0) script.Select(Target::WithId(kSortList), ModuleString(kSortStrings + sort, language));
    AddPageChoice(flags,
                  {Target::WithId(kAllPages), Target::WithId(kVisiblePages), Target::WithId(kFromPages),
                   Target::WithId(kFromList), Target::WithId(kToList)},
                  script);
    if (operands.options.count("--empty-pages")) script.SetCheck(Target::WithId(kEmptyPages), true);
    if (operands.options.count("--no-empty-pages")) script.SetCheck(Target::WithId(kEmptyPages), false);
    if (colour) script.Click(Target::WithId(kColourButton)).AnswerColour(*colour);
    if (opacity) script.Type(Target::WithId(kOpacityEdit), editor::Utf8ToUtf16(*opacity));
    // A click on OK: Return would go to the focused control, and on the colour
    // button it opens the colour dialog again.
    if (!gui) script.Click(Target::WithId(kOkButton));

    editor::ViewDocument* source = session.Document();
    const std::size_t documentsBefore = session.App().Documents().size();
    const int interruptsBefore = editor::InterruptsReceived();
    const bool clicked = RunDialogCommand(session, flags, std::move(script), {std::begin(kSummaryButtons),
                                                                             std::end(kSummaryButtons)});
    if (!clicked) {
        Error("the document does not permit extracting its comments");
        return kExitNotPermitted;
    }

    const DialogOutcome outcome = ReadOutcome(winsys::HeadlessBackend::Instance());
    if (!outcome.scriptFailure.empty()) {
        const std::string why = "the PDF Summary dialog did not take the choices: " +
                                editor::Utf16ToUtf8(outcome.scriptFailure) +
                                ((colour || opacity) ? " (the line colour and opacity belong to the connector-line layouts)" : "");
        // A person finished the dialog anyway.
        if (!gui) {
            Error(why);
            return kExitUsage;
        }
        Error("warning: " + why);
    }
    // The summary opens as a new document window.
    editor::ViewDocument* summary = nullptr;
    const auto& documents = session.App().Documents();
    for (std::size_t i = documentsBefore; i < documents.size(); ++i)
        if (documents[i].get() != source) summary = documents[i].get();
    if (summary == nullptr) {
        if (outcome.messageBefore) return kExitNoComments;
        if (gui && editor::InterruptsReceived() == interruptsBefore) {
            Error("summarize: the dialog was cancelled; nothing was written");
            return kExitCancelled;
        }
        Error(editor::InterruptsReceived() != interruptsBefore ? "cancelled; nothing was written"
                                                                : "the summary could not be built");
        return kExitSummary;
    }

    // The module has saved the summary into its temporary folder: that file
    // is moved or copied, not written a second time.
    const fs::path saved = summary->Pdf()->SavedFile();
    fs::path target = flags.toStdout ? session.App().TempFolder() / ("stdout-" + std::to_string(::getpid()) + ".pdf")
                      : flags.output ? fs::path(*flags.output)
                               : fs::path(editor::Utf16ToUtf8(summary->FilePath()));
    if (!flags.toStdout && !flags.output && target.extension() != ".pdf") target += ".pdf";
    std::string error;
    if (flags.toStdout && !saved.empty()) target = saved;
    else if (!saved.empty() ? !MoveReplacing(saved, target, error) : !editor::SavePdf(*summary->Pdf(), target, &error)) {
        Error(error.empty() ? "cannot write " + target.string() : error);
        return kExitSummary;
    }
    if (flags.toStdout) {
        const bool copied = CopyToStdout(target);
        std::error_code ec;
        fs::remove(target, ec);
        if (!copied) {
            Error("cannot write to standard output");
            return kExitSummary;
        }
    }
    return kExitOk;
}

}  // namespace cli
