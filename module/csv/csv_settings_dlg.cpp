/*
 * Runs the settings dialog of the CSV export, from the stored choices to the export itself.
 * InitializeControls fills the controls from the profile and connects the handlers, which keep the
 * tick boxes, the page fields and the OK button consistent. OnOk then gathers a SummaryOptions
 * from the controls, stores the choices and starts RunCsvExport. Controls are kept as pointers
 * that may be null; only the auto-open box and the two buttons are required. Pages count from 1 in
 * the fields, but from 0 in the options and item values.
 */
#include "csv/csv_settings_dlg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "annotix_ui/choices.h"
#include "annotix_ui/comment_kinds.h"
#include "csv/csv_export.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "host/view_pages.h"
#include "model/comment_type.h"
#include "uilib/ui_language.h"
#include "win32/shlobj.h"

namespace annotix {
namespace {

// SaveCsvSettings writes under these names and the initialization reads them back, so renaming one
// loses the stored choice.
constexpr const char* kSection = "Annotix\\CSV";
constexpr const char* kExportItemsKey = "ExportItems";
constexpr const char* kCommentTypeKey = "CommentType";
constexpr const char* kCommentSortKey = "CommentSort";
constexpr const char* kIncludePageKey = "IncludePage";
constexpr const char* kAutoOpenKey = "AutoOpen";

// Item texts of both tree views start with this indent.
constexpr const char16_t* kItemIndent = u"     ";
constexpr uint32_t kListBackground = 0xFAF6F5;
constexpr uint32_t kSelectionText = 0;
constexpr uint32_t kSelectionBackground = 0xFFE1CD;
constexpr uint32_t kListStyle =
    Wexel::TreeView::kStyleCheckBoxes | Wexel::TreeView::kStyleFullRowSelect | Wexel::TreeView::kStyleNoLines;

struct KeyedValue {
    int32_t value;
    const char16_t* key;
};

// InitDropDowns uses the stored sort value as a row number, so the rows must follow the numeric
// order of the constants, starting at 0.
constexpr KeyedValue kSortKeys[] = {
    {CsvSettingsDlg::kSortAuthor, u"IDS_STR_AUTHOR"},
    {CsvSettingsDlg::kSortModifyDate, u"IDS_STR_MODIFY_DATE"},
    {CsvSettingsDlg::kSortPage, u"IDS_STR_PAGE"},
    {CsvSettingsDlg::kSortType, u"IDS_STR_TYPE"},
};

// The number a text begins with (after blanks, with an optional sign), as
// C's wcstol reads it; values beyond 32 bits are held at its limits. False
// when the text does not begin with a number.
bool LeadingNumber(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return false;
    // The magnitude may reach one more than INT32_MAX so that a negative number can still become
    // INT32_MIN. Holding it there at each digit also keeps the 64-bit product from overflowing:
    // 99999999999 ends as 2147483647.
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - u'0'), int64_t{INT32_MAX} + 1);
    const int64_t signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, INT32_MIN, INT32_MAX));
    return true;
}

// Reads the list SaveCsvSettings writes: "1;3;" gives {1, 3}. An empty text, or a single piece
// that does not begin with a number, gives the defaults for the whole list, while a number out of
// range is only skipped.
std::set<int32_t> ParseExportItems(const std::u16string& text) {
    const std::set<int32_t> defaults{1, 2, 3, 4, 5, 6, 7};
    if (text.empty()) return defaults;
    std::set<int32_t> selected;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(u';', start), text.size());
        const std::u16string_view piece = std::u16string_view(text).substr(start, end - start);
        start = end + 1;
        // The text ends with ";", which leaves nothing after it.
        if (piece.empty()) continue;
        int32_t value = 0;
        if (!LeadingNumber(piece, value)) return defaults;
        if (value >= kExportCheckAll && value <= kExportCheckmark) selected.insert(value);
    }
    return selected;
}

std::u16string ReadProfileString(const char* key) {
    auto text = host::ScopedWStr::New();
    host::ProfileGetString(kSection, key, text.out(), u"");
    return text.Text();
}

