// What the commands that drive a module's dialog share: reading the values
// of their flags, the texts the module's dialogs show, and what the dialog
// said when it ended.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "winsys/winsys.h"

namespace cli {
class Session;
}

namespace cli {

// "N" or "N-M", 1-based; nothing when it does not parse.
struct PageRange {
    int first = 0;
    int last = 0;
};
std::optional<PageRange> ParsePageRange(const std::string& text);

// Lower case without blanks, '-' and '_': "Free Text", "free-text" and
// "FreeText" are one name.
std::string NormalName(const std::string& text);

// The module's UI texts (the translations its dialogs show) in the
// interface language, English where a text has no translation. Empty when
// the module carries none.
std::map<std::string, std::u16string> ModuleUiTexts(const std::string& languageCode);

// The comment kinds as flags name them, with the key of the text the
// dialogs show for each; "all" first.
struct KindName {
    const char* name;      // as `comments` prints kinds; "all" for every kind
    const char* key;       // the CSV dialog's text key
    int stringId;          // the summary dialog's string id
};
const std::vector<KindName>& KindNames();
// The kind whose name or shown text matches; null when none does.
const KindName* FindKind(const std::string& name, const std::map<std::string, std::u16string>& texts);
std::string KindChoices();

// The "PDF Summary" dialog's choices as flags name them, in the order of
// the dialog's radios and lists (what its preferences store as numbers).
inline constexpr const char* kLayouts[] = {"connectors-separate", "connectors-single", "comments-only",
                                           "numbers-separate", "numbers-single"};
inline constexpr const char* kFontSizes[] = {"small", "medium", "large"};
inline constexpr const char* kSorts[] = {"author", "date", "page", "type"};
// String ids of the first font size and sort key; the others follow.
inline constexpr int kFontStrings = 74, kSortStrings = 47;
// The string ids of the paper list's rows, in list order.
inline constexpr int kPaperStrings[] = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                        32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};

// The index of the name (as NormalName compares), or -1.
int IndexOf(const std::string& value, const char* const* names, int count);
// "a, b or c".
std::string Joined(const char* const* names, int count);
// A text of the module's string table in the language; empty before the
// module is loaded.
std::u16string ModuleString(int id, uint16_t language);

// What every command that drives a dialog takes: one input file, -o, --pages
// and --visible-pages.
struct DialogCommandFlags {
    std::string input;
    std::optional<std::string> output;  // -o; "-" is standard output
    bool toStdout = false;
    std::optional<std::string> pagesFlag;
    std::optional<PageRange> pages;     // --pages FROM-TO
    std::optional<PageRange> visible;   // --visible-pages
};
// A usage error's status when a value does not parse; nothing when all is well.
std::optional<int> ReadDialogCommandFlags(const std::string& command, const CommandOperands& operands,
                                          DialogCommandFlags& flags);

// The dialog's controls for the page choice.
struct PageControls {
    winsys::Target all, visible, from, fromList, toList;
};
// The page choice as a person makes it: a radio, and for a range the two numbers typed.
void AddPageChoice(const DialogCommandFlags& flags, const PageControls& controls, winsys::Script& script);

// Shows the chosen pages in the document's view, queues the script for the
// dialog and clicks the first of the ribbon buttons that is there and
// enabled. False when none could be clicked.
bool RunDialogCommand(Session& session, const DialogCommandFlags& flags, winsys::Script script,
                      const std::vector<const char*>& buttons);

// How a dialog run ended, as the window system saw it.
struct DialogOutcome {
    bool fileDialogShown = false;
    bool fileChosen = false;  // the file dialog was answered with a file
    std::u16string proposedFile;  // what the file dialog proposed
    // The first message box shown before any file dialog, and the first after one.
    std::optional<std::u16string> messageBefore;
    std::optional<std::u16string> messageAfter;
    std::u16string scriptFailure;  // why the scripted choices could not all be made
};
DialogOutcome ReadOutcome(const winsys::HeadlessBackend& backend);

}  // namespace cli
