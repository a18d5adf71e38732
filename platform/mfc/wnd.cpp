#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "mfc/mfc_impl.h"

namespace {

// One user-interface thread makes and uses the windows of a binary.
std::unordered_map<HWND, CWnd*>& Permanent() {
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static auto* map = new std::unordered_map<HWND, std::unique_ptr<CWnd>>;
    return *map;
}

struct Sent {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// The message AfxWndProc is working on, for Default().
thread_local Sent t_current;

// Set from HookWindowCreate until the hook hands the object its window or UnhookWindowCreate runs.
thread_local CWnd* t_creating = nullptr;
thread_local HHOOK t_hook = nullptr;

WNDPROC ProcOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }

}  // namespace

void AfxPurgeTemporaries(bool all) {
    std::erase_if(Temporary(), [](auto& entry) {
        if (winsys::IsWindow(entry.first)) return false;
        entry.second->m_hWnd = nullptr;
        return true;
    });
    if (all) AfxPurgeGdiTemporaries();
}

LRESULT AfxProcessWndProcException(HWND window, UINT message, bool outOfMemory) noexcept {
    try {
        MessageBoxW(
            winsys::GetTopLevel(window),
            outOfMemory ? u"Out of memory." : u"The command could not be completed: an internal error occurred.",
            nullptr, MB_OK | MB_ICONERROR);
    } catch (...) {
        // Telling the user failed as well; the message is still answered.
    }
    return message == WM_CREATE ? -1 : 0;
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (!wnd) return DefWindowProcW(window, message, wParam, lParam);
    const Sent previous = std::exchange(t_current, Sent{message, wParam, lParam});
    LRESULT result = 0;
    // A handler's exception ends with its message, as in MFC: it must not
    // unwind through the window system's modal loop.
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        result = AfxProcessWndProcException(window, message, true);
    } catch (...) {
        result = AfxProcessWndProcException(window, message, false);
    }
    t_current = previous;
    return result;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CWnd::~CWnd() {
    if (!m_hWnd || FromHandlePermanent(m_hWnd) != this) return;
    HWND window = m_hWnd;
    if (m_pfnSuper) UnsubclassWindow();
    else Detach();
    winsys::DestroyWindow(window);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    auto it = Permanent().find(window);
    return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(window)) return wnd;
    auto& temporary = Temporary();
    if (auto it = temporary.find(window); it != temporary.end()) return it->second.get();
    AfxPurgeTemporaries(false);
    auto wnd = std::make_unique<CWnd>();
    wnd->m_hWnd = window;
    return temporary.emplace(window, std::move(wnd)).first->second.get();
}

BOOL CWnd::Attach(HWND window) {
    if (!window || m_hWnd || FromHandlePermanent(window)) return FALSE;
    m_hWnd = window;
    Permanent()[window] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND window = std::exchange(m_hWnd, nullptr);
    if (window && FromHandlePermanent(window) == this) Permanent().erase(window);
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    if (!winsys::IsWindow(window) || !ProcOf(window) || !Attach(window)) return FALSE;
    PreSubclassWindow();
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd && m_pfnSuper && ProcOf(m_hWnd) == &AfxWndProc)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? winsys::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::HookWindowCreate() {
    t_creating = this;
    if (!t_hook) t_hook = SetWindowsHookExW(WH_CBT, &CWnd::CreationHook, nullptr, GetCurrentThreadId());
}

void CWnd::UnhookWindowCreate() {
    t_creating = nullptr;
    if (t_hook) UnhookWindowsHookEx(std::exchange(t_hook, nullptr));
}

// The object meets its window before the window's first message, so that
// its message map sees WM_NCCREATE and WM_INITDIALOG.
LRESULT CALLBACK CWnd::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_creating) {
        CWnd* wnd = std::exchange(t_creating, nullptr);
        auto* window = reinterpret_cast<HWND>(wParam);
        if (wnd->Attach(window)) {
            wnd->PreSubclassWindow();
            WNDPROC old = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
            if (old != &AfxWndProc) wnd->m_pfnSuper = old;
        }
    }
    return CallNextHookEx(t_hook, code, wParam, lParam);
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* message) {
    for (HWND window = message->hwnd; window; window = winsys::GetParent(window)) {
        if (CWnd* wnd = FromHandlePermanent(window); wnd && wnd->PreTranslateMessage(message)) return TRUE;
        if (window == stop || !(winsys::GetStyle(window) & WS_CHILD)) break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        UnsubclassWindow();
        PostNcDestroy();
        return result;
    }
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT answer = 0;
        if (!lParam || !OnNotify(wParam, lParam, &answer)) return FALSE;
        *result = answer;
        return TRUE;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, message, 0, 0);
        if (!entry) continue;
        switch (entry->nSig) {
            case AfxSig_lwl: *result = (this->*entry->pfn.pfnMessage)(wParam, lParam); return TRUE;
            case AfxSig_vwwW:
                (this->*entry->pfn.pfnScroll)(LOWORD(wParam), HIWORD(wParam),
                                              FromHandle(reinterpret_cast<HWND>(lParam)));
                *result = 0;
                return TRUE;
            case AfxSig_vOWNER:
                (this->*entry->pfn.pfnDrawItem)(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
                *result = TRUE;
                return TRUE;
            case AfxSig_bCS:
                *result = (this->*entry->pfn.pfnCreate)(reinterpret_cast<LPCREATESTRUCT>(lParam));
                return TRUE;
            default: return FALSE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Menus and accelerators send no control; their commands are plain.
    if (!lParam) return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    return OnCmdMsg(id, static_cast<int>(MAKELONG(code, WM_COMMAND)), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    AFX_NOTIFY notify{result, header};
    return OnCmdMsg(static_cast<UINT>(header->idFrom),
                    static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pfnSuper ? CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam)
                      : DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Uses the parameters as received, so changes a handler makes to its arguments have no effect
// here.
LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam); }

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (item) {
        if (CWnd* control = FromHandlePermanent(item->hwndItem)) {
            LRESULT result = 0;
            if (control->OnChildNotify(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result))
                return;
        }
    }
    Default();
}

BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return PostMessageW(m_hWnd, message, wParam, lParam);
}

// These lookups may return a temporary wrapper, which a later purge can delete once its window is
// gone.
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
CWnd* CWnd::GetParent() const { return FromHandle(winsys::GetParent(m_hWnd)); }
CWnd* CWnd::SetFocus() { return FromHandle(winsys::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(winsys::GetFocus()); }

int CWnd::GetDlgItemText(int id, std::u16string& text) const {
    HWND control = ::GetDlgItem(m_hWnd, id);
    text = control ? winsys::GetTitle(control) : std::u16string();
    return static_cast<int>(text.size());
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    const DWORD style = GetStyle();
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    const DWORD style = GetExStyle();
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
    return TRUE;
}

CDC* CWnd::GetDC() {
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return nullptr;
    auto* wrapper = new CDC;
    wrapper->Attach(dc);
    return wrapper;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (!dc) return 0;
    const int result = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return result;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
