// The module's application object. It adds nothing of its own; it exists so
// that resources, module state and MFC dialogs work inside the host.
#pragma once

#include "mfc/afxwin.h"

class CAnnotixApp : public CWinApp {
public:
    CAnnotixApp();

    DECLARE_MESSAGE_MAP()
};
