// The registry, HKEY_CURRENT_USER only. Its keys and values live in one
// file, registry.ini in the registry folder (win32/config_folder.h), which
// every binary of the process and every process of the user share, as they
// share the system registry. Each change is written at once, atomically (a
// temporary file renamed over the old one). A line of the file that cannot
// be read is skipped and lost on the next change, the rest stands; a file
// that is not a regular one (a FIFO, a device) is neither read nor replaced.
//
// As on Windows: key paths and value names compare ignoring case (ASCII
// letters here) and keep the case they were created with; a handle carries
// the access it was opened with; the functions return the error and leave
// the thread's last error alone. The other predefined roots hold nothing:
// opening below them finds no key, creating below them is denied.
// Volatile keys are not supported.
#pragma once

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;
typedef BYTE* LPBYTE;

// The predefined roots, sign-extended as Windows defines them.
#define WIN32_PREDEFINED_KEY(value) \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(value)))))
#define HKEY_CLASSES_ROOT WIN32_PREDEFINED_KEY(0x80000000)
#define HKEY_CURRENT_USER WIN32_PREDEFINED_KEY(0x80000001)
#define HKEY_LOCAL_MACHINE WIN32_PREDEFINED_KEY(0x80000002)
#define HKEY_USERS WIN32_PREDEFINED_KEY(0x80000003)
#define HKEY_PERFORMANCE_DATA WIN32_PREDEFINED_KEY(0x80000004)
#define HKEY_CURRENT_CONFIG WIN32_PREDEFINED_KEY(0x80000005)

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
inline constexpr DWORD REG_OPTION_VOLATILE = 0x1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Opens an existing key (a null or empty subKey: the key itself again).
// ERROR_FILE_NOT_FOUND when there is no such key.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Opens the key, creating it and the keys above it when missing; creating
// through an open key needs KEY_CREATE_SUB_KEY on it. disposition (may be
// null) says which happened. className and security are ignored.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options, REGSAM desired,
                        const LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// With a null data: *dataSize := the value's size. Else copies it when
// *dataSize is large enough (ERROR_MORE_DATA and the size needed
// otherwise). A null or empty name is the key's default value. Needs
// KEY_QUERY_VALUE.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Stores the bytes as given under the type (strings include their
// terminator, as the caller passes them). Needs KEY_SET_VALUE.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Needs KEY_SET_VALUE; ERROR_FILE_NOT_FOUND when there is no such value.
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// The predefined roots may be closed and stay usable.
LSTATUS RegCloseKey(HKEY key);

WIN32_HIDDEN_END