// Rounds to a whole number: size 3 at a scale factor of 1.25 is 3.75 and becomes 4.
int32_t Scaled(double size) { return static_cast<int32_t>(std::lround(Wexel::WexelUtils::GetScaleFactor() * size)); }

bool HighContrast() { return Wexel::WexelUtils::IsSystemHighContrastMode(); }

// In high contrast no colours are set, here or in the methods below, so that the system's own stay
// in force.
void StyleList(Wexel::TreeView* list) {
    list->SetStyle(kListStyle);
    list->SetItemHeight(Scaled(20));
    if (!HighContrast()) list->SetSelectionColors(kSelectionText, kSelectionBackground);
}

}  // namespace

CsvSettingsDlg::CsvSettingsDlg(winsys::Window* parent)
    : Wexel::Dialog(Wexel::GetUiDirPath(uilib::kContext) + u"CsvSettingsDlg.ui.kz", parent,
                    Wexel::Dialog::GetDefaultDialogStyle() | 1, 0.95, u"") {}

CsvSettingsDlg::~CsvSettingsDlg() = default;

bool CsvSettingsDlg::IsAutoOpenChecked() const { return autoOpenBox_ && autoOpenBox_->IsChecked(); }

// The page lists must be fetched before SetIncludeMode, which enables or disables them. False when
// the auto-open box or one of the buttons is missing; other missing controls are passed over.
bool CsvSettingsDlg::InitializeControls() {
    InitColumnLists(ParseExportItems(ReadProfileString(kExportItemsKey)));
    InitDropDowns();
    InitPageLists();

    allRadio_ = GetElement<Wexel::RadioButton>(annotix_ui::kCsvAllPages);
    visibleRadio_ = GetElement<Wexel::RadioButton>(annotix_ui::kCsvVisiblePages);
    fromRadio_ = GetElement<Wexel::RadioButton>(annotix_ui::kCsvFromPages);
    if (allRadio_) allRadio_->SetClickHandler([this] { SetIncludeMode(kIncludeAll); });
    if (visibleRadio_) visibleRadio_->SetClickHandler([this] { SetIncludeMode(kIncludeVisible); });
    if (fromRadio_) fromRadio_->SetClickHandler([this] { SetIncludeMode(kIncludeFromTo); });
    const int32_t mode = host::ProfileGetInt(kSection, kIncludePageKey, kIncludeAll);
    SetIncludeMode(mode >= kIncludeAll && mode <= kIncludeFromTo ? mode : kIncludeAll);

    autoOpenBox_ = GetElement<Wexel::CheckBox>(annotix_ui::kCsvAutoOpen);
    if (!autoOpenBox_) return false;
    autoOpenBox_->SetChecked(host::ProfileGetInt(kSection, kAutoOpenKey, 1) != 0);

    okButton_ = GetElement<Wexel::Button>(annotix_ui::kCsvOk);
    cancelButton_ = GetElement<Wexel::Button>(annotix_ui::kCsvCancel);
    if (!okButton_ || !cancelButton_) return false;
    okButton_->SetClickHandler([this] { OnOk(); });
    cancelButton_->SetClickHandler([this] { Done(0); });
    // The check handlers act only on later changes, so the button's first state has to come from
    // the restored ticks.
    if (columnList_) okButton_->Enable(!columnList_->GetCheckedItems().empty());

    auto procedure = [this](Wexel::BaseGUIObject* element, const Wexel::Event& event) {
        return OnListEvent(element, event);
    };
    if (selectAllList_) selectAllList_->SetEventProcedure(procedure);
    if (columnList_) columnList_->SetEventProcedure(procedure);
    return true;
}

