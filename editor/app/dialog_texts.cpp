/*
 * Translates a dialog by looking up each window's current text in its language's table, walking
 * down from the dialog through its children. Tables are made on first use and shared by later
 * calls.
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
    // Children are visited even when the parent's own text had no entry.
    for (winsys::Window* child : winsys::GetChildren(window)) replaced += Translate(child, table);
    return replaced;
}

}  // namespace

DialogTextTable& DialogTexts(const HostLanguage& language) {
    // An existing table is left alone, so changes made through the returned reference last until
    // ClearDialogTexts, which also invalidates that reference.
    auto [it, added] = Tables().try_emplace(language.code);
    if (added)
        for (const BuiltInDialogTexts& shipped : BuiltInDialogTextTables())
            if (it->first == shipped.code) it->second.insert(shipped.texts.begin(), shipped.texts.end());
    return it->second;
}

void ClearDialogTexts() { Tables().clear(); }

int TranslateDialogTexts(winsys::Window* dialog, const HostLanguage& language) {
    if (!winsys::IsWindow(dialog)) return 0;
    const DialogTextTable& table = DialogTexts(language);
    return table.empty() ? 0 : Translate(dialog, table);
}

}  // namespace editor
