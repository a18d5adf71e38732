// The module's two dialogs as a person uses them: shown by summarize --gui
// and csv --gui, clicked and typed at with real X input, and judged by what
// was written, what was remembered and how the dialogs looked.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "annotix_ui/resource.h"
#include "gui_test.h"

namespace gui_test {
namespace {

// Keys into places_, written as an unscoped enum so that they convert to the map's int. Looking up
// an id the template lacks inserts an all-zero Place instead of failing, so a wrong value here
// shows up as a click in the wrong spot.
enum SummaryControl {
    kCommentsOnly = IDC_LAYOUT_COMMENTS_ONLY,
    kNumbersSingle = IDC_LAYOUT_NUMBERS_SINGLE,
    kPaperList = IDC_PAPER_SIZE,
    kFontList = IDC_FONT_SIZE,
    kColourButton = IDC_LINE_COLOR,
    kOk = 1,
    kCancel = 2,
};

// Runs the command through the shell and gathers its standard output to the end. Error output is
// included only when the command redirects it, and the exit status is dropped, so callers judge by
// the text. If the pipe cannot be opened the result is empty, which a test for missing text would
// also accept.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class SummaryDialogGui : public GuiTest {
protected:
    // Read again for each test, as gtest makes a new fixture object every time. The places are for
    // scale 1 and left-to-right order; a mirrored or enlarged dialog needs them converted first.
    std::map<int, Place> places_ = TemplatePlaces(ANNOTIX_SUMMARY_TEMPLATE, ANNOTIX_UI_IDS);
};

TEST_F(SummaryDialogGui, MouseAndKeyboardMakeTheSummary) {
    const fs::path out = dir_ / "summary.pdf";
    auto program =
        Start({"summarize", ANNOTIX_SAMPLE, "--gui", "-o", out.string(), "--config-dir", (dir_ / "config").string()});
    const auto dialog = display_->WaitForWindow("PDF Summary");
    ASSERT_TRUE(dialog) << program->Errors();
    EXPECT_EQ(dialog->width, 684);
    EXPECT_EQ(dialog->height, 465);
    // Taken before the first click, because the reference shows the dialog untouched.
    const Picture shown = display_->Capture(*dialog);
    ExpectLooksLike(shown, "summary_dialog");
    Document(shown, "summary_dialog");

    ClickAt(*dialog, places_[kCommentsOnly]);
    // The paper list opens as a window of its own below the field; its first
    // row is A6, shown with Letter at the bottom.
    ClickAt(*dialog, places_[kPaperList], -1, 10);
    // The list is found as a popup, not by title. Its box is in screen coordinates, so the click
    // below adds nothing from the dialog.
    const auto list = display_->WaitForPopup();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->x, dialog->x + places_[kPaperList].x);
    display_->Click(list->x + 20, list->y + 7);
    // The keyboard picks the font size: open with a click, Down, Return.
    ClickAt(*dialog, places_[kFontList], -1, 10);
    // The list must be open before the keys are sent: Return in the dialog itself would act on the
    // dialog, not pick a size.
    ASSERT_TRUE(display_->WaitForPopup());
    display_->Key("Down");
    display_->Key("Return");
    ClickAt(*dialog, places_[kOk]);

