// The CSV settings dialog driven by a scripted user: what it offers on first
// use, the check-all logic and OK's state, the settings it restores and
// stores, the page range and the auto-open box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "csv_command.h"

namespace csv_test {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;

const Target kSelectAll = Target::Named(u"treeView_SelAll");
const Target kFrom = Target::Named(u"comboBox_From");
const Target kTo = Target::Named(u"comboBox_To");
const Target kOkButton = Target::Named(u"pushButton_OK");
// The capitals in this name are part of it: the script finds the box by exactly this spelling.
const Target kAutoOpen = Target::Named(u"checkBox_AutoOPen");

const Cells kDefaultHeader{u"Subject", u"Page Label",    u"Comments",         u"Page",
                           u"Author",  u"Creation Date", u"Modification Date"};
const Cells kAllColumns{u"Subject",       u"Page Label",        u"Comments", u"Page",  u"Author",
                        u"Creation Date", u"Modification Date", u"Layer",    u"Label", u"Capture",
                        u"Count",         u"Rise/Drop",         u"Slope",    u"Lock",  u"Checkmark"};
// Item 0 is check-all itself, which adds no column, so these 16 numbers stand for the 15 headers
// above. Numbers 1 to 10 follow the header order from Subject to Capture; 11 and 12 are left out,
// and Count continues at 13.
const char* const kEverything = "0;1;2;3;4;5;6;7;8;9;10;13;14;15;16;17;";
// The review document in page order.
const Cells kAllComments{u"p1", u"p2", u"box", u"p3", u"p4", u"p6", u"p7", u"p8", u"p9", u"p10", u"p11", u"p12"};

class CsvDialog : public CsvCommand {
protected:
    void SetUp() override {
        CsvCommand::SetUp();
        doc = Open(ReviewDocument());
        ASSERT_NE(doc, nullptr);
    }
    // Runs the script, then OK with the output file as the answer.
    Rows Export(Script script) {
        // Several tests export repeatedly to the same path. Removing the old file keeps an earlier
        // case's output from passing for this one's.
        fs::remove(Out());
        Run(script.Ok().AnswerFile(OutPath()));
        // An empty failure text means that the script's steps could be carried out, so a wrong
        // export is not blamed on a missing or disabled control.
        EXPECT_EQ(winsys::HeadlessBackend::Instance().LastFailure(), u"");
        if (!fs::exists(Out())) {
            ADD_FAILURE() << "nothing written";
            return {};
        }
        return ReadCsv(Out());
    }
    editor::ViewDocument* doc = nullptr;
};

TEST_F(CsvDialog, FirstUseExportsTheDefaultColumnsOfEveryPageInPageOrderAndOpensTheFile) {
    const Rows rows = Export(Script());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], kDefaultHeader);
    EXPECT_EQ(Column(rows, u"Comments"), kAllComments);
    // The proposal is the document's own path with the extension changed to csv. The script
    // answers with another name, so the file opened afterwards is out.csv.
    EXPECT_EQ(ProposedPaths(), std::vector<std::u16string>{Wide(Docs() / "review.csv")});
    EXPECT_EQ(shell.opened, std::vector<std::u16string>{OutPath()});

    // OK stores the settings even though the script changed nothing, so the first use writes the
    // defaults out in full.
    EXPECT_EQ(Setting("ExportItems"), "1;2;3;4;5;6;7;");
    EXPECT_EQ(Setting("CommentType"), "-1");
    EXPECT_EQ(Setting("CommentSort"), "2");
    EXPECT_EQ(Setting("IncludePage"), "0");
    EXPECT_EQ(Setting("AutoOpen"), "1");
}

TEST_F(CsvDialog, StoredColumnsAreRestoredAndStoredAgain) {
    struct Case {
        const char* stored;
        Cells header;
        const char* storedAfter;
    };
    // The header shows how the stored list was read, and storedAfter what OK wrote back. In
    // "5;99;-3;11;" only 5 survives, so the file has the Author column alone and the list is
    // stored again as "5;".
    const Case cases[] = {
        {"1;3;5;", {u"Subject", u"Comments", u"Author"}, "1;3;5;"},
        {kEverything, kAllColumns, kEverything},
        {"3;abc;", kDefaultHeader, "1;2;3;4;5;6;7;"},  // a piece without a number: the defaults
        {"5;99;-3;11;", {u"Author"}, "5;"},            // outside 0..17, or not offered (X)
        {"7x;", {u"Modification Date"}, "7;"},         // the leading number counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("ExportItems", c.stored);
        const Rows rows = Export(Script());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], c.header);
        EXPECT_EQ(Setting("ExportItems"), c.storedAfter);
    }
}

