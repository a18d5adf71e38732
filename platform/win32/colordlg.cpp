/*
 * Checks the caller's structure, shows winsys::ColourDialog and copies the answer back. The error
 * is kept per thread for CommDlgExtendedError; FALSE with an error of 0 means that no colour was
 * chosen.
 */
#include "win32/commdlg.h"

namespace {
thread_local DWORD t_lastError = 0;
}

BOOL ChooseColorW(LPCHOOSECOLORW choose) {
    if (!choose || choose->lStructSize != sizeof(CHOOSECOLORW)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!choose->lpCustColors) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    t_lastError = 0;
    winsys::ColourDialogRequest request;
    request.owner = choose->hwndOwner;
    request.initial = (choose->Flags & CC_RGBINIT) ? choose->rgbResult & 0xFFFFFF : 0;
    request.customColours.assign(choose->lpCustColors, choose->lpCustColors + 16);
    const std::optional<uint32_t> chosen = winsys::ColourDialog(request);
    for (size_t i = 0; i < 16 && i < request.customColours.size(); ++i)
        choose->lpCustColors[i] = request.customColours[i] & 0xFFFFFF;
    // The custom colours are already written back by now, while rgbResult keeps its old value.
    if (!chosen) return FALSE;
    choose->rgbResult = *chosen & 0xFFFFFF;
    return TRUE;
}

DWORD CommDlgExtendedError() { return t_lastError; }
