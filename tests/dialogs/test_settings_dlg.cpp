// The "PDF Summary" dialog played by a scripted user: what it offers on
// first start and from stored preferences, the layout radios, the page range
// and its usage event, the output file's name, the opacity edit and slider,
// the empty-pages box, an empty range, and Cancel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "annotix_ui/resource.h"
#include "app/application.h"
#include "app/messages.h"
#include "app/settings_store.h"
#include "summary_dialog.h"

namespace dialogs_test {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;
using Prefs = std::map<std::string, int32_t>;

// 1 and 2 are the standard IDOK and IDCANCEL.
const Target kOkButton = Target::WithId(1);
const Target kCancelButton = Target::WithId(2);

class SettingsDialog : public SummaryDialog {
protected:
    // Keys that are not stored are left out of the map, so comparing it with a full list also
    // proves that each of the nine was written.
    Prefs StoredPrefs() {
        Prefs prefs;
        for (const char* key : {"Layout", "CommentType", "PageSize", "FontSize", "SortBy", "IncludePages",
                                "PagesNoComments", "LineColor", "LineOpacity"})
            if (std::optional<int32_t> v = Pref(key)) prefs[key] = *v;
        return prefs;
    }

    // The number of pages of a summary file, after qpdf found nothing wrong with it.
    int CheckedPageCount(const fs::path& file) {
        // A warning from qpdf also gives a non-zero exit status, so the file has to pass without
        // any.
        const ToolRun check = RunTool("qpdf --check " + Quoted(file));
        EXPECT_EQ(check.status, 0) << check.output;
        const ToolRun pages = RunTool("qpdf --show-npages " + Quoted(file));
        EXPECT_EQ(pages.status, 0) << pages.output;
        // std::stoi would throw on an error text. -1 matches no expected count, so the caller's
        // check fails too.
        return pages.status == 0 ? std::stoi(pages.output) : -1;
    }
};

// Starts with no stored section and runs one OK from end to end: the offered defaults, the stored
// values, the usage event, the opened document and the file written.
TEST_F(SettingsDialog, FirstStartOffersTheDefaultsAndOkBuildsAndStoresThem) {
    Open(Document(3, {2}));
    // Taken just before the run, so that only writes made by the dialog are counted.
    const std::size_t writes = editor::Preferences().Writes();
    Run(Script().Ok());
    // The nine choices reach the file in one write.
    EXPECT_EQ(editor::Preferences().Writes() - writes, 1u);

    // The state at the first request, before OK is delivered: these are the offered defaults and
    // not the result of an action.
    const DialogState& s = First();
    EXPECT_EQ(s.layout, 3);
    EXPECT_EQ(s.preview, IDB_LAYOUT_NUMBERS_SEPARATE);
    EXPECT_EQ(s.connectorControlsShown, 0);
    EXPECT_EQ(s.typeRow, 0);
    // Row 13 is Letter, as the item check further down shows.
    EXPECT_EQ(s.paperRow, 13);
    EXPECT_EQ(s.fontRow, 1);
    EXPECT_EQ(s.sortRow, 2);
    EXPECT_EQ(s.pagesMode, 0);
    EXPECT_FALSE(s.pageListsEnabled);
    EXPECT_EQ(s.pageEntries, 3);
    EXPECT_EQ(Utf8(s.fromText), "1");
    EXPECT_EQ(Utf8(s.toText), "3");
    EXPECT_TRUE(s.emptyPagesChecked);
    EXPECT_EQ(Utf8(s.opacityText), "100");
    EXPECT_EQ(s.sliderPos, 100);
    // The lists hold the string table's texts in table order.
    ASSERT_EQ(s.typeItems.size(), 16u);
    EXPECT_EQ(Utf8(s.typeItems[0]), "All");
    EXPECT_EQ(Utf8(s.typeItems[1]), "Text");
    EXPECT_EQ(Utf8(s.typeItems[15]), "File Attachment");
    ASSERT_EQ(s.paperItems.size(), 44u);
    EXPECT_EQ(Utf8(s.paperItems[0]), "A0");
    EXPECT_EQ(Utf8(s.paperItems[13]), "Letter");
    EXPECT_EQ(Utf8(s.paperItems[43]), "B0 (JIS)");
    EXPECT_EQ(s.fontItems, (std::vector<std::u16string>{u"Small", u"Medium", u"Large"}));
    EXPECT_EQ(s.sortItems, (std::vector<std::u16string>{u"Author", u"Date", u"Page", u"Type"}));

    // The dialog was handed to the host for translation as its template.
    bool translated = false;
    // Both the window and the template id have to match in the same entry. The dialog has closed
    // by now, so its handle serves only as a value to compare.
    for (const editor::DialogTranslation& t : App().DialogTranslations())
        translated = translated || (t.dialog == reinterpret_cast<HostWindow>(s.window) && t.templateId == IDD_SUMMARY);
    EXPECT_TRUE(translated);

    // Equals the defaults offered above, row for row, since the script changed nothing before OK.
    EXPECT_EQ(StoredPrefs(), (Prefs{{"Layout", 3},
                                    {"CommentType", 0},
                                    {"PageSize", 13},
                                    {"FontSize", 1},
                                    {"SortBy", 2},
                                    {"IncludePages", 0},
                                    {"PagesNoComments", 1},
                                    {"LineColor", 0},
                                    {"LineOpacity", 100}}));
    // "All pages" of a three-page document is logged as the resolved range, not as a mode.
    EXPECT_EQ(PageRanges(), (std::vector<std::string>{"1-3"}));
    ASSERT_EQ(Summaries().size(), 1u);
    EXPECT_EQ(Utf8(Summaries()[0]->FilePath()), "Summary of Comments on review.pdf");
    // Sequence numbers on separate pages: a source page and a comment page for each of the three.
    EXPECT_EQ(CheckedPageCount(Temp() / "Summary of Comments on review.pdf"), 6);
    // The "-" sends the extracted text to standard output, where RunTool collects it. Finding the
    // note proves that the comment's own text reached the summary.
    const ToolRun text = RunTool("pdftotext " + Quoted(Temp() / "Summary of Comments on review.pdf") + " -");
    EXPECT_NE(text.output.find("note on page 2"), std::string::npos) << text.output;
}

// The cases with two clicks check the switch in both directions: {1, 4} has to hide a connector
// group that was shown, and {2, 0} has to show one that was hidden.
TEST_F(SettingsDialog, LayoutRadiosShowTheirPreviewAndTheConnectorGroupOnlyForConnectorLines) {
    struct Case {
        std::vector<int> clicks;
        int preview;
        bool connectors;
    };
    const Case cases[] = {
        {{0}, IDB_LAYOUT_CONNECTORS_SEPARATE, true},    {{1}, IDB_LAYOUT_CONNECTORS_SINGLE, true},
        {{2}, IDB_LAYOUT_COMMENTS_ONLY, false},         {{3}, IDB_LAYOUT_NUMBERS_SEPARATE, false},
        {{4}, IDB_LAYOUT_NUMBERS_SINGLE, false},        {{1, 4}, IDB_LAYOUT_NUMBERS_SINGLE, false},
        {{2, 0}, IDB_LAYOUT_CONNECTORS_SEPARATE, true},
    };
    // Opened once for all cases. Each run ends in Cancel, so no summary takes its place and no
    // choice is carried into the next case.
    Open(Document(1, {1}));
    for (const Case& c : cases) {
        Script script;
        // The layout radios have consecutive ids, so the layout's number can be added to the first
        // one.
        for (int layout : c.clicks) script.Click(Target::WithId(kLayout0 + static_cast<uint32_t>(layout)));
        Run(script.Cancel());
        // The last capture precedes Cancel and so shows the dialog after all the clicks.
        const DialogState& s = Last();
        EXPECT_EQ(s.layout, c.clicks.back());
        EXPECT_EQ(s.preview, c.preview) << "layout " << c.clicks.back();
        EXPECT_EQ(s.connectorControlsShown, c.connectors ? 7 : 0) << "layout " << c.clicks.back();
    }
}

// Shows how two kinds of bad data differ: a stored value out of range gives a fallback, while a
// missing key in an existing section reads as 0. In "negative layout" the font and the opacity are
// missing and therefore give row 0 and "0", not Medium and "100".
TEST_F(SettingsDialog, StoredPreferencesAreOfferedAndOutOfRangeOnesFallBack) {
    struct Case {
        const char* name;
        Prefs stored;
        int layout, preview, typeRow, paperRow, fontRow, sortRow, pagesMode;
        bool listsEnabled, emptyPages;
        const char* opacity;
        int connectors;
    };
    // The limits are the list sizes. There are 16 comment types, 44 papers and 4 sort orders, so
    // 16, 44 and 4 are the first rows that do not exist. An opacity of 150 or of -1 comes out as
    // 100.
    const Case cases[] = {
        {"in range",
         {{"Layout", 1},
          {"CommentType", 5},
          {"PageSize", 3},
          {"FontSize", 2},
          {"SortBy", 0},
          {"IncludePages", 2},
          {"PagesNoComments", 1},
          {"LineOpacity", 40}},
         1,
         IDB_LAYOUT_CONNECTORS_SINGLE,
         5,
         3,
         2,
         0,
         2,
         true,
         true,
         "40",
         7},
        // The first-start choices for the layout and the lists; no page radio, and the page lists as the
        // template made them.
        {"out of range",
         {{"Layout", 7},
          {"CommentType", 16},
          {"PageSize", 44},
          {"FontSize", -1},
          {"SortBy", 4},
          {"IncludePages", 3},
          {"PagesNoComments", 0},
          {"LineOpacity", 150}},
         3,
         IDB_LAYOUT_NUMBERS_SEPARATE,
         0,
         13,
         1,
         2,
         -1,
         true,
         false,
         "100",
         0},
        {"negative layout",
         {{"Layout", -1}, {"PageSize", -3}, {"SortBy", 99}},
         3,
         IDB_LAYOUT_NUMBERS_SEPARATE,
         0,
         13,
         0,
         2,
         0,
         false,
         false,
         "0",
         0},
        // Once the section exists, a missing key reads as 0: no first-start defaults.
        {"section with one key",
         {{"LineOpacity", -1}},
         0,
         IDB_LAYOUT_CONNECTORS_SEPARATE,
         0,
         0,
         0,
         0,
         0,
         false,
         false,
         "100",
         7},
    };
    for (const Case& c : cases) {
        // Each case needs a new configuration, because a key left by the case before would hide
        // the effect of a missing one.
        Fresh();
        Open(Document(4, {1}));
        // Stored before the run, since the dialog takes its choices from the preferences when it
        // opens. The first Store also creates the section and so ends the first-start behaviour.
        for (const auto& [key, value] : c.stored) Store(key, value);
        Run(Script().Cancel());
        const DialogState& s = First();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.layout, c.layout);
        EXPECT_EQ(s.preview, c.preview);
        EXPECT_EQ(s.typeRow, c.typeRow);
        EXPECT_EQ(s.paperRow, c.paperRow);
        EXPECT_EQ(s.fontRow, c.fontRow);
        EXPECT_EQ(s.sortRow, c.sortRow);
        EXPECT_EQ(s.pagesMode, c.pagesMode);
        EXPECT_EQ(s.pageListsEnabled, c.listsEnabled);
        EXPECT_EQ(s.emptyPagesChecked, c.emptyPages);
        EXPECT_EQ(Utf8(s.opacityText), c.opacity);
        // The edit and the slider must agree, so one expected text serves for both.
        EXPECT_EQ(s.sliderPos, std::stoi(c.opacity));
        EXPECT_EQ(s.connectorControlsShown, c.connectors);
    }
}

