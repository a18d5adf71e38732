/*
 * Reads, shows, removes and restores the choices that the dialogs store in the configuration
 * folder. RunSettings starts a Session only to learn which folder applies, then deletes the files
 * or prints the summary and CSV sections through Number and the text helpers. RememberedChoices
 * copies the files when it is made and writes them back on Restore, while ScratchConfig gives a
 * run an empty folder instead. RememberedNarrowing reads the same stored keys to explain which of
 * them limited a run.
 */
#include "cli/settings_command.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "annotix_ui/choices.h"
#include "app/settings_store.h"
#include "cli/dialog_flags.h"
#include "cli/interrupts.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "text/unicode.h"
#include "win32/output_file.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSummarySection = "Annotix";
constexpr const char* kCsvSection = "Annotix\\CSV";
// Where the dialogs keep their choices: the summary dialog, the CSV
// dialog, and the colour dialog's custom colours.
constexpr const char* kChoiceFiles[] = {"preferences.ini", "settings.ini", "registry.ini"};

// A missing key, text that is no number and a number too large for int all give nothing, so each
// caller chooses its own default. Digits followed by other text count by their digits: "12x" gives
// 12.
std::optional<int> Number(editor::SettingsFile& file, const char* section, const char* key) {
    const std::optional<std::string> text = file.Get(section, key);
    if (!text) return std::nullopt;
    try {
        return std::stoi(*text);
    } catch (...) {
        return std::nullopt;
    }
}

std::string PagesText(int mode) {
    return mode == 0 ? "all" : mode == 1 ? "the visible pages" : mode == 2 ? "a range (FROM-TO)" : "unknown";
}

std::string ColumnsText(const std::string& stored) {
    std::string out;
    std::size_t start = 0;
    while (start < stored.size()) {
        // The last piece has no ';' after it, so npos is brought down to the size and the loop
        // ends. "1;3" gives the pieces "1" and "3", and a ';' at the very end adds no empty one.
        const std::size_t end = std::min(stored.find(';', start), stored.size());
        const std::string piece = stored.substr(start, end - start);
        start = end + 1;
        // Names appear in the stored order. A number that matches no column is passed over, and if
        // none match the result is "none".
        for (const annotix_ui::CsvColumn& column : annotix_ui::kCsvColumns)
            if (piece == std::to_string(column.value))
                out += (out.empty() ? "" : ", ") + std::string(column.englishName);
    }
    return out.empty() ? "none" : out;
}

// The lowest byte is red, as in a Windows COLORREF: 255 gives "#FF0000" and 16711680 gives
// "#0000FF". Text holds exactly the '#', six digits and the closing zero.
std::string Colour(int colorref) {
    char text[8];
    const unsigned c = static_cast<unsigned>(colorref);
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

void ShowSummaryChoices() {
    editor::SettingsFile& prefs = editor::Preferences();
    std::printf("PDF Summary dialog (%s):\n", prefs.Path().filename().c_str());
    if (!prefs.HasSection(kSummarySection)) {
        std::printf("  nothing remembered: the first-use choices apply\n");
        return;
    }
    // A missing or unreadable number becomes -1, which lies outside the ranges tested below and so
    // prints as "unknown" instead of indexing a table.
    const auto value = [&](const char* key) { return Number(prefs, kSummarySection, key).value_or(-1); };
    const int layout = value("Layout"), paper = value("PageSize"), font = value("FontSize"), sort = value("SortBy");
    std::printf("  layout: %s\n", layout >= 0 && layout < 5 ? kLayouts[layout] : "unknown");
    std::printf("  comment type: %s\n", KindRowName(value("CommentType")).c_str());
    std::printf("  paper: %s\n",
                paper >= 0 && paper < annotix_ui::kPaperRowCount ? annotix_ui::kPaperRows[paper].name : "unknown");
    std::printf("  font size: %s\n", font >= 0 && font < 3 ? kFontSizes[font] : "unknown");
    std::printf("  sort: %s\n", sort >= 0 && sort < 4 ? kSorts[sort] : "unknown");
    std::printf("  pages: %s\n", PagesText(value("IncludePages")).c_str());
    std::printf("  pages without comments: %s\n", value("PagesNoComments") > 0 ? "kept" : "left out");
    std::printf("  line colour: %s\n", Colour(value("LineColor")).c_str());
    std::printf("  line opacity: %d%%\n", value("LineOpacity"));
}

void ShowCsvChoices() {
    editor::SettingsFile& settings = editor::ProfileSettings();
    std::printf("CSV dialog (%s):\n", settings.Path().filename().c_str());
    if (!settings.HasSection(kCsvSection)) {
        std::printf("  nothing remembered: the first-use choices apply\n");
        return;
    }
    // Gives the optional itself, as the defaults differ from key to key here.
    const auto value = [&](const char* key) { return Number(settings, kCsvSection, key); };
    std::printf("  columns: %s\n", ColumnsText(settings.Get(kCsvSection, "ExportItems").value_or("")).c_str());
    // The CSV dialog stores the type one lower than the row KindRowName takes: a stored -1 is row
    // 0, the one for all types, and a stored 2 is row 3.
    std::printf("  comment type: %s\n", KindRowName(value("CommentType").value_or(-1) + 1).c_str());
    const int sort = value("CommentSort").value_or(2);
    std::printf("  sort: %s\n", sort >= 0 && sort < 4 ? kSorts[sort] : "unknown");
    std::printf("  pages: %s\n", PagesText(value("IncludePage").value_or(0)).c_str());
    // The command line opens the file only with --open, whatever is remembered.
    std::printf("  open the file afterwards (in the dialog): %s\n", value("AutoOpen").value_or(1) ? "yes" : "no");
}

}  // namespace

