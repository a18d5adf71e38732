#include "mfc/afxwin.h"

namespace {

// The base of every map: no entries, no further base.
const AFX_MSGMAP_ENTRY g_emptyEntries[] = {{0, 0, 0, 0, AfxSig_end, {}}};
const AFX_MSGMAP g_cmdTargetMap = {nullptr, g_emptyEntries};

}  // namespace

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code, UINT id) {
    for (; entries && entries->nSig != AfxSig_end; ++entries) {
        if (entries->nMessage == message && entries->nCode == code && id >= entries->nID && id <= entries->nLastID)
            return entries;
    }
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &g_cmdTargetMap; }
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*) {
    UINT message = WM_COMMAND;
    UINT code = static_cast<UINT>(nCode);
    if (nCode != CN_COMMAND) {
        message = HIWORD(static_cast<UINT>(nCode));
        code = LOWORD(static_cast<UINT>(nCode));
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, message, code, nID);
        if (!entry) continue;
        switch (entry->nSig) {
            case AfxSigCmd_v: (this->*entry->pfn.pfnCmd)(); return TRUE;
            case AfxSigCmd_RANGE: (this->*entry->pfn.pfnCmdRange)(nID); return TRUE;
            case AfxSigNotify_v: {
                auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
                if (!notify) return FALSE;
                (this->*entry->pfn.pfnNotify)(notify->pNMHDR, notify->pResult);
                return TRUE;
            }
            default: return FALSE;
        }
    }
    return FALSE;
}
