#include "app/settings_store.h"

#include <sys/stat.h>

#include "app/application.h"
#include "app/atomic_file.h"
#include "text/unicode.h"
#include "win32/config_folder.h"

namespace editor {
namespace {

constexpr char kHeader[] = "; Annotix editor settings. Written by the editor; edit with care.\n";

int gBatches = 0;  // open SettingsBatch scopes (the editor has one UI thread)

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
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8) || special.find(ch) != std::string_view::npos)
            AppendHex(out, c);
        else
            out += ch;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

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
                if (i + 2 >= text.size()) return std::nullopt;
                const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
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
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        const bool utf8 = IsValidUtf8(line);
        if (line.front() == '[') {
            std::optional<std::string> name;
            if (utf8 && line.size() >= 2 && line.back() == ']') name = Unescape(line.substr(1, line.size() - 2));
            current = name ? &sections[*name] : nullptr;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!utf8 || current == nullptr || equals == std::string_view::npos) continue;
        auto key = Unescape(line.substr(0, equals));
        auto value = Unescape(line.substr(equals + 1));
        if (key && value) (*current)[*key] = std::move(*value);
    }
    return sections;
}

std::filesystem::path SettingsFile::Path() const {
    const std::filesystem::path& folder = Application::Instance().Options().configDir;
    return folder.empty() ? std::filesystem::path() : folder / fileName_;
}

SettingsFile::Stamp SettingsFile::StampOf(const std::filesystem::path& path) {
    Stamp stamp;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    return stamp;
}

void SettingsFile::Refresh() {
    const std::filesystem::path path = Path();
    // Stores belong to the file they were made for.
    if (path != path_) WritePending();
    if (path.empty()) {
        // Settings for the run only; a folder given later starts afresh.
        if (!path_.empty() || !loaded_) sections_.clear();
        path_.clear();
        loaded_ = true;
        return;
    }
    const Stamp stamp = StampOf(path);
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
        // Not a file of ours to replace (a FIFO, a device), nor one to
        // overwrite unread.
        case win32::ConfigFileRead::kNotRegular:
        case win32::ConfigFileRead::kFailed: writable_ = false; break;
    }
    for (const auto& [section, keys] : pending_)
        for (const auto& [key, value] : keys) sections_[section][key] = value;
}

bool SettingsFile::WritePending() {
    if (pending_.empty()) return true;
    pending_.clear();
    if (path_.empty()) return true;
    if (!writable_) return false;
    const bool written = ReplaceFileAtomically(path_, Serialize(sections_));
    ++writes_;
    stamp_ = StampOf(path_);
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
    Refresh();
    sections_[section][key] = value;
    if (path_.empty()) return true;
    pending_[section][key] = value;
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
    if (--gBatches > 0) return;
    try {
        Preferences().Flush();
        ProfileSettings().Flush();
    } catch (...) {
        // What could not be written stays stored for the run, as a failed write does.
    }
}

}  // namespace editor
