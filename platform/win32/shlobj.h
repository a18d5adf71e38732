// The shell's special folders.
#pragma once

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

typedef LONG HRESULT;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The folder into `path` (MAX_PATH characters), without a trailing separator,
// as the window system's shell names it. Only CSIDL_DESKTOPDIRECTORY is
// known (E_INVALIDARG for others). E_FAIL when no shell is installed, it has
// no such folder or the path does not fit; `path` is then empty.
HRESULT SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags, LPWSTR path);

WIN32_HIDDEN_END
