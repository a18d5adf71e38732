// annotix summarize end to end: the flags played in the module's "PDF
// Summary" dialog, the summary checked with the usual PDF tools.
#include <sys/stat.h>

#include "cli_test.h"

namespace {

using namespace clitest;

// Runs the command through the shell and returns its standard output only. The exit status is
// dropped and a command that cannot start gives an empty string, so a caller notices trouble only
// when the text it looks for is missing. Appending by count keeps zero bytes.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Single quotes keep a path with spaces, such as "Summary of Comments on review.pdf", one shell
// argument. The path itself must hold no single quote.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class SummarizeCommand : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        // The name matters: the tests expect "review.pdf" in the summary's title and in the
        // default output name.
        sample_ = dir_ / "review.pdf";
        fs::copy_file(ANNOTIX_SAMPLE, sample_);
    }
    // Checks what every summary must pass; returns pdftotext's text.
    std::string CheckPdf(const fs::path& pdf) {
        // std::system gives 0 only when the command ran and exited with 0. qpdf exits with another
        // status even for mere warnings, so those fail the check too.
        EXPECT_EQ(std::system(("qpdf --check " + Quoted(pdf) + " > /dev/null").c_str()), 0);
        EXPECT_EQ(std::system(("pdftoppm -r 20 -png " + Quoted(pdf) + " " + Quoted(dir_ / "page") + " 2>&1").c_str()),
                  0);
        // mutool puts the page number in place of %d. Its standard error goes to a file because
        // the text is judged as well as the exit status.
        EXPECT_EQ(std::system(("mutool draw -q -r 20 -o " + Quoted(dir_ / "m%d.png") + " " + Quoted(pdf) + " 2> " +
                               Quoted(dir_ / "mutool.err"))
                                  .c_str()),
                  0);
        // (This mutool warns that it was built without colour management; errors are what matter.)
        EXPECT_EQ(ReadFile(dir_ / "mutool.err").find("error"), std::string::npos) << ReadFile(dir_ / "mutool.err");
        return Capture("pdftotext " + Quoted(pdf) + " -");
    }
    fs::path sample_;
};

