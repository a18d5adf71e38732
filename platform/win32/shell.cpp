#include <string>

#include "win32/fileapi.h"
#include "win32/shellapi.h"
#include "win32/shlobj.h"
#include "win32/stringapi.h"
#include "winsys/winsys.h"

namespace {

bool IsEmpty(LPCWSTR text) { return text == nullptr || *text == 0; }

HINSTANCE Result(intptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT) {
    // Windows' usual success value; anything above 32 counts.
    constexpr intptr_t kSucceeded = 42;
    if (!IsEmpty(operation) && std::u16string_view(operation) != u"open") return Result(SE_ERR_FNF);
    if (IsEmpty(file) || !IsEmpty(parameters) || !IsEmpty(directory)) return Result(SE_ERR_FNF);
    winsys::Shell* shell = winsys::CurrentShell();
    if (!shell || GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) return Result(SE_ERR_FNF);
    // The shell speaks the system's paths, which separate with '/' only.
    const std::u16string path = win32::FromUtf8(win32::PosixPath(file));
    return Result(shell->Open(path) ? kSucceeded : SE_ERR_FNF);
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
    if (!path) return E_INVALIDARG;
    path[0] = 0;
    if (folder != CSIDL_DESKTOPDIRECTORY) return E_INVALIDARG;
    winsys::Shell* shell = winsys::CurrentShell();
    if (!shell) return E_FAIL;
    // '/' is a separator for every path function here, so the system's path
    // serves as it is.
    std::u16string found = shell->DesktopFolder();
    while (found.size() > 1 && found.back() == u'/') found.pop_back();
    if (found.empty() || found.size() >= MAX_PATH) return E_FAIL;
    std::copy(found.begin(), found.end(), path);
    path[found.size()] = 0;
    return S_OK;
}
