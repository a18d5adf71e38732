/*
 * Runs the summary settings dialog: preferences or first-start defaults fill the controls,
 * handlers keep fields and controls in step, and OK turns them into the options for
 * BuildCommentSummary. Layout, page choice and line colour are kept in fields as the user changes
 * them, while the lists, the check box and the opacity are read from the controls in OnOK. OnOK
 * collects its input before the base class ends the dialog, then builds the summary and hands it
 * to the host. The preferences are written only when a summary was made.
 */
#include "dialogs/settings_dlg.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "host/host_strings.h"
#include "host/module_strings.h"
#include "host/view_pages.h"
#include "host/module_state.h"
#include "summary/comment_icons.h"
#include "summary/page_tables.h"
#include "summary/summary_driver.h"
#include "model/summary_options.h"
#include "uilib/ui_bitmaps.h"

namespace annotix {
namespace {

constexpr const char* kSection = "Annotix";

// The rows of the type and sort lists.
constexpr int kTypeListCount = IDS_KIND_FILE_ATTACHMENT - IDS_KIND_ALL + 1;
// Both counts rely on the string ids between first and last being consecutive.
constexpr int kSortCount = IDS_SORT_TYPE - IDS_SORT_AUTHOR + 1;

// First-start choices, used while the section "Annotix" does not exist.
constexpr int kDefaultLayout = 3;
constexpr int kDefaultSortRow = 2;  // Page
constexpr int kDefaultOpacity = 100;

// Layouts are numbered 0 to 4; the number indexes kPreviewBitmaps and is also the offset of the
// layout's radio button from the first one.
constexpr int kLayoutCount = 5;
// The preview bitmap of each layout.
constexpr UINT kPreviewBitmaps[kLayoutCount] = {IDB_LAYOUT_CONNECTORS_SEPARATE, IDB_LAYOUT_CONNECTORS_SINGLE,
                                                IDB_LAYOUT_COMMENTS_ONLY, IDB_LAYOUT_NUMBERS_SEPARATE,
                                                IDB_LAYOUT_NUMBERS_SINGLE};
// Shown only for the connector-line layouts.
constexpr UINT kConnectorGroup[] = {IDC_CONNECTOR_GROUP, IDC_COLOR_LABEL,    IDC_LINE_COLOR,  IDC_OPACITY_LABEL,
                                    IDC_PERCENT_LABEL,   IDC_OPACITY_SLIDER, IDC_OPACITY_EDIT};

constexpr UINT kNoCommentsFlags = 0x30;  // exclamation icon, OK button

bool ShowsConnectors(int layout) { return layout == 0 || layout == 1; }

// The leading number of a text, as C's atoi reads it (blanks, a sign,
// digits); 0 for a text without one. Saturates instead of overflowing.
int LeadingNumber(const std::u16string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // Steps past either sign, but only a minus makes the number negative.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // The cap is one above INT_MAX so that -2147483648 can still be reached. "3000000000" stops at
    // 2147483648 and the final clamp makes it 2147483647; "12 pages" gives 12.
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::u16string WindowText(const CWnd& window) {
    std::u16string text;
    window.GetWindowText(text);
    return text;
}

// The stored list index when the section exists and the list has that
// entry, else the first-start default; 0 when the list has not even that.
void SelectStored(CComboBox& list, bool sectionExists, const char* key, int defaultIndex) {
    int index = sectionExists ? host::AppGetPrefInt(kSection, key) : defaultIndex;
    // The default is tested as well, since it may lie past the end of a short list. With five
    // entries and default 2, a stored 7 selects row 2; with two entries it selects row 0.
    if (index < 0 || index >= list.GetCount()) index = defaultIndex;
    if (index < 0 || index >= list.GetCount()) index = 0;
    list.SetCurSel(index);
}

void FillList(CComboBox& list, const std::vector<std::u16string>& texts) {
    for (const std::u16string& text : texts) list.AddString(text.c_str());
}

// Row i of a list is the string firstId + i. Row numbers are what the preferences store, so
// changing the order of the ids changes what a stored choice means.
std::vector<std::u16string> ModuleStrings(int firstId, int count) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(LoadModuleString(firstId + i));
    return texts;
}

// The file name without everything from its last ".".
std::u16string BaseName(const std::u16string& name) {
    // Only the last dot counts: "a.b.pdf" gives "a.b", and ".pdf" gives an empty text.
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string SummaryTitle(const std::u16string& sourceName) {
    const std::u16string format = LoadModuleString(IDS_SUMMARY_TITLE_FORMAT);
    host::ScopedWStr title = host::ScopedWStr::New();
    const std::u16string base = BaseName(sourceName);
    // The format from the string table has to take one text argument, which is passed as a bare
    // pointer to UTF-16 characters.
    host::WStrFormat(title.out(), format.c_str(), base.c_str());
    return title.Text() + u".pdf";
}

// More than a test: an existing file that can be deleted is gone afterwards. False therefore means
// that nothing was found at the path or that the file has just been removed.
bool ExistsUndeletable(const std::u16string& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    return !DeleteFileW(path.c_str());
}

// folder + title, or, while that file is there and cannot be deleted (it is
// open somewhere), that path followed by 0, 1, ... and ".pdf". A file that
// can be deleted is deleted and its path used.
std::u16string OutputPath(const std::u16string& folder, const std::u16string& title) {
    const std::u16string first = folder + title;
    std::u16string path = first;
    // The counter follows the complete first path, extension included: if T\A.pdf is blocked,
    // T\A.pdf0.pdf is tried next, then T\A.pdf1.pdf.
    for (long long counter = 0; ExistsUndeletable(path); ++counter) path = first + Decimal(counter) + u".pdf";
    return path;
}

void StoreUsageEvent(ViewDoc view, int32_t pageCount, int32_t first, int32_t last) {
    host::ScopedBStr range = host::ScopedBStr::New();
    if (pageCount == 1) host::BStrFormat(range.out(), "%d", 1);
    else host::BStrFormat(range.out(), "%d-%d", first + 1, last + 1);
    PropSet properties = host::PropsNew(1);
    host::PropsSetString(properties, "PageRange", range.get());
    host::AppLogUsageEvent(view, "Comment", "SummarizeComments", properties);
    host::PropsClear(properties);
    host::PropsFree(properties);
}

}  // namespace

HBITMAP LoadScaledBitmap(UINT id) {
    HBITMAP original = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (!original) return nullptr;
    HDC screen = GetDC(nullptr);
    // A screen at 144 pixels per inch gives a factor of 1.5.
    const double factor = GetDeviceCaps(screen, LOGPIXELSY) / 96.0;
    ReleaseDC(nullptr, screen);
    HBITMAP scaled = uilib::ScaleBitmap(original, factor);
    // The scaled bitmap is an object of its own, so the original can go; the caller has to delete
    // the result.
    DeleteObject(original);
    return scaled;
}

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
ON_COMMAND_RANGE(IDC_LAYOUT_CONNECTORS_SEPARATE, IDC_LAYOUT_NUMBERS_SINGLE, OnLayoutClicked)
ON_BN_CLICKED(IDC_ALL_PAGES, OnAllPages)
ON_BN_CLICKED(IDC_VISIBLE_PAGES, OnVisiblePages)
ON_BN_CLICKED(IDC_FROM_PAGES, OnFromPages)
ON_CBN_SELCHANGE(IDC_FIRST_PAGE, OnFirstPageChanged)
ON_CBN_SELCHANGE(IDC_LAST_PAGE, OnLastPageChanged)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_OPACITY_SLIDER, OnSliderReleased)
ON_EN_CHANGE(IDC_OPACITY_EDIT, OnOpacityChanged)
ON_BN_CLICKED(IDC_LINE_COLOR, OnColorButton)
ON_WM_NCCREATE()
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CWnd* pParent) : CDialog(IDD, pParent) {
    // White stays in place wherever LoadCustomColours finds nothing it can use.
    std::fill(std::begin(m_customColors), std::end(m_customColors), COLORREF{0xFFFFFF});
}

