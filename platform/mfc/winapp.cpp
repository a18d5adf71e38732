#include "mfc/afxwin.h"

CWinApp::CWinApp(LPCWSTR appName)
    : m_pszAppName(nullptr), m_appName(appName ? appName : u""), m_pModuleState(AfxGetStaticModuleState()) {
    m_pszAppName = m_appName.c_str();
    m_pModuleState->m_pCurrentWinApp = this;
    m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp() {
    if (m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    }
}