// Follows a page choice to both of its results, the logged range and the size of the file. For
// example 9 to 4 is put in order as 4-9, which is six pages, and the first-start layout makes two
// sheets of each: 12.
TEST_F(SettingsDialog, PagesAreChosenClampedAndOrderedAndLoggedAsThePageRange) {
    struct Case {
        const char* name;
        int pageCount;
        Script script;
        int visibleFirst, visibleLast;  // zero-based, shown in the document's window
        const char* range;
        int summaryPages;  // a source page and a comment page per page of the range
    };
    // The radio comes first, because the two page lists are disabled while "all pages" is chosen.
    // The texts are typed as they are, which lets a case give a reversed, too large or non-numeric
    // value.
    auto from = [](const char16_t* first, const char16_t* last) {
        return Script()
            .Click(Target::WithId(kFromPages))
            .Type(Target::WithId(kFromList), first)
            .Type(Target::WithId(kToList), last);
    };
    // 0 to 40 in a document of 12 pages is clamped to 1-12, and "x" as the first page counts as 1.
    // A single page is logged as "1" and not as "1-1". Visible pages 1 to 3 count from zero and
    // are logged as 2-4.
    const Case cases[] = {
        {"one page", 1, Script().Click(Target::WithId(kAllPages)), 0, 0, "1", 2},
        {"all pages", 12, Script().Click(Target::WithId(kAllPages)), 0, 0, "1-12", 24},
        {"from 3 to 5", 12, from(u"3", u"5"), 0, 0, "3-5", 6},
        {"reversed", 12, from(u"9", u"4"), 0, 0, "4-9", 12},
        {"beyond the document", 12, from(u"0", u"40"), 0, 0, "1-12", 24},
        {"no number", 12, from(u"x", u"2"), 0, 0, "1-2", 4},
        {"picked from the lists", 12,
         Script()
             .Click(Target::WithId(kFromPages))
             .Select(Target::WithId(kFromList), u"7")
             .Select(Target::WithId(kToList), u"8"),
         0, 0, "7-8", 4},
        {"visible pages", 12, Script().Click(Target::WithId(kVisiblePages)), 1, 3, "2-4", 6},
    };
    for (const Case& c : cases) {
        Fresh();
        // Every page carries a note, so no chosen range can end in the message about missing
        // comments, which would leave no file to count.
        std::vector<int> everyPage;
        for (int p = 1; p <= c.pageCount; ++p) everyPage.push_back(p);
        editor::ViewDocument* doc = Open(Document(c.pageCount, everyPage));
        ASSERT_NE(doc, nullptr);
        // Must come after Open and before Run, as the dialog asks the open document which pages
        // are visible.
        doc->Pages().SetVisible(c.visibleFirst, c.visibleLast);
        // Copied so that Ok can be appended; the case itself is const.
        Script script = c.script;
        Run(script.Ok());
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageRanges(), (std::vector<std::string>{c.range}));
        EXPECT_EQ(CheckedPageCount(Temp() / "Summary of Comments on review.pdf"), c.summaryPages);
    }
}