CSettingsDlg::~CSettingsDlg() {
    // Runs however the dialog was closed, so edited custom colours are kept even after Cancel.
    SaveCustomColours(this);
    // A picture control does not free a bitmap set through STM_SETIMAGE, so the last preview is
    // released here.
    if (m_preview) DeleteObject(m_preview);
}

void CSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // These calls attach the members to the template's controls. Until they have run, the lists,
    // the slider and the colour button have no window to work on.
    DDX_Control(pDX, IDC_FONT_SIZE, m_fontSizeList);
    DDX_Control(pDX, IDC_LINE_COLOR, m_colorButton);
    DDX_Control(pDX, IDC_COMMENT_TYPE, m_commentTypeList);
    DDX_Control(pDX, IDC_LAST_PAGE, m_lastPageList);
    DDX_Control(pDX, IDC_FIRST_PAGE, m_firstPageList);
    DDX_Control(pDX, IDC_SORT, m_sortList);
    DDX_Control(pDX, IDC_PAPER_SIZE, m_paperSizeList);
    DDX_Control(pDX, IDC_OPACITY_SLIDER, m_opacitySlider);
    DDX_Check(pDX, IDC_PAGES_NO_COMMENTS, m_pagesNoComments);
}

BOOL CSettingsDlg::PreTranslateMessage(MSG* pMsg) {
    // The slider moves by its own keys; the edit follows it step by step.
    if (pMsg->message == WM_KEYDOWN && ::GetFocus() == m_opacitySlider.m_hWnd) {
        // Steps the number by one within 0 to 100: at 100 the Right key changes nothing, at 0 the
        // Left key changes nothing. Writing the edit raises EN_CHANGE, which OnOpacityChanged
        // ignores while the slider has the focus.
        const int value = static_cast<int>(GetDlgItemInt(IDC_OPACITY_EDIT, nullptr, TRUE));
        if ((pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP) && value >= 1)
            SetDlgItemInt(IDC_OPACITY_EDIT, static_cast<UINT>(value - 1), TRUE);
        else if ((pMsg->wParam == VK_RIGHT || pMsg->wParam == VK_DOWN) && value < 100)
            SetDlgItemInt(IDC_OPACITY_EDIT, static_cast<UINT>(value + 1), TRUE);
    }
    // The key is passed on in either case, so the slider still moves by itself.
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CSettingsDlg::OnInitDialog() {
    // Has to come first: it runs DoDataExchange, which attaches the controls used below.
    CDialog::OnInitDialog();
    if (LangHandle language = GetModuleState().language)
        host::LangTranslateDialog(language, reinterpret_cast<HostWindow>(m_hWnd), IDD_SUMMARY);
    host::UiRegisterWindow(reinterpret_cast<HostWindow>(m_hWnd));
    host::UiRegisterWindow(reinterpret_cast<HostWindow>(m_opacitySlider.m_hWnd));

    LoadCustomColours(this);

    // Tells a first start from a later one; without the section, the values below come from the
    // defaults and no preference is read.
    const bool stored = host::AppPrefSectionExists(kSection) > 0;
    m_layout = stored ? host::AppGetPrefInt(kSection, "Layout") : kDefaultLayout;
    // A layout the summary does not have would give pages without a box.
    if (m_layout < 0 || m_layout >= kLayoutCount) m_layout = kDefaultLayout;
    CheckRadioButton(IDC_LAYOUT_CONNECTORS_SEPARATE, IDC_LAYOUT_NUMBERS_SINGLE,
                     IDC_LAYOUT_CONNECTORS_SEPARATE + m_layout);
    // ShowLayout uses the number as an array index, so the range check above must come before it.
    ShowLayout(m_layout);

    // Each list is filled before its row is selected, because SelectStored checks the row against
    // the list's length.
    FillList(m_commentTypeList, ModuleStrings(IDS_KIND_ALL, kTypeListCount));
    SelectStored(m_commentTypeList, stored, "CommentType", 0);
    FillList(m_paperSizeList, PaperSizeNames());
    SelectStored(m_paperSizeList, stored, "PageSize", kDefaultPaperRow);
    FillList(m_fontSizeList, FontSizeNames());
    SelectStored(m_fontSizeList, stored, "FontSize", kDefaultFontRow);
    FillList(m_sortList, ModuleStrings(IDS_SORT_AUTHOR, kSortCount));
    SelectStored(m_sortList, stored, "SortBy", kDefaultSortRow);

    m_includePages = stored ? host::AppGetPrefInt(kSection, "IncludePages") : kIncludeAll;
    if (m_includePages == kIncludeAll || m_includePages == kIncludeVisible) {
        CheckRadioButton(IDC_ALL_PAGES, IDC_FROM_PAGES,
                         m_includePages == kIncludeAll ? IDC_ALL_PAGES : IDC_VISIBLE_PAGES);
        EnablePageLists(false);
    } else if (m_includePages == kIncludeFromTo) {
        CheckRadioButton(IDC_ALL_PAGES, IDC_FROM_PAGES, IDC_FROM_PAGES);
        EnablePageLists(true);
    }

    if (!stored || host::AppGetPrefInt(kSection, "PagesNoComments") > 0) {
        // The data exchange has already run with FALSE, so the check box and its field are both
        // set by hand here.
        CheckDlgButton(IDC_PAGES_NO_COMMENTS, BST_CHECKED);
        m_pagesNoComments = TRUE;
    }

    const int32_t pageCount = host::PDDocGetPageCount(host::ViewDocGetPDDoc(host::AppGetActiveDoc()));
    for (int32_t page = 1; page <= pageCount; ++page) {
        const std::u16string number = Decimal(page);
        m_firstPageList.AddString(number.c_str());
        m_lastPageList.AddString(number.c_str());
    }
    // The page numbers are not among the stored choices; the lists start out spanning the whole
    // document.
    m_firstPageList.SetCurSel(0);
    // For a document without pages this is -1, which selects nothing.
    m_lastPageList.SetCurSel(m_lastPageList.GetCount() - 1);

    // Set before SetPos below, as a slider limits its position to its range.
    m_opacitySlider.SetRange(0, 100);

    m_lineColor = stored ? static_cast<COLORREF>(host::AppGetPrefInt(kSection, "LineColor")) : 0;
    m_colorButton.SetColor(m_lineColor);

    // The unsigned cast turns a negative number into a huge one, so a single upper limit covers
    // both sides: a stored 250 and a stored -5 both become 100.
    const int opacity = stored ? static_cast<int>(std::min<uint32_t>(
                                     static_cast<uint32_t>(host::AppGetPrefInt(kSection, "LineOpacity")), 100))
                               : kDefaultOpacity;
    SetDlgItemInt(IDC_OPACITY_EDIT, static_cast<UINT>(opacity), TRUE);
    m_opacitySlider.SetPos(opacity);

    ShowConnectorGroup(ShowsConnectors(m_layout));

    host::UiRegisterComboBox(&m_commentTypeList);
    host::UiRegisterComboBox(&m_sortList);
    host::UiRegisterComboBox(&m_paperSizeList);
    host::UiRegisterComboBox(&m_fontSizeList);
    return TRUE;
}

void CSettingsDlg::OnOK() {
    host::ScopedWStr tempFolder = host::ScopedWStr::New();
    host::AppGetTempFolder(tempFolder.out());
    const std::u16string folder = tempFolder.Text() + u"\\";

    ViewDoc view = host::AppGetActiveDoc();
    PDDoc doc = host::ViewDocGetPDDoc(view);

    std::u16string sourceName;
    // Without an active view the source name stays empty and the title is formatted from an empty
    // base name.
    if (view) {
        host::ScopedWStr path = host::ScopedWStr::New();
        host::ViewDocGetFilePath(view, path.out());
        sourceName = SourceName(path.Text());
    }
    const std::u16string title = SummaryTitle(sourceName);

    SummaryOptions options;
    options.outputPath = OutputPath(folder, title);
    options.documentName = sourceName;
    options.rightToLeft = host::AppIsLayoutRightToLeft() ? 1 : 0;
    options.layout = m_layout;
    const int paperRow = m_paperSizeList.GetCurSel();
    options.paperBox = PaperBoxForRow(paperRow);
    const bool keepEmptyPages = IsDlgButtonChecked(IDC_PAGES_NO_COMMENTS) == BST_CHECKED;
    options.includeEmptyPages = keepEmptyPages ? 1 : 0;
    options.emptyPagesSourceOnly = 0;
    // The row numbers serve twice: in the options now and as preferences after the build.
    const int fontRow = m_fontSizeList.GetCurSel();
    const int sortRow = m_sortList.GetCurSel();
    const int typeRow = m_commentTypeList.GetCurSel();
    options.fontSize = fontRow;
    options.sortBy = sortRow;
    // Row 0, which stands for all kinds, becomes -1, and row 1 becomes filter 0.
    options.commentTypeFilter = typeRow - 1;
    options.lineColor = m_lineColor;
    options.lineOpacity = static_cast<int32_t>(GetDlgItemInt(IDC_OPACITY_EDIT, nullptr, TRUE));

    const int32_t pageCount = host::PDDocGetPageCount(doc);
    switch (m_includePages) {
        case kIncludeAll:
            options.firstPage = 0;
            options.lastPage = pageCount - 1;
            break;
        case kIncludeVisible: GetPageRangeOfView(view, &options.firstPage, &options.lastPage); break;
        case kIncludeFromTo:
            // The lists show pages from 1 while the options count from 0, so "3" becomes 2.
            options.firstPage = LeadingNumber(WindowText(m_firstPageList)) - 1;
            options.lastPage = LeadingNumber(WindowText(m_lastPageList)) - 1;
            break;
        default: break;
    }
    // Limits both ends to the document. The outer max wins when there are no pages, giving 0
    // instead of -1. A choice of 7 to 3 arrives as 6 and 2 and is swapped to 2 and 6.
    options.firstPage = std::max(std::min(options.firstPage, pageCount - 1), 0);
    options.lastPage = std::max(std::min(options.lastPage, pageCount - 1), 0);
    if (options.lastPage < options.firstPage) std::swap(options.firstPage, options.lastPage);

    // Only marks the dialog as finished. Its window lasts until this handler returns, so m_hWnd
    // can still own the message box below.
    CDialog::OnOK();

    options.progressTitle = LoadModuleString(IDS_PROGRESS_TITLE);
    // The resource ids must be consecutive and in the order of the icon arrays, since the index is
    // simply added to the first id.
    for (int32_t i = 0; i < kIconCount; ++i) options.iconBitmaps[i] = LoadPngBitmap(IDI_KIND_TEXT + i);
    for (int32_t i = 0; i < kMarkupIconCount; ++i) options.markupIconBitmaps[i] = LoadPngBitmap(IDI_MARKUP_LENGTH + i);
    // Skipped for layout 2, the one with the comments-only preview.
    if (m_layout != 2) host::ViewDocPrepareSourcePages(view, 1);

    int32_t status = 0;
    // The status matters only when no document comes back: 0 leads to the message about missing
    // comments, while another value ends without a message.
    PDDoc summary = BuildCommentSummary(doc, &options, &status);
    if (summary) {
        // A document the host could not open is still ours.
        if (!host::ViewDocOpenFromPDDoc(summary, title.c_str())) host::PDDocClose(summary);
        // Reached only with a summary in hand, so Cancel or a range without comments leaves the
        // earlier preferences alone.
        host::AppSetPrefInt(kSection, "Layout", m_layout);
        host::AppSetPrefInt(kSection, "CommentType", typeRow);
        host::AppSetPrefInt(kSection, "PageSize", paperRow);
        host::AppSetPrefInt(kSection, "FontSize", fontRow);
        host::AppSetPrefInt(kSection, "SortBy", sortRow);
        host::AppSetPrefInt(kSection, "IncludePages", m_includePages);
        host::AppSetPrefInt(kSection, "PagesNoComments", keepEmptyPages ? 1 : 0);
        host::AppSetPrefInt(kSection, "LineColor", static_cast<int32_t>(m_lineColor));
        host::AppSetPrefInt(kSection, "LineOpacity", options.lineOpacity);
        StoreUsageEvent(view, pageCount, options.firstPage, options.lastPage);
    } else if (status == 0) {
        const std::u16string message = LoadModuleString(IDS_NO_COMMENTS_IN_RANGE);
        host::UiMessageBox(message.c_str(), kNoCommentsFlags, nullptr, nullptr, reinterpret_cast<HostWindow>(m_hWnd));
    }
}

void CSettingsDlg::OnLayoutClicked(UINT id) {
    // The message map lets only the ids of the layout buttons through, so the difference is a
    // valid layout: the third button gives 2.
    m_layout = static_cast<int>(id - IDC_LAYOUT_CONNECTORS_SEPARATE);
    ShowLayout(m_layout);
    ShowConnectorGroup(ShowsConnectors(m_layout));
}

// The three page handlers record the choice at the click; OnOK reads m_includePages, not the radio
// buttons.
void CSettingsDlg::OnAllPages() {
    m_includePages = kIncludeAll;
    EnablePageLists(false);
}

void CSettingsDlg::OnVisiblePages() {
    m_includePages = kIncludeVisible;
    EnablePageLists(false);
}

void CSettingsDlg::OnFromPages() {
    m_includePages = kIncludeFromTo;
    EnablePageLists(true);
}

void CSettingsDlg::OnFirstPageChanged() { ClampPageSelection(m_firstPageList); }

void CSettingsDlg::OnLastPageChanged() { ClampPageSelection(m_lastPageList); }

void CSettingsDlg::OnSliderReleased(NMHDR*, LRESULT* pResult) {
    // Sent when a mouse drag ends, so the edit catches up once the button is released;
    // PreTranslateMessage covers the keys.
    SetDlgItemInt(IDC_OPACITY_EDIT, static_cast<UINT>(m_opacitySlider.GetPos()), TRUE);
    *pResult = 0;
}

void CSettingsDlg::OnOpacityChanged() {
    // While the slider has the focus it is the slider that sets the edit.
    if (::GetFocus() == m_opacitySlider.m_hWnd) return;
    UINT value = GetDlgItemInt(IDC_OPACITY_EDIT, nullptr, TRUE);
    // Typing 250 rewrites the edit as 100, which raises EN_CHANGE and enters this handler again.
    // The nested call finds 100 and writes nothing, so the recursion ends there. The signed
    // comparison keeps a negative number from looking larger than 100.
    if (static_cast<int>(value) > 100) {
        value = 100;
        SetDlgItemInt(IDC_OPACITY_EDIT, value, TRUE);
    }
    m_opacitySlider.SetPos(static_cast<int>(value));
}

void CSettingsDlg::OnColorButton() { PickLineColour(this); }

BOOL CSettingsDlg::OnNcCreate(LPCREATESTRUCT lpCreateStruct) {
    CDialog::OnNcCreate(lpCreateStruct);
    // Follows the reading direction of the host's main window. The style is set this early because
    // child windows created later take the mirrored layout from their parent.
    const HWND mainWindow = reinterpret_cast<HWND>(host::AppGetMainWindow());
    if (mainWindow && (GetWindowLongW(mainWindow, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) &&
        !(lpCreateStruct->dwExStyle & WS_EX_LAYOUTRTL))
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    // FALSE would make Windows abandon the creation of the window.
    return TRUE;
}

void CSettingsDlg::ShowLayout(int layout) {
    if (!GetDlgItem(IDC_PREVIEW)) return;
    // The layout indexes the array unchecked, so callers must pass 0 to 4. If loading fails, the
    // current picture stays.
    HBITMAP preview = LoadScaledBitmap(kPreviewBitmaps[layout]);
    if (!preview) return;
    // What the picture showed before, the template's bitmap or an earlier preview, is now ours.
    const LRESULT previous =
        SendDlgItemMessageW(m_hWnd, IDC_PREVIEW, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(preview));
    if (previous) DeleteObject(reinterpret_cast<HBITMAP>(previous));
    // The control has let go of the old bitmap by now, so this handle is the only one left for the
    // destructor to delete.
    m_preview = preview;
}

void CSettingsDlg::ShowConnectorGroup(bool show) {
    // An id the template does not contain is skipped.
    for (UINT id : kConnectorGroup)
        if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSettingsDlg::EnablePageLists(bool enable) {
    m_firstPageList.EnableWindow(enable);
    m_lastPageList.EnableWindow(enable);
}

void CSettingsDlg::ClampPageSelection(CComboBox& list) {
    // Judges the text, not the row. In a document of 10 pages, "15" selects the last row and
    // "abc", read as 0, the first; numbers from 1 to 10 are left alone.
    const int page = LeadingNumber(WindowText(list));
    if (page < 1) list.SetCurSel(0);
    else if (page > list.GetCount()) list.SetCurSel(list.GetCount() - 1);
}

}  // namespace annotix