// Returns before any check handler is set if either list is missing, which is why OnColumnChecked
// can use both without testing them.
void CsvSettingsDlg::InitColumnLists(const std::set<int32_t>& selected) {
    selectAllList_ = GetElement<Wexel::TreeView>(annotix_ui::kCsvSelectAllList);
    if (!selectAllList_) return;
    StyleList(selectAllList_);
    if (!HighContrast()) selectAllList_->SetBackgroundColor(kListBackground);
    const int32_t all = selectAllList_->AddItem(kItemIndent + uilib::Tr(u"IDS_STR_CHECK_ALL"), true,
                                                Wexel::ItemValue::Of(kExportCheckAll));
    selectAllList_->SetItemChecked(all, selected.count(kExportCheckAll) != 0);

    columnList_ = GetElement<Wexel::TreeView>(annotix_ui::kCsvColumnList);
    if (!columnList_) return;
    StyleList(columnList_);
    for (const annotix_ui::CsvColumn& column : annotix_ui::kCsvColumns) {
        const int32_t item = columnList_->AddItem(kItemIndent + uilib::Tr(column.key), true,
                                                  Wexel::ItemValue::Of(static_cast<ExportItemData>(column.value)));
        columnList_->SetItemChecked(item, selected.count(column.value) != 0);
    }
    // Connected only after the stored ticks are in place, so that restoring them does not run the
    // handlers.
    selectAllList_->SetCheckChangedHandler([this](int32_t) { OnSelectAllChecked(); });
    columnList_->SetCheckChangedHandler([this](int32_t item) { OnColumnChecked(item); });
    columnList_->SelectItem(columnList_->GetFirstItem());
    SetFocusToCtrl(columnList_);
}

void CsvSettingsDlg::InitDropDowns() {
    commentTypeList_ = GetElement<Wexel::ComboBox>(annotix_ui::kCsvTypeList);
    if (commentTypeList_) {
        commentTypeList_->AddItem(uilib::Tr(annotix_ui::kAllKindsKey), Wexel::ItemValue::Of(kCommentAll));
        for (int32_t kind = 0; kind < kCommentTypeCount; ++kind)
            if (*annotix_ui::kCommentKinds[kind].textKey)
                commentTypeList_->AddItem(uilib::Tr(annotix_ui::kCommentKinds[kind].textKey),
                                          Wexel::ItemValue::Of(static_cast<CommentType>(kind)));
        const int32_t stored = host::ProfileGetInt(kSection, kCommentTypeKey, kCommentAll);
        // Row 0 stands for all kinds, so a kind sits one row after its number: kind 2 is row 3.
        // This holds only while kCommentAll is -1 and every kind up to kCommentFileAttachment has
        // a text key, as a kind without one gets no row.
        commentTypeList_->SetCurSel(stored >= kCommentAll && stored <= kCommentFileAttachment ? stored + 1 : 0);
        if (!HighContrast()) commentTypeList_->SetBackgroundColor(GetBackgroundColor());
        commentTypeList_->SetBorderRadius(Scaled(3));
    }

    sortList_ = GetElement<Wexel::ComboBox>(annotix_ui::kCsvSortList);
    if (sortList_) {
        for (const KeyedValue& sort : kSortKeys)
            sortList_->AddItem(uilib::Tr(sort.key), Wexel::ItemValue::Of(static_cast<SortType>(sort.value)));
        const int32_t stored = host::ProfileGetInt(kSection, kCommentSortKey, kSortPage);
        sortList_->SetCurSel(stored >= kSortAuthor && stored <= kSortType ? stored : kSortPage);
    }
}

void CsvSettingsDlg::InitPageLists() {
    fromList_ = GetElement<Wexel::ComboBox>(annotix_ui::kCsvFirstPage);
    toList_ = GetElement<Wexel::ComboBox>(annotix_ui::kCsvLastPage);
    ViewDoc doc = host::AppGetActiveDoc();
    PDDoc pdDoc = doc ? host::ViewDocGetPDDoc(doc) : nullptr;
    if (pdDoc) pageCount_ = host::PDDocGetPageCount(pdDoc);
    for (Wexel::ComboBox* list : {fromList_, toList_}) {
        if (!list) continue;
        for (int32_t page = 0; page < pageCount_; ++page) list->AddItem(Decimal(page + 1), Wexel::ItemValue::Of(page));
        list->SetEditable(true);
        list->SetNumberInput(1, INT32_MIN, INT32_MAX);
        // The pointer is captured by value because the loop variable is gone when the handler
        // runs.
        list->SetTextChangedHandler([this, list] { OnPageTextChanged(list); });
    }
    if (fromList_) fromList_->SetCurSel(0);
    if (toList_) toList_->SetCurSel(toList_->GetItemCount() - 1);
}

