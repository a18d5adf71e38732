// The texts of modules' dialogs in the host's languages. For each language
// the editor keeps a table from a text as a dialog template writes it (in
// English, accelerator marks included: "Co&lor:") to the text in that
// language, starting from the tables it ships (the summary dialog's, in
// every language but English, which needs none). A text a table lacks
// stays as the template wrote it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/languages.h"

namespace winsys {
class Window;
}

namespace editor {

using DialogTextTable = std::map<std::u16string, std::u16string>;

struct BuiltInDialogTexts {
    const char* code;  // a host language's code, "de"
    std::vector<std::pair<std::u16string, std::u16string>> texts;
};
const std::vector<BuiltInDialogTexts>& BuiltInDialogTextTables();

// The table of a language (by its code, "de"), made from the shipped one
// on first use.
DialogTextTable& DialogTexts(const HostLanguage& language);
// Forgets every change to the tables.
void ClearDialogTexts();

// Replaces the dialog's title and the text of every window below it that
// the language's table has, as the window system's SetWindowText does (so
// each control sees the change). Returns how many texts were replaced.
int TranslateDialogTexts(winsys::Window* dialog, const HostLanguage& language);

}  // namespace editor
