// Module state: which application and which resources code is working for.
//
// Every binary has its own state (this library is linked into each one). The
// current state is per thread and shared by all binaries, so code that
// switches to its module's state is seen as that module by everything it
// calls, whichever binary it lives in. A thread that never switched uses the
// main program's state (or, when the main program has none, the caller's own).
#pragma once

#include "win32/windows.h"

WIN32_HIDDEN_BEGIN

class CWinApp;

struct AFX_MODULE_STATE {
    constexpr explicit AFX_MODULE_STATE(HINSTANCE (*imageInstance)()) : m_pfnImageInstance(imageInstance) {}

    // The image instance of the binary that owns this state, unless set.
    HINSTANCE GetInstanceHandle() const {
        return m_hCurrentInstanceHandle ? m_hCurrentInstanceHandle : m_pfnImageInstance();
    }
    HINSTANCE GetResourceHandle() const {
        return m_hCurrentResourceHandle ? m_hCurrentResourceHandle : GetInstanceHandle();
    }

    CWinApp* m_pCurrentWinApp = nullptr;
    LPCWSTR m_lpszCurrentAppName = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;

private:
    // Read on demand: the binary's resources register themselves during static
    // initialisation, possibly after this state is first looked at.
    HINSTANCE (*m_pfnImageInstance)();
};

AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Makes a module state current on this thread for its lifetime and restores
// the previous one when it ends, exceptions included.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    void* m_pPrevious;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// These read the current module state.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
CWinApp* AfxGetApp();
LPCWSTR AfxGetAppName();

WIN32_HIDDEN_END
