// The "PDF Summary" dialog: layout, comment kind, paper, font size, order,
// pages and connector line. OK builds the summary, opens it in the host and
// keeps the choices in the preference section "Annotix" for the next time.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
#include "annotix_ui/resource.h"
#include "dialogs/color_button.h"
#include "mfc/afxwin.h"

namespace annotix {

// Bitmap `id` of the module scaled by the screen's pixels per inch over 96;
// null when the module has no such bitmap.
HBITMAP LoadScaledBitmap(UINT id);

class CSettingsDlg : public CDialog {
public:
    enum { IDD = IDD_SUMMARY };
    enum IncludePages : int { kIncludeAll = 0, kIncludeVisible = 1, kIncludeFromTo = 2 };

    explicit CSettingsDlg(CWnd* pParent = nullptr);
    ~CSettingsDlg() override;

    CComboBox m_fontSizeList;
    CGW_ColorButton m_colorButton;
    CComboBox m_commentTypeList;
    CComboBox m_lastPageList;
    CComboBox m_firstPageList;
    CComboBox m_sortList;
    CComboBox m_paperSizeList;
    BOOL m_pagesNoComments = FALSE;
    int m_layout = 0;
    int m_includePages = kIncludeAll;
    COLORREF m_lineColor = 0;
    CSliderCtrl m_opacitySlider;
    COLORREF m_customColors[kCustomColourCount];
    std::u16string m_customColorKeyPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnLayoutClicked(UINT id);
    void OnAllPages();
    void OnVisiblePages();
    void OnFromPages();
    void OnFirstPageChanged();
    void OnLastPageChanged();
    void OnSliderReleased(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOpacityChanged();
    void OnColorButton();
    BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    void ShowLayout(int layout);
    void ShowConnectorGroup(bool show);
    void EnablePageLists(bool enable);
    void ClampPageSelection(CComboBox& list);

    // The preview the dialog put into the picture control; it owns it.
    HBITMAP m_preview = nullptr;
};

}  // namespace annotix