// Checks that an output path that cannot be freed is passed over for a numbered one. The number
// goes after the full first name, extension included, so the first successor ends in ".pdf0.pdf".
TEST_F(SettingsDialog, OutputIsNamedAfterTheSourceAndLockedFilesGetNumberedSuccessors) {
    // The source name has a second dot to show that only the last extension is treated as one.
    const std::string title = "Summary of Comments on report.final.pdf";
    struct Case {
        // A directory of the same name stands in the way of the output file, which is how a case
        // plays a locked file.
        std::vector<std::string> locked;  // folders of these names cannot be deleted
        bool oldFile;                     // a deletable file at the first path
        std::string written;
    };
    const Case cases[] = {
        {{}, false, title},
        {{}, true, title},
        {{title}, false, title + "0.pdf"},
        {{title, title + "0.pdf"}, false, title + "1.pdf"},
    };
    for (const Case& c : cases) {
        Fresh();
        Open(Document(2, {1}), "report.final.pdf");
        for (const std::string& name : c.locked) fs::create_directory(Temp() / name);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the dialog runs.
        if (c.oldFile) std::ofstream(Temp() / title) << "old";
        Run(Script().Ok());
        SCOPED_TRACE(c.written);
        ASSERT_EQ(Summaries().size(), 1u);
        // The window is titled by the first name whatever file the summary went to.
        EXPECT_EQ(Utf8(Summaries()[0]->FilePath()), title);
        // Two source pages with two sheets each. For the case with an old file this also proves
        // that it was replaced, since "old" is no PDF.
        EXPECT_EQ(CheckedPageCount(Temp() / c.written), 4);
        // The obstacles must survive: the summary goes elsewhere and does not remove them.
        for (const std::string& name : c.locked) EXPECT_TRUE(fs::is_directory(Temp() / name));
    }
}

