// The texts of modules' dialogs in the host's languages. For each language
// the editor keeps a table from a text as a dialog template writes it (in
// English, accelerator marks included: "Co&lor:") to the text in that
// language. None is shipped but English, which needs none, so a dialog
// reads as its template wrote it in every language until a table exists.
#pragma once

#include <map>
#include <string>

#include "app/languages.h"

namespace winsys {
class Window;
}

namespace editor {

using DialogTextTable = std::map<std::u16string, std::u16string>;

// The table of a language (by its code, "de"); made empty when missing.
DialogTextTable& DialogTexts(const HostLanguage& language);
void ClearDialogTexts();

// Replaces the dialog's title and the text of every window below it that
// the language's table has, as the window system's SetWindowText does (so
// each control sees the change). Returns how many texts were replaced.
int TranslateDialogTexts(winsys::Window* dialog, const HostLanguage& language);

}  // namespace editor
