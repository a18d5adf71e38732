// The registry file, registry.ini:
//
//   [Software\Annotix\Editor\GlobalData]
//   ColorPanelCusSave=3:FFFFFF00FFFFFF00...
//
// One section per key (the full path below HKEY_CURRENT_USER, "[]" for the
// root itself), one line per value: its name ("@" for the default value),
// the type in decimal and the data in hex. Names are UTF-8; "%HH" stands
// for a byte that would otherwise be read as part of the syntax. Every key
// on the way to a key has its own section, so a key exists exactly when
// its section does.
#include "win32/winreg.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/ini.h"
#include "win32/config_folder.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"
#include "win32/winerror.h"

struct HKEY__ {
    std::u16string path;  // below HKEY_CURRENT_USER, as the caller spelt it
    REGSAM access = 0;
};

namespace {

constexpr char kFileName[] = "registry.ini";
// Both lines start with ';', so Parse skips them. Serialize puts this text first in the output;
// comments added to the file by hand are not held in the hive and are lost at the next write.
constexpr char kHeader[] =
    "; HKEY_CURRENT_USER. Written by the platform layer; edit with care.\n"
    "; [key path] starts a key; name=type:hex data (\"@\": the default value).\n";

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::u16string path;
    std::map<std::u16string, Value> values;  // by folded name
};

using Hive = std::map<std::u16string, Key>;  // by folded path

