// The rows of the module's dialogs that callers pick by place: which row
// means what, so that a caller aims at a row by its index and names it as
// the module does, without a copy of any shown text.
#pragma once

#include "annotix_ui/resource.h"

namespace annotix_ui {

// ---- The "PDF Summary" dialog --------------------------------------------------

// The layout radios, in the order the preferences store layouts.
inline constexpr int kLayoutRadios[] = {IDC_LAYOUT_CONNECTORS_SEPARATE, IDC_LAYOUT_CONNECTORS_SINGLE,
                                        IDC_LAYOUT_COMMENTS_ONLY, IDC_LAYOUT_NUMBERS_SEPARATE,
                                        IDC_LAYOUT_NUMBERS_SINGLE};

// The paper list's rows in list order: each row's string, and the paper's
// name, which is its text in every language (paper names are not
// translated).
struct PaperRow {
    int stringId;
    const char* name;
};
inline constexpr PaperRow kPaperRows[] = {
    {IDS_PAPER_A0, "A0"},
    {IDS_PAPER_A1, "A1"},
    {IDS_PAPER_A2, "A2"},
    {IDS_PAPER_A3, "A3"},
    {IDS_PAPER_A4, "A4"},
    {IDS_PAPER_A5, "A5"},
    {IDS_PAPER_A6, "A6"},
    {IDS_PAPER_9X11, "9X11"},
    {IDS_PAPER_10X11, "10X11"},
    {IDS_PAPER_10X14, "10X14"},
    {IDS_PAPER_11X17, "11X17"},
    {IDS_PAPER_12X11, "12X11"},
    {IDS_PAPER_15X11, "15X11"},
    {IDS_PAPER_LETTER, "Letter"},
    {IDS_PAPER_LEGAL, "Legal"},
    {IDS_PAPER_SCREEN, "Screen"},
    {IDS_PAPER_TABLOID, "Tabloid"},
    {IDS_PAPER_LEDGER, "Ledger"},
    {IDS_PAPER_STATEMENT, "Statement"},
    {IDS_PAPER_EXECUTIVE, "Executive"},
    {IDS_PAPER_FOLIO, "Folio"},
    {IDS_PAPER_QUARTO, "Quarto"},
    {IDS_PAPER_ANSI_C, "ANSI C"},
    {IDS_PAPER_ANSI_D, "ANSI D"},
    {IDS_PAPER_ANSI_E, "ANSI E"},
    {IDS_PAPER_ANSI_F, "ANSI F"},
    {IDS_PAPER_ARCH_A, "ARCH A"},
    {IDS_PAPER_ARCH_B, "ARCH B"},
    {IDS_PAPER_ARCH_C, "ARCH C"},
    {IDS_PAPER_ARCH_D, "ARCH D"},
    {IDS_PAPER_ARCH_E, "ARCH E"},
    {IDS_PAPER_ARCH_E1, "ARCH E1"},
    {IDS_PAPER_ARCH_E2, "ARCH E2"},
    {IDS_PAPER_ARCH_E3, "ARCH E3"},
    {IDS_PAPER_B5_ISO, "B5 (ISO)"},
    {IDS_PAPER_B4_ISO, "B4 (ISO)"},
    {IDS_PAPER_B2_ISO, "B2 (ISO)"},
    {IDS_PAPER_B1_ISO, "B1 (ISO)"},
    {IDS_PAPER_B5_JIS, "B5 (JIS)"},
    {IDS_PAPER_B4_JIS, "B4 (JIS)"},
    {IDS_PAPER_B3_JIS, "B3 (JIS)"},
    {IDS_PAPER_B2_JIS, "B2 (JIS)"},
    {IDS_PAPER_B1_JIS, "B1 (JIS)"},
    {IDS_PAPER_B0_JIS, "B0 (JIS)"},
};
inline constexpr int kPaperRowCount = static_cast<int>(sizeof kPaperRows / sizeof kPaperRows[0]);

// The font size and sort lists' rows are their strings in id order:
// IDS_FONT_SMALL to IDS_FONT_LARGE, IDS_SORT_AUTHOR to IDS_SORT_TYPE. The
// type list's are IDS_KIND_ALL and then the kinds (annotix_ui/comment_kinds.h).

// ---- The CSV dialog (a layout of named elements) --------------------------------

inline constexpr const char16_t* kCsvColumnList = u"treeView";
inline constexpr const char16_t* kCsvSelectAllList = u"treeView_SelAll";  // its one row ticks every column
inline constexpr const char16_t* kCsvTypeList = u"comboBox_CommentType";  // rows as the summary's type list
inline constexpr const char16_t* kCsvSortList = u"comboBox_CommentSort";  // rows as the summary's sort list
inline constexpr const char16_t* kCsvAllPages = u"radioBtn_All";
inline constexpr const char16_t* kCsvVisiblePages = u"radioBtn_Visible";
inline constexpr const char16_t* kCsvFromPages = u"radioBtn_From";
inline constexpr const char16_t* kCsvFirstPage = u"comboBox_From";
inline constexpr const char16_t* kCsvLastPage = u"comboBox_To";
inline constexpr const char16_t* kCsvAutoOpen = u"checkBox_AutoOPen";
inline constexpr const char16_t* kCsvOk = u"pushButton_OK";
inline constexpr const char16_t* kCsvCancel = u"pushButton_Cancel";

// The column list's rows in list order: the number the preferences and the
// export know the column by, its text key, and its English text.
struct CsvColumn {
    int value;
    const char16_t* key;
    const char* englishName;
};
inline constexpr CsvColumn kCsvColumns[] = {
    {1, u"IDS_STR_SUBJECT", "Subject"},
    {2, u"IDS_STR_PAGE_LABEL", "Page Label"},
    {3, u"IDS_STR_COMMENTS", "Comments"},
    {4, u"IDS_STR_PAGE_INDEX", "Page"},
    {5, u"IDS_STR_AUTHOR", "Author"},
    {6, u"IDS_STR_CREATE_DATE", "Creation Date"},
    {7, u"IDS_STR_MODIFY_DATE", "Modification Date"},
    {8, u"IDS_STR_LAYER", "Layer"},
    {9, u"IDS_STR_LABEL", "Label"},
    {10, u"IDS_STR_CAPTURE", "Capture"},
    // 11 and 12 (X and Y) are not offered.
    {13, u"IDS_STR_COUNT", "Count"},
    {14, u"IDS_STR_RISE_DROP", "Rise/Drop"},
    {15, u"IDS_STR_SLOPE", "Slope"},
    {16, u"IDS_STR_LOCK", "Lock"},
    {17, u"IDS_STR_CHECKMARK", "Checkmark"},
};

}  // namespace annotix_ui