// The mode is recorded even when a control is missing, since GatherCsvOptions and SaveCsvSettings
// go by includeMode_ and not by the radio buttons.
void CsvSettingsDlg::SetIncludeMode(int32_t mode) {
    if (mode < kIncludeAll || mode > kIncludeFromTo) return;
    includeMode_ = mode;
    if (!allRadio_ || !visibleRadio_ || !fromRadio_ || !fromList_ || !toList_) return;
    allRadio_->SetChecked(mode == kIncludeAll);
    visibleRadio_->SetChecked(mode == kIncludeVisible);
    fromRadio_->SetChecked(mode == kIncludeFromTo);
    fromList_->Enable(mode == kIncludeFromTo);
    toList_->Enable(mode == kIncludeFromTo);
}

// Corrects a field as its text changes. With 12 pages, "0" or "abc" becomes "1" and "40" becomes
// "12". An empty field is left alone so that a number can be deleted and retyped; PageNumber
// counts it as page 1.
void CsvSettingsDlg::OnPageTextChanged(Wexel::ComboBox* list) {
    const std::u16string text = list->GetText();
    if (text.empty()) return;
    int32_t page = 0;
    if (!LeadingNumber(text, page) || page < 1) list->SetText(u"1");
    else if (page > pageCount_) list->SetText(Decimal(pageCount_));
}

// Afterwards either all columns are ticked or none is, so the box's own state decides whether OK
// is available.
void CsvSettingsDlg::OnSelectAllChecked() {
    const bool checked = selectAllList_->IsItemChecked(selectAllList_->GetFirstItem());
    if (columnList_)
        for (int32_t item = 0; item < columnList_->GetItemCount(); ++item) columnList_->SetItemChecked(item, checked);
    if (okButton_) okButton_->Enable(checked);
}

// Clearing a column clears the select-all box, and ticking the last open one sets it: with 7
// columns, the seventh tick makes both counts equal. OK needs at least one ticked column.
void CsvSettingsDlg::OnColumnChecked(int32_t item) {
    const int32_t allItem = selectAllList_->GetFirstItem();
    if (!columnList_->IsItemChecked(item)) selectAllList_->SetItemChecked(allItem, false);
    const size_t checked = columnList_->GetCheckedItems().size();
    if (okButton_) okButton_->Enable(checked > 0);
    if (checked == static_cast<size_t>(columnList_->GetItemCount())) selectAllList_->SetItemChecked(allItem, true);
}

// Escape closes with the same result as the cancel button. When the select-all list loses the
// focus, its selection is cleared and its background set again, so its single row does not stay
// highlighted.
bool CsvSettingsDlg::OnListEvent(Wexel::BaseGUIObject* element, const Wexel::Event& event) {
    if (event.GetType() == Wexel::kEventKeyDown && event.GetKey() == Wexel::kKeyEscape) {
        Done(0);
        return true;
    }
    if (event.GetType() == Wexel::kEventFocusLost && element == selectAllList_ && !HighContrast()) {
        selectAllList_->ClearSelection();
        selectAllList_->SetBackgroundColor(kListBackground);
    }
    return false;
}

// The choices are saved before the export runs, so they are kept even if it is cancelled or fails.
// The dialog then stays open, as RunCsvExport returns true only for a written file.
void CsvSettingsDlg::OnOk() {
    SummaryOptions options;
    if (!GatherCsvOptions(options)) return;
    SaveCsvSettings();
    if (RunCsvExport(this, &options)) Done(1);
}