// Both directions are tested, typing into the edit and moving the slider by keys. Last() is read
// after the action and before OK, and the preference shows what OK stored.
TEST_F(SettingsDialog, OpacityEditAndSliderFollowEachOther) {
    struct Case {
        const char* name;
        int32_t stored;
        Script script;
        const char* shown;
        int slider;
    };
    const Target edit = Target::WithId(kOpacityEdit), slider = Target::WithId(kOpacitySlider);
    // Left and up lower the value by one, right and down raise it by one. At 0 and at 100 a
    // further step changes nothing, and a typed 250 is cut to 100 in the edit itself.
    const Case cases[] = {
        {"typed 250", 60, Script().Type(edit, u"250"), "100", 100},
        {"typed 40", 60, Script().Type(edit, u"40"), "40", 40},
        {"left at 0", 0, Script().Key(slider, VK_LEFT), "0", 0},
        {"right at 100", 100, Script().Key(slider, VK_RIGHT), "100", 100},
        {"left", 50, Script().Key(slider, VK_LEFT), "49", 49},
        {"up", 50, Script().Key(slider, VK_UP), "49", 49},
        {"right twice", 50, Script().Key(slider, VK_RIGHT).Key(slider, VK_RIGHT), "52", 52},
        {"down", 50, Script().Key(slider, VK_DOWN), "51", 51},
    };
    for (const Case& c : cases) {
        Fresh();
        Open(Document(1, {1}));
        // A layout with connector lines, since the opacity controls are hidden for the others.
        Store("Layout", 0);
        Store("LineOpacity", c.stored);
        Script script = c.script;
        Run(script.Ok());
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(Last().opacityText), c.shown);
        EXPECT_EQ(Last().sliderPos, c.slider);
        EXPECT_EQ(Pref("LineOpacity"), std::stoi(c.shown));
    }
}

