/*
 * Keeps one text table per language code in a process-wide map and rewrites a live dialog's texts
 * from it. Translation looks the table up without creating it, then walks the window tree from the
 * dialog down, so a language that was never filled in leaves the dialog untouched.
 */
#include "app/dialog_texts.h"

#include <vector>

#include "winsys/winsys.h"

namespace editor {
namespace {

std::map<std::string, DialogTextTable>& Tables() {
    static std::map<std::string, DialogTextTable> tables;
    return tables;
}

int Translate(winsys::Window* window, const DialogTextTable& table) {
    int replaced = 0;
    auto it = table.find(winsys::GetTitle(window));
    if (it != table.end() && winsys::SetWindowText(window, it->second)) ++replaced;
    for (winsys::Window* child : winsys::GetChildren(window)) replaced += Translate(child, table);
    return replaced;
}

}  // namespace

// The reference survives the adding of other languages, since map nodes do not move, but
// ClearDialogTexts ends it.
DialogTextTable& DialogTexts(const HostLanguage& language) { return Tables()[language.code]; }

void ClearDialogTexts() { Tables().clear(); }

int TranslateDialogTexts(winsys::Window* dialog, const HostLanguage& language) {
    if (!winsys::IsWindow(dialog)) return 0;
    auto table = Tables().find(language.code);
    if (table == Tables().end() || table->second.empty()) return 0;
    return Translate(dialog, table->second);
}

}  // namespace editor
