// The host's interface languages and how locale names map onto them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace editor {

struct HostLanguage {
    const char* code;        // "en", "zh_TW"
    int32_t hostId;          // what LangGetUILanguage reports
    uint16_t langId;         // the Windows LANGID of the module's resources
    const char* uiLanguage;  // the UI library's language text, "en_US"
    const char* displayName;
};

std::span<const HostLanguage> HostLanguages();
const HostLanguage& EnglishLanguage();
const HostLanguage* LanguageByHostId(int32_t hostId);

// "de_DE.UTF-8", "de-DE", "DE", "zh_TW", "zh-Hant" ... by language, and by
// region (or script) for Chinese. Unknown names, "C" and "POSIX" give English.
const HostLanguage& LanguageForLocale(std::string_view locale);

// From LC_ALL, LC_MESSAGES, LANG: the first that is set and not empty.
const HostLanguage& LanguageFromEnvironment();

}  // namespace editor
