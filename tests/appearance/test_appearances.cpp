// Annotations without an appearance, one of each kind a viewer draws from
// its geometry: the page form of a summary must look as poppler and MuPDF
// draw the source page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_test.h"
#include "pdf_builder.h"
#include "pixel_compare.h"

namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The entries are pasted into a dictionary that already gets /F and /T from the test,
// so a case should not bring those itself.
struct KindCase {
    const char* name;
    const char* annotation;  // entries after /Type /Annot
    const char* page = "";   // more entries of the page
};

// Not here: /RD of squares and circles and the callout lines of free text,
// which neither viewer draws when it makes an appearance itself.

// Page text, so that the page form is not only the annotation.
constexpr const char* kPageText = "BT /F1 12 Tf 72 720 Td (A line of text on the page) Tj ET";

// Each row becomes one test, and none has an /AP, so the appearance has to come from the geometry.
// Quadrilaterals are mostly given as upper left, upper right, lower left, lower right;
// HighlightCounterClockwise instead goes round the corners, to cover that order too. Highlight has
// two of them: a full line from x 100 to 300 between y 620 and 640, and a shorter one below that
// ends at x 250.
const KindCase kKinds[] = {
    {"Highlight",
     "/Subtype /Highlight /Rect [100 600 300 640] /C [1 1 0] "
     "/QuadPoints [100 640 300 640 100 620 300 620 100 620 250 620 100 600 250 600]"},
    {"HighlightCounterClockwise",
     "/Subtype /Highlight /Rect [100 600 300 640] /C [0 1 1] /CA 0.5 "
     "/QuadPoints [100 600 300 600 300 640 100 640]"},
    {"HighlightOnATurnedPage",
     "/Subtype /Highlight /Rect [100 600 300 640] /C [1 0.5 0] "
     "/QuadPoints [100 640 300 640 100 620 300 620]",
     "/Rotate 90"},
    {"Underline",
     "/Subtype /Underline /Rect [100 600 300 640] /C [0 0 1] /QuadPoints [100 640 300 640 100 620 300 620]"},
    {"StrikeOut",
     "/Subtype /StrikeOut /Rect [100 600 300 640] /C [1 0 0] /QuadPoints [100 640 300 640 100 620 300 620]"},
    {"Squiggly",
     "/Subtype /Squiggly /Rect [100 600 300 640] /C [0 0.5 0] /QuadPoints [100 640 300 640 100 620 300 620]"},
    {"Square", "/Subtype /Square /Rect [100 500 300 640] /C [1 0 0] /IC [0 0 1] /BS << /W 3 >>"},
    {"SquareDashed", "/Subtype /Square /Rect [100 500 300 640] /C [0 0 0] /BS << /W 2 /S /D /D [6 3] >>"},
    {"Circle", "/Subtype /Circle /Rect [100 500 300 640] /C [1 0 0] /IC [1 1 0] /BS << /W 3 >>"},
    {"Line", "/Subtype /Line /Rect [90 490 310 660] /L [100 500 300 640] /C [1 0 0] /BS << /W 2 >>"},
    {"LineClosedArrowCircle",
     "/Subtype /Line /Rect [90 490 310 660] /L [100 500 300 640] /C [1 0 0] /IC [0 0 1] "
     "/LE [/ClosedArrow /Circle] /BS << /W 2 >>"},
    {"LineOpenArrowSquare",
     "/Subtype /Line /Rect [90 490 310 660] /L [100 500 300 640] /C [0 0 1] "
     "/LE [/OpenArrow /Square] /BS << /W 1 >>"},
    {"LineDiamondButt",
     "/Subtype /Line /Rect [90 490 310 660] /L [100 500 300 640] /C [0 0 1] "
     "/LE [/Diamond /Butt] /BS << /W 1 >>"},
    {"LineReversedArrowsSlash",
     "/Subtype /Line /Rect [90 490 310 660] /L [100 500 300 640] /C [0 0 1] "
     "/LE [/RClosedArrow /Slash] /BS << /W 1 >>"},
    {"LineWithLeaders",
     "/Subtype /Line /Rect [90 490 310 560] /L [100 500 300 500] /C [0 0 1] /LL 20 /LLE 5 "
     "/BS << /W 1 >>"},
    {"Polygon",
     "/Subtype /Polygon /Rect [90 490 310 660] /Vertices [100 500 300 500 200 640] /C [0 0 1] "
     "/IC [1 1 0] /BS << /W 2 >>"},
    {"PolyLine",
     "/Subtype /PolyLine /Rect [90 490 310 660] /Vertices [100 500 300 500 200 640] /C [0 0 1] "
     "/BS << /W 2 >>"},
    {"Ink",
     "/Subtype /Ink /Rect [90 490 310 660] /InkList [[100 500 150 600 200 520 300 640] [120 620 140 630]] "
     "/C [0 0 1] /BS << /W 4 >>"},
    {"InkOutsideItsRect",
     "/Subtype /Ink /Rect [10 10 30 30] /InkList [[100 500 150 600 200 520 300 640]] "
     "/C [1 0 0] /BS << /W 3 >>"},
    {"TextComment", "/Subtype /Text /Rect [100 600 120 620] /Name /Comment /C [1 1 0]"},
    {"TextNote", "/Subtype /Text /Rect [100 600 120 620] /C [1 1 0]"},
    {"TextInAWideRectangle", "/Subtype /Text /Rect [100 600 300 620] /Name /Comment /C [1 1 0]"},
    {"TextKey", "/Subtype /Text /Rect [100 600 120 620] /Name /Key /C [1 0.8 0]"},
    {"TextHelp", "/Subtype /Text /Rect [100 600 120 620] /Name /Help /C [0 1 0]"},
    {"TextNewParagraph", "/Subtype /Text /Rect [100 600 120 620] /Name /NewParagraph /C [1 1 0]"},
    {"TextParagraph", "/Subtype /Text /Rect [100 600 120 620] /Name /Paragraph /C [1 1 0]"},
    {"TextInsert", "/Subtype /Text /Rect [100 600 120 620] /Name /Insert /C [1 1 0]"},
    {"FreeText",
     "/Subtype /FreeText /Rect [100 500 300 640] /DA (/Helv 14 Tf 1 0 0 rg) /C [0.9 0.9 1] "
     "/Contents (Free text that wraps onto a second line)"},
    {"FreeTextCentred",
     "/Subtype /FreeText /Rect [100 500 300 560] /DA (/Helv 10 Tf 0 g) /Q 1 /BS << /W 0 >> "
     "/Contents (Centred)"},
    {"Caret", "/Subtype /Caret /Rect [100 600 120 620] /C [0 0 1]"},
    // Stamps are lettered in the installed Times face, whose letters differ
    // from the viewers' own a little: the stamps are of a common size.
    {"Stamp", "/Subtype /Stamp /Rect [100 500 250 540] /Name /Approved /C [1 0 0]"},
    {"StampTwoLines", "/Subtype /Stamp /Rect [100 500 250 540] /Name /NotForPublicRelease"},
    {"FileAttachmentPushPin", "/Subtype /FileAttachment /Rect [100 600 120 620] /Name /PushPin /C [0 0 1]"},
    {"FileAttachmentPaperclip", "/Subtype /FileAttachment /Rect [100 600 120 620] /Name /Paperclip /C [1 1 0]"},
    {"FileAttachmentGraph", "/Subtype /FileAttachment /Rect [100 600 120 620] /Name /Graph /C [1 1 0]"},
    {"FileAttachmentTag", "/Subtype /FileAttachment /Rect [100 600 120 620] /Name /Tag /C [1 1 0]"},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of KindCase. It makes a
// failing case show its name instead of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// Takes the command-line fixture as its base, and WithParamInterface adds GetParam() to it.
class AppearanceLook : public clitest::Cli, public ::testing::WithParamInterface<KindCase> {};

// Builds a one-page PDF around the case's annotation, summarises it with the command-line program,
// and compares the form placed in the summary with the source page.
TEST_P(AppearanceLook, PlacedPageLooksAsViewersDrawIt) {
    fixtures::PdfBuilder pdf;
    // Add returns the object's number, so an object has to be added before anything that refers to
    // it: font and contents first, then the annotation, then the page.
    const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int contents = pdf.AddStream("<< >>", kPageText);
    const std::string entries = GetParam().annotation;
    // The free text cases bring their own /Contents, which is the text they show. A second one
    // would make a duplicate key, so the note is added only where the entries have none. /F 4 sets
    // the Print flag.
    const int annot = pdf.Add("<< /Type /Annot " + entries + " /F 4 /T (Reviewer)" +
                              (entries.find("/Contents") == std::string::npos ? " /Contents (Note)" : "") + " >>");
    // The case's page entries come last, such as /Rotate 90 for the turned page. ComparePage reads
    // that rotation back from the source and turns the form's page alike.
    pdf.AddPage({annot}, "/Contents " + fixtures::PdfBuilder::Ref(contents) + " /Resources << /Font << /F1 " +
                             fixtures::PdfBuilder::Ref(font) + " >> >> " + GetParam().page);
    // Kept in memory to show after the run that the source file still holds the same bytes.
    const std::string bytes = pdf.Bytes();
    const auto source = Write("source.pdf", bytes);
    const auto summary = dir_ / "summary.pdf";

    const auto run =
        Annotix({"summarize", source.string(), "-o", summary.string(), "--defaults", "--layout", "numbers-separate"});
    // Stops here on failure, because the checks below need the summary.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "a clean file gives no warning";
    EXPECT_EQ(clitest::ReadFile(source), bytes) << "the input file was written";
    // qpdf exits with a non-zero status for warnings as well as errors, so the summary must pass
    // without either.
    EXPECT_EQ(std::system(("qpdf --check '" + summary.string() + "' >/dev/null 2>&1").c_str()), 0);

    // First page of the source against the first form of the summary, at the default 50 dpi, with
    // the test's directory as scratch.
    const auto result = appearance_check::ComparePage(source, 0, summary, 0, dir_);
    ASSERT_TRUE(result.error.empty()) << result.error;
    // Matching one of the two renderers is enough, as they do not draw everything alike, but both
    // must have run for the error to be empty. On a Letter page, 425 by 550 pixels at 50 dpi, the
    // limit of 0.3 % would allow 701 differing pixels.
    EXPECT_LE(result.Closer(), 0.003) << "poppler " << result.poppler * 100 << " %, MuPDF " << result.mupdf * 100
                                      << " %";
}

// The case's name replaces the default running number, so a single kind can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Kinds, AppearanceLook, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
