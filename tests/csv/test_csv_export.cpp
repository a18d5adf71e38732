// The export behind the CSV dialog's OK: the proposed file name, the
// page-label module, empty ranges, the file dialog's answers, unwritable
// targets and the separator of right-to-left hosts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "csv_command.h"

namespace csv_test {
namespace {

namespace fs = std::filesystem;
using winsys::Script;
using winsys::Target;

// Runs the export command with scripted dialog input: a test opens a document, builds a Script
// whose clicks and file-dialog answers are played in order, then compares proposed paths, shown
// messages, stored settings and the file on disk. Shown messages and proposed paths pile up from
// run to run, so tests that loop over cases and count them clear them before each run. A test that
// exports to the same output path twice in one case can only tell the runs apart by what it checks
// in between.
const std::u16string kNoComments = u"No comments were found in the selected page range.";
const std::u16string kPathInvalid =
    u"The file cannot be written there. Choose another folder or name, or close the file where it is open.";

using CsvExport = CsvCommand;

// Takes the proposal as it stands, so the file that appears shows where the export went, and the
// files already there must come through with their text unchanged.
TEST_F(CsvExport, TheProposedNameIsTheFirstFreeOneBesideTheDocument) {
    ASSERT_NE(Open(ReviewDocument()), nullptr);
    struct Case {
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* proposed;
    };
    // The number goes up until neither a file nor a folder has the name: with review.csv and
    // review(1).csv both taken, the proposal is review(2).csv.
    const Case cases[] = {
        {{}, {}, "review.csv"},
        {{"review.csv"}, {}, "review(1).csv"},
        {{"review.csv", "review(1).csv"}, {}, "review(2).csv"},
        {{"review(1).csv"}, {"review.csv"}, "review(2).csv"},  // a folder of that name counts too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        // Clears what the previous case left. The third case writes review(2).csv, which would
        // push the fourth to review(3).csv, and its review.csv file would stand where the fourth
        // creates a folder.
        for (const char* p : {"review.csv", "review(1).csv", "review(2).csv"}) fs::remove_all(Docs() / p);
        for (const char* f : c.files) std::ofstream(Docs() / f) << "kept";
        for (const char* f : c.folders) fs::create_directory(Docs() / f);
        winsys::HeadlessBackend::Instance().ClearShown();
        Run(Script().Ok().AcceptFile());
        EXPECT_EQ(ProposedPaths(), Cells{Wide(Docs() / c.proposed)});
        EXPECT_TRUE(fs::is_regular_file(Docs() / c.proposed));
        for (const char* f : c.files) {
            std::ifstream in(Docs() / f);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept") << f;
        }
    }
}

// An untitled document has no folder of its own, so the proposal is built from the shell's
// desktop, or is the bare name when there is no desktop to ask for.
TEST_F(CsvExport, AnUntitledDocumentIsProposedOnTheDesktop) {
    struct Case {
        const char* what;
        bool withShell;
        std::u16string desktop;
        std::u16string proposed;
    };
    // Copied because the loop overwrites shell.desktop, and the last check still needs the
    // original folder.
    const std::u16string desktop = shell.desktop;
    const Case cases[] = {
        {"desktop", true, desktop, desktop + u"\\Scan.csv"},
        {"desktop given with a trailing slash", true, desktop + u"/", desktop + u"\\Scan.csv"},
        {"shell without a desktop", true, u"", u"Scan.csv"},
        {"no shell", false, u"", u"Scan.csv"},
    };
    App().AddDocument(editor::ViewDocument::Untitled(fixtures::Open(ReviewDocument()), u"Scan.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.desktop = c.desktop;
        winsys::SetShell(c.withShell ? &shell : nullptr);
        winsys::HeadlessBackend::Instance().ClearShown();
        // Answers with another path than the proposed one, so the proposal is recorded but nothing
        // should be written to the desktop.
        Run(Script().Ok().AnswerFile(OutPath()));
        EXPECT_EQ(ProposedPaths(), Cells{c.proposed});
    }
    // The last case leaves no shell set; this puts the fixture's back.
    winsys::SetShell(&shell);
    EXPECT_FALSE(fs::exists(fs::path(Name(desktop)) / "Scan.csv"));
}

TEST_F(CsvExport, ThePageLabelModuleIsLoadedOnlyForThePageLabelColumn) {
    fixtures::PdfBuilder builder = ReviewDocument();
    // Page index 0 starts lower-case roman numbers and index 4 starts decimals with the prefix A-,
    // counting from 1 again. Index 3 is therefore iv, index 4 is A-1 and index 5 is A-2.
    builder.SetCatalogEntries("/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) >>] >>");
    ASSERT_NE(Open(builder), nullptr);
    const auto loaded = [&] { return App().FindModule("VeltoInnerPluginDocProcess") != nullptr; };

    Run(Script().CheckItem(kColumns, u"Page Label", false).Ok().AnswerFile(OutPath()));
    EXPECT_FALSE(loaded());
    // Six columns are left once Page Label is switched off; the header row alone shows it.
    EXPECT_EQ(ReadCsv(Out())[0].size(), 6u);

    Run(Script().CheckItem(kColumns, u"Page Label", true).Ok().AnswerFile(OutPath()));
    EXPECT_TRUE(loaded());
    // One label for each comment row, not for each page: ii appears twice for two comments on the
    // second page, and A-1 is absent because the fifth page has none.
    const Cells labels{u"i", u"ii", u"ii", u"iii", u"iv", u"A-2", u"A-3", u"A-4", u"A-5", u"A-6", u"A-7", u"A-8"};
    EXPECT_EQ(Column(ReadCsv(Out()), u"Page Label"), labels);

    // A new session of the editor in this process: the page-label module is
    // loaded anew and publishes a new table, which is the one asked.
    ASSERT_NE(Load(), nullptr);
    ASSERT_NE(Open(builder), nullptr);
    EXPECT_FALSE(loaded());
    Run(Script().Ok().AnswerFile(OutPath()));
    EXPECT_TRUE(loaded());
    EXPECT_EQ(Column(ReadCsv(Out()), u"Page Label"), labels);
}

// The scripts hold no answer for a file dialog: the empty range has to be noticed before a path is
// proposed.
TEST_F(CsvExport, NoCommentsInTheRangeIsToldAndAsksForNoFile) {
    ASSERT_NE(Open(ReviewDocument()), nullptr);
    struct Case {
        const char* what;
        Script script;
        // The CommentType setting expected afterwards: -1 when the choice is left alone, 13 once
        // Ink is picked.
        const char* type;
    };
    const Case cases[] = {
        {"a page without comments",
         Script()
             .Click(Target::Named(u"radioBtn_From"))
             .Type(Target::Named(u"comboBox_From"), u"5")
             .Type(Target::Named(u"comboBox_To"), u"5"),
         "-1"},
        {"no comment of the kind", Script().Select(Target::Named(u"comboBox_CommentType"), u"Ink"), "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor::ClearShownMessages();
        winsys::HeadlessBackend::Instance().ClearShown();
        // The dialog stays open; when the script runs out the window system closes it.
        Run(Script(c.script).Ok());
        EXPECT_EQ(winsys::HeadlessBackend::Instance().LastFailure(), u"");
        // Stops the test here on a mismatch, since the next line reads the first message.
        ASSERT_EQ(Messages(), Cells{kNoComments});
        const editor::ShownMessage& shown = editor::ShownMessages()[0];
        EXPECT_EQ(shown.kind, 3);
        // This message belongs to the main window, unlike the one for an unwritable path, which
        // belongs to the settings dialog.
        EXPECT_EQ(shown.owner, reinterpret_cast<HostWindow>(App().MainWindow()));
        EXPECT_FALSE(shown.caption.empty());
        EXPECT_TRUE(ProposedPaths().empty());
        EXPECT_FALSE(fs::exists(Docs() / "review.csv"));
        EXPECT_EQ(Setting("CommentType"), c.type);  // stored before the export ran
    }
}

TEST_F(CsvExport, ACancelledFileDialogKeepsTheDialogAndTheStoredChoices) {
    ASSERT_NE(Open(ReviewDocument()), nullptr);
    const Target autoOpen = Target::Named(u"checkBox_AutoOPen");
    // One dialog is used for the whole script: the first OK leads to a cancelled file dialog, the
    // second to a written file. That makes two proposals and no message.
    Run(Script()
            .CheckItem(kColumns, u"Subject", false)
            .Ok()
            .CancelFile()
            .SetCheck(autoOpen, false)  // still the same dialog, with the user's choices
            .Ok()
            .AnswerFile(OutPath()));
    EXPECT_EQ(winsys::HeadlessBackend::Instance().LastFailure(), u"");
    EXPECT_EQ(ProposedPaths().size(), 2u);
    EXPECT_TRUE(Messages().empty());
    // Subject would be the first column. Its absence shows that the box unchecked before the
    // cancel still counts at the second OK.
    EXPECT_EQ(ReadCsv(Out())[0].front(), u"Page Label");
    // The automatic opening was switched off only after the cancel, so an empty list shows that
    // the later change was taken up as well.
    EXPECT_TRUE(shell.opened.empty());
    // The stored list holds the values of the checked columns, each followed by a semicolon; 1,
    // for Subject, is missing.
    EXPECT_EQ(Setting("ExportItems"), "2;3;4;5;6;7;");
}

TEST_F(CsvExport, ATargetThatCannotBeWrittenIsToldAndTheDialogStays) {
    ASSERT_NE(Open(ReviewDocument()), nullptr);
    fs::create_directory(Docs() / "folder.csv");
    std::ofstream(Docs() / "locked.csv") << "kept";
    fs::permissions(Docs() / "locked.csv", fs::perms::owner_read);
    // The open document's file, under its own name and another.
    fs::create_symlink(Docs() / "review.pdf", Docs() / "link.csv");
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Read before the first run, so that the comparison at the end covers all the cases together.
    const std::string document = bytes(Docs() / "review.pdf");
    struct Case {
        const char* what;
        fs::path target;
        bool needsPermissions;
    };
    const Case cases[] = {
        {"a missing folder", Docs() / "missing" / "out.csv", false},
        {"a folder", Docs() / "folder.csv", false},
        {"a read-only file", Docs() / "locked.csv", true},
        {"the open document", Docs() / "review.pdf", false},
        {"a link to the open document", Docs() / "link.csv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The superuser writes read-only files all the same.
        if (c.needsPermissions && geteuid() == 0) continue;
        editor::ClearShownMessages();
        // Removes the previous case's output; otherwise the file check below would pass even if
        // this case's second answer wrote nothing.
        fs::remove(Out());
        // The bad target comes first and a good one second, in the same dialog. The second OK can
        // only work if the failure left the dialog open and usable.
        Run(Script().Ok().AnswerFile(Wide(c.target)).Ok().AnswerFile(OutPath()));
        ASSERT_EQ(Messages(), Cells{kPathInvalid});
        // Owned by the settings dialog, not by the main window.
        EXPECT_NE(editor::ShownMessages()[0].owner, nullptr);
        EXPECT_NE(editor::ShownMessages()[0].owner, reinterpret_cast<HostWindow>(App().MainWindow()));
        // A missing folder is reported, not created on the way.
        EXPECT_FALSE(fs::exists(Docs() / "missing"));
        EXPECT_TRUE(fs::is_regular_file(Out()));
        // The list of opened files grows from case to case, so only its last entry belongs to this
        // run.
        EXPECT_EQ(shell.opened.back(), OutPath());
    }
    std::ifstream in(Docs() / "locked.csv");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // Compares inside EXPECT_TRUE so that a failure prints the short message and not the bytes of
    // both documents.
    EXPECT_TRUE(bytes(Docs() / "review.pdf") == document) << "the open document was written over";
    // The link must still be a link: the export may neither write through it nor put a new file in
    // its place.
    EXPECT_TRUE(fs::is_symlink(Docs() / "link.csv"));
}

TEST_F(CsvExport, ARightToLeftHostSeparatesWithSemicolons) {
    // Set before Load(), so that the host starts out right-to-left.
    options.rightToLeft = true;
    ASSERT_NE(Load(), nullptr);
    fixtures::PdfBuilder builder;
    // The contents are UTF-16 in hexadecimal after a byte order mark: a Hebrew word, then a comma,
    // a semicolon, a blank and 123. With both separators inside one cell, reading with semicolons
    // gives the text back whole only if the field was quoted.
    builder.AddPage(
        {builder.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /T (Ann) "
                     "/Contents <FEFF05E905DC05D505DD002C003B0020003100320033> >>")});
    ASSERT_NE(Open(builder), nullptr);
    Run(Script().CheckItem(kColumns, u"Subject", false).Ok().AnswerFile(OutPath()));
    const Rows rows = ReadCsv(Out(), ';');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Cells{u"Page Label", u"Comments", u"Page", u"Author", u"Creation Date", u"Modification Date"}));
    EXPECT_EQ(Column(rows, u"Comments"), Cells{u"\u05E9\u05DC\u05D5\u05DD,; 123"});
}

TEST_F(CsvExport, RepliesAreWrittenUnderTheirCommentsFromWhicheverPage) {
    // A note on the second page answered there and, but in the first case,
    // from the last page or from the first: a reply on another page goes
    // under its comment all the same.
    enum Late { kSamePage, kLastPage, kFirstPage };
    for (const Late late : {kSamePage, kLastPage, kFirstPage}) {
        SCOPED_TRACE(late == kSamePage   ? "replies on the comment's page"
                     : late == kLastPage ? "a reply on the last page"
                                         : "a reply on the first page");
        fixtures::PdfBuilder builder;
        const auto note = [&](const std::string& text, const std::string& more = "") {
            return builder.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /T (Ann) /Contents (" + text + ") " +
                               more + " >>");
        };
        // The number is reserved first because both replies name it in /IRT before the comment's
        // own dictionary is set.
        const int comment = builder.Reserve();
        const int answer = note("answer", "/IRT " + fixtures::PdfBuilder::Ref(comment));
        const int lateAnswer = note("late answer", "/IRT " + fixtures::PdfBuilder::Ref(comment));
        builder.Set(comment, "<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /T (Ann) /Contents (question) >>");
        std::vector<std::vector<int>> pages = {{note("first page")}, {comment, answer}, {note("last page")}};
        // Only the page holding the late answer changes between the cases; its dictionary and its
        // parent stay the same.
        pages[late == kSamePage ? 1 : late == kLastPage ? 2 : 0].push_back(lateAnswer);
        for (const std::vector<int>& annots : pages) builder.AddPage(annots);
        ASSERT_NE(Open(builder), nullptr);
        Run(Script().Ok().AnswerFile(OutPath()));
        const Rows rows = ReadCsv(Out(), ',');
        EXPECT_EQ(Column(rows, u"Comments"),
                  (Cells{u"first page", u"question", u"answer", u"late answer", u"last page"}));
        const char16_t* latePage = late == kSamePage ? u"2" : late == kLastPage ? u"3" : u"1";
        // The place of a row follows the thread, its page number follows the annotation. With the
        // late answer on the first page the column reads 1, 2, 2, 1, 3.
        EXPECT_EQ(Column(rows, u"Page"), (Cells{u"1", u"2", u"2", latePage, u"3"}));
    }
}

}  // namespace
}  // namespace csv_test
