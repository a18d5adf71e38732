// What the commands that drive a module's dialog share: reading the values
// of their flags, aiming at the rows of the dialogs' lists, and what the
// dialog said when it ended.
#pragma once

#include <optional>
#include <string>
#include <utility>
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

// The comment kinds' rows of both dialogs' type lists: 0 is every kind
// ("all"), then the kinds the lists offer. The row of a kind name, -1 for
// any other name.
int KindRow(const std::string& name);
// The name of a row as `comments` prints kinds; "unknown" outside the list.
std::string KindRowName(int row);
// "all, Text, FreeText, ...".
std::string KindChoices();
// The type list's row a --type value aims at: a kind by its place, any other
// name by the text the list shows (in the interface language).
winsys::Item KindItem(const std::string& name);

// The "PDF Summary" dialog's choices as flags name them, in the order of
// the dialog's radios and lists (what its preferences store as numbers).
inline constexpr const char* kLayouts[] = {"connectors-separate", "connectors-single", "comments-only",
                                           "numbers-separate", "numbers-single"};
inline constexpr const char* kFontSizes[] = {"small", "medium", "large"};
inline constexpr const char* kSorts[] = {"author", "date", "page", "type"};
// The paper list's row of a paper name, -1 for any other name.
int PaperRow(const std::string& name);
std::string PaperChoices();

// The index of the name (as NormalName compares), or -1.
int IndexOf(const std::string& value, const char* const* names, int count);
// "a, b or c".
std::string Joined(const char* const* names, int count);

// Which flag each choice of a script came from, so that a choice the dialog
// turns out not to have is told as a usage error of that flag.
class ChoiceFlags {
public:
    // The action added next to the script comes from the flag.
    void Next(const winsys::Script& script, std::string flag) {
        flags_.emplace_back(script.Actions().size(), std::move(flag));
    }
    // The flag whose choice the dialog lacked, with what the control showed
    // instead; nothing when the script failed otherwise or not at all.
    struct Missing {
        std::string flag;
        std::vector<std::string> shown;  // trimmed
    };
    std::optional<Missing> Failed(const winsys::HeadlessBackend& backend) const;

private:
    std::vector<std::pair<std::size_t, std::string>> flags_;
};

// What every command that drives a dialog takes: one input file, -o, --pages
// and --visible-pages.
struct DialogCommandFlags {
    std::string input;
    std::optional<std::string> output;  // -o; "-" is standard output
    bool toStdout = false;
    std::optional<std::string> pagesFlag;
    std::optional<PageRange> pages;    // --pages FROM-TO
    std::optional<PageRange> visible;  // --visible-pages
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
    // An output failed after the last file the file dialog was answered with
    // (the module's writer says nothing of it).
    bool failedAfterChoice = false;
    std::u16string chosenFile;    // the last file the file dialog was answered with
    std::u16string proposedFile;  // what the file dialog proposed
    // The first message box shown before any file dialog, and the first after one.
    std::optional<std::u16string> messageBefore;
    std::optional<std::u16string> messageAfter;
    std::u16string scriptFailure;  // why the scripted choices could not all be made
};
DialogOutcome ReadOutcome(const winsys::HeadlessBackend& backend);

}  // namespace cli
