// annotix print-summary as people run it, on the sample review document.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "summary_b_test.h"

namespace summary_b_test {
namespace {

namespace fs = std::filesystem;

class PrintCommand : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and dir_ can be set only afterwards. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "annotix-print-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // The error_code overload reports a failed removal without throwing, so cleaning up cannot
    // fail a test.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Runs inside the temporary directory, so the relative config directory and any default output
    // file land there and go away with it. The arguments reach the shell as they are: callers
    // quote paths themselves, and input paths must still hold after the cd.
    int Annotix(const std::string& arguments, std::string* output = nullptr) {
        return Shell("cd '" + dir_.string() + "' && '" ANNOTIX_BIN "' --config-dir config " + arguments, output);
    }
    fs::path dir_;
};

TEST_F(PrintCommand, SummaryOfTheSampleChecksRendersAndHoldsTheComments) {
    std::string output;
    ASSERT_EQ(Annotix("print-summary '" ANNOTIX_SAMPLE "'", &output), 0) << output;
    // Without -o the command chooses this name itself; the space in it is why the path is quoted
    // for each tool below.
    const fs::path file = dir_ / "review comments.pdf";
    ASSERT_TRUE(fs::is_regular_file(file)) << output;
    const std::string quoted = "'" + file.string() + "'";
    EXPECT_EQ(Shell("qpdf --check " + quoted, &output), 0) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_EQ(Shell("pdftoppm -r 30 " + quoted + " '" + (dir_ / "p").string() + "'", &output), 0) << output;
    // A renderer can complain and still exit with 0, so its output is searched as well. "rror"
    // matches both "Error" and "error".
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    EXPECT_EQ(Shell("mutool draw -q -r 30 -o '" + (dir_ / "m%d.png").string() + "' " + quoted, &output), 0) << output;
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    EXPECT_EQ(Shell("pdftotext " + quoted + " -", &output), 0);
    for (const char* text : {"Which supplier? Please name them here.", "Two weeks is optimistic.",
                             "Keep the date fixed.", "Ann Lee", "Bob Stone"})
        EXPECT_NE(output.find(text), std::string::npos) << text;

    // With "-o -" the PDF goes to standard output. It must start with the header, so no message
    // may come before it, and its length must equal that of the file written earlier; the contents
    // are not compared.
    std::string bytes;
    ASSERT_EQ(Annotix("print-summary -o - '" ANNOTIX_SAMPLE "'", &bytes), 0);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    std::ifstream in(file, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(bytes.size(), written.str().size());
}

TEST_F(PrintCommand, FailuresWriteNothing) {
    // One blank page without annotations. The unnamed stream is closed at the end of the
    // statement, so the file is complete before the command reads it.
    std::ofstream(dir_ / "plain.pdf") << "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
                                         "trailer << /Root 1 0 R >>\n%%EOF\n";
    std::string output;
    // Status 8 answers a document with nothing to summarise, and 2 answers a request that cannot
    // be carried out as given: an output that is also the input, or no input at all.
    EXPECT_EQ(Annotix("print-summary plain.pdf -o out.pdf", &output), 8) << output;
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
    EXPECT_EQ(Annotix("print-summary plain.pdf -o plain.pdf", &output), 2) << output;
    EXPECT_EQ(Annotix("print-summary", &output), 2) << output;
    EXPECT_EQ(Annotix("--help", &output), 0);
    EXPECT_NE(output.find("print-summary FILE.pdf"), std::string::npos);
    EXPECT_NE(output.find("  8 "), std::string::npos);
    EXPECT_NE(output.find("  10 "), std::string::npos);
    // Looks for leftovers whose names contain ".out.pdf.", so a failed run must not leave a partly
    // written file beside the target either.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".out.pdf."), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace summary_b_test
