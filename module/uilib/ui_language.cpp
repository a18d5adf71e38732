/*
 * Passes language choice, string loading and lookup to Wexel.
 */
#include "uilib/ui_language.h"

#include "wexel/wexel.h"

namespace uilib {

void UseUiLanguage(const std::u16string& language) { Wexel::SetCurrentLanguage(language, true); }

// Call after UseUiLanguage, since strings load for the language then current.
void LoadModuleTranslations() { Wexel::Translator::GetInstance().LoadStrings(kContext); }

std::u16string Tr(const std::u16string& key) { return Wexel::TrString(kContext, key, u""); }

}  // namespace uilib