// Reads the text and not the selected row, because a number can be typed: "7-9" gives 7. The
// result counts from 1 and is held to pageCount_.
int32_t CsvSettingsDlg::PageNumber(const Wexel::ComboBox* list) const {
    int32_t page = 1;
    // A text without a number counts as the first page, as the page lists
    // turn such a text into "1".
    if (list && LeadingNumber(list->GetText(), page) && page < 1) page = 1;
    return std::min(page, pageCount_);
}

bool CsvSettingsDlg::GatherCsvOptions(SummaryOptions& options) {
    ViewDoc doc = host::AppGetActiveDoc();
    if (!doc || !host::ViewDocGetPDDoc(doc)) return false;

    auto pathText = host::ScopedWStr::New();
    host::ViewDocGetFilePath(doc, pathText.out());
    std::u16string path = pathText.Text();
    // An untitled document has no folder of its own, so its name is put on the desktop. If that
    // folder cannot be found, the path stays as the host gave it.
    if (host::ViewDocIsUntitled(doc) != 0) {
        WCHAR desktop[MAX_PATH] = {};
        if (SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop) == S_OK)
            path = std::u16string(desktop) + u"\\" + path;
    }
    // Only a proposal: ExportCommentsCsv offers it in the file dialog and replaces it with the
    // path chosen there.
    options.outputPath = ProposeCsvPath(path);
    options.documentName = path;

    switch (includeMode_) {
        case kIncludeAll:
            options.firstPage = 0;
            options.lastPage = pageCount_ - 1;
            break;
        case kIncludeVisible: GetPageRangeOfView(doc, &options.firstPage, &options.lastPage); break;
        case kIncludeFromTo: {
            // The fields may be filled in either order: 7 and 3 give firstPage 2 and lastPage 6,
            // both included.
            const int32_t a = PageNumber(fromList_), b = PageNumber(toList_);
            options.firstPage = std::min(a, b) - 1;
            options.lastPage = std::max(a, b) - 1;
            break;
        }
        default: break;
    }

    CommentType type = kCommentAll;
    if (commentTypeList_ && commentTypeList_->GetItemValue(commentTypeList_->GetCurSel(), type))
        options.commentTypeFilter = type;
    SortType sort = kSortPage;
    if (sortList_ && sortList_->GetItemValue(sortList_->GetCurSel(), sort)) options.sortBy = sort;

    if (columnList_) {
        for (int32_t item : columnList_->GetCheckedItems()) {
            // The keys decide what is exported; ExportCommentsCsv also looks among them for the
            // page label before it loads the module that column needs.
            ExportItemData column = kExportCheckAll;
            if (columnList_->GetItemValue(item, column)) options.exportItems[column] = columnList_->GetItemText(item);
        }
    }
    return true;
}

// Stores what the next opening of the dialog restores. Of the page choice only the mode is kept,
// not the page numbers.
void CsvSettingsDlg::SaveCsvSettings() {
    std::u16string items;
    // This value has to equal kExportCheckAll, which InitColumnLists looks for when it restores
    // the box.
    if (selectAllList_ && selectAllList_->IsItemChecked(selectAllList_->GetFirstItem())) items += u"0;";
    if (columnList_) {
        for (int32_t item : columnList_->GetCheckedItems()) {
            ExportItemData column = kExportCheckAll;
            if (columnList_->GetItemValue(item, column)) items += Decimal(column) + u";";
        }
    }
    host::ProfileSetString(kSection, kExportItemsKey, items.c_str());

    CommentType type = kCommentAll;
    if (commentTypeList_) commentTypeList_->GetItemValue(commentTypeList_->GetCurSel(), type);
    host::ProfileSetInt(kSection, kCommentTypeKey, type);
    SortType sort = kSortPage;
    if (sortList_) sortList_->GetItemValue(sortList_->GetCurSel(), sort);
    host::ProfileSetInt(kSection, kCommentSortKey, sort);
    host::ProfileSetInt(kSection, kIncludePageKey, includeMode_);
    host::ProfileSetInt(kSection, kAutoOpenKey, IsAutoOpenChecked() ? 1 : 0);
}

}  // namespace annotix
