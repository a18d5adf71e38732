// Command targets, message maps, the application object, windows, dialogs,
// controls and drawing.
#pragma once

#include <string>

#include "mfc/afx.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstate.h"
#include "win32/commctrl.h"

WIN32_HIDDEN_BEGIN

// ---- Message maps ---------------------------------------------------------

class CCmdTarget;
class CWnd;
typedef void (CCmdTarget::*AFX_PMSG)();

// A handler of any supported signature; nSig tells which member is set.
union AFX_PMSG_UNION {
    AFX_PMSG pfnCmd;
    void (CCmdTarget::*pfnCmdRange)(UINT id);
    void (CCmdTarget::*pfnNotify)(NMHDR* header, LRESULT* result);
    LRESULT (CCmdTarget::*pfnMessage)(WPARAM wParam, LPARAM lParam);
    void (CCmdTarget::*pfnScroll)(UINT code, UINT position, CWnd* control);
    void (CCmdTarget::*pfnDrawItem)(int id, LPDRAWITEMSTRUCT item);
    BOOL (CCmdTarget::*pfnCreate)(LPCREATESTRUCT create);
};

// The handler's signature, so that the dispatcher can call it correctly.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSigCmd_v,      // void ()                        commands
    AfxSigCmd_RANGE,  // void (UINT id)                 command ranges
    AfxSigNotify_v,   // void (NMHDR*, LRESULT*)        notifications
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)       window messages
    AfxSig_vwwW,      // void (UINT, UINT, CWnd*)       WM_HSCROLL, WM_VSCROLL
    AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT)   WM_DRAWITEM
    AfxSig_bCS,       // BOOL (LPCREATESTRUCT)          WM_NCCREATE
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY or another window message
    UINT nCode;     // notification code, CN_COMMAND for commands
    UINT nID;       // first control id
    UINT nLastID;   // last control id, for ranges
    UINT_PTR nSig;  // AfxSig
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
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code, UINT id);

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        [[maybe_unused]] typedef theClass ThisClass;                                  \
        typedef baseClass TheBaseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    {                                                                                             \
        0, 0, 0, 0, AfxSig_end, {}                                                                \
    }                                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

#define ON_COMMAND(id, memberFxn)   \
    {WM_COMMAND,                    \
     static_cast<UINT>(CN_COMMAND), \
     static_cast<WORD>(id),         \
     static_cast<WORD>(id),         \
     AfxSigCmd_v,                   \
     {.pfnCmd = static_cast<AFX_PMSG>(&ThisClass::memberFxn)}},

#define ON_COMMAND_RANGE(firstId, lastId, memberFxn) \
    {WM_COMMAND,                                     \
     static_cast<UINT>(CN_COMMAND),                  \
     static_cast<WORD>(firstId),                     \
     static_cast<WORD>(lastId),                      \
     AfxSigCmd_RANGE,                                \
     {.pfnCmdRange = static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn)}},

#define ON_NOTIFY(notifyCode, id, memberFxn)          \
    {WM_NOTIFY,                                       \
     static_cast<WORD>(static_cast<int>(notifyCode)), \
     static_cast<WORD>(id),                           \
     static_cast<WORD>(id),                           \
     AfxSigNotify_v,                                  \
     {.pfnNotify = static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)}},

#define ON_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message),       \
     0,                                \
     0,                                \
     0,                                \
     AfxSig_lwl,                       \
     {.pfnMessage = static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn)}},

// Control notifications through WM_COMMAND.
#define ON_CONTROL(notifyCode, id, memberFxn)             \
    {                                                     \
        WM_COMMAND,                                       \
        static_cast<UINT>(static_cast<WORD>(notifyCode)), \
        static_cast<WORD>(id),                            \
        static_cast<WORD>(id),                            \
        AfxSigCmd_v,                                      \
        {.pfnCmd = static_cast<AFX_PMSG>(&ThisClass::memberFxn)}},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)

// Window messages with their handlers of fixed names, as CWnd declares them.
#define ON_WM_HSCROLL() \
    {WM_HSCROLL,  0,    \
     0,           0,    \
     AfxSig_vwwW, {.pfnScroll = static_cast<void (CCmdTarget::*)(UINT, UINT, CWnd*)>(&ThisClass::OnHScroll)}},
