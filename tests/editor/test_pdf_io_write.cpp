// Writing made documents both ways: through the editor's writer of made
// documents and through qpdf's writer (the reference). The summaries of the
// sample and of the real files of the corpus, in every layout and as the
// editor prints them, are made both ways by the command; both must read
// back in qpdf without a warning and give the same objects.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include "cli_test.h"
#include "pdf_listing.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

// The arguments after the source file.
const std::vector<std::vector<std::string>> kSummaries = {
    {"summarize", "--defaults", "--layout", "connectors-separate"},
    {"summarize", "--defaults", "--layout", "connectors-single"},
    {"summarize", "--defaults", "--layout", "numbers-separate"},
    {"summarize", "--defaults", "--layout", "numbers-single"},
    {"summarize", "--defaults", "--layout", "comments-only"},
    {"print-summary"},
};

struct ReadBack {
    std::vector<std::string> objects;
    std::vector<std::string> warnings;
};

ReadBack ReadWithQpdf(const fs::path& file) {
    ReadBack r;
    QPDF q;
    q.setSuppressWarnings(true);
    try {
        q.processFile(file.c_str());
        r.objects = fixtures::ListObjects(q, fixtures::Listing::Written);
    } catch (const std::exception& e) {
        r.warnings.push_back(std::string("thrown: ") + e.what());
    }
    for (const QPDFExc& w : q.getWarnings()) r.warnings.push_back(w.what());
    return r;
}

// The sample and every file of the corpus, when it is there.
std::vector<fs::path> Sources() {
    std::vector<fs::path> files;
    const fs::path corpus = ANNOTIX_CORPUS_DIR;
    if (fs::is_directory(corpus))
        for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
            if (entry.path().extension() == ".pdf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    files.insert(files.begin(), ANNOTIX_SAMPLE);
    return files;
}

std::string TestName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class WriteBothWays : public clitest::Cli, public testing::WithParamInterface<fs::path> {
protected:
    // The summary of `source` made by the command, written the way `io`
    // names; from a fresh configuration, so that the runs choose alike.
    clitest::Outcome Make(const fs::path& source, const std::vector<std::string>& how, const std::string& io,
                          const fs::path& out) {
        fs::remove_all(dir_ / "config");
        env_ = {"SOURCE_DATE_EPOCH=1700000000", "ANNOTIX_PDF_IO=" + io};
        std::vector<std::string> args = {how[0], source.string()};
        args.insert(args.end(), how.begin() + 1, how.end());
        args.insert(args.end(), {"-o", out.string()});
        return Annotix(args);
    }
};

TEST_P(WriteBothWays, SummariesGiveTheSameObjects) {
    const fs::path& source = GetParam();
    int compared = 0;
    for (const std::vector<std::string>& how : kSummaries) {
        SCOPED_TRACE(how.back());
        const fs::path accelerated = dir_ / "accelerated.pdf", reference = dir_ / "reference.pdf";
        const clitest::Outcome a = Make(source, how, "accelerated", accelerated);
        const clitest::Outcome r = Make(source, how, "reference", reference);
        // A file that makes no summary (its permissions forbid it) makes
        // none either way.
        EXPECT_EQ(a.status, r.status) << a.err << r.err;
        EXPECT_EQ(a.err, r.err);
        if (a.status != 0 || r.status != 0) continue;
        // The reference writes every stream on its own and compresses it.
        EXPECT_NE(clitest::ReadFile(accelerated), clitest::ReadFile(reference)) << "the reference was not used";
        const ReadBack first = ReadWithQpdf(accelerated), second = ReadWithQpdf(reference);
        EXPECT_EQ(first.warnings, std::vector<std::string>());
        EXPECT_EQ(second.warnings, std::vector<std::string>());
        const std::string difference = fixtures::FirstDifference(first.objects, second.objects);
        EXPECT_TRUE(difference.empty()) << difference;
        ++compared;
    }
    if (source == ANNOTIX_SAMPLE) {
        EXPECT_EQ(compared, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WriteBothWays, testing::ValuesIn(Sources()), TestName);

TEST(WriteBothWaysCorpus, IsBesideTheRepository) {
    if (!fs::is_directory(ANNOTIX_CORPUS_DIR)) GTEST_SKIP() << "no corpus of real files at " << ANNOTIX_CORPUS_DIR;
}

}  // namespace
}  // namespace editor_test
