// The published ids and rows of the module's user interface against what the
// module really carries: every id the header names is in the compiled
// resources, and every row a caller aims at by place means what its name says,
// in every language. What the command line and the tests know of the
// dialogs comes from these headers alone, so this is what keeps them true.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "annotix_ui/choices.h"
#include "annotix_ui/comment_kinds.h"
#include "annotix_ui/resource.h"
#include "host/module_strings.h"
#include "model/comment_type.h"
#include "module_host.h"
#include "summary/page_tables.h"
#include "text/unicode.h"
#include "uilib/ui_language.h"
#include "win32/dialog_template.h"
#include "win32/resources.h"
#include "win32/windows.h"

namespace {

using editor::Utf16ToUtf8;

// NAME -> value of every "#define NAME number" of the published header.
std::map<std::string, int> HeaderIds() {
    std::ifstream in(ANNOTIX_UI_IDS);
    std::map<std::string, int> ids;
    const std::regex define(R"(^#define\s+(ID[A-Z]_\w+)\s+(\d+))");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, define)) ids[m[1]] = std::stoi(m[2]);
    }
    return ids;
}

std::string_view Resource(LPCWSTR name, LPCWSTR type) {
    HMODULE module = GetModuleHandleW(u"Annotix");
    HRSRC found = module ? FindResourceW(module, name, type) : nullptr;
    if (!found) return {};
    return {static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

class UiIds : public module_test::ModuleHost {};

TEST_F(UiIds, EveryIdOfTheHeaderIsInTheCompiledResources) {
    const auto ids = HeaderIds();
    ASSERT_GT(ids.size(), 100u);

    win32::DialogTemplate dialog;
    std::string error;
    ASSERT_TRUE(win32::ParseDialogTemplate(Resource(MAKEINTRESOURCEW(IDD_SUMMARY), RT_DIALOG), dialog, &error))
        << error;
    std::set<int> controls;
    for (const win32::DialogControl& control : dialog.controls) controls.insert(control.id);
    std::set<int> named = {IDOK, IDCANCEL};
    for (const auto& [name, value] : ids) {
        if (name.starts_with("IDC_")) {
            EXPECT_TRUE(controls.count(value)) << name << " is not a control of the summary dialog";
            named.insert(value);
        }
        if (name.starts_with("IDB_")) {
            EXPECT_FALSE(Resource(MAKEINTRESOURCEW(value), RT_BITMAP).empty()) << name;
        }
        if (name.starts_with("IDI_")) {
            EXPECT_FALSE(Resource(MAKEINTRESOURCEW(value), u"PNG").empty()) << name;
        }
    }
    // And the other way: no control of the template goes without a name.
    for (int control : controls) EXPECT_TRUE(named.count(control)) << "control " << control << " has no IDC_ name";

    ASSERT_NE(Load(), nullptr);
    for (const auto& [name, value] : ids) {
        if (name.starts_with("IDS_")) {
            EXPECT_FALSE(annotix::LoadModuleString(value).empty()) << name;
        }
    }
}

TEST_F(UiIds, TheCsvDialogHasEveryElementCallersName) {
    const std::string layout(Resource(u"CsvSettingsDlg.ui.kz", u"WEXELUI"));
    ASSERT_FALSE(layout.empty());
    for (const char16_t* name :
         {annotix_ui::kCsvColumnList, annotix_ui::kCsvSelectAllList, annotix_ui::kCsvTypeList, annotix_ui::kCsvSortList,
          annotix_ui::kCsvAllPages, annotix_ui::kCsvVisiblePages, annotix_ui::kCsvFromPages, annotix_ui::kCsvFirstPage,
          annotix_ui::kCsvLastPage, annotix_ui::kCsvAutoOpen, annotix_ui::kCsvOk, annotix_ui::kCsvCancel}) {
        const std::regex element("\\bname=" + Utf16ToUtf8(name) + "(\\s|$)");
        EXPECT_TRUE(std::regex_search(layout, element)) << Utf16ToUtf8(name);
    }
}

// The rows callers pick by place show, in every language, what the header
// calls them: paper names are the same everywhere, kinds and columns have
// their English names in English.
TEST_F(UiIds, RowsPickedByPlaceAreWhatTheirNamesSay) {
    ASSERT_EQ(annotix_ui::kPaperRowCount, annotix::kPaperSizeCount);
    for (int row = 0; row < annotix_ui::kPaperRowCount; ++row)
        EXPECT_EQ(annotix::kPaperSizes[row].stringId, annotix_ui::kPaperRows[row].stringId) << row;
    for (const char* language : {"en", "de", "fr", "ja", "es", "it", "nl", "da", "ko", "zh_CN", "zh_TW"}) {
        options.language = language;
        ASSERT_NE(Load(), nullptr);
        const std::vector<std::u16string> papers = annotix::PaperSizeNames();
        ASSERT_EQ(papers.size(), std::size(annotix_ui::kPaperRows)) << language;
        for (std::size_t row = 0; row < papers.size(); ++row)
            EXPECT_EQ(Utf16ToUtf8(papers[row]), annotix_ui::kPaperRows[row].name) << language << " row " << row;
        TearDown();
        SetUp();
    }

    options.language = "en";
    ASSERT_NE(Load(), nullptr);
    for (int kind = 0; kind < annotix_ui::kCommentKindCount; ++kind) {
        const annotix_ui::CommentKind& k = annotix_ui::kCommentKinds[kind];
        const std::string name = k.name;
        EXPECT_EQ(annotix::CommentTypeFromSubtype(name.c_str(), static_cast<int32_t>(name.size())), kind) << name;
        if (k.stringId == 0) {
            EXPECT_EQ(*k.textKey, u'\0') << name << ": offered by one dialog and not the other";
            continue;
        }
        EXPECT_EQ(k.stringId, IDS_KIND_TEXT + kind) << name << ": the summary's type list has its rows in kind order";
        EXPECT_EQ(annotix::LoadModuleString(k.stringId), k.englishName) << name;
        EXPECT_EQ(uilib::Tr(k.textKey), k.englishName) << name;
    }
    for (const annotix_ui::CsvColumn& column : annotix_ui::kCsvColumns)
        EXPECT_EQ(Utf16ToUtf8(uilib::Tr(column.key)), column.englishName) << column.value;
}

}  // namespace
