// Conversions between UTF-16 and multi-byte text. Only UTF-8 is supported;
// the ANSI code page is taken to be UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// Lengths of -1 mean zero-terminated input, and the result then counts the
// terminator. An output size of 0 asks for the size needed. Invalid UTF-8
// becomes U+FFFD unless MB_ERR_INVALID_CHARS is given.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars);
// Lone surrogates become U+FFFD (or defaultChar for CP_ACP) unless
// WC_ERR_INVALID_CHARS is given. For CP_UTF8 defaultChar and usedDefaultChar
// must be null, as on Windows.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace win32 {
// Replace invalid input with U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Paths between the Windows convention the module speaks (UTF-16, '\\' or
// '/' between names) and this system's (UTF-8, '/' only, '\\' an ordinary
// character of a name). A backslash within a name travels as U+F05C, the
// private-use character other systems give it when they hand their names to
// Windows programs, so that it never becomes a separator on the way back.
std::string PosixPath(std::u16string_view path);
std::u16string WindowsPath(std::string_view path);
}  // namespace win32

WIN32_HIDDEN_END
