#include <climits>
#include <new>

#include "mfc/mfc_impl.h"

namespace {

// Outermost modal runs purge all temporary wrappers when they end.
int g_modalDepth = 0;

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// A decimal number, optionally signed, within [min, max].
bool ParseNumber(std::u16string_view text, bool allowSign, long long min, long long max, long long& out) {
    text = Trimmed(text);
    bool negative = false;
    if (allowSign && !text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10) return false;
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    if (negative) value = -value;
    if (value < min || value > max) return false;
    out = value;
    return true;
}

}  // namespace

// Throws a pointer to a heap object, so handlers must catch CUserException by pointer.
void AfxThrowUserException() { throw new CUserException; }

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    HWND owner = winsys::ModalDialog();
    if (!owner) owner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr;
    return MessageBoxW(owner, text, AfxGetAppName(), type);
}

// ---- Data exchange ---------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!control) Fail();
    m_idLastControl = static_cast<UINT>(id);
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_idLastControl) {
        if (HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl))) {
            winsys::SetFocus(control);
            if (m_bEditLastControl) SendMessageW(control, EM_SETSEL, 0, -1);
        }
    }
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    HWND window = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(window)) dx->Fail();
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND button = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = static_cast<int>(SendMessageW(button, BM_GETCHECK, 0, 0));
    else SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    if (!(winsys::GetStyle(first) & WS_GROUP)) dx->Fail();
    if (dx->m_bSaveAndValidate) value = -1;
    const std::vector<HWND> siblings = winsys::GetChildren(winsys::GetParent(first));
    int index = 0;
    bool inGroup = false;
    for (HWND control : siblings) {
        if (control == first) inGroup = true;
        else if (inGroup && (winsys::GetStyle(control) & WS_GROUP)) break;
        if (!inGroup || !(SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            SendMessageW(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND edit = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        const std::string digits = std::to_string(value);
        ::SetWindowTextW(edit, std::u16string(digits.begin(), digits.end()).c_str());
        return;
    }
    long long parsed = 0;
    if (!ParseNumber(winsys::GetTitle(edit), true, INT_MIN, INT_MAX, parsed)) {
        AfxMessageBox(u"Please enter an integer.", MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<int>(parsed);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    HWND edit = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        const std::string digits = std::to_string(value);
        ::SetWindowTextW(edit, std::u16string(digits.begin(), digits.end()).c_str());
        return;
    }
    long long parsed = 0;
    if (!ParseNumber(winsys::GetTitle(edit), false, 0, UINT_MAX, parsed)) {
        AfxMessageBox(u"Please enter a positive integer.", MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<UINT>(parsed);
}

void DDX_Text(CDataExchange* dx, int id, std::u16string& value) {
    HWND edit = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) value = winsys::GetTitle(edit);
    else ::SetWindowTextW(edit, value.c_str());
}

// ---- Dialogs ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

HWND CDialog::Owner() const {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent) {
        if (CWnd* main = AfxGetMainWnd()) parent = main->m_hWnd;
    }
    return parent ? winsys::GetTopLevel(parent) : nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(window));
    if (!dialog) return TRUE;
    // A dialog that could not be set up is not shown: DoModal gives -1.
    bool outOfMemory = false;
    try {
        return dialog->OnInitDialog();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (...) {}
    AfxProcessWndProcException(window, message, outOfMemory);
    dialog->EndDialog(-1);
    return FALSE;
}

HWND CDialog::Build(HWND parent) {
    m_ended = false;
    m_nModalResult = -1;
    HookWindowCreate();
    HWND window = CreateDialogParamW(AfxGetResourceHandle(), m_lpszTemplateName, parent, &CDialog::DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    UnhookWindowCreate();
    return window;
}

INT_PTR CDialog::DoModal() {
    HWND window = Build(Owner());
    if (!window) return -1;
    ++g_modalDepth;
    if (!m_ended) {
        winsys::RunModalLoop(window, [window](const winsys::Message& m) {
            MSG message{m.window, m.message, m.wParam, m.lParam, 0, {0, 0}};
            return WalkPreTranslateTree(window, &message) != FALSE;
        });
    }
    const INT_PTR result = m_ended ? m_nModalResult : -1;
    if (winsys::IsWindow(window)) winsys::DestroyWindow(window);
    AfxPurgeTemporaries(--g_modalDepth == 0);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
    m_pParentWnd = parent;
    return Build(Owner()) != nullptr;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_ended = true;
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* message) {
    return message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST && IsDialogMessageW(m_hWnd, message);
}

// ---- The colour dialog -----------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
    m_pParentWnd = parent;
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
    m_cc.rgbResult = initial;
}

COLORREF* CColorDialog::GetSavedCustomColors() {
    static COLORREF colours[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                   0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    return colours;
}

void CColorDialog::SetCurrentColor(COLORREF colour) {
    m_cc.rgbResult = colour;
    m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
    m_cc.hwndOwner = Owner();
    return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
