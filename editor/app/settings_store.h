// The editor's settings files under HostOptions::configDir, INI style:
//
//   [Annotix\\CSV]
//   ExportItems=0;1;2;
//
// Sections, keys and values are UTF-8 and compared exactly (no case
// folding, no trimming). Backslash escapes (\\ \n \r \t \xHH) keep each
// entry on one line; keys also escape "=", "[", ";" and "#" so that a key
// can never be read as something else. A line that breaks these rules, or
// is no UTF-8, is skipped (with the entries under a section line that
// cannot be read); the rest of the file stands. Only a regular file is
// read, and no more than win32::kMaxConfigFileBytes of it.
//
// Profile settings (table 265) live in settings.ini, the application's
// preferences (table 20) in preferences.ini beside it. Without a configDir
// the settings are kept for the run only.
//
// A store writes its file at once, unless a SettingsBatch is open: then the
// change is kept until the outermost batch closes, and each changed file is
// written once. The editor opens one around every command of a module, so
// that a dialog's OK, which stores its choices one by one, writes once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"

namespace editor {

class SettingsFile {
public:
    explicit SettingsFile(std::string fileName) : fileName_(std::move(fileName)) {}

    std::optional<std::string> Get(const std::string& section, const std::string& key);
    bool HasSection(const std::string& section);
    // False when the file could not be written; the value is kept for the
    // run all the same. Within a batch the file is written later: true.
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    // Writes what was stored since the last write; false when that failed.
    bool Flush();
    // How many times the file was written, for the tests.
    std::size_t Writes() const { return writes_; }
    // Why the last write of stored values left the file as it was; empty
    // when it succeeded or none was due.
    const std::string& WriteFailure() const { return writeFailure_; }
    // Before a command, so that what it leaves is its own.
    void ForgetWriteFailure() { writeFailure_.clear(); }

    // The file for the current options; empty without a configDir.
    std::filesystem::path Path() const;

    using Sections = std::map<std::string, std::map<std::string, std::string>>;
    static std::string Serialize(const Sections& sections);
    static Sections Parse(std::string_view text);

private:
    // Reads the file again when another one is meant now or it changed
    // since it was last read or written; stores not yet written stay on top.
    void Refresh();
    bool WritePending();

    std::string fileName_;
    bool loaded_ = false;
    // False when the file is there but could not be read, or is no regular
    // file: it is then left as it is.
    bool writable_ = true;
    std::string notWritable_;  // why, when it is not
    std::string writeFailure_;
    std::filesystem::path path_;
    base::FileStamp stamp_;
    Sections sections_;
    Sections pending_;  // stored, not yet written
    std::size_t writes_ = 0;
};

class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
};

SettingsFile& ProfileSettings();  // settings.ini
SettingsFile& Preferences();      // preferences.ini

}  // namespace editor
