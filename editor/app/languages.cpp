/*
 * Maps locale names and host ids onto a fixed table of languages. LanguageFromEnvironment picks a
 * variable and hands its value to LanguageForLocale, which reduces it to a table code and looks
 * that up. Results point into the constant table, so they stay valid for the whole run and nobody
 * frees them.
 */
#include "app/languages.h"

#include <cstdlib>
#include <string>

namespace editor {
namespace {

// English must stay first, since EnglishLanguage takes element 0, and both Chinese codes must
// stay, since LanguageForLocale dereferences their lookup unchecked.
constexpr HostLanguage kLanguages[] = {
    {"en", 49000, 0x0409, "en_US", "English"},
    {"ko", 49008, 0x0412, "ko_KR", "Korean"},
    {"de", 49010, 0x0407, "de_DE", "German"},
    {"nl", 49014, 0x0413, "nl_NL", "Dutch"},
    {"da", 49016, 0x0406, "da_DK", "Danish"},
    {"fr", 49018, 0x040C, "fr_FR", "French"},
    {"zh_TW", 49019, 0x0404, "zh_TW", "Chinese (Traditional)"},
    {"it", 49020, 0x0410, "it_IT", "Italian"},
    {"zh_CN", 49021, 0x0804, "zh_CN", "Chinese (Simplified)"},
    {"ja", 49033, 0x0411, "ja_JP", "Japanese"},
    {"es", 49037, 0x0C0A, "es_ES", "Spanish"},
};

// Changes ASCII letters only, so the result does not depend on the C library's current locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Compares case exactly, so "zh_TW" is found only in this spelling.
const HostLanguage* ByCode(std::string_view code) {
    for (const auto& l : kLanguages)
        if (code == l.code) return &l;
    return nullptr;
}

}  // namespace

std::span<const HostLanguage> HostLanguages() { return kLanguages; }

const HostLanguage& EnglishLanguage() { return kLanguages[0]; }

const HostLanguage* LanguageByHostId(int32_t hostId) {
    for (const auto& l : kLanguages)
        if (l.hostId == hostId) return &l;
    return nullptr;
}

const HostLanguage& LanguageForLocale(std::string_view locale) {
    // Drop ".codeset" and "@modifier".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // "de-AT.UTF-8" is by now "de-AT" and splits into "de" and "at", which gives German. "C"
    // becomes "c", matches no code and ends as English.
    const auto separator = locale.find_first_of("_-");
    const std::string language = Lower(locale.substr(0, separator));
    const std::string region =
        separator == std::string_view::npos ? std::string() : Lower(locale.substr(separator + 1));
    if (language == "zh") {
        // Traditional script, or a region that writes it; otherwise simplified.
        const bool traditional = region == "tw" || region == "hk" || region == "mo" || region.starts_with("hant");
        return *ByCode(traditional ? "zh_TW" : "zh_CN");
    }
    if (const HostLanguage* l = ByCode(language)) return *l;
    return EnglishLanguage();
}

const HostLanguage& LanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides even if its language is unknown: LC_ALL=C with
        // LANG=de_DE gives English.
        if (value != nullptr && *value != 0) return LanguageForLocale(value);
    }
    return EnglishLanguage();
}

}  // namespace editor