#define ON_WM_VSCROLL() \
    {WM_VSCROLL,  0,    \
     0,           0,    \
     AfxSig_vwwW, {.pfnScroll = static_cast<void (CCmdTarget::*)(UINT, UINT, CWnd*)>(&ThisClass::OnVScroll)}},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM,        \
     0,                  \
     0,                  \
     0,                  \
     AfxSig_vOWNER,      \
     {.pfnDrawItem = static_cast<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(&ThisClass::OnDrawItem)}},
#define ON_WM_NCCREATE() \
    {                    \
        WM_NCCREATE, 0,  \
        0,           0,  \
        AfxSig_bCS,  {.pfnCreate = static_cast<BOOL (CCmdTarget::*)(LPCREATESTRUCT)>(&ThisClass::OnNcCreate)}},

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

    // The application's main window, owner of dialogs that name no parent.
    CWnd* m_pMainWnd = nullptr;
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

CWnd* AfxGetMainWnd();

// ---- Geometry -----------------------------------------------------------------

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    // Converting, as MFC's geometry types do.
    CPoint(POINT p) : POINT(p) {}
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(LPCRECT r) : RECT(*r) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---- Drawing objects ---------------------------------------------------------------

// Owns the object it holds: the destructor deletes it.
class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int bufferBytes, LPVOID buffer) const { return ::GetObjectW(m_hObject, bufferBytes, buffer); }

    // A wrapper that does not own the object; valid until the next modal run ends.
    static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
public:
    // From the current resource handle (AfxGetResourceHandle), as MFC loads.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCWSTR name);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* info) const { return ::GetObjectW(m_hObject, sizeof(BITMAP), info); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

// ---- Device contexts ------------------------------------------------------------------

// Deletes the context it holds unless it was detached; CPaintDC and
// CClientDC give theirs back instead.
class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    // A wrapper that does not own the context; valid until the next modal run ends.
    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL DeleteDC();

    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int index);
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    void FillRect(LPCRECT rect, CBrush* brush) {
        ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr);
    }
    // With the background colour, which it leaves set, as MFC does.
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(LPCRECT rect, CBrush* brush) {
        ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr);
    }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT rect) { return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom); }
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    int DrawText(const std::u16string& text, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), rect, format);
    }
    BOOL TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
    CSize GetTextExtent(LPCWSTR text, int count) const;
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// ---- Windows -----------------------------------------------------------------------------

class CDataExchange;
class CWnd;
// What OnHScroll and OnVScroll receive for a track bar: the control's window.
using CScrollBar = CWnd;

// A window of the window system seen through its object. Attached windows
// are kept in a map of this binary (FromHandlePermanent); a subclassed
// window's messages go through WindowProc, the message maps and then the
// window's own procedure. Messages a window procedure sends reach the
// objects of this binary only.
class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    // Destroys a window still attached, after taking its messages back.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The attached object, or else a wrapper valid until the next modal run ends.
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window);
    BOOL Attach(HWND window);
    HWND Detach();
    // Attaches and routes the window's messages through this object. FALSE
    // when the window is not live, already attached, or not made by this
    // binary.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    virtual BOOL DestroyWindow();

    // From the window of the message up to stop, each attached object's
    // PreTranslateMessage in turn, until one returns TRUE.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* message);
    virtual BOOL PreTranslateMessage(MSG* message);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetParent() const;
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return winsys::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return winsys::IsWindowVisible(m_hWnd); }
    CWnd* SetFocus();
    static CWnd* GetFocus();

    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(std::u16string& text) const { text = winsys::GetTitle(m_hWnd); }
    int GetWindowText(LPWSTR buffer, int bufferChars) const { return ::GetWindowTextW(m_hWnd, buffer, bufferChars); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    int GetDlgItemText(int id, std::u16string& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const {
        return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
    }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

    DWORD GetStyle() const { return winsys::GetStyle(m_hWnd); }
    DWORD GetExStyle() const { return winsys::GetExStyle(m_hWnd); }
    // FALSE when nothing changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

    // Data exchange between members and controls: UpdateData(FALSE) fills the
    // controls, UpdateData(TRUE) reads them back; FALSE when a control's
    // content was refused (the user has been told).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // Default handlers of the messages the maps name.
    void OnHScroll(UINT code, UINT position, CScrollBar* control);
    void OnVScroll(UINT code, UINT position, CScrollBar* control);
    // Sends the drawing to the control's object (OnChildNotify), else Default.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    BOOL OnNcCreate(LPCREATESTRUCT create);

protected:
    virtual void PreSubclassWindow() {}
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A message the parent hands to the control's object (WM_DRAWITEM); TRUE when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void PostNcDestroy() {}
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's own handling of the message being processed.
    LRESULT Default();

    WNDPROC m_pfnSuper = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;
    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);
    // The next window this thread makes is attached to this object and subclassed.
    void HookWindowCreate();
    static void UnhookWindowCreate();
};

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CButton : public CWnd {
public:
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, pushed); }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // Paints an owner-drawn (BS_OWNERDRAW) button; the base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
public:
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    void SetLimitText(UINT chars) { SendMessage(EM_LIMITTEXT, chars); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
};