// The position that the click leads to is not fixed here. The test asks only that the slider has
// left 10 and that the edit shows the same number.
TEST_F(SettingsDialog, ReleasingTheSliderShowsItsPositionInTheEdit) {
    Open(Document(1, {1}));
    Store("Layout", 1);
    Store("LineOpacity", 10);
    Run(Script().Click(Target::WithId(kOpacitySlider)).Cancel());
    EXPECT_NE(Last().sliderPos, 10);
    EXPECT_EQ(Utf8(Last().opacityText), std::to_string(Last().sliderPos));
}

// Three source pages, one of them with a comment. With the box checked all three are summarised on
// two sheets each, which makes 6; without it only page 2 is, which makes 2.
TEST_F(SettingsDialog, PagesWithoutCommentsFollowTheCheckBox) {
    struct Case {
        const char* name;
        // Without a stored value no section is created, and the dialog offers its first-start
        // choices, where the box is checked.
        std::optional<int32_t> stored;
        std::optional<bool> set;
        bool offered;
        int32_t kept;
        int summaryPages;
    };
    const Case cases[] = {
        {"first start", std::nullopt, std::nullopt, true, 1, 6},
        {"unchecked", std::nullopt, false, true, 0, 2},
        {"stored 0", 0, std::nullopt, false, 0, 2},
        {"stored 0, checked", 0, true, false, 1, 6},
    };
    for (const Case& c : cases) {
        Fresh();
        Open(Document(3, {2}));
        if (c.stored) {
            // Storing any key creates the section, and a missing layout would then read as 0. The
            // page counts of the cases assume layout 3, so it is stored as well.
            Store("Layout", 3);
            Store("PagesNoComments", *c.stored);
        }
        Script script;
        if (c.set) script.SetCheck(Target::WithId(kEmptyPages), *c.set);
        Run(script.Ok());
        SCOPED_TRACE(c.name);
        // `offered` is the box before the script touches it, so "unchecked" expects true here and
        // 0 in the preference.
        EXPECT_EQ(First().emptyPagesChecked, c.offered);
        EXPECT_EQ(Pref("PagesNoComments"), c.kept);
        EXPECT_EQ(CheckedPageCount(Temp() / "Summary of Comments on review.pdf"), c.summaryPages);
    }
}

