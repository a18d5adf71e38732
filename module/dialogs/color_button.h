// The small owner-drawn button that shows the connector-line colour, the
// colour dialog behind it, and the colour dialog's sixteen custom colours,
// kept in the registry across runs.
#pragma once

#include "mfc/afxwin.h"

namespace annotix {

class CSettingsDlg;

inline constexpr int kCustomColourCount = 16;
// The value under the custom colour key: the 16 colours, 4 bytes each, little-endian.
inline constexpr const char16_t* kCustomColourValue = u"ColorPanelCusSave";
inline constexpr DWORD kCustomColourBytes = kCustomColourCount * 4;
// What an inside looks like while the button is disabled, whatever its colour.
inline constexpr COLORREF kDisabledInside = 0x7D7D7D;

class CGW_ColorButton : public CButton {
public:
    CGW_ColorButton() = default;
    ~CGW_ColorButton() override = default;

    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_color; }

protected:
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_color = 0;
};

// Builds the dialog's key path from the host's registry path and reads the
// custom colours stored under it; a missing key or a value of another size
// leaves the colours as they are.
void LoadCustomColours(CSettingsDlg* dialog);
// Writes the custom colours under the dialog's key path; silent on failure,
// nothing for a dialog that never built its path.
void SaveCustomColours(const CSettingsDlg* dialog);
// The colour dialog for the connector line; OK takes its colour.
void PickLineColour(CSettingsDlg* dialog);

}  // namespace annotix
