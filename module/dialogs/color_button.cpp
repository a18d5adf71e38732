/*
 * Paints a push button filled with one colour and carries colours between the registry, the
 * settings dialog and the colour picker. LoadCustomColours has to run before SaveCustomColours,
 * because it fills in the key path that saving depends on. PickLineColour lends the dialog's
 * colour array to the picker, so edits made there are what a later save writes.
 */
#include "dialogs/color_button.h"

#include <string>

#include "dialogs/settings_dlg.h"
#include "host/host_strings.h"

namespace annotix {
namespace {

// Below the host's registry path, without its hive.
constexpr const char16_t* kCustomColourKey = u"GlobalData";

std::u16string CustomColourKeyPath() {
    host::ScopedWStr root = host::ScopedWStr::New();
    host::AppGetRegistryRoot(root.out());
    std::u16string path = root.Text();
    // The callers open the path below HKEY_CURRENT_USER, so the hive must go: HKCU\Software\X
    // becomes Software\X\GlobalData. A root without a backslash is kept whole.
    const std::size_t hiveEnd = path.find(u'\\');
    if (hiveEnd != std::u16string::npos) path.erase(0, hiveEnd + 1);
    return path + u"\\" + kCustomColourKey;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGW_ColorButton, CButton)
END_MESSAGE_MAP()

void CGW_ColorButton::SetColor(COLORREF colour) {
    m_color = colour;
    // Before the window exists there is nothing to repaint; the first DrawItem reads m_color
    // anyway.
    if (m_hWnd) Invalidate(TRUE);
}

void CGW_ColorButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // Without this style Windows would paint the button itself and DrawItem would not be called.
    ModifyStyle(0, BS_OWNERDRAW);
}

BOOL CGW_ColorButton::PreTranslateMessage(MSG* pMsg) {
    // A dialog would give Return to its default button; here it means this one.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_hWnd && ::GetFocus() == m_hWnd) {
        // SendMessage returns only after the click is handled; TRUE then keeps the key from the
        // dialog.
        SendMessage(BM_CLICK);
        return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

void CGW_ColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    HDC dc = lpDrawItemStruct->hDC;
    const int saved = SaveDC(dc);
    RECT rect = lpDrawItemStruct->rcItem;
    DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH);
    // Leaves the frame just drawn visible around the fill.
    InflateRect(&rect, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    const UINT state = lpDrawItemStruct->itemState;
    const bool disabled = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    HBRUSH inside = CreateSolidBrush(disabled ? kDisabledInside : m_color);
    FillRect(dc, &rect, inside);
    DeleteObject(inside);
    // Comes after the fill, which would otherwise cover it.
    if (!disabled && (state & (ODS_SELECTED | ODS_FOCUS | ODS_DEFAULT))) DrawFocusRect(dc, &rect);
    RestoreDC(dc, saved);
}

void LoadCustomColours(CSettingsDlg* dialog) {
    dialog->m_customColorKeyPath = CustomColourKeyPath();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, dialog->m_customColorKeyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    if (RegQueryValueExW(key, kCustomColourValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size == kCustomColourBytes) {
        BYTE bytes[kCustomColourBytes];
        // The value may change between the two queries, so its size is tested again.
        if (RegQueryValueExW(key, kCustomColourValue, nullptr, nullptr, bytes, &size) == ERROR_SUCCESS &&
            size == kCustomColourBytes) {
            // The bytes 11 22 33 00 (hex) give 0x00332211.
            for (int i = 0; i < kCustomColourCount; ++i)
                dialog->m_customColors[i] = COLORREF(bytes[4 * i]) | COLORREF(bytes[4 * i + 1]) << 8 |
                                            COLORREF(bytes[4 * i + 2]) << 16 | COLORREF(bytes[4 * i + 3]) << 24;
        }
    }
    RegCloseKey(key);
}

void SaveCustomColours(const CSettingsDlg* dialog) {
    // The dialog's destructor calls this even when OnInitDialog never ran.
    if (dialog->m_customColorKeyPath.empty()) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, dialog->m_customColorKeyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    BYTE bytes[kCustomColourBytes];
    // Shifting takes the low byte first, the order the loader expects.
    for (int i = 0; i < kCustomColourCount; ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<BYTE>(dialog->m_customColors[i] >> (8 * b));
    RegSetValueExW(key, kCustomColourValue, 0, REG_BINARY, bytes, kCustomColourBytes);
    RegCloseKey(key);
}

void PickLineColour(CSettingsDlg* dialog) {
    CColorDialog picker(0, 0, nullptr);
    // The user's edits of the custom colours land in the dialog's, OK or not.
    picker.m_cc.lpCustColors = dialog->m_customColors;
    if (picker.DoModal() != IDOK) return;
    // OnOK uses the dialog's field, while the button paints its own copy, so both are set.
    dialog->m_lineColor = picker.GetColor();
    dialog->m_colorButton.SetColor(dialog->m_lineColor);
}

}  // namespace annotix