// The first run sets its choices by flags and the second gives none, so equal bytes show that the
// choices were remembered. They also require that nothing in the PDF depends on the output's name.
TEST_F(SummarizeCommand, ChoicesMadeOnceAreTheNextRunsChoices) {
    const fs::path first = dir_ / "s.pdf", second = dir_ / "again.pdf";
    Outcome run = Annotix({"summarize", sample_.string(), "-o", first.string(), "--layout", "connectors-single",
                           "--paper", "a4", "--line-color", "#ff0000"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = CheckPdf(first);
    EXPECT_NE(text.find("Summary of comments: review.pdf"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Ann Lee"), std::string::npos);
    // Single pages of A4 turned to landscape width: the source page and its comments side by side.
    const std::string info = Capture("pdfinfo " + Quoted(first));
    // Upright A4 is 595 x 842 points, and two widths side by side make 2 * 595 = 1190. The run of
    // spaces is pdfinfo's column alignment and has to match exactly.
    EXPECT_NE(info.find("Page size:       1190 x 842 pts"), std::string::npos) << info;
    // Connector lines are stroked in red.
    const std::string qdf = Capture("qpdf --qdf --object-streams=disable " + Quoted(first) + " -");
    EXPECT_NE(qdf.find("1 0 0 RG"), std::string::npos);

    run = Annotix({"summarize", sample_.string(), "-o", second.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(first), ReadFile(second)) << "the second run did not take the remembered choices";
}

TEST_F(SummarizeCommand, DefaultsNameStandardOutputAndTheFirstUseChoices) {
    // The remembered choice is connectors-single; --defaults runs the first-use layout (numbers on
    // separate pages, Letter) and leaves the remembered choices alone.
    ASSERT_EQ(
        Annotix({"summarize", sample_.string(), "-o", (dir_ / "one.pdf").string(), "--layout", "connectors-single"})
            .status,
        0);
    // Without -o the summary lands in the current folder, so the test moves into dir_. It moves
    // back before the assertion, because a failed ASSERT returns at once and would leave the
    // process there.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    Outcome run = Annotix({"summarize", sample_.string(), "--defaults"});
    fs::current_path(before);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path named = dir_ / "Summary of Comments on review.pdf";
    ASSERT_TRUE(fs::exists(named));
    // Letter is 8.5 x 11 inches; at 72 points to the inch that is 612 x 792.
    EXPECT_NE(Capture("pdfinfo " + Quoted(named)).find("612 x 792 pts"), std::string::npos);
    CheckPdf(named);

    // With neither choice flags nor --defaults, this run shows what is remembered now; one.pdf was
    // made before the --defaults run.
    run = Annotix({"summarize", sample_.string(), "-o", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 5), "%PDF-");
    EXPECT_EQ(run.out, ReadFile(dir_ / "one.pdf")) << "--defaults changed the remembered choices";
}

// The summary the module saved is moved into place, or copied when the
// target is on another file system; the bytes are those of standard output.
TEST_F(SummarizeCommand, TheSavedSummaryIsMovedOrCopiedWhole) {
    Outcome piped = Annotix({"summarize", sample_.string(), "-o", "-"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    ASSERT_EQ(piped.out.substr(0, 5), "%PDF-");

    std::vector<fs::path> folders = {dir_};
    std::string shm = "/dev/shm/annotix-cli-test-XXXXXX";
    // mkdtemp fills in the X's in shm itself. /dev/shm is usually a file system of its own, where
    // a rename from dir_ cannot work and the summary has to be copied. Where it is unavailable,
    // only dir_ is tested.
    if (fs::is_directory("/dev/shm") && mkdtemp(shm.data())) folders.push_back(shm);
    // Temporary files are directed into dir_, so the first pass's recursive walk also finds a
    // summary left behind there.
    env_ = {"TMPDIR=" + dir_.string(), "XDG_RUNTIME_DIR="};
    // Child processes inherit the mask: 0666 without 022 is the 0644 expected below, so a summary
    // that kept a private temporary file's mode would be caught.
    const mode_t mask = umask(022);
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.string());
        const fs::path target = folder / "out.pdf";
        std::ofstream(target) << "an older file";
        Outcome run = Annotix({"summarize", sample_.string(), "-o", target.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(target), piped.out);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
        // Nothing is left beside the target or in the module's folder.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".pdf") {
                EXPECT_TRUE(entry.path() == target || entry.path() == sample_) << entry.path();
            }
        }

        // A file cannot take the place of a folder, so this run has to fail and name the target.
        fs::create_directory(folder / "taken.pdf");
        run = Annotix({"summarize", sample_.string(), "-o", (folder / "taken.pdf").string()});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("taken.pdf"), std::string::npos) << run.err;
    }
    umask(mask);
    // With a single entry, back() is dir_ itself, which must not be removed here.
    if (folders.size() > 1) fs::remove_all(folders.back());
}

// An opacity of 250 becomes 100, and page 99 becomes the sample's last page, 5. That leaves 4
// source pages and 4 pages of comments, 8 in all.
TEST_F(SummarizeCommand, NumbersTheDialogClampsAreClampedAsItDoes) {
    Outcome run = Annotix({"summarize", sample_.string(), "-o", (dir_ / "c.pdf").string(), "--layout",
                           "connectors-separate", "--line-opacity", "250", "--pages", "2-99"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prefs = ReadFile(dir_ / "config" / "preferences.ini");
    EXPECT_NE(prefs.find("LineOpacity=100"), std::string::npos) << prefs;
    // The 2 is the page mode, not the first page: the range 1-4 in the German test stores the same
    // value.
    EXPECT_NE(prefs.find("IncludePages=2"), std::string::npos) << prefs;
    // Pages 2 to 5 of the sample, each with its page of comments.
    EXPECT_NE(Capture("pdfinfo " + Quoted(dir_ / "c.pdf")).find("Pages:           8"), std::string::npos);
}

TEST_F(SummarizeCommand, NoCommentsInTheRangeIsTheDialogsMessage) {
    Outcome run = Annotix({"summarize", sample_.string(), "--pages", "4-4", "-o", (dir_ / "none.pdf").string()});
    // Status 8 sets this outcome apart from the 2 that a refused flag gives.
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("No comments were found in the selected page range."), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "none.pdf"));
}

// A German interface takes every flag with its English value, and a comment
// type also by the name its German list shows; what is made and remembered
// is what the English names give.
TEST_F(SummarizeCommand, AGermanInterfaceTakesEveryFlag) {
    // Both runs append these flags, so they differ only in how German is selected and in which
    // language names the comment type.
    const std::vector<std::string> choices = {"--layout",    "comments-only", "--paper",      "b5 (iso)",
                                              "--font-size", "large",         "--sort",       "author",
                                              "--pages",     "1-4",           "--empty-pages"};
    std::vector<std::string> german = {"--lang", "de",          "summarize", sample_.string(),
                                       "--type", "Hervorheben", "-o",        (dir_ / "de.pdf").string()};
    german.insert(german.end(), choices.begin(), choices.end());
    Outcome run = Annotix(german);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prefs = ReadFile(dir_ / "config" / "preferences.ini");
    for (const char* stored :
         {"Layout=2", "CommentType=8", "PageSize=34", "FontSize=2", "SortBy=0", "IncludePages=2", "PagesNoComments=1"})
        EXPECT_NE(prefs.find(stored), std::string::npos) << stored << "\n" << prefs;
    EXPECT_NE(CheckPdf(dir_ / "de.pdf").find("Kommentarübersicht"), std::string::npos);

    // From here the environment selects German instead of --lang, for the last run too, whose
    // error must still list the English type names.
    env_.push_back("LANG=de_DE.UTF-8");
    env_.push_back("LC_ALL=de_DE.UTF-8");
    std::vector<std::string> english = {"summarize", sample_.string(),          "--type", "highlight",
                                        "-o",        (dir_ / "en.pdf").string()};
    english.insert(english.end(), choices.begin(), choices.end());
    run = Annotix(english);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir_ / "de.pdf"), ReadFile(dir_ / "en.pdf"));

    run = Annotix({"summarize", sample_.string(), "--type", "Kringel", "-o", (dir_ / "x.pdf").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--type takes one of all, Text, FreeText"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
}

TEST_F(SummarizeCommand, FlagValuesAreCheckedBeforeTheDialogRuns) {
    // Each pair holds the flags and the flag name the error must mention. An opacity of -5 is
    // refused here, whereas 250 is clamped in the test above.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--layout", "grid"}, "--layout"},
        {{"--type", "bogus"}, "--type"},
        {{"--paper", "A11"}, "--paper"},
        {{"--font-size", "huge"}, "--font-size"},
        {{"--sort", "size"}, "--sort"},
        {{"--pages", "3-"}, "--pages"},
        {{"--line-color", "red"}, "--line-color"},
        {{"--line-color", "#12345"}, "--line-color"},
        {{"--line-opacity", "-5"}, "--line-opacity"},
        {{"--line-opacity", "half"}, "--line-opacity"},
        {{"--empty-pages", "--no-empty-pages"}, "--empty-pages"},
    };
    for (const auto& [flags, named] : cases) {
        std::vector<std::string> args = {"summarize", sample_.string(), "-o", (dir_ / "x.pdf").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        Outcome run = Annotix(args);
        EXPECT_EQ(run.status, 2) << flags[0] << " " << flags[1];
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    }
    // The cases share one output path, so a single look after the loop covers them.
    EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
}

}  // namespace
