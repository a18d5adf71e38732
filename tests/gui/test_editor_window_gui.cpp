// annotix open: the editor's window with the module's ribbon buttons, used
// with the mouse and keyboard alone to make a CSV file and a summary.
#include <cstdlib>
#include <fstream>

#include "gui_test.h"

namespace gui_test {
namespace {

// The window is 640 by 360; the review category's buttons are 92 by 72,
// from 12 pixels in and 36 down, 6 apart.
constexpr int kButtonX[] = {58, 156};
constexpr int kButtonY = 72;

class EditorWindowGui : public GuiTest {
protected:
    // A file opener that notes what it was asked to open.
    void InstallOpener() {
        fs::create_directories(dir_ / "bin");
        std::ofstream(dir_ / "bin" / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (dir_ / "opened").string() << "'\n";
        fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    }
};

TEST_F(EditorWindowGui, ACsvFileAndASummaryFromTheRibbon) {
    InstallOpener();
    const fs::path input = dir_ / "review.pdf";
    fs::copy_file(ANNOTIX_SAMPLE, input);
    auto program =
        Start({"open", input.string(), "--config-dir", (dir_ / "config").string()}, {"SOURCE_DATE_EPOCH=1700000000"});
    const auto window = display_->WaitForWindow("review.pdf - Annotix Editor");
    ASSERT_TRUE(window) << program->Errors();
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 360);
    // The document's path is part of the window; the picture is taken of the rest.
    ExpectLooksLike(display_->Capture({window->x, window->y, window->width, 210}), "editor_window");
    Document(display_->Capture(*window), "editor_window_full");

    // CSV Summary: the dialog, OK with the keyboard, the file dialog's proposal taken.
    display_->Click(window->x + kButtonX[1], window->y + kButtonY);
    const auto csvDialog = display_->WaitForWindow("Export Comments to CSV");
    ASSERT_TRUE(csvDialog) << program->Errors();
    display_->Key("Return");
    ASSERT_TRUE(display_->WaitForWindow("Save As")) << program->Errors();
    display_->Key("Return");
    ASSERT_TRUE(display_->WaitUntilGone("Save As"));
    // The export runs before the dialog ends; the window takes no clicks
    // meanwhile. Its last step opens the file it wrote (the dialog opens its
    // file after exporting unless told otherwise): once the opener has been
    // asked, the file is complete.
    ASSERT_TRUE(display_->WaitUntilGone("Export Comments to CSV"));
    const fs::path csv = dir_ / "review.csv";
    ASSERT_TRUE(WaitForText(dir_ / "opened", csv.string() + "\n")) << ReadText(dir_ / "opened") << program->Errors();
    // What the dialog's first-use choices give on the command line.
    const fs::path expected = dir_ / "cli" / "expected.csv";
    Program cli({"csv", input.string(), "--defaults", "-o", expected.string(), "--config-dir",
                 (dir_ / "cli" / "config").string()},
                dir_ / "cli", display_->Name());
    EXPECT_EQ(cli.Wait(), 0) << cli.Errors();
    EXPECT_NE(ReadText(csv).find("Ann Lee"), std::string::npos);
    EXPECT_EQ(ReadText(csv), ReadText(expected));
    display_->Settle();

    // PDF Summary: its dialog, OK; the summary is written and opened.
    display_->Click(window->x + kButtonX[0], window->y + kButtonY);
    const auto summaryDialog = display_->WaitForWindow("PDF Summary");
    ASSERT_TRUE(summaryDialog) << program->Errors();
    display_->Key("Return");
    ASSERT_TRUE(display_->WaitUntilGone("PDF Summary"));
    const fs::path summary = dir_ / "Summary of Comments on review.pdf";
    // The summary's run ends by opening it.
    EXPECT_TRUE(WaitForText(dir_ / "opened", csv.string() + "\n" + summary.string() + "\n"))
        << ReadText(dir_ / "opened") << program->Errors();
    // What the dialog's first-use choices give on the command line.
    const fs::path expectedPdf = dir_ / "cli" / "expected.pdf";
    Program cliSummary({"summarize", input.string(), "--defaults", "-o", expectedPdf.string(), "--config-dir",
                        (dir_ / "cli" / "config").string()},
                       dir_ / "cli", display_->Name(), {"SOURCE_DATE_EPOCH=1700000000"});
    EXPECT_EQ(cliSummary.Wait(), 0) << cliSummary.Errors();
    EXPECT_TRUE(ReadText(summary) == ReadText(expectedPdf)) << "the window's summary differs from summarize's";
    display_->Settle();

