// The system's colour dialog.
#pragma once

#include "win32/winuser.h"

WIN32_HIDDEN_BEGIN

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 colours, read and written back
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;   // not called
    LPCWSTR lpTemplateName;  // not used
};
typedef CHOOSECOLORW* LPCHOOSECOLORW;

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ENABLEHOOK = 0x00000010;
inline constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;

// Shown through winsys::ColourDialog. The initial colour is rgbResult with
// CC_RGBINIT, else black. The custom colours come back as the dialog left
// them, also when it is cancelled. FALSE when cancelled or when the record
// is malformed (CommDlgExtendedError tells which; 0 for a cancel).
BOOL ChooseColorW(LPCHOOSECOLORW choose);
DWORD CommDlgExtendedError();

WIN32_HIDDEN_END
