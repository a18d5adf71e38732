// The CSV export's settings dialog: columns, comment kind, order, pages and
// whether the file is opened afterwards. Built from the layout file
// "CsvSettingsDlg.ui.kz"; its choices are kept in the settings section
// "Annotix\CSV" and stored on every OK that gathers them.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "model/summary_options.h"
#include "wexel/wexel.h"

namespace annotix {

class CsvSettingsDlg : public Wexel::Dialog {
public:
    // Values of the sort list's items; the same as SummaryOptions.sortBy.
    enum SortType : int32_t {
        kSortAuthor = 0,
        kSortModifyDate = 1,
        kSortPage = 2,
        kSortType = 3,
    };
    // Include-pages modes.
    enum IncludeMode : int32_t {
        kIncludeAll = 0,
        kIncludeVisible = 1,
        kIncludeFromTo = 2,
    };

    explicit CsvSettingsDlg(winsys::Window* parent);
    ~CsvSettingsDlg() override;

    bool IsAutoOpenChecked() const;

protected:
    bool InitializeControls() override;

private:
    void InitColumnLists(const std::set<int32_t>& selected);
    void InitDropDowns();
    void InitPageLists();
    void SetIncludeMode(int32_t mode);
    void OnPageTextChanged(Wexel::ComboBox* list);
    void OnSelectAllChecked();
    void OnColumnChecked(int32_t item);
    bool OnListEvent(Wexel::BaseGUIObject* element, const Wexel::Event& event);
    void OnOk();
    bool GatherCsvOptions(SummaryOptions& options);
    void SaveCsvSettings();
    int32_t PageNumber(const Wexel::ComboBox* list) const;

    Wexel::Button* okButton_ = nullptr;
    Wexel::Button* cancelButton_ = nullptr;
    Wexel::TreeView* selectAllList_ = nullptr;
    Wexel::TreeView* columnList_ = nullptr;
    Wexel::CheckBox* autoOpenBox_ = nullptr;
    Wexel::ComboBox* commentTypeList_ = nullptr;
    Wexel::ComboBox* sortList_ = nullptr;
    Wexel::ComboBox* fromList_ = nullptr;
    Wexel::ComboBox* toList_ = nullptr;
    Wexel::RadioButton* allRadio_ = nullptr;
    Wexel::RadioButton* visibleRadio_ = nullptr;
    Wexel::RadioButton* fromRadio_ = nullptr;
    int32_t includeMode_ = kIncludeAll;
    int32_t pageCount_ = 0;
};

}  // namespace annotix