    // Again: the window's document is summarised once more (not the summary
    // the first run opened), and the first summary keeps its name and bytes.
    display_->Click(window->x + kButtonX[0], window->y + kButtonY);
    ASSERT_TRUE(display_->WaitForWindow("PDF Summary")) << program->Errors();
    display_->Key("Return");
    const fs::path second = dir_ / "Summary of Comments on review(1).pdf";
    EXPECT_TRUE(WaitForText(dir_ / "opened", csv.string() + "\n" + summary.string() + "\n" + second.string() + "\n"))
        << ReadText(dir_ / "opened") << program->Errors();
    EXPECT_TRUE(ReadText(second) == ReadText(expectedPdf)) << "the second summary differs from the first";
    EXPECT_TRUE(ReadText(summary) == ReadText(expectedPdf)) << "the first summary was changed";

    // Closing the window ends the editor.
    display_->Key("F4", {"Alt_L"});
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
}

TEST_F(EditorWindowGui, TheWindowGoesOnWhileTheViewerIsOpen) {
    // A viewer that stays open until the test lets it go, as xdg-open runs
    // one where the desktop has no launcher of its own.
    fs::create_directories(dir_ / "bin");
    const fs::path opened = dir_ / "opened", closed = dir_ / "closed";
    std::ofstream(dir_ / "bin" / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\nn=0\nwhile [ ! -e '" << closed.string()
        << "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n";
    fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    const fs::path input = dir_ / "review.pdf";
    fs::copy_file(ANNOTIX_SAMPLE, input);
    auto program = Start({"open", input.string(), "--config-dir", (dir_ / "config").string()});
    const auto window = display_->WaitForWindow("review.pdf - Annotix Editor");
    ASSERT_TRUE(window) << program->Errors();
    display_->Click(window->x + kButtonX[0], window->y + kButtonY);
    ASSERT_TRUE(display_->WaitForWindow("PDF Summary")) << program->Errors();
    display_->Key("Return");
    const fs::path summary = dir_ / "Summary of Comments on review.pdf";
    ASSERT_TRUE(WaitForText(opened, summary.string() + "\n")) << program->Errors();
    // The viewer is still open: the window takes the next command.
    display_->Settle();
    display_->Click(window->x + kButtonX[1], window->y + kButtonY);
    EXPECT_TRUE(display_->WaitForWindow("Export Comments to CSV")) << program->Errors();
    std::ofstream(closed) << "";
    display_->Key("Escape");
    ASSERT_TRUE(display_->WaitUntilGone("Export Comments to CSV"));
    display_->Key("F4", {"Alt_L"});
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
}

TEST_F(EditorWindowGui, TheOlderRibbonHasOneButton) {
    // A backslash is a character of the name here, and shown as one.
    const fs::path input = dir_ / "old\\ribbon.pdf";
    fs::copy_file(ANNOTIX_SAMPLE, input);
    auto program = Start({"open", input.string(), "--old-ribbon", "--config-dir", (dir_ / "config").string()});
    const auto window = display_->WaitForWindow("old\\ribbon.pdf - Annotix Editor");
    ASSERT_TRUE(window) << program->Errors();
    ExpectLooksLike(display_->Capture({window->x, window->y, window->width, 140}), "editor_window_old_ribbon");
    display_->Key("Return");
    ASSERT_TRUE(display_->WaitForWindow("PDF Summary")) << program->Errors();
    display_->Key("Escape");
    ASSERT_TRUE(display_->WaitUntilGone("PDF Summary"));
    display_->Key("F4", {"Alt_L"});
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
}

TEST_F(EditorWindowGui, ADocumentThatForbidsExtractingGreysTheButtons) {
    const fs::path locked = dir_ / "locked.pdf";
    ASSERT_EQ(
        std::system(
            ("qpdf --encrypt '' owner 256 --extract=n -- '" ANNOTIX_SAMPLE "' '" + locked.string() + "'").c_str()),
        0);
    auto program = Start({"open", locked.string(), "--config-dir", (dir_ / "config").string()});
    const auto window = display_->WaitForWindow("locked.pdf - Annotix Editor");
    ASSERT_TRUE(window) << program->Errors();
    ExpectLooksLike(display_->Capture({window->x, window->y, window->width, 140}), "editor_window_disabled");
    display_->Click(window->x + kButtonX[0], window->y + kButtonY);
    display_->Key("Return");
    EXPECT_FALSE(display_->WaitForWindow("PDF Summary", 1000));
    display_->Key("F4", {"Alt_L"});
    EXPECT_EQ(program->Wait(), 0) << program->Errors();
}

}  // namespace
}  // namespace gui_test