// Both cases end in the same message: a document without any comment, and one whose only comment,
// on page 3, lies outside the chosen pages 1 to 2.
TEST_F(SettingsDialog, ARangeWithoutCommentsSaysSoAndStoresNothing) {
    struct Case {
        const char* name;
        std::vector<int> commented;
        Script script;
    };
    const Case cases[] = {
        {"no comments at all", {}, Script()},
        {"none in the range",
         {3},
         Script()
             .Click(Target::WithId(kFromPages))
             .Type(Target::WithId(kFromList), u"1")
             .Type(Target::WithId(kToList), u"2")},
    };
    for (const Case& c : cases) {
        Fresh();
        Open(Document(3, c.commented));
        Script script = c.script;
        Run(script.Ok());
        SCOPED_TRACE(c.name);
        // ASSERT, because the next line takes a reference to the first message.
        ASSERT_EQ(editor::ShownMessages().size(), 1u);
        const editor::ShownMessage& m = editor::ShownMessages()[0];
        EXPECT_EQ(Utf8(m.text), "No comments were found in the selected page range.");
        EXPECT_EQ(m.flags, 0x30u);
        // The message has to belong to the dialog itself and not to the editor's main window.
        EXPECT_EQ(m.owner, reinterpret_cast<HostWindow>(First().window));
        // Although OK was pressed, the choices are not stored, so the next start would still offer
        // the first-start defaults.
        EXPECT_FALSE(HasSection());
        EXPECT_TRUE(PageRanges().empty());
        EXPECT_TRUE(Summaries().empty());
    }
}

TEST_F(SettingsDialog, CancelOrClosingStoresAndBuildsNothing) {
    // Each choice differs from its first-start default, so anything stored by mistake would be a
    // visible change. The cases share this script and copy it before adding their ending.
    const Script changes = Script()
                               .Click(Target::WithId(kLayout0))
                               .Select(Target::WithId(kTypeList), u"Ink")
                               .SetCheck(Target::WithId(kEmptyPages), false)
                               .Type(Target::WithId(kOpacityEdit), u"30");
    enum Ending { kEscape, kCancelButtonClicked, kWindowClosed };
    const std::pair<const char*, Ending> cases[] = {
        {"Escape", kEscape}, {"Cancel button", kCancelButtonClicked}, {"window closed", kWindowClosed}};
    for (const auto& [name, ending] : cases) {
        Fresh();
        Open(Document(2, {1, 2}));
        Script script = changes;
        // The closed window adds no action of its own: its script simply runs out after the
        // changes.
        if (ending == kEscape) script.Cancel();
        if (ending == kCancelButtonClicked) script.Click(kCancelButton);
        // Counted after Fresh and Open, so writes made by the set-up do not matter.
        const std::size_t writes = editor::Preferences().Writes();
        Run(script);
        SCOPED_TRACE(name);
        EXPECT_EQ(editor::Preferences().Writes(), writes);
        // The first-start layout is 3, so 0 proves that the changes did reach the dialog before it
        // was given up.
        EXPECT_EQ(Last().layout, 0);
        EXPECT_FALSE(HasSection());
        EXPECT_TRUE(Summaries().empty());
        EXPECT_TRUE(PageRanges().empty());
        EXPECT_TRUE(editor::ShownMessages().empty());
    }
}

