// Entry 0 of the module's table: the summary for printing, in the module's
// temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "annotix/extension_hft.h"
#include "pdf/pdf_handles.h"
#include "summary_b_test.h"

namespace summary_b_test {
namespace {

namespace fs = std::filesystem;
using fixtures::PdfBuilder;

// Calls the print function through the module's table, as a caller with only the table would.
// Print hands it a document and a marked buffer, and Result keeps the status, the length and the
// whole buffer, so the tests can see both what was written and what was left alone.
class PrintEntry : public SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        editor::HftTable* table = App().Hfts().Find("extension HFT", 1);
        ASSERT_NE(table, nullptr);
        // The cast is unchecked: entry 0 must have exactly this signature, and the compiler cannot
        // tell if it does not.
        print_ = reinterpret_cast<PrintCommentSummaryProc>(table->Get(0));
        ASSERT_NE(print_, nullptr);
    }

    // Only the middle page has comments, so the summary has to deal with pages without any on both
    // sides.
    PDDoc ThreePagesCommentsOnSecond() {
        PdfBuilder b;
        b.AddPage();
        b.AddPage({b.Add("<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /T (Ann) "
                         "/Contents (Check the totals) >>"),
                   b.Add("<< /Type /Annot /Subtype /Square /Rect [100 100 300 200] /T (Bob) "
                         "/Contents (Square remark) >>")});
        b.AddPage();
        return Open(b);
    }

    struct Result {
        // A value that none of the tests expects, so a status that was never set cannot pass for a
        // result.
        uint32_t status = 99;
        uint32_t length = 0;
        std::u16string buffer;  // the whole buffer afterwards
        // Meaningful only after status 1, when length covers the path. Backslashes become slashes
        // so that the host's file functions can open it.
        fs::path file() const {
            std::u16string path = buffer.substr(0, length);
            for (char16_t& c : path)
                if (c == u'\\') c = u'/';
            return fs::path(path);
        }
    };
    Result Print(PDDoc doc, uint32_t capacity = 1024) {
        Result r;
        // The buffer is 1024 units long whatever capacity is claimed, so a write beyond the
        // claimed size still lands in it and shows as a changed #. Capacity must therefore not
        // exceed 1024.
        r.buffer.assign(1024, u'#');
        r.length = capacity;
        r.status = print_(doc, r.buffer.data(), &r.length);
        return r;
    }

    PrintCommentSummaryProc print_ = nullptr;
};

TEST_F(PrintEntry, WritesTheSummaryAndReportsItsPath) {
    PDDoc doc = ThreePagesCommentsOnSecond();
    Result r = Print(doc);
    ASSERT_EQ(r.status, 1u);
    // The backslash, the 12 letters of the name and the 4 characters of the extension make 17.
    EXPECT_EQ(r.buffer.substr(r.length - 17, 17), u"\\AnnotixPrint.pdf");
    EXPECT_EQ(r.buffer[r.length], u'#') << "no terminating zero is written";
    ASSERT_TRUE(fs::is_regular_file(r.file()));
    std::string text;
    const fs::path copy = TempDir() / "copy.pdf";
    fs::copy_file(r.file(), copy);
    EXPECT_EQ(Shell("pdftotext '" + copy.string() + "' -", &text), 0) << text;
    EXPECT_NE(text.find("Check the totals"), std::string::npos) << text;
    EXPECT_NE(text.find("Square remark"), std::string::npos) << text;
    EXPECT_EQ(Shell("qpdf --check '" + copy.string() + "'", &text), 0) << text;

    // An earlier file that can be deleted is replaced.
    Result again = Print(doc);
    ASSERT_EQ(again.status, 1u);
    // The second run must reuse the plain name and not move on to a numbered one.
    EXPECT_EQ(again.file(), r.file());
}

TEST_F(PrintEntry, TakesTheNextNumberWhileAFileCannotBeDeleted) {
    PDDoc doc = ThreePagesCommentsOnSecond();
    Result first = Print(doc);
    ASSERT_EQ(first.status, 1u);
    const fs::path folder = first.file().parent_path();
    // A folder with a file in it cannot be removed by a plain delete, so it plays the file that is
    // held. With the plain name and 0 both taken, the next name to try ends in 1.
    for (const char* name : {"AnnotixPrint.pdf", "AnnotixPrint0.pdf"}) {
        fs::remove(folder / name);
        fs::create_directory(folder / name);
        std::ofstream(folder / name / "held") << "x";
    }
    Result r = Print(doc);
    ASSERT_EQ(r.status, 1u);
    EXPECT_EQ(r.file(), folder / "AnnotixPrint1.pdf");
    EXPECT_TRUE(fs::is_regular_file(r.file()));
}

TEST_F(PrintEntry, NoCommentsOrTooSmallABufferWriteNothing) {
    PdfBuilder b;
    // A popup alone does not count as a comment, so the status is 0 and neither the length nor the
    // buffer changes.
    b.AddPage({b.Add("<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>")});
    b.AddPage();
    Result none = Print(Open(b));
    EXPECT_EQ(none.status, 0u);
    EXPECT_EQ(none.length, 1024u);
    EXPECT_EQ(none.buffer, std::u16string(1024, u'#'));

    PDDoc doc = ThreePagesCommentsOnSecond();
    Result full = Print(doc);
    ASSERT_EQ(full.status, 1u);
    const fs::path file = full.file();
    // Removed so that the checks in the loop can tell whether a failed call left a new file.
    fs::remove(file);
    // No room, too little room, and one unit short of the path. Each gives status 2 and leaves the
    // length as passed in, so the caller does not learn the size needed.
    for (uint32_t capacity : {0u, 5u, full.length - 1}) {
        Result small = Print(doc, capacity);
        EXPECT_EQ(small.status, 2u) << capacity;
        EXPECT_EQ(small.length, capacity);
        EXPECT_EQ(small.buffer, std::u16string(1024, u'#')) << capacity;
        EXPECT_FALSE(fs::exists(file)) << "an unreported file is not left behind";
    }
    // The exact length is enough, because no terminating zero needs room.
    Result exact = Print(doc, full.length);
    EXPECT_EQ(exact.status, 1u);
    EXPECT_EQ(exact.length, full.length);
}

}  // namespace
}  // namespace summary_b_test
