// The shell's verbs on files.
#pragma once

#include "win32/wintypes.h"
#include "win32/winuser.h"  // the SW_ show commands

WIN32_HIDDEN_BEGIN

// Results of 32 and below are errors, as on Windows.
inline constexpr INT SE_ERR_FNF = 2;

// Opens the file with the desktop's preferred program through the window
// system's shell. Only the "open" verb (or none, which means it) is offered,
// without parameters or a working folder. A value above 32 (as an HINSTANCE)
// on success, else SE_ERR_FNF, also when no shell is installed.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);

WIN32_HIDDEN_END
