// The module's use of the user-interface library's language services.
#pragma once

#include <string>

namespace uilib {

// The translator context of the module's texts.
inline constexpr const char16_t* kContext = u"Annotix";

// Later translations use this language text (as the host names it).
void UseUiLanguage(const std::u16string& language);

// Loads the module's translations for the current language.
void LoadModuleTranslations();

// The translation of a key, empty when there is none.
std::u16string Tr(const std::u16string& key);

}  // namespace uilib