ScratchConfig::ScratchConfig() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "annotix-defaults-XXXXXX").string();
    // mkdtemp puts the chosen name into pattern itself and makes the folder for this user alone.
    // On failure path_ stays empty, which is how UseScratchConfig and the destructor tell.
    if (::mkdtemp(pattern.data()) == nullptr) {
        Error("cannot make a temporary configuration folder for --defaults: " + std::string(std::strerror(errno)));
        return;
    }
    path_ = pattern;
    // Holds a copy of the path and not this object, so the clean-up does not depend on where the
    // ScratchConfig lives.
    cleanUp_ = OnInterrupt([path = path_] {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    });
}

ScratchConfig::~ScratchConfig() {
    if (path_.empty()) return;
    ForgetInterruptCleanUp(cleanUp_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Must run before the Session is made, because its constructor reads args.configDir. The caller
// owns scratch and has to keep it until the run is over, as its destructor deletes the folder.
bool UseScratchConfig(bool defaults, Arguments& args, std::optional<ScratchConfig>& scratch) {
    if (!defaults) return true;
    if (scratch.emplace().Path().empty()) return false;
    args.configDir = scratch->Path().string();
    return true;
}

RememberedChoices::RememberedChoices(const fs::path& configDir) {
    // Without a folder nothing is kept, and Restore then has nothing to do and returns true.
    if (configDir.empty()) return;
    for (const char* name : kChoiceFiles) {
        Kept kept{configDir / name, std::nullopt};
        std::string bytes;
        std::error_code ec;
        if (fs::is_regular_file(kept.path, ec) && ReadAll(kept.path, bytes)) kept.bytes = std::move(bytes);
        kept_.push_back(std::move(kept));
    }
}

// Goes on after a failure, so one file that cannot be put back does not keep the others from it.
bool RememberedChoices::Restore() const {
    bool ok = true;
    for (const Kept& kept : kept_) {
        std::string now;
        struct stat st {};
        // lstat sees a link itself, even a dangling one, so a link that appeared during the run is
        // removed too.
        const bool exists = ::lstat(kept.path.c_str(), &st) == 0;
        bool restored = true;
        if (!kept.bytes) restored = !exists || ::unlink(kept.path.c_str()) == 0;
        else if (!exists || !ReadAll(kept.path, now) || now != *kept.bytes)
            restored = win32::WritePrivateFile(kept.path, *kept.bytes);
        if (!restored) {
            FileError(kept.path.string(), "the remembered choices could not be put back");
            ok = false;
        }
    }
    return ok;
}

std::string RememberedNarrowing(bool csv, bool typeGiven, bool pagesGiven) {
    editor::SettingsFile& file = csv ? editor::ProfileSettings() : editor::Preferences();
    const char* section = csv ? kCsvSection : kSummarySection;
    if (!file.HasSection(section)) return {};
    std::string applied, flags;
    if (!typeGiven) {
        // Brings both dialogs to the same row numbers, where 0 is all types. A missing key gives
        // -1 + 1 = 0 for CSV and 0 for the summary, so it never counts as narrowing.
        const int kind = Number(file, section, "CommentType").value_or(csv ? -1 : 0) + (csv ? 1 : 0);
        if (kind != 0) {
            applied = std::string("comment type ") + KindRowName(kind);
            flags = "--type all";
        }
    }
    if (!pagesGiven) {
        const int pages = Number(file, section, csv ? "IncludePage" : "IncludePages").value_or(0);
        if (pages != 0) {
            // With a type and pages 1 remembered, applied ends in ", pages: the visible pages" and
            // flags become "--type all --pages all". A choice given on the command line is
            // skipped, as the remembered one did not apply.
            applied += (applied.empty() ? "" : ", ") + std::string("pages: ") + PagesText(pages);
            flags += (flags.empty() ? "" : " ") + std::string("--pages all");
        }
    }
    if (applied.empty()) return {};
    return "the remembered " + applied + " applied: run with " + flags + ", or with --defaults";
}

int RunSettings(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(args.operands, {});
    if (!operands.error.empty()) return UsageError("settings: " + operands.error);
    if (operands.files.size() > 1) return UsageError("settings takes show or reset");
    const std::string action = operands.files.empty() ? "show" : operands.files[0];
    if (action != "show" && action != "reset")
        return UsageError("settings: unknown action " + action, "use show or reset");

    // Neither module nor document is loaded. The Session only merges environment and command line
    // into the options that name the folder.
    Session session(args);
    const fs::path folder = session.App().Options().configDir;
    if (folder.empty()) {
        Error("no configuration folder: set HOME or XDG_CONFIG_HOME, or give --config-dir");
        return kExitFailure;
    }
    if (action == "reset") {
        for (const char* name : kChoiceFiles) {
            std::error_code ec;
            const fs::path path = folder / name;
            // Removing a file that is not there sets no error, so a second reset succeeds as well.
            // Only ec is tested, not the returned bool.
            if (fs::remove(path, ec); ec) {
                FileError(path.string(), "cannot be removed: " + ec.message());
                // Stops at the first failure; files removed before it stay removed.
                return kExitCannotWrite;
            }
        }
        Done("removed the remembered choices in " + folder.string());
        return kExitOk;
    }
    std::error_code ec;
    std::printf("Remembered choices in %s\n", fs::absolute(folder, ec).c_str());
    ShowSummaryChoices();
    ShowCsvChoices();
    // The printf results above go unchecked, so this is where a full disk or a closed pipe turns
    // into an exit status.
    return PrintedStatus();
}

}  // namespace cli
