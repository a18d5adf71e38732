// A plug-in as the MFC tests load it: its own application object, resources
// and copy of the MFC layer.
#include "mfc/afxwin.h"

namespace {

class CPluginApp : public CWinApp {
public:
    CPluginApp() : CWinApp(u"Plugin App") {}
};

CPluginApp thePluginApp;

}  // namespace

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT HINSTANCE PluginImageInstance() { return win32::GetImageInstance(); }

PLUGIN_EXPORT CWinApp* PluginAppObject() { return &thePluginApp; }

// What the plug-in sees when it does not switch module state.
PLUGIN_EXPORT HINSTANCE PluginResourceHandleUnmanaged() { return AfxGetResourceHandle(); }

PLUGIN_EXPORT HINSTANCE PluginResourceHandleManaged() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetResourceHandle();
}

PLUGIN_EXPORT CWinApp* PluginAppManaged() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetApp();
}

// Calls back into the host while the plug-in's state is current.
PLUGIN_EXPORT void PluginCallWithOwnState(void (*callback)(void*), void* context) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    callback(context);
}
