// Usage events (20/159) and the property sets they carry (table 3).
//
// Events stay on this machine: each is kept in memory for the run (tests
// read and clear the list) and appended as one line to usage.log in the
// configuration folder, never sent anywhere. A line is the UTC time, the
// category, the event and one key=value per property, separated by tabs:
//
//   2026-03-01T10:00:00Z	Comment	SummarizeComments	PageRange=3-5
//
// Backslash escapes (\\ \t \n \r \xHH, and \= in keys) keep each event on
// one line and each field apart. Without a configuration folder nothing is
// written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "annotix/host_types.h"

namespace editor {

using Properties = std::vector<std::pair<std::string, std::string>>;  // in the order first set

struct PropertySet {
    int32_t kind = 0;
    Properties properties;
    // Adds the property, or replaces the value of a key already there.
    void Set(std::string key, std::string value);
};

PropertySet* NewPropertySet(int32_t kind);
// Null for null and for handles that are not live sets.
PropertySet* LivePropertySet(PropSet handle);
// False (nothing freed) for a handle that is not a live set.
bool FreePropertySet(PropSet handle);
// The sets a module never freed; at the editor's reset.
void ReleasePropertySets();

struct UsageEvent {
    ViewDoc document = nullptr;
    std::string category;
    std::string event;
    Properties properties;
};

// Records the event and appends its line to the log; false when the line
// could not be written (the event is recorded all the same).
bool LogUsageEvent(UsageEvent event);
const std::vector<UsageEvent>& UsageEvents();
void ClearUsageEvents();

// The log file for the current options; empty without a configuration folder.
std::filesystem::path UsageLogPath();
// The line written for an event at `time` (seconds since 1970), with its newline.
std::string UsageLogLine(const UsageEvent& event, int64_t time);

}  // namespace editor