std::u16string Fold(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// ---- The file's syntax ------------------------------------------------------

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string EscapeName(std::u16string_view name, std::string_view special) {
    std::string out;
    for (char ch : win32::ToUtf8(name)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || ch == '%' || special.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::u16string> UnescapeName(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if (c != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = base::HexDigitValue(text[i + 1]), lo = base::HexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    std::u16string name = win32::FromUtf8(bytes);
    // Invalid UTF-8 does not come back unchanged.
    if (win32::ToUtf8(name) != bytes) return std::nullopt;
    return name;
}

std::string Hex(const std::string& data) {
    std::string out;
    out.reserve(data.size() * 2);
    for (char ch : data) {
        const auto c = static_cast<unsigned char>(ch);
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
    return out;
}

std::optional<std::string> Unhex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = base::HexDigitValue(text[i]), lo = base::HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::optional<DWORD> ParseType(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<DWORD>(value);
}

// Components of a key path; empty ones are not allowed.
bool ValidKeyPath(std::u16string_view path) {
    if (path.empty()) return true;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(u'\\', start);
        if (end == start || start == path.size()) return false;
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

// Adds the key and every key above it that is missing; true when the key
// itself was missing.
bool CreateKeys(Hive& hive, const std::u16string& path) {
    if (path.empty()) return false;
    bool created = false;
    for (size_t from = 0;;) {
        const size_t end = path.find(u'\\', from);
        const std::u16string prefix = path.substr(0, end);
        Key& key = hive[Fold(prefix)];
        created = key.path.empty();
        if (created) key.path = prefix;
        if (end == std::u16string::npos) return created;
        from = end + 1;
    }
}

std::string Serialize(const Hive& hive) {
    std::string out = kHeader;
    for (const auto& [folded, key] : hive) {
        out += "\n[" + EscapeName(key.path, "[]") + "]\n";
        for (const auto& [foldedName, value] : key.values) {
            out += value.name.empty() ? std::string("@") : EscapeName(value.name, "=[];#@");
            out += '=' + std::to_string(value.type) + ':' + Hex(value.data) + '\n';
        }
    }
    return out;
}

// A line that cannot be read is skipped, and so are the values under a key
// line that cannot be read; the rest of the file stands.
Hive Parse(std::string_view text) {
    Hive hive;
    Key* current = nullptr;
    base::ParseIniLines(
        text,
        [&](std::optional<std::string_view> line) {
            std::optional<std::u16string> path;
            if (line) path = UnescapeName(*line);
            current = nullptr;
            if (!path || !ValidKeyPath(*path)) return false;
            Key& key = hive[Fold(*path)];
            if (key.path.empty()) key.path = std::move(*path);
            current = &key;
            return true;
        },
        [&](std::string_view rawName, std::string_view rest) {
            const size_t colon = rest.find(':');
            if (colon == std::string_view::npos) return;
            std::optional<std::u16string> name;
            if (rawName == "@") name = std::u16string();
            else if (!rawName.empty()) name = UnescapeName(rawName);
            auto type = ParseType(rest.substr(0, colon));
            auto data = Unhex(rest.substr(colon + 1));
            if (!name || !type || !data) return;
            std::u16string folded = Fold(*name);
            current->values[std::move(folded)] = Value{std::move(*name), *type, std::move(*data)};
        });
    // A key stands on the keys above it, also when the file leaves them out.
    std::vector<std::u16string> paths;
    for (const auto& [folded, key] : hive) paths.push_back(key.path);
    for (const std::u16string& path : paths) CreateKeys(hive, path);
    return hive;
}

// ---- The file on disk ---------------------------------------------------------

// A reader sees the old bytes or the new ones. ERROR_SUCCESS or the
// failure's error.
DWORD ReplaceFile(const std::filesystem::path& target, const std::string& bytes) {
    int error = 0;
    return win32::WritePrivateFile(target, bytes, &error) ? ERROR_SUCCESS : win32::ErrorFromErrno(error);
}

// The hive as the file holds it, read again whenever the file or the folder
// in use changed, so other binaries' and processes' writes are seen.
class Store {
public:
    Hive& Current() {
        const std::filesystem::path folder = win32::RegistryFolder();
        const std::filesystem::path file = folder.empty() ? std::filesystem::path() : folder / kFileName;
        if (file.empty()) {
            // Kept for the run only; a file used before does not carry over.
            if (!loaded_ || !file_.empty()) hive_.clear();
            file_.clear();
            loaded_ = true;
            return hive_;
        }
        const base::FileStamp stamp = base::StampOf(file);
        if (loaded_ && file == file_ && stamp == stamp_) return hive_;
        file_ = file;
        stamp_ = stamp;
        loaded_ = true;
        hive_.clear();
        writable_ = true;
        if (!stamp.exists) return hive_;
        std::string bytes;
        switch (win32::ReadConfigFile(file, bytes)) {
            case win32::ConfigFileRead::kRead: hive_ = Parse(bytes); break;
            case win32::ConfigFileRead::kMissing: break;
            // What was read counts; writing it back would lose the rest.
            case win32::ConfigFileRead::kCut:
                hive_ = Parse(bytes);
                writable_ = false;
                break;
            // Not a file of ours to replace (a FIFO, a device), nor one to
            // overwrite unread.
            case win32::ConfigFileRead::kNotRegular:
            case win32::ConfigFileRead::kFailed: writable_ = false; break;
        }
        return hive_;
    }

    // Writes the hive; on failure it goes back to `before`, so that nothing
    // counts as stored that is not in the file.
    DWORD Commit(Hive before) {
        if (file_.empty()) return ERROR_SUCCESS;
        const DWORD error = writable_ ? ReplaceFile(file_, Serialize(hive_)) : ERROR_ACCESS_DENIED;
        if (error != ERROR_SUCCESS) hive_ = std::move(before);
        stamp_ = base::StampOf(file_);
        return error;
    }

private:
    bool loaded_ = false;
    // False when the file is there but could not be read, or is no regular
    // file: it is then left as it is.
    bool writable_ = true;
    std::filesystem::path file_;
    base::FileStamp stamp_;
    Hive hive_;
};

// Guards both g_store and g_handles, including the records the handles point to.
std::mutex g_mutex;
Store g_store;
std::set<HKEY> g_handles;

bool IsPredefined(HKEY key) {
    const auto value = reinterpret_cast<ULONG_PTR>(key);
    return value >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) &&
           value <= reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_CONFIG);
}

struct Resolved {
    bool currentUser = false;  // false: another predefined root
    std::u16string path;
    REGSAM access = KEY_ALL_ACCESS;
};

LSTATUS Resolve(HKEY key, Resolved& out) {
    if (key == HKEY_CURRENT_USER) {
        out = {true, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    if (IsPredefined(key)) {
        out = {false, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    if (g_handles.count(key) == 0) return ERROR_INVALID_HANDLE;
    out = {true, key->path, key->access};
    return ERROR_SUCCESS;
}

// The full path of subKey below `base`; a path with an empty component
// (leading or doubled backslash) is refused, one trailing backslash is not.
LSTATUS Join(const std::u16string& base, LPCWSTR subKey, std::u16string& out) {
    std::u16string sub = subKey != nullptr ? std::u16string(subKey) : std::u16string();
    if (!sub.empty() && sub.back() == u'\\') sub.pop_back();
    if (!sub.empty() && !ValidKeyPath(sub)) return ERROR_BAD_PATHNAME;
    if (subKey != nullptr && subKey[0] == u'\\') return ERROR_BAD_PATHNAME;
    out = base.empty() ? sub : sub.empty() ? base : base + u'\\' + sub;
    return ERROR_SUCCESS;
}

HKEY NewHandle(std::u16string path, REGSAM access) {
    HKEY handle = new HKEY__{std::move(path), access};
    g_handles.insert(handle);
    return handle;
}

std::u16string ValueName(LPCWSTR name) { return name != nullptr ? std::u16string(name) : std::u16string(); }

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM desired, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard lock(g_mutex);
    Resolved base;
    if (LSTATUS error = Resolve(key, base); error != ERROR_SUCCESS) return error;
    std::u16string path;
    if (LSTATUS error = Join(base.path, subKey, path); error != ERROR_SUCCESS) return error;
    if (!base.currentUser) return ERROR_FILE_NOT_FOUND;
    if (!path.empty() && g_store.Current().count(Fold(path)) == 0) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(std::move(path), desired);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*className*/, DWORD options,
                        REGSAM desired, const LPSECURITY_ATTRIBUTES /*security*/, PHKEY result, LPDWORD disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if ((options & REG_OPTION_VOLATILE) != 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Resolved base;
    if (LSTATUS error = Resolve(key, base); error != ERROR_SUCCESS) return error;
    std::u16string path;
    if (LSTATUS error = Join(base.path, subKey, path); error != ERROR_SUCCESS) return error;
    if (!base.currentUser) return ERROR_ACCESS_DENIED;
    Hive& hive = g_store.Current();
    const bool exists = path.empty() || hive.count(Fold(path)) != 0;
    if (!exists) {
        if ((base.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
        Hive before = hive;
        CreateKeys(hive, path);
        if (LSTATUS error = g_store.Commit(std::move(before)); error != ERROR_SUCCESS) return error;
    }
    if (disposition != nullptr) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(std::move(path), desired);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Resolved base;
    if (LSTATUS error = Resolve(key, base); error != ERROR_SUCCESS) return error;
    if (!base.currentUser) return ERROR_FILE_NOT_FOUND;
    if ((base.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    const Hive& hive = g_store.Current();
    const auto k = hive.find(Fold(base.path));
    if (k == hive.end()) return ERROR_FILE_NOT_FOUND;
    const auto v = k->second.values.find(Fold(ValueName(valueName)));
    if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
    const std::string& bytes = v->second.data;
    if (type != nullptr) *type = v->second.type;
    if (data != nullptr && *dataSize < bytes.size()) {
        *dataSize = static_cast<DWORD>(bytes.size());
        return ERROR_MORE_DATA;
    }
    if (data != nullptr) std::memcpy(data, bytes.data(), bytes.size());
    if (dataSize != nullptr) *dataSize = static_cast<DWORD>(bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Resolved base;
    if (LSTATUS error = Resolve(key, base); error != ERROR_SUCCESS) return error;
    if (!base.currentUser) return ERROR_ACCESS_DENIED;
    if ((base.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    Hive& hive = g_store.Current();
    Hive before = hive;
    // A key removed from the file since it was opened comes back with the value.
    CreateKeys(hive, base.path);
    const std::u16string name = ValueName(valueName);
    hive[Fold(base.path)].values[Fold(name)] =
        Value{name, type, std::string(reinterpret_cast<const char*>(data), data != nullptr ? dataSize : 0)};
    return g_store.Commit(std::move(before));
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    std::lock_guard lock(g_mutex);
    Resolved base;
    if (LSTATUS error = Resolve(key, base); error != ERROR_SUCCESS) return error;
    if (!base.currentUser) return ERROR_ACCESS_DENIED;
    if ((base.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    Hive& hive = g_store.Current();
    const auto k = hive.find(Fold(base.path));
    if (k == hive.end()) return ERROR_FILE_NOT_FOUND;
    const auto v = k->second.values.find(Fold(ValueName(valueName)));
    if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
    Hive before = hive;
    k->second.values.erase(v);
    return g_store.Commit(std::move(before));
}

LSTATUS RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    std::lock_guard lock(g_mutex);
    if (g_handles.erase(key) == 0) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