    // The files are looked at only after the program has ended, when nothing is still being
    // written.
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
    ASSERT_TRUE(fs::exists(out));
    EXPECT_NE(Output("qpdf --check '" + out.string() + "' 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    // A6 is 105 by 148 mm, which is 297.6 by 419.5 points at 72 to the inch; the pages are
    // expected in whole points, 298 by 420.
    EXPECT_NE(Output("pdfinfo '" + out.string() + "'").find("298 x 420 pts"), std::string::npos) << "A6 pages";
    const std::string preferences = ReadText(dir_ / "config" / "preferences.ini");
    EXPECT_NE(preferences.find("Layout=2"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("FontSize=2"), std::string::npos) << preferences;
}

TEST_F(SummaryDialogGui, RightToLeftMirrorsAndMnemonicsAct) {
    const fs::path out = dir_ / "summary.pdf";
    auto program = Start({"summarize", ANNOTIX_SAMPLE, "--gui", "--rtl", "-o", out.string(), "--config-dir",
                          (dir_ / "config").string()});
    const auto dialog = display_->WaitForWindow("PDF Summary");
    ASSERT_TRUE(dialog) << program->Errors();
    const Picture shown = display_->Capture(*dialog);
    ExpectLooksLike(shown, "summary_dialog_rtl");
    Document(shown, "summary_dialog_rtl");
    // Alt+N is the check box's mnemonic ("Pages containing &no comments").
    display_->Key("n", {"Alt_L"});
    // The last layout's radio, where the mirrored dialog shows it.
    const Place single = places_[kNumbersSingle];
    // Mirroring measures the same distance from the right edge: 6 pixels into the control, where
    // the radio's circle is. With x = 20 in a dialog 684 wide, the click goes to 684 - 26 = 658.
    display_->Click(dialog->x + dialog->width - (single.x + 6), dialog->y + single.y + single.height / 2);
    // A mirrored rectangle's left edge is the dialog's width less the old x and the control's own
    // width: a button 75 wide at 500 in a dialog of 684 starts at 109. Leaving out the width would
    // give its right edge.
    ClickAt(*dialog, {dialog->width - places_[kOk].x - places_[kOk].width, places_[kOk].y, places_[kOk].width,
                      places_[kOk].height});
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
    EXPECT_TRUE(fs::exists(out));
    const std::string preferences = ReadText(dir_ / "config" / "preferences.ini");
    EXPECT_NE(preferences.find("Layout=4"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("PagesNoComments=0"), std::string::npos) << preferences;
}

TEST_F(SummaryDialogGui, FlagsPresetTheDialogAndTheColourDialogKeepsCustomColours) {
    // Both runs use this one command, and so the same settings directory: the second run can show
    // what the first one stored.
    const std::vector<std::string> command = {"summarize",
                                              ANNOTIX_SAMPLE,
                                              "--gui",
                                              "--layout",
                                              "connectors-separate",
                                              "-o",
                                              (dir_ / "out.pdf").string(),
                                              "--config-dir",
                                              (dir_ / "config").string()};
    auto program = Start(command);
    const auto dialog = display_->WaitForWindow("PDF Summary");
    ASSERT_TRUE(dialog) << program->Errors();
    // The flag's choice is made: the connector line's controls are shown.
    ExpectLooksLike(display_->Capture(*dialog), "summary_dialog_connectors");

    // The chooser's swatches are 48 by 32, 52 and 34 apart from (12, 12):
    // red is the first of the second row; the custom colours follow the
    // six rows of basic colours.
    ClickAt(*dialog, places_[kColourButton]);
    auto colours = display_->WaitForWindow("Select a Colour");
    ASSERT_TRUE(colours);
    Document(display_->Capture(*colours), "colour_dialog");
    // The middle of the first column is 12 + 24 = 36. The second row covers 46 to 77 (12 + 34, 32
    // high), so 63 lies near its middle.
    display_->Click(colours->x + 36, colours->y + 63);
    display_->Click(colours->x + colours->width - 50, colours->y + colours->height - 25);
    // The next click is meant for the dialog behind, so the chooser has to be gone first.
    ASSERT_TRUE(display_->WaitUntilGone("Select a Colour"));
    ClickAt(*dialog, places_[kOk]);
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
    // The stored number has red in its lowest byte: full red is 255 here, while the same colour
    // read from the screen below is 0xFF0000.
    EXPECT_NE(ReadText(dir_ / "config" / "preferences.ini").find("LineColor=255"), std::string::npos);
    // Red joined the custom colours in their first slot, and is offered there next time.
    EXPECT_NE(ReadText(dir_ / "config" / "registry.ini").find("ColorPanelCusSave=3:FF000000FFFFFF00"),
              std::string::npos)
        << ReadText(dir_ / "config" / "registry.ini");

    // The first run has already been waited for, so the title can only match the new window.
    program = Start(command);
    ASSERT_TRUE(display_->WaitForWindow("PDF Summary")) << program->Errors();
    // The first run's box is used again, which relies on the second dialog opening at the same
    // place and size.
    ClickAt(*dialog, places_[kColourButton]);
    colours = display_->WaitForWindow("Select a Colour");
    ASSERT_TRUE(colours);
    // One pixel from the middle of the first custom swatch: six basic rows of 34 below the margin
    // of 12, then half a swatch, gives 12 + 204 + 16 = 232 down.
    const Picture custom = display_->Capture({colours->x + 36, colours->y + 12 + 6 * 34 + 16, 1, 1});
    // Capture returns an empty picture when the screen cannot be read; this stops the test before
    // pixels[0] is touched.
    ASSERT_EQ(custom.pixels.size(), 1u);
    EXPECT_EQ(custom.pixels[0], 0xFF0000u);
    display_->Key("Escape");
    ASSERT_TRUE(display_->WaitUntilGone("Select a Colour"));
    ClickAt(*dialog, places_[kCancel]);
    EXPECT_EQ(program->Wait(), 13) << "cancelled: " << program->Errors();
}

TEST_F(SummaryDialogGui, NoCommentsIsSaidInAMessageBox) {
    const fs::path flat = dir_ / "flat.pdf";
    // Flattening draws the annotations into the page content, leaving a document that has pages
    // but no comments. Output's text is not needed; the check for the file shows whether qpdf
    // wrote it.
    Output("qpdf --flatten-annotations=all '" ANNOTIX_SAMPLE "' '" + flat.string() + "'");
    ASSERT_TRUE(fs::exists(flat));
    auto program = Start({"summarize", flat.string(), "--gui", "-o", (dir_ / "out.pdf").string(), "--config-dir",
                          (dir_ / "config").string()});
    const auto dialog = display_->WaitForWindow("PDF Summary");
    ASSERT_TRUE(dialog) << program->Errors();
    // The dialog opens as usual for such a document; the lack of comments is reported only after
    // OK.
    ClickAt(*dialog, places_[kOk]);
    const auto box = display_->WaitForWindow("annotix");
    ASSERT_TRUE(box) << program->Errors();
    Document(display_->Capture(*box), "message_box");
    display_->Key("Return");
    EXPECT_EQ(program->Wait(), 8) << program->Errors();
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

TEST_F(SummaryDialogGui, ADisplayScaledTwiceShowsTheDialogTwiceAsLarge) {
    auto program = Start({"summarize", ANNOTIX_SAMPLE, "--gui", "-o", (dir_ / "out.pdf").string(), "--config-dir",
                          (dir_ / "config").string()},
                         {"GDK_SCALE=2"});
    const auto dialog = display_->WaitForWindow("PDF Summary");
    ASSERT_TRUE(dialog) << program->Errors();
    // 192 pixels per inch: 391 by 248 dialog units of Segoe UI 9 points.
    EXPECT_NEAR(dialog->width, 1368, 2);
    // Twice the 465 pixels expected at normal scale, with 2 pixels of slack for rounding at the
    // larger size.
    EXPECT_NEAR(dialog->height, 930, 2);
    // A key needs no position, so the places, which are for scale 1, do not have to be doubled.
    display_->Key("Escape");
    EXPECT_EQ(program->Wait(), 13) << program->Errors();
}

// A plain TEST without the fixture, as no X server is wanted here. The process id in the
// directory's name keeps runs at the same time apart.
TEST(WithoutDisplay, EachWindowCommandSaysSoInOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("annotix-gui-nodisplay-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const std::string command : {"summarize '" ANNOTIX_SAMPLE "' --gui -o o.pdf", "csv '" ANNOTIX_SAMPLE "' --gui",
                                      "open '" ANNOTIX_SAMPLE "'"}) {
        const std::string err = (dir / "err").string();
        // Both variables are removed, since a toolkit may reach a screen through X or through
        // Wayland. The cd makes the relative names o.pdf and c land in the test's own directory.
        const int status =
            std::system(("cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" ANNOTIX_BIN "' " + command +
                         " --config-dir c 2>'" + err + "'")
                            .c_str());
        // std::system returns a wait status, not the exit code; WEXITSTATUS takes the code out of
        // it, and the shell passes on that of its last command.
        EXPECT_EQ(WEXITSTATUS(status), 12) << command;
        const std::string said = ReadText(err);
        // Counting line ends proves two things: the message is a finished line, and no other line,
        // such as a toolkit warning, comes with it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << command << ": " << said;
        EXPECT_NE(said.find("no display"), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(dir / "o.pdf"));
    fs::remove_all(dir);
}

class CsvDialogGui : public GuiTest {
protected:
    // Cancel, clicked until the dialog takes it: after a failed export it
    // stays open, and takes no input while the export runs.
    bool CancelOnceIdle(const Box& dialog) {
        // Up to 30 rounds, each a click and about a second of waiting. A click the busy dialog
        // ignores does no harm, and the loop stops as soon as the window is gone, so no click
        // falls on whatever lies beneath.
        for (int i = 0; i < 30; ++i) {
            ClickAt(dialog, places_["pushButton_Cancel"]);
            if (display_->WaitUntilGone("Export Comments to CSV", 1000)) return true;
        }
        return false;
    }

    std::map<std::string, Place> places_ = LayoutPlaces(ANNOTIX_CSV_LAYOUT);
};

TEST_F(CsvDialogGui, ColumnsChosenWithTheMouseAndTheFileFromTheFileDialog) {
    const fs::path input = dir_ / "review.pdf";
    // The test works on a copy because the proposed CSV name follows the input: review.pdf gives
    // review.csv beside it, inside the test's directory.
    fs::copy_file(ANNOTIX_SAMPLE, input);
    auto program = Start({"csv", input.string(), "--gui", "--no-open", "--config-dir", (dir_ / "config").string()});
    const auto dialog = display_->WaitForWindow("Export Comments to CSV");
    ASSERT_TRUE(dialog) << program->Errors();
    const Picture shown = display_->Capture(*dialog);
    ExpectLooksLike(shown, "csv_dialog");
    Document(shown, "csv_dialog");

    // Rows are 20 pixels; a row's check box is 16 pixels, 4 in from the left.
    const Place tree = places_["treeView"];
    // The middle of a check box is 4 + 8 = 12 across; rows 0 and 2 have their middles 10 and 50
    // down from the top of the tree.
    for (int row : {0, 2}) display_->Click(dialog->x + tree.x + 12, dialog->y + tree.y + row * 20 + 10);
    ClickAt(*dialog, places_["pushButton_OK"]);
    const auto chooser = display_->WaitForWindow("Save As");
    ASSERT_TRUE(chooser) << program->Errors();
    Document(display_->Capture(*chooser), "file_dialog");
    display_->Key("Return");
    EXPECT_EQ(program->Wait(), 0) << program->Errors();

    const fs::path csv = dir_ / "review.csv";
    ASSERT_TRUE(fs::exists(csv)) << program->Errors();
    // A real CSV reader takes it; the two columns unticked are gone.
    const std::string header = Output(
        "python3 -c \"import csv,sys; r=csv.reader(open(sys.argv[1], encoding='utf-8-sig')); "
        "print('|'.join(next(r)))\" '" +
        csv.string() + "'");
    EXPECT_EQ(header.find("Subject"), std::string::npos) << header;
    EXPECT_EQ(header.find("Comments"), std::string::npos) << header;
    // This check gives the two above their worth: if the reader failed, header would be empty and
    // both absent names would pass.
    EXPECT_NE(header.find("Author"), std::string::npos) << header;
}

TEST_F(CsvDialogGui, AFailedWriteThenCancelIsAFailure) {
    const fs::path input = dir_ / "review.pdf";
    fs::copy_file(ANNOTIX_SAMPLE, input);
    // Files of more than 1 KiB cannot be written, as on a full disk: the
    // CSV file fails, the settings fit.
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    // Only the soft limit is lowered. The hard limit stays, so the test may raise the soft one
    // again without privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto program = Start({"csv", input.string(), "--gui", "--no-open", "--config-dir", (dir_ / "config").string()});
    // The started program inherited the limit and keeps it; the test lifts its own at once so that
    // its later writes are not cut short.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
    const auto dialog = display_->WaitForWindow("Export Comments to CSV");
    ASSERT_TRUE(dialog) << program->Errors();
    ClickAt(*dialog, places_["pushButton_OK"]);
    ASSERT_TRUE(display_->WaitForWindow("Save As")) << program->Errors();
    display_->Key("Return");
    ASSERT_TRUE(display_->WaitUntilGone("Save As"));
    ASSERT_TRUE(CancelOnceIdle(*dialog));
    // Cancel after a failed export reports the failure, 9, and not the 13 that cancelling an
    // untouched summary dialog gives.
    EXPECT_EQ(program->Wait(), 9) << program->Errors();
    EXPECT_NE(program->Errors().find((dir_ / "review.csv").string() + ": cannot write"), std::string::npos)
        << program->Errors();
    EXPECT_FALSE(fs::exists(dir_ / "review.csv"));
}

TEST_F(CsvDialogGui, TheOpenDocumentIsNotWrittenOver) {
    const fs::path input = dir_ / "review.pdf";
    fs::copy_file(ANNOTIX_SAMPLE, input);
    // Kept in memory before the program starts, to compare with the file's bytes at the end.
    const std::string document = ReadText(input);
    auto program = Start({"csv", input.string(), "--gui", "--no-open", "--config-dir", (dir_ / "config").string()});
    const auto dialog = display_->WaitForWindow("Export Comments to CSV");
    ASSERT_TRUE(dialog) << program->Errors();
    ClickAt(*dialog, places_["pushButton_OK"]);
    ASSERT_TRUE(display_->WaitForWindow("Save As")) << program->Errors();
    // The document's own name, and Return again to replace it.
    display_->Key("a", {"Control_L"});
    // The typed name replaces the text selected by Ctrl+A; without the selection it would be mixed
    // with the proposed name.
    display_->Type("review.pdf");
    display_->Key("Return");
    // The second Return has to reach the question about replacing the file, so the screen is given
    // time to come to rest first.
    display_->Settle();
    display_->Key("Return");
    // The dialog says it cannot be written there.
    ASSERT_TRUE(display_->WaitForWindow("Annotix Editor")) << program->Errors();
    display_->Key("Return");
    ASSERT_TRUE(display_->WaitUntilGone("Annotix Editor"));
    ASSERT_TRUE(CancelOnceIdle(*dialog));
    EXPECT_EQ(program->Wait(), 9) << program->Errors();
    EXPECT_NE(program->Errors().find(input.string() + ": cannot be written: it is open as a document"),
              std::string::npos)
        << program->Errors();
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole PDF
    // files.
    EXPECT_TRUE(ReadText(input) == document) << "the open document was written over";
}

}  // namespace
}  // namespace gui_test