class CStatic : public CWnd {
public:
    // Returns the bitmap shown before, which the caller then owns.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};

class CComboBox : public CWnd {
public:
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int AddString(LPCWSTR text) {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int InsertString(int index, LPCWSTR text) {
        return static_cast<int>(
            SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // The buffer must hold GetLBTextLen(index) + 1 characters.
    int GetLBText(int index, LPWSTR buffer) const {
        return static_cast<int>(
            SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    // Empty for an index out of range.
    void GetLBText(int index, std::u16string& text) const;
    int GetLBTextLen(int index) const {
        return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
    }
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    int SetItemData(int index, DWORD_PTR data) {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    int FindString(int after, LPCWSTR text) const {
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int after, LPCWSTR text) const {
        return static_cast<int>(
            SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(text)));
    }
    int SelectString(int after, LPCWSTR text) {
        return static_cast<int>(
            SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(text)));
    }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    BOOL LimitText(int chars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(chars))); }
    BOOL SetEditSel(int start, int end) {
        return static_cast<BOOL>(
            SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end))));
    }
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
};

class CSliderCtrl : public CWnd {
public:
    void SetRange(int min, int max, BOOL redraw = FALSE) {
        SendMessage(TBM_SETRANGEMIN, FALSE, min);
        SendMessage(TBM_SETRANGEMAX, redraw, max);
    }
    void GetRange(int& min, int& max) const {
        min = GetRangeMin();
        max = GetRangeMax();
    }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    void SetRangeMin(int min, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, min); }
    void SetRangeMax(int max, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, max); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
    int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
    int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
    int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
};

// ---- Data exchange ---------------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The dialog's control; Fail()s when there is none.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Gives the last control the focus (selecting an edit's text) and ends
    // the exchange: UpdateData returns FALSE.
    [[noreturn]] void Fail();
};

// Binds the object to the dialog's control (subclassing it) the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The check state: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button in the group that starts with id
// (it has WS_GROUP) and runs up to the next WS_GROUP control; -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Reading refuses a text that is not a number in range, telling the user.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, std::u16string& value);

// A message box with the application's name as its caption, owned by the
// dialog running modally.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);

// ---- Dialogs ------------------------------------------------------------------------------------

// A dialog made from a template resource (see win32/dialog_template.h) of
// the current resource handle (AfxGetResourceHandle), as MFC finds it.
// Keys go through PreTranslateMessage: Return presses the default button
// (OnOK for IDOK), Escape IDCANCEL (OnCancel), Tab moves the focus. Closing
// the window cancels it.
class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);

    // Runs the dialog modally (winsys::RunModalLoop with the objects'
    // PreTranslateMessage) and destroys its window. The value given to
    // EndDialog (IDOK, IDCANCEL), or -1 when the template is missing or
    // malformed or nothing ended the dialog.
    virtual INT_PTR DoModal();
    // A modeless dialog; FALSE when it could not be made.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    // The base binds nothing and fills the controls (UpdateData(FALSE)),
    // ending the dialog with -1 when that fails; TRUE gives the first control
    // the focus.
    virtual BOOL OnInitDialog();
    // UpdateData(TRUE), and EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* message) override;

    void MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }
    void NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* control) {
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), TRUE);
    }
    void SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }

protected:
    LPCWSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;

    // The parent given, else the application's main window; its top-level window.
    HWND Owner() const;

    DECLARE_MESSAGE_MAP()

private:
    HWND Build(HWND parent);
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool m_ended = false;
};

// The system colour dialog (ChooseColorW). Without lpCustColors of its own
// it keeps custom colours shared by the binary's colour dialogs (white at
// first).
class CColorDialog : public CDialog {
public:
    // A nonzero initial colour sets CC_RGBINIT.
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    // IDOK with the colour chosen, else IDCANCEL.
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF colour);
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORW m_cc{};
};

WIN32_HIDDEN_END
