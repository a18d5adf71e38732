/*
 * Records usage events in memory and appends each as a text line to a log in the configuration
 * folder, and manages the property sets that modules fill beforehand. Sets live in a handle table,
 * so a stale or foreign handle is looked up there before use. LogUsageEvent formats the line
 * first, then stores the event, then tries the file, so a failed write costs the line and not the
 * record.
 */
#include "app/usage_events.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "app/app_handles.h"
#include "app/application.h"
#include "base/files.h"
#include "hft/handle_table.h"

namespace editor {
namespace {

std::vector<UsageEvent>& Events() {
    static std::vector<UsageEvent> events;
    return events;
}

// `special`: more characters to write as \<c>.
std::string Escape(std::string_view text, std::string_view special = {}) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is doubled so that the other escapes stay unambiguous. Bytes from 0x80 up
        // pass unchanged, which leaves UTF-8 text readable.
        if (ch == '\\') out += "\\\\";
        else if (ch == '\t') out += "\\t";
        else if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else if (special.find(ch) != std::string_view::npos) out += std::string("\\") + ch;
        else if (c < 0x20 || c == 0x7F) out += std::string("\\x") + kDigits[c >> 4] + kDigits[c & 0xF];
        else out += ch;
    }
    return out;
}

}  // namespace

void PropertySet::Set(std::string key, std::string value) {
    // A linear search over a vector keeps the order of first setting: a key set again gets the new
    // value but stays in its old place.
    auto it = std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return p.first == key; });
    if (it != properties.end()) it->second = std::move(value);
    else properties.emplace_back(std::move(key), std::move(value));
}

// The handle table owns the set; the returned pointer is borrowed and ends with FreePropertySet or
// ReleasePropertySets.
PropertySet* NewPropertySet(int32_t kind) {
    auto set = std::make_unique<PropertySet>();
    set->kind = kind;
    return LiveHandles<PropertySet>().Add(std::move(set));
}

PropertySet* LivePropertySet(PropSet handle) { return LiveHandles<PropertySet>().Find(handle); }

bool FreePropertySet(PropSet handle) { return LiveHandles<PropertySet>().Destroy(handle); }

void ReleasePropertySets() { LiveHandles<PropertySet>().Clear(); }

std::filesystem::path UsageLogPath() {
    const std::filesystem::path& folder = Application::Instance().Options().configDir;
    return folder.empty() ? std::filesystem::path() : folder / "usage.log";
}

std::string UsageLogLine(const UsageEvent& event, int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm utc{};
    char stamp[32] = "";
    // If the time cannot be converted the stamp stays empty and the line begins with a tab, so the
    // later fields keep their positions.
    if (::gmtime_r(&t, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = stamp;
    line += '\t' + Escape(event.category) + '\t' + Escape(event.event);
    // Just the key escapes "=", so the first bare one ends it: key "a=b" with value "c=d" gives
    // a\=b=c=d.
    for (const auto& [key, value] : event.properties) line += '\t' + Escape(key, "=") + '=' + Escape(value);
    return line + '\n';
}

bool LogUsageEvent(UsageEvent event) {
    // Has to come before the move below, which empties the event.
    const std::string line = UsageLogLine(event, static_cast<int64_t>(std::time(nullptr)));
    Events().push_back(std::move(event));
    const std::filesystem::path path = UsageLogPath();
    if (path.empty()) return true;
    if (!base::MakePrivateFolders(path.parent_path())) return false;
    // One write of a whole line in append mode: lines of two processes never mix.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = base::WriteAll(fd, line);
    // close stands first so that it runs even after a failed write; otherwise the descriptor would
    // leak.
    return ::close(fd) == 0 && written;
}

const std::vector<UsageEvent>& UsageEvents() { return Events(); }
void ClearUsageEvents() { Events().clear(); }

}  // namespace editor
