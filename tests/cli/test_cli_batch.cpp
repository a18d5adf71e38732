// Many files at once: folders (and their folders with --recursive), one
// output per input named after it, one line per failed file, a summary
// line, the worst status; options wrong for all said once.
#include "cli_test.h"
#include "pdf_builder.h"

namespace {

using namespace clitest;

class Batch : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        fs::create_directories(dir_ / "in" / "sub");
        fs::copy_file(ANNOTIX_SAMPLE, dir_ / "in" / "review.pdf");
        fs::copy_file(ANNOTIX_SAMPLE, dir_ / "in" / "sub" / "again.pdf");
        Write("in/sub/broken.pdf", "%PDF-1.7\nnot really\n");
        Write("in/notes.txt", "not a PDF, not an input");
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(Batch, SummariesOfAFolderAndItsFolders) {
    const fs::path in = dir_ / "in", out = dir_ / "out";
    Outcome run = Annotix({"summarize", in.string(), "--recursive", "--output-dir", out.string(), "-j", "2"});
    EXPECT_EQ(run.status, 5) << run.err;  // the broken file's status: damaged
    EXPECT_TRUE(fs::is_regular_file(out / "Summary of Comments on review.pdf"));
    EXPECT_TRUE(fs::is_regular_file(out / "sub" / "Summary of Comments on again.pdf"));
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(out), fs::recursive_directory_iterator()), 3);
    EXPECT_EQ(ReadFile(out / "Summary of Comments on review.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(Count(run.err, "\n"), 2) << run.err;
    EXPECT_NE(run.err.find("annotix: " + (in / "sub" / "broken.pdf").string() + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("annotix: 2 of 3 files done, 1 failed\n"), std::string::npos) << run.err;

    // Without --recursive only the folder's own files.
    run = Annotix({"summarize", in.string(), "--output-dir", (dir_ / "flat").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "flat"), fs::directory_iterator()), 1);
}

TEST_F(Batch, CommentsOfSeveralFilesInTheirOrderOrOneFileEach) {
    const std::string one = Annotix({"comments", ANNOTIX_SAMPLE}).out;
    const fs::path a = dir_ / "in" / "review.pdf", b = dir_ / "in" / "sub" / "again.pdf";
    Outcome run = Annotix({"comments", a.string(), b.string(), a.string(), "-j", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, one + one + one);

    run = Annotix({"comments", "--format", "md", a.string(), b.string(), "--output-dir", (dir_ / "md").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(ReadFile(dir_ / "md" / "again.md"), Annotix({"comments", b.string(), "--format", "md"}).out);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "md" / "review.md"));

    // A password reaches every run (through the environment, not their command lines).
    const fs::path locked = dir_ / "locked.pdf";
    ASSERT_EQ(
        std::system(("qpdf --encrypt user owner 256 -- '" + std::string(ANNOTIX_SAMPLE) + "' '" + locked.string() + "'")
                        .c_str()),
        0);
    run = Annotix({"comments", "--password", "user", locked.string(), locked.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Annotix({"comments", locked.string(), locked.string()}).status, 6);

    run = Annotix({"csv", a.string(), b.string(), "--output-dir", (dir_ / "csv").string(), "--columns", "author"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir_ / "csv" / "again.csv").substr(0, 9),
              "\xEF\xBB\xBF"
              "Author");
}

TEST_F(Batch, WrongOptionsAreSaidOnceAndClashingOutputsRefused) {
    const fs::path a = dir_ / "in" / "review.pdf", b = dir_ / "in" / "sub" / "again.pdf";
    Outcome run =
        Annotix({"summarize", a.string(), b.string(), "--layout", "sideways", "--output-dir", (dir_ / "o").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Count(run.err, "--layout"), 1) << run.err;
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"comments", a.string(), b.string(), "-j", "0"},
                                                {"summarize", a.string(), b.string(), "-o", "x.pdf"},
                                                {"comments", a.string(), "-", "--jobs", "2"}})
        EXPECT_EQ(Annotix(bad).status, 2) << bad[3];

    // Two inputs of one name would write one output: the second is refused.
    fs::copy_file(a, dir_ / "in" / "sub" / "review.pdf");
    run = Annotix({"print-summary", a.string(), (dir_ / "in" / "sub" / "review.pdf").string(), "--output-dir",
                   (dir_ / "p").string()});
    EXPECT_EQ(run.status, 9) << run.err;
    EXPECT_NE(run.err.find("its output would replace that of"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "p" / "review comments.pdf"));
}

// What failed is said in the inputs' order, however the runs end: the
// first input takes longest (a large file without comments), the broken
// ones after it fail at once.
TEST_F(Batch, FailuresAreSaidInTheInputsOrder) {
    fixtures::PdfBuilder large;
    for (int i = 0; i < 20000; ++i) large.AddPage();
    const fs::path slow = dir_ / "in" / "a-slow.pdf";
    large.Write(slow);
    std::vector<std::string> words = {"summarize", slow.string()};
    for (int i = 0; i < 4; ++i) words.push_back(Write("in/broken" + std::to_string(i) + ".pdf", "%PDF-1.7\n").string());
    words.insert(words.end(), {"--output-dir", (dir_ / "out").string(), "-j", "5"});
    Outcome run = Annotix(words);
    EXPECT_EQ(run.status, 5) << run.err;
    std::vector<std::string> named;  // the files the lines name, in their order
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t end = line.find(".pdf: ");
        if (line.rfind("annotix: ", 0) == 0 && end != std::string::npos)
            named.push_back(fs::path(line.substr(9, end + 4 - 9)).stem().string());
    }
    EXPECT_EQ(named, (std::vector<std::string>{"a-slow", "broken0", "broken1", "broken2", "broken3"})) << run.err;
}

}  // namespace
