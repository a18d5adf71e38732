// What the sources of this library share.
#pragma once

#include "mfc/afxwin.h"

WIN32_HIDDEN_BEGIN

// Temporary wrappers (FromHandle) of windows that are gone; with all, also
// those of device contexts and drawing objects. Run when a modal dialog ends.
void AfxPurgeTemporaries(bool all);
void AfxPurgeGdiTemporaries();

WIN32_HIDDEN_END
