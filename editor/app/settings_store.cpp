/*
 * Keeps each settings file as a map in memory and brings it in line with the disk around every
 * access. Get, HasSection and Set first call Refresh, which reads the file again when its path or
 * stamp has changed. Set changes both the full map and the pending one, and WritePending then
 * writes the full map as a whole file, at once or when the outermost SettingsBatch closes. Parse
 * and Serialize are the two directions of the text format, built on Unescape and Escape.
 */
#include "app/settings_store.h"

#include <cerrno>
#include <cstring>

#include "app/application.h"
#include "base/ini.h"
#include "text/unicode.h"
#include "win32/config_folder.h"
#include "win32/output_file.h"

namespace editor {
namespace {

constexpr char kHeader[] = "; Annotix editor settings. Written by the editor; edit with care.\n";

int gBatches = 0;  // open SettingsBatch scopes (the editor has one UI thread)

// The width is fixed at two digits, so a hex character following in the text is not taken into the
// escape: byte 0x1F before "A" gives \x1FA and reads back as two characters.
void AppendHex(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
}

// `special`: more characters to write as \xHH.
std::string Escape(std::string_view text, std::string_view special) {
    // Bytes of malformed UTF-8 are escaped one by one, so the file stays UTF-8.
    const bool utf8 = IsValidUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        // The special characters go out as hex because Unescape knows no form such as \=. With "="
        // special, the key "a=b" becomes a\x3Db.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8) || special.find(ch) != std::string_view::npos)
            AppendHex(out, c);
        else out += ch;
    }
    return out;
}

// Undoes Escape and is strict about it: a raw control byte, an unknown escape or one cut short
// rejects the whole text, so a damaged entry is never half read.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both digits must lie inside the text. "\x41" has length 4 and i is 1 at the x,
                // so 3 < 4 passes, while "\x4" has length 3 and is refused. Adding 2 afterwards
                // leaves i on the last digit, and the loop steps past it.
                if (i + 2 >= text.size()) return std::nullopt;
                const int hi = base::HexDigitValue(text[i + 1]), lo = base::HexDigitValue(text[i + 2]);
                if (hi < 0 || lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// Output holds just the header and the entries, so comments or unreadable lines found in a file
// are gone after the next write. The maps are sorted, which makes equal settings give equal bytes.
std::string SettingsFile::Serialize(const Sections& sections) {
    std::string out = kHeader;
    for (const auto& [section, keys] : sections) {
        out += "\n[" + Escape(section, "") + "]\n";
        for (const auto& [key, value] : keys) out += Escape(key, "=[;#") + "=" + Escape(value, "") + "\n";
    }
    return out;
}

SettingsFile::Sections SettingsFile::Parse(std::string_view text) {
    Sections sections;
    // Null under a section line that cannot be read: what follows it has
    // no section to go to.
    std::map<std::string, std::string>* current = nullptr;
    // A section that appears twice is merged, and a repeated key keeps its last value. UTF-8 is
    // checked on the raw text, before unescaping, because \xHH may rightly produce bytes that are
    // not UTF-8.
    base::ParseIniLines(
        text,
        [&](std::optional<std::string_view> line) {
            std::optional<std::string> name;
            if (line && IsValidUtf8(*line)) name = Unescape(*line);
            current = name ? &sections[*name] : nullptr;
            return current != nullptr;
        },
        [&](std::string_view rawKey, std::string_view rawValue) {
            if (!IsValidUtf8(rawKey) || !IsValidUtf8(rawValue)) return;
            auto key = Unescape(rawKey);
            auto value = Unescape(rawValue);
            if (key && value) (*current)[*key] = std::move(*value);
        });
    return sections;
}

std::filesystem::path SettingsFile::Path() const {
    const std::filesystem::path& folder = Application::Instance().Options().configDir;
    return folder.empty() ? std::filesystem::path() : folder / fileName_;
}

void SettingsFile::Refresh() {
    const std::filesystem::path path = Path();
    // Stores belong to the file they were made for, and so does a failure.
    if (path != path_) {
        // Must run while path_ and sections_ still describe the old file; after the switch these
        // stores would land in the new one.
        WritePending();
        writeFailure_.clear();
    }
    if (path.empty()) {
        // Settings for the run only; a folder given later starts afresh.
        if (!path_.empty() || !loaded_) sections_.clear();
        path_.clear();
        loaded_ = true;
        return;
    }
    // The stamp is taken before reading, so a change made during the read leaves an older stamp
    // behind and the next call reads again.
    const base::FileStamp stamp = base::StampOf(path);
    if (loaded_ && path == path_ && stamp == stamp_) return;
    path_ = path;
    stamp_ = stamp;
    loaded_ = true;
    sections_.clear();
    writable_ = true;
    if (!stamp.exists) return;
    std::string bytes;
    switch (win32::ReadConfigFile(path, bytes)) {
        case win32::ConfigFileRead::kRead: sections_ = Parse(bytes); break;
        case win32::ConfigFileRead::kMissing: break;
        // What was read counts; writing it back would lose the rest.
        case win32::ConfigFileRead::kCut:
            sections_ = Parse(bytes);
            writable_ = false;
            notWritable_ = "it is larger than " + std::to_string(win32::kMaxConfigFileBytes >> 20) + " MiB";
            break;
        // Not a file of ours to replace (a FIFO, a device), nor one to
        // overwrite unread.
        case win32::ConfigFileRead::kNotRegular:
            writable_ = false;
            notWritable_ = "it is not a regular file";
            break;
        case win32::ConfigFileRead::kFailed:
            writable_ = false;
            notWritable_ = std::string("it cannot be read: ") + std::strerror(errno);
            break;
    }
    // After a read, the pending stores are laid over what the file holds: for the same key ours
    // wins, while other keys written by another run are kept.
    for (const auto& [section, keys] : pending_)
        for (const auto& [key, value] : keys) sections_[section][key] = value;
}

bool SettingsFile::WritePending() {
    if (pending_.empty()) return true;
    // Emptied before the attempt, so a failed write is not repeated by the next Flush. The values
    // remain in sections_ and go out with a later store's write, unless the file is read again
    // first.
    pending_.clear();
    if (path_.empty()) return true;
    if (!writable_) {
        writeFailure_ = notWritable_;
        return false;
    }
    int error = 0;
    const bool written = win32::WritePrivateFile(path_, Serialize(sections_), &error);
    writeFailure_ = written ? std::string() : std::string("cannot write: ") + std::strerror(error ? error : EIO);
    ++writes_;
    // Our own write changes the stamp; taking the new one keeps the next Refresh from reading the
    // file back.
    stamp_ = base::StampOf(path_);
    return written;
}

bool SettingsFile::Flush() {
    if (pending_.empty()) return true;
    Refresh();  // another run may have written the file meanwhile
    return WritePending();
}

std::optional<std::string> SettingsFile::Get(const std::string& section, const std::string& key) {
    Refresh();
    auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

bool SettingsFile::HasSection(const std::string& section) {
    Refresh();
    return sections_.count(section) != 0;
}

bool SettingsFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    // The whole file is rewritten from sections_, so it has to be current first, or entries
    // written by another run would be lost.
    Refresh();
    sections_[section][key] = value;
    if (path_.empty()) return true;
    pending_[section][key] = value;
    // Inside a batch the left side is true and nothing is written yet. Outside one, the result is
    // that of the write.
    return gBatches > 0 || WritePending();
}

SettingsFile& ProfileSettings() {
    static SettingsFile file("settings.ini");
    return file;
}

SettingsFile& Preferences() {
    static SettingsFile file("preferences.ini");
    return file;
}

SettingsBatch::SettingsBatch() { ++gBatches; }

SettingsBatch::~SettingsBatch() {
    // With two nested batches the inner one takes the count from 2 to 1 and returns, and the outer
    // one reaches 0 and flushes. The flushes sit in a try block because an exception leaving a
    // destructor would end the program.
    if (--gBatches > 0) return;
    try {
        Preferences().Flush();
        ProfileSettings().Flush();
    } catch (...) {
        // What could not be written stays stored for the run, as a failed write does.
    }
}

}  // namespace editor
