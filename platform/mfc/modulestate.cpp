#include <dlfcn.h>
#include <link.h>

#include "mfc/afxwin.h"

namespace {

// Constant-initialised, so it is usable from any static constructor.
constinit AFX_MODULE_STATE g_moduleState(&win32::GetImageInstance);

// The main program's link map heads the loader's list.
bool IsInMainProgram(const void* address) {
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return false;
    return map->l_prev == nullptr;
}

// The main program's state is the one threads start with.
class ProcessStateRegistrar {
public:
    ProcessStateRegistrar() : m_registered(IsInMainProgram(&g_moduleState)) {
        if (m_registered) winsys::SetProcessModuleState(&g_moduleState);
    }
    ~ProcessStateRegistrar() {
        if (m_registered && winsys::GetProcessModuleState() == &g_moduleState) winsys::SetProcessModuleState(nullptr);
    }

private:
    bool m_registered;
};

ProcessStateRegistrar g_processStateRegistrar;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_moduleState; }

AFX_MODULE_STATE* AfxGetModuleState() {
    if (void* state = winsys::GetThreadModuleState()) return static_cast<AFX_MODULE_STATE*>(state);
    if (void* state = winsys::GetProcessModuleState()) return static_cast<AFX_MODULE_STATE*>(state);
    return &g_moduleState;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_pPrevious(winsys::GetThreadModuleState()) {
    winsys::SetThreadModuleState(state);
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { winsys::SetThreadModuleState(m_pPrevious); }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->GetInstanceHandle(); }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->GetResourceHandle(); }
void AfxSetResourceHandle(HINSTANCE resources) { AfxGetModuleState()->m_hCurrentResourceHandle = resources; }
CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

LPCWSTR AfxGetAppName() {
    LPCWSTR name = AfxGetModuleState()->m_lpszCurrentAppName;
    return name ? name : u"";
}
