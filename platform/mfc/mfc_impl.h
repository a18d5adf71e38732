// What the sources of this library share.
#pragma once

#include "mfc/afxwin.h"

WIN32_HIDDEN_BEGIN

// Temporary wrappers (FromHandle) of windows that are gone; with all, also
// those of device contexts and drawing objects. Run when a modal dialog ends.
void AfxPurgeTemporaries(bool all);
void AfxPurgeGdiTemporaries();
// A message handler threw: the user is told, and the message gets this
// result (-1 for WM_CREATE, so the window is not made; 0 otherwise).
LRESULT AfxProcessWndProcException(HWND window, UINT message, bool outOfMemory) noexcept;

WIN32_HIDDEN_END
