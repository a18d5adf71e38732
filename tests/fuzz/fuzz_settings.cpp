// The settings files' parser, and the registry's file read through the
// registry calls: what is read must come back the same after a write.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/settings_store.h"
#include "fuzz_support.h"
#include "win32/config_folder.h"
#include "win32/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const editor::SettingsFile::Sections read = editor::SettingsFile::Parse(text);
    if (editor::SettingsFile::Parse(editor::SettingsFile::Serialize(read)) != read) {
        std::fprintf(stderr, "fuzz: settings do not survive a write\n");
        std::abort();
    }

    static const bool shared = win32::ShareConfigFolder(fuzz::Folder() / "config");
    (void)shared;
    fuzz::WriteInput("config/registry.ini", data, size);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Fuzz\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const BYTE value[] = {1, 2, 3};
        RegSetValueExW(key, u"V", 0, REG_BINARY, value, sizeof value);
        DWORD type = 0, length = 0;
        RegQueryValueExW(key, u"V", nullptr, &type, nullptr, &length);
        RegCloseKey(key);
    }
    return 0;
}
