/*
 * Keeps a table of translated texts per context and answers lookups with the caller's default when
 * the context or key is unknown. Loading starts from the English file, lays the first file found
 * for the current language over it, and then stores the result under the exclusive lock. Files are
 * read and parsed before that lock is taken, so lookups, which share the lock, do not wait on the
 * disk. Reloading repeats the load for the contexts already stored.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/escapes.h"
#include "wexel/language.h"
#include "wexel/translator.h"
#include "wexel/uifiles.h"
#include "win32/stringapi.h"

namespace Wexel {
namespace {

using Table = std::unordered_map<std::u16string, std::u16string>;

// Language names become part of a file name, so only plain names are used.
bool IsPlainLanguageName(const std::u16string& name) {
    if (name.empty()) return false;
    for (char16_t c : name) {
        const bool ok =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return false;
    }
    return true;
}

// Gives the full name, its part before the first '_' or '-', then English, without duplicates:
// "de_DE" gives de_DE, de, en, while "en" gives just en.
std::vector<std::u16string> CandidateLanguages(const std::u16string& language) {
    std::vector<std::u16string> candidates;
    auto add = [&](const std::u16string& name) {
        if (IsPlainLanguageName(name) && std::find(candidates.begin(), candidates.end(), name) == candidates.end())
            candidates.push_back(name);
    };
    add(language);
    add(language.substr(0, language.find_first_of(u"_-")));
    add(u"en");
    return candidates;
}

// Refuses text that does not come back identical from UTF-16, so that bytes the conversion would
// alter never reach a table.
std::optional<std::u16string> StrictUtf16(const std::string& utf8) {
    std::u16string wide = win32::FromUtf8(utf8);
    if (win32::ToUtf8(wide) != utf8) return std::nullopt;
    return wide;
}

// Lines "<KEY>\t<text>"; comments, blank and malformed lines are skipped.
Table ParseTranslations(std::string_view content) {
    Table table;
    // Left in place, the UTF-8 byte order mark would become part of the first key.
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    while (!content.empty()) {
        const size_t newline = content.find('\n');
        std::string_view line = content.substr(0, newline);
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        // The first tab ends the key and later tabs stay in the text; a tab at position 0 would
        // mean an empty key.
        if (tab == std::string_view::npos || tab == 0) continue;
        const std::optional<std::u16string> key = StrictUtf16(std::string(line.substr(0, tab)));
        const std::optional<std::string> text = base::UnescapeLineText(line.substr(tab + 1));
        if (!key || !text) continue;
        std::optional<std::u16string> wideText = StrictUtf16(*text);
        if (!wideText) continue;
        // When a key is repeated, its last valid line wins.
        table[*key] = std::move(*wideText);
    }
    return table;
}

}  // namespace

struct Translator::Impl {
    mutable std::shared_mutex mutex;
    std::map<std::u16string, Table> contexts;
};

Translator::Translator() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
Translator::~Translator() = default;

Translator& Translator::GetInstance() {
    // The instance is never deleted, so static destructors running at exit can still translate.
    static Translator* instance = new Translator;
    return *instance;
}

bool Translator::LoadStrings(const std::u16string& context) {
    // English first: a key the language's file lacks keeps its English text.
    Table table;
    bool found = false;
    std::string bytes;
    if (ReadUiFile(context, u"translations/en.tr", bytes)) {
        table = ParseTranslations(bytes);
        found = true;
    }
    for (const std::u16string& language : CandidateLanguages(GetCurrentLanguage())) {
        // English is already in the table, so the search ends here: "en_US" tries en_US.tr and
        // then stops at en.
        if (language == u"en") break;
        if (ReadUiFile(context, u"translations/" + language + u".tr", bytes)) {
            for (auto& [key, text] : ParseTranslations(bytes)) table[key] = std::move(text);
            found = true;
            break;
        }
    }
    std::unique_lock lock(impl_->mutex);
    // Stored even when no file was found, which drops the context's earlier texts but keeps its
    // name for ReloadAll.
    impl_->contexts[context] = std::move(table);
    return found;
}

void Translator::ReloadAll() {
    std::vector<std::u16string> contexts;
    {
        // The names are copied and the lock released first, because LoadStrings locks the same
        // mutex exclusively and would deadlock under this one.
        std::shared_lock lock(impl_->mutex);
        for (const auto& entry : impl_->contexts) contexts.push_back(entry.first);
    }
    for (const std::u16string& context : contexts) LoadStrings(context);
}

std::u16string Translator::Translate(const std::u16string& context, const std::u16string& key,
                                     const std::u16string& defaultText) const {
    std::shared_lock lock(impl_->mutex);
    const auto table = impl_->contexts.find(context);
    if (table == impl_->contexts.end()) return defaultText;
    const auto text = table->second.find(key);
    return text == table->second.end() ? defaultText : text->second;
}

std::u16string TrString(const std::u16string& context, const std::u16string& key, const std::u16string& defaultText) {
    return Translator::GetInstance().Translate(context, key, defaultText);
}

}  // namespace Wexel
