#include "plugin/annotix_app.h"

BEGIN_MESSAGE_MAP(CAnnotixApp, CWinApp)
END_MESSAGE_MAP()

CAnnotixApp::CAnnotixApp() = default;

// Constructed when the module is loaded.
CAnnotixApp theApp;
