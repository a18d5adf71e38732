/*
 * Answers the 32-bit style calls and the window text calls from what winsys holds. A failure
 * returns 0 or FALSE and leaves its reason in SetLastError.
 */
#include <algorithm>
#include <cstring>

#include "win32/winerror.h"
#include "win32/winuser.h"

LONG GetWindowLongW(HWND window, int index) {
    if (!winsys::IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWL_STYLE) return static_cast<LONG>(winsys::GetStyle(window));
    if (index == GWL_EXSTYLE) return static_cast<LONG>(winsys::GetExStyle(window));
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    // Reading the old value also checks the handle and the index and sets the error for either.
    const LONG previous = GetWindowLongW(window, index);
    const uint32_t bits = static_cast<uint32_t>(value);
    const bool ok = index == GWL_STYLE     ? winsys::SetStyle(window, bits)
                    : index == GWL_EXSTYLE ? winsys::SetExStyle(window, bits)
                                           : false;
    // A window whose old style was 0 gives the same answer as a failure.
    return ok ? previous : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    // Null text clears the title.
    if (!winsys::SetWindowText(window, text ? std::u16string(text) : std::u16string())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int bufferChars) {
    if (!winsys::IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!buffer || bufferChars <= 0) return 0;
    const std::u16string title = winsys::GetTitle(window);
    // One unit is kept for the terminator: a buffer of 5 gets "Sett" from "Settings" and the call
    // returns 4.
    const int copied = static_cast<int>(std::min<size_t>(title.size(), size_t(bufferChars - 1)));
    std::memcpy(buffer, title.data(), size_t(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}

int GetWindowTextLengthW(HWND window) {
    if (!winsys::IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The terminator is not counted, so a buffer for GetWindowTextW needs one unit more.
    return static_cast<int>(winsys::GetTitle(window).size());
}
