// Table 265 (profile settings) and the preferences of table 20, both kept
// in the settings files of settings_store.h.
#include <charconv>
#include <limits>

#include "app/settings_store.h"
#include "hft/host_ops.h"
#include "text/host_strings.h"
#include "text/unicode.h"

namespace editor::ops {
namespace {

// Strict decimal: a sign, digits, nothing else, within int32.
std::optional<int32_t> ParseInt(const std::string& text) {
    // Wider than the result, so that 2147483648 still parses here and is then refused by the range
    // test instead of wrapping. Digits beyond int64 already fail in from_chars.
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus but no plus, so the plus is skipped by hand. Without the second
    // test "+-5" would then be read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') return std::nullopt;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Null names, a missing entry and text that is no int32 all give nullopt, so the caller's default
// covers each: a stored "12px" read with fallback 7 gives 7.
std::optional<int32_t> GetInt(SettingsFile& file, const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return std::nullopt;
    auto text = file.Get(section, key);
    return text ? ParseInt(*text) : std::nullopt;
}

void SetText(SettingsFile& file, const char* section, const char* key, const std::string& value) {
    if (section == nullptr || key == nullptr) return;
    file.Set(section, key, value);
}

}  // namespace

void ProfileSetInt(const char* section, const char* key, int32_t value) {
    SetText(ProfileSettings(), section, key, std::to_string(value));
}

// A null value is stored as an empty string, not removed. ProfileGetString then finds an entry and
// does not use its fallback.
void ProfileSetString(const char* section, const char* key, const char16_t* value) {
    SetText(ProfileSettings(), section, key, value != nullptr ? Utf16ToUtf8(value) : std::string());
}

int32_t ProfileGetInt(const char* section, const char* key, int32_t fallback) {
    return GetInt(ProfileSettings(), section, key).value_or(fallback);
}

// The output is stored on every path, null names included. An entry that exists wins even when it
// is empty, and a null fallback counts as empty text.
void ProfileGetString(const char* section, const char* key, WStr* out, const char16_t* fallback) {
    std::optional<std::string> text;
    if (section != nullptr && key != nullptr) text = ProfileSettings().Get(section, key);
    StoreOut(out, text ? Utf8ToUtf16(*text) : std::u16string(fallback != nullptr ? fallback : u""));
}

void AppSetPrefInt(const char* section, const char* key, int32_t value) {
    SetText(Preferences(), section, key, std::to_string(value));
}

// A result of 0 can mean a stored 0, a missing entry or unreadable text.
int32_t AppGetPrefInt(const char* section, const char* key) { return GetInt(Preferences(), section, key).value_or(0); }

int32_t AppPrefSectionExists(const char* section) {
    return section != nullptr && Preferences().HasSection(section) ? 1 : 0;
}

}  // namespace editor::ops
