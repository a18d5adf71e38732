// Command targets, message maps and the application object.
#pragma once

#include <string>

#include "mfc/afx.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstate.h"

WIN32_HIDDEN_BEGIN

// ---- Message maps ---------------------------------------------------------

class CCmdTarget;
typedef void (CCmdTarget::*AFX_PMSG)();

// A handler of any supported signature; nSig tells which member is set.
union AFX_PMSG_UNION {
  AFX_PMSG pfnCmd;
  void (CCmdTarget::*pfnCmdRange)(UINT id);
  void (CCmdTarget::*pfnNotify)(NMHDR* header, LRESULT* result);
  LRESULT (CCmdTarget::*pfnMessage)(WPARAM wParam, LPARAM lParam);
};

// The handler's signature, so that the dispatcher can call it correctly.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSigCmd_v,        // void ()                        commands
  AfxSigCmd_RANGE,    // void (UINT id)                 command ranges
  AfxSigNotify_v,     // void (NMHDR*, LRESULT*)        notifications
  AfxSig_lwl,         // LRESULT (WPARAM, LPARAM)       window messages
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // WM_COMMAND, WM_NOTIFY or another window message
  UINT nCode;      // notification code, CN_COMMAND for commands
  UINT nID;        // first control id
  UINT nLastID;    // last control id, for ranges
  UINT_PTR nSig;   // AfxSig
  AFX_PMSG_UNION pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg receives in pExtra for a WM_NOTIFY.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

inline constexpr int CN_COMMAND = 0;

// The first entry in an entry list (ending with AfxSig_end) that handles the
// message, or null.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code,
                                            UINT id);

#define DECLARE_MESSAGE_MAP()                             \
 protected:                                               \
  static const AFX_MSGMAP* GetThisMessageMap();           \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
    [[maybe_unused]] typedef theClass ThisClass;                                   \
    typedef baseClass TheBaseClass;                                                \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                           \
  { 0, 0, 0, 0, AfxSig_end, {} }                                              \
  }                                                                                \
  ;                                                                                \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                              \
  }

#define ON_COMMAND(id, memberFxn)                                    \
  {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<WORD>(id), \
   static_cast<WORD>(id), AfxSigCmd_v,                               \
   {.pfnCmd = static_cast<AFX_PMSG>(&ThisClass::memberFxn)}},

#define ON_COMMAND_RANGE(firstId, lastId, memberFxn)                      \
  {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<WORD>(firstId), \
   static_cast<WORD>(lastId), AfxSigCmd_RANGE,                            \
   {.pfnCmdRange = static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn)}},

#define ON_NOTIFY(notifyCode, id, memberFxn)                                          \
  {WM_NOTIFY, static_cast<WORD>(static_cast<int>(notifyCode)), static_cast<WORD>(id), \
   static_cast<WORD>(id), AfxSigNotify_v,                                             \
   {.pfnNotify = static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)}},

#define ON_MESSAGE(message, memberFxn)              \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_lwl, \
   {.pfnMessage = static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn)}},

// ---- Command targets ------------------------------------------------------

class CCmdTarget : public CObject {
 public:
  // Routes a command (nCode == CN_COMMAND) or a notification
  // (nCode == MAKELONG(code, WM_NOTIFY), pExtra an AFX_NOTIFY*) through the
  // message maps from the most derived class down. TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWinThread : public CCmdTarget {
 public:
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
};

// Constructed statically, once per binary; becomes that binary's application.
class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  // Empty when no name was given.
  LPCWSTR m_pszAppName;

 private:
  std::u16string m_appName;
  AFX_MODULE_STATE* m_pModuleState;
};

WIN32_HIDDEN_END