TEST_F(CsvDialog, CheckAllAndTheColumnsFollowEachOtherAndOkNeedsAColumn) {
    // This script relies on the dialog opening with exactly the seven default columns checked;
    // unchecking them leaves none.
    Script uncheckDefaults;
    for (const char16_t* column :
         {u"Subject", u"Page Label", u"Comments", u"Page", u"Author", u"Creation Date", u"Modification Date"})
        uncheckDefaults.CheckItem(kColumns, column, false);
    // These eight columns and the seven defaults make all fifteen, so check-all becomes checked
    // without being touched and the stored list starts with 0.
    Script checkTheOthers;
    for (const char16_t* column :
         {u"Layer", u"Label", u"Capture", u"Count", u"Rise/Drop", u"Slope", u"Lock", u"Checkmark"})
        checkTheOthers.CheckItem(kColumns, column, true);

    struct Case {
        const char* what;
        Script script;
        const char* stored;  // null: OK cannot be pressed
    };
    // Unchecking Author after check-all drops two numbers from the list: 5 for the column and 0
    // for check-all, which no longer holds.
    const Case cases[] = {
        {"check-all checks every column", Script().CheckItem(kSelectAll, u"Select All", true), kEverything},
        {"unchecking a column unchecks check-all",
         Script().CheckItem(kSelectAll, u"Select All", true).CheckItem(kColumns, u"Author", false),
         "1;2;3;4;6;7;8;9;10;13;14;15;16;17;"},
        {"checking the last column checks check-all", checkTheOthers, kEverything},
        {"unchecking check-all unchecks every column",
         Script().CheckItem(kSelectAll, u"Select All", true).CheckItem(kSelectAll, u"Select All", false), nullptr},
        {"unchecking the last column disables OK", uncheckDefaults, nullptr},
        {"a column checked again enables OK", Script(uncheckDefaults).CheckItem(kColumns, u"Count", true), "13;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list opens the dialog with the default columns, not with none, which the
        // scripts count on. It also undoes what the previous case stored and lets the check below
        // see that nothing was written.
        Store("ExportItems", "");
        if (c.stored) {
            const Rows rows = Export(c.script);
            EXPECT_EQ(Setting("ExportItems"), c.stored);
        } else {
            // Export would add an OK and demand a file, so a case that cannot be confirmed clicks
            // the button directly. The click must fail because the button is disabled. The script
            // is copied because the case is const.
            Run(Script(c.script).Click(kOkButton));
            EXPECT_NE(Name(winsys::HeadlessBackend::Instance().LastFailure()).find("disabled"), std::string::npos)
                << Name(winsys::HeadlessBackend::Instance().LastFailure());
            EXPECT_EQ(Setting("ExportItems"), "");
        }
    }
}

TEST_F(CsvDialog, StoredChoicesAreRestoredAndOutOfRangeOnesFallBack) {
    doc->Pages().SetVisible(2, 4);  // pages 3 to 5
    struct Case {
        const char* type;
        const char* sort;
        const char* mode;
        const char16_t* column;
        Cells cells;
        const char* typeAfter;
        const char* sortAfter;
        const char* modeAfter;
    };
    // By author there are ten Anns, one for each page except 1 and 5, then Bob and Zoe. The
    // visible pages 3 to 5 give two comments because page 5 has none. A type of -1 is valid and
    // means every kind, whereas -1 as the sort or the page mode falls back to 2 or 0. "1.5" is
    // refused whole, unlike "7x;" in the column list.
    const Case cases[] = {
        {"3", "2", "0", u"Comments", {u"box"}, "3", "2", "0"},  // squares only
        {"-1",
         "0",
         "0",
         u"Author",
         {u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Bob", u"Zoe"},
         "-1",
         "0",
         "0"},
        {"-1", "2", "1", u"Comments", {u"p3", u"p4"}, "-1", "2", "1"},  // the pages shown
        {"15", "4", "7", u"Comments", kAllComments, "-1", "2", "0"},
        {"-2", "-1", "-1", u"Comments", kAllComments, "-1", "2", "0"},
        {"x", "", "1.5", u"Comments", kAllComments, "-1", "2", "0"},  // not numbers: the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.sort + " " + c.mode);
        Store("CommentType", c.type);
        Store("CommentSort", c.sort);
        Store("IncludePage", c.mode);
        const Rows rows = Export(Script());
        EXPECT_EQ(Column(rows, c.column), c.cells);
        EXPECT_EQ(Setting("CommentType"), c.typeAfter);
        EXPECT_EQ(Setting("CommentSort"), c.sortAfter);
        EXPECT_EQ(Setting("IncludePage"), c.modeAfter);
    }
}

TEST_F(CsvDialog, ChosenKindOrderAndPages) {
    doc->Pages().SetVisible(2, 4);
    struct Case {
        const char* what;
        Script script;
        const char16_t* column;
        Cells cells;
        const char* mode;
    };
    // A range typed backwards is put in order: 9 to 4 exports pages 4 to 9, five comments since
    // page 5 has none. In the last case the 9 typed into the From box no longer counts once all
    // pages are chosen again.
    const Case cases[] = {
        {"one kind", Script().Select(Target::Named(u"comboBox_CommentType"), u"Square"), u"Comments", {u"box"}, "0"},
        {"by author",
         Script().Select(Target::Named(u"comboBox_CommentSort"), u"Author"),
         u"Author",
         {u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Ann", u"Bob", u"Zoe"},
         "0"},
        {"visible pages", Script().Click(Target::Named(u"radioBtn_Visible")), u"Comments", {u"p3", u"p4"}, "1"},
        {"from 9 to 4",
         Script().Click(Target::Named(u"radioBtn_From")).Type(kFrom, u"9").Type(kTo, u"4"),
         u"Comments",
         {u"p4", u"p6", u"p7", u"p8", u"p9"},
         "2"},
        // 500 becomes 12 and 0 becomes 1 as they are typed: one step down
        // and up from there gives 11 and 2.
        {"typed pages held to the document",
         Script()
             .Click(Target::Named(u"radioBtn_From"))
             .Type(kFrom, u"500")
             .Key(kFrom, winsys::key::kDown)
             .Type(kTo, u"0")
             .Key(kTo, winsys::key::kUp),
         u"Comments",
         {u"p2", u"box", u"p3", u"p4", u"p6", u"p7", u"p8", u"p9", u"p10", u"p11"},
         "2"},
        {"all pages again",
         Script().Click(Target::Named(u"radioBtn_From")).Type(kFrom, u"9").Click(Target::Named(u"radioBtn_All")),
         u"Comments", kAllComments, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OK stores each case's choices, so without this reset the "by author" order, for one,
        // would carry over into the cases after it.
        Store("CommentType", "-1");
        Store("CommentSort", "2");
        Store("IncludePage", "0");
        const Rows rows = Export(c.script);
        EXPECT_EQ(Column(rows, c.column), c.cells);
        EXPECT_EQ(Setting("IncludePage"), c.mode);
    }
}

TEST_F(CsvDialog, PageListsAreDisabledOutsideTheFromToMode) {
    // On first use the page mode is all pages, and the script types without clicking radioBtn_From
    // first, so the step has to fail on a disabled box.
    Run(Script().Type(kFrom, u"3"));
    EXPECT_NE(Name(winsys::HeadlessBackend::Instance().LastFailure()).find("disabled"), std::string::npos);
}

TEST_F(CsvDialog, CancelEscapeAndClosingStoreNothing) {
    struct Case {
        const char* what;
        Script script;
    };
    // The last script simply ends with the dialog still open, which stands for the window being
    // closed from outside. Three of the cases change a column first, so that there is a change to
    // discard.
    const Case cases[] = {
        {"Cancel", Script().CheckItem(kColumns, u"Layer", true).Cancel()},
        {"Escape in the column list", Script().CheckItem(kColumns, u"Layer", true).Key(kColumns, winsys::key::kEscape)},
        {"Escape in the check-all list", Script().Key(kSelectAll, winsys::key::kEscape)},
        {"closed by the window system", Script().CheckItem(kColumns, u"Layer", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.script);
        EXPECT_EQ(winsys::HeadlessBackend::Instance().LastFailure(), u"");
        // No case stores anything beforehand, so the key must still be missing altogether, not
        // merely empty. No file dialog may have appeared either.
        EXPECT_EQ(Setting("ExportItems"), std::nullopt);
        EXPECT_TRUE(ProposedPaths().empty());
    }
}

TEST_F(CsvDialog, AutoOpenBox) {
    struct Case {
        const char* stored;  // null: first use
        Script script;
        bool opened;
        const char* storedAfter;
    };
    // The first-use case has to come first: its export stores "0", and after that the setting is
    // no longer absent.
    const Case cases[] = {
        {nullptr, Script().SetCheck(kAutoOpen, false), false, "0"},
        {"0", Script(), false, "0"},
        {"0", Script().SetCheck(kAutoOpen, true), true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "first use");
        if (c.stored) Store("AutoOpen", c.stored);
        // The shell keeps adding to its list of opened paths, so a file opened in an earlier case
        // would otherwise count for this one.
        shell.opened.clear();
        Export(c.script);
        EXPECT_EQ(shell.opened, c.opened ? std::vector<std::u16string>{OutPath()} : std::vector<std::u16string>{});
        EXPECT_EQ(Setting("AutoOpen"), c.storedAfter);
    }
}

}  // namespace
}  // namespace csv_test