// Two runs in one editor: the first sets nearly everything and builds a summary, the second opens
// the dialog again to see the choices return.
TEST_F(SettingsDialog, ChoicesReachTheSummaryAndComeBackNextTime) {
    Open(Document(2, {1, 2}));
    Run(Script()
            .Click(Target::WithId(kLayout0 + 1))
            .Select(Target::WithId(kPaperList), u"A4")
            .Select(Target::WithId(kFontList), u"Large")
            .Select(Target::WithId(kSortList), u"Author")
            .Select(Target::WithId(kTypeList), u"Text")
            .Click(Target::WithId(kColourButton))
            .AnswerColour(0x0000FF)
            .Type(Target::WithId(kOpacityEdit), u"50")
            .Click(kOkButton));
    // The lists are stored as row numbers. A0 is row 0, so A4 is 4, and Large is the third font
    // size and gives 2. IncludePages and PagesNoComments were not touched and keep their
    // first-start values.
    EXPECT_EQ(StoredPrefs(), (Prefs{{"Layout", 1},
                                    {"CommentType", 1},
                                    {"PageSize", 4},
                                    {"FontSize", 2},
                                    {"SortBy", 0},
                                    {"IncludePages", 0},
                                    {"PagesNoComments", 1},
                                    {"LineColor", 0x0000FF},
                                    {"LineOpacity", 50}}));
    const fs::path file = Temp() / "Summary of Comments on review.pdf";
    // The single-page layout puts a source page and its comments on one sheet, so two pages stay
    // two.
    EXPECT_EQ(CheckedPageCount(file), 2);
    // One wide A4 page per source page, with red connector lines at half opacity.
    const ToolRun info = RunTool("pdfinfo " + Quoted(file));
    // Two upright A4 pages side by side: 2 x 595 = 1190 points wide and 842 high.
    EXPECT_NE(info.output.find("1190 x 842 pts"), std::string::npos) << info.output;
    // QDF mode uncompresses the streams and disabling object streams writes the objects out
    // plainly. Without this the searches below would meet compressed data.
    const ToolRun content = RunTool("qpdf --qdf --object-streams=disable " + Quoted(file) + " -");
    // "1 0 0 RG" sets a pure red stroke colour, which is 0x0000FF in the 0x00BBGGRR order of the
    // preference.
    EXPECT_TRUE(std::regex_search(content.output, std::regex(R"(/R0 gs [0-9.]+ w 1 0 0 RG)")));
    // 50 percent is a stroke opacity of 0.5. The leading zero is optional, and the word boundary
    // keeps a value such as .55 from matching.
    EXPECT_TRUE(std::regex_search(content.output, std::regex(R"(/CA 0?\.5\b)")));
    // Renders the pages and drops the pictures; only the exit status matters.
    const ToolRun draw = RunTool("mutool draw -q -o /dev/null " + Quoted(file));
    EXPECT_EQ(draw.status, 0) << draw.output;

    // Cancelled, so this run only shows what the first one stored. The summary just made may be
    // the active document now, hence no checks on the page lists.
    Run(Script().Cancel());
    const DialogState& s = First();
    EXPECT_EQ(s.layout, 1);
    EXPECT_EQ(s.preview, IDB_LAYOUT_CONNECTORS_SINGLE);
    EXPECT_EQ(s.paperRow, 4);
    EXPECT_EQ(s.fontRow, 2);
    EXPECT_EQ(s.sortRow, 0);
    EXPECT_EQ(s.typeRow, 1);
    EXPECT_EQ(Utf8(s.opacityText), "50");
    EXPECT_EQ(s.buttonInside, 0x0000FFu);
}

// At 144 pixels per inch the picture is one and a half times its size at 96: 168 becomes 252, and
// 123 becomes 184.5, rounded to 185.
TEST_F(SettingsDialog, PreviewsFollowTheScreensPixelsPerInch) {
    struct Case {
        const char* dpi;
        std::optional<int32_t> layout;
        LONG width, height;
    };
    const Case cases[] = {
        {"96", std::nullopt, 168, 123},
        {"144", std::nullopt, 252, 185},
        {"144", 9, 252, 185},  // a layout it does not have: the first-start layout's picture, scaled
    };
    for (const Case& c : cases) {
        Fresh();
        // Set only after Fresh and before the dialog opens, so the set-up still runs with the
        // usual value.
        setenv("WIN32_LOGPIXELS", c.dpi, 1);
        Open(Document(1, {1}));
        if (c.layout) Store("Layout", *c.layout);
        Run(Script().Cancel());
        // Removed right after the run, ahead of the checks, so that no later case or test inherits
        // it. Run never leaves this function early, so the line is always reached unless something
        // throws.
        unsetenv("WIN32_LOGPIXELS");
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(First().previewSize.cx, c.width);
        EXPECT_EQ(First().previewSize.cy, c.height);
    }
}

TEST_F(SettingsDialog, RightToLeftHostGivesTheDialogARightToLeftLayout) {
    for (bool rtl : {false, true}) {
        Fresh();
        options.rightToLeft = rtl;
        // Fresh has already loaded the module with the former option, so it is loaded again for
        // the new one to count.
        ASSERT_NE(Load(), nullptr);
        Open(Document(1, {1}));
        Run(Script().Cancel());
        // Checked both ways, so a dialog that had the right-to-left style regardless of the host
        // would fail the first pass.
        EXPECT_EQ((First().exStyle & WS_EX_LAYOUTRTL) != 0, rtl);
    }
}

}  // namespace
}  // namespace dialogs_test
