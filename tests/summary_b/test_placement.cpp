// Source pages placed as the form "P1": the matrix, the box, the contents
// and the deep copy of what the page uses.
#include <gtest/gtest.h>

#include <cmath>

#include <qpdf/QPDF.hh>

#include "host/host_ops.h"
#include "summary_b_test.h"

namespace summary_b_test {
namespace {

using annotix::ComputePlacementMatrix;
using fixtures::PdfBuilder;

std::string Text(const Matrix& m) {
    char text[160];
    std::snprintf(text, sizeof text, "[%.4g %.4g %.4g %.4g %.4g %.4g]", m.a, m.b, m.c, m.d, m.e, m.f);
    return text;
}

// All six entries share one absolute tolerance, 0.01, which absorbs float rounding in quotients
// such as 612/792. Both matrices are printed in full on each mismatch, because a single entry says
// little about which turn or offset went wrong.
void ExpectMatrix(const Matrix& actual, const Matrix& expected) {
    const float a[6] = {actual.a, actual.b, actual.c, actual.d, actual.e, actual.f};
    const float e[6] = {expected.a, expected.b, expected.c, expected.d, expected.e, expected.f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], e[i], 0.01) << Text(actual) << " expected " << Text(expected);
}

// Integers and reals both come back as double, so a /BBox compares equal whether it was written
// with 612 or 612.0.
std::vector<double> Numbers(QPDFObjectHandle array) {
    std::vector<double> out;
    for (QPDFObjectHandle item : array.getArrayAsVector()) out.push_back(item.getNumericValue());
    return out;
}

// Pins the arithmetic with hand-derived matrices; the later tests call ComputePlacementMatrix for
// their expected values and so depend on this one.
TEST(PlacementMatrix, FitsCentresAndTurns) {
    const FloatRect letter{0, 0, 612, 792};
    const float q = 612.0f / 792.0f;   // a Letter page turned a quarter, into Letter
    const float a4 = 792.0f / 842.0f;  // an A4 page into Letter
    // A point maps as x' = ax + cy + e, y' = bx + dy + f. For the A4 case the height limits the
    // scale to 792/842 = 0.941, the width becomes 559.7, and half of the remaining 52.3 gives e =
    // 26.2. For the clockwise quarter the turned page is 792 wide, so q = 0.773; its height is
    // 472.9, the margin below is 159.5, and f = 632.5 sends the page's origin to the upper left.
    // The case of no width takes its scale from the height, 10/5 = 2, and e = 5 puts x = 0 at the
    // middle of the target.
    struct Case {
        const char* name;
        FloatRect target, box;
        int rotation;
        Matrix expected;
    } cases[] = {
        {"letter", letter, letter, 0, {1, 0, 0, 1, 0, 0}},
        {"right half", {612, 0, 1224, 792}, letter, 0, {1, 0, 0, 1, 612, 0}},
        {"A4 centred across", letter, {0, 0, 595, 842}, 0, {a4, 0, 0, a4, (612 - 595 * a4) / 2, 0}},
        {"quarter clockwise", letter, letter, 90, {0, -q, q, 0, 0, 612 * q + (792 - 612 * q) / 2}},
        {"half turn", letter, letter, 180, {-1, 0, 0, -1, 612, 792}},
        {"three quarters", letter, letter, 270, {0, q, -q, 0, 792 * q, (792 - 612 * q) / 2}},
        {"box off the origin", letter, {100, 100, 712, 892}, 0, {1, 0, 0, 1, -100, -100}},
        {"a box of no width is one point wide", {0, 0, 10, 10}, {0, 0, 0, 5}, 0, {2, 0, 0, 2, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatrix(ComputePlacementMatrix(c.target, c.box, c.rotation), c.expected);
    }
}

using Placement = SummaryTest;

// A Letter page into a Letter target needs no scaling or shift, so the matrix is the identity and
// the exact text of both streams can be compared.
TEST_F(Placement, DrawsTheFormWithItsFrame) {
    PdfBuilder b;
    b.AddPage({}, "/Contents " + PdfBuilder::Ref(b.AddStream("<< >>", "0 0 m 612 792 l S")));
    Placed p = Place(Open(b));
    ASSERT_TRUE(p.placed);
    ExpectMatrix(p.matrix, {1, 0, 0, 1, 0, 0});
    // The cm stays in force up to Q, so the frame rectangle is drawn in the same space as the
    // form. S strokes the path without filling it, so the 1 g before it does not paint over the
    // page. The comparison is byte for byte, and a change of spacing in the generated content
    // fails here.
    EXPECT_EQ(PageContent(p.summary, 0), "q\n1 0 0 1 0 0 cm /P1 Do 1 g 0 0 612 792 re S Q\n");
    QPDFObjectHandle form = PageForm(p.summary, 0);
    ASSERT_TRUE(form.isStream());
    QPDFObjectHandle dict = form.getDict();
    EXPECT_EQ(dict.getKey("/Subtype").getName(), "/Form");
    EXPECT_EQ(dict.getKey("/Name").getName(), "/P1");
    EXPECT_EQ(dict.getKey("/FormType").getIntValue(), 1);
    EXPECT_EQ(Numbers(dict.getKey("/BBox")), (std::vector<double>{0, 0, 612, 792}));
    // The page's own content sits unchanged between a leading " q" line and a trailing " Q", so
    // the graphics state it sets is restored at the end of the form.
    EXPECT_EQ(Data(form), " q\n0 0 m 612 792 l S Q\n");
    WriteAndCheck(p.summary, "placed.pdf");
}

// Checks which box and which rotation are chosen for a page. A null entry counts as absent in a
// PDF dictionary, so "/MediaBox null" makes the search go on to the page tree, and with nothing
// there the box is Letter. Rotations are brought into 0 to 270: -90 + 360 = 270 and 450 - 360 =
// 90, while 45 is no quarter turn and counts as 0.
TEST_F(Placement, BoxesRotationAndRange) {
    struct Case {
        const char* name;
        std::string pageEntries, pagesEntries;
        std::vector<double> bbox;
        int rotation;
    } cases[] = {
        {"own CropBox", "/CropBox [10 20 300 400]", "", {10, 20, 300, 400}, 0},
        {"inherited MediaBox", "/MediaBox null", "/MediaBox [0 0 595 842]", {0, 0, 595, 842}, 0},
        {"inherited CropBox wins",
         "/MediaBox null",
         "/MediaBox [0 0 595 842] /CropBox [5 5 400 500]",
         {5, 5, 400, 500},
         0},
        {"empty CropBox", "/CropBox [0 0 0 0]", "", {0, 0, 612, 792}, 0},
        {"no box anywhere", "/MediaBox null", "", {0, 0, 612, 792}, 0},
        {"Rotate 90", "/Rotate 90", "", {0, 0, 612, 792}, 90},
        {"Rotate -90", "/Rotate -90", "", {0, 0, 612, 792}, 270},
        {"Rotate 450", "/Rotate 450", "", {0, 0, 612, 792}, 90},
        {"Rotate 45 stays upright", "/Rotate 45", "", {0, 0, 612, 792}, 0},
        // Viewers turn a page by a /Rotate of the page tree too; the page's own wins.
        {"inherited Rotate", "", "/Rotate 90", {0, 0, 612, 792}, 90},
        {"own Rotate over inherited", "/Rotate 0", "/Rotate 90", {0, 0, 612, 792}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder for each case keeps the page tree entries of one case from reaching the
        // next.
        PdfBuilder b;
        b.SetPagesEntries(c.pagesEntries);
        b.AddPage({}, c.pageEntries);
        Placed p = Place(Open(b));
        ASSERT_TRUE(p.placed);
        // The /BBox stays in the page's unrotated space: with /Rotate 90 it is still 612 by 792.
        // The turn shows only in the matrix checked below.
        EXPECT_EQ(Numbers(PageForm(p.summary, 0).getDict().getKey("/BBox")), c.bbox);
        const FloatRect box{float(c.bbox[0]), float(c.bbox[1]), float(c.bbox[2]), float(c.bbox[3])};
        ExpectMatrix(p.matrix, ComputePlacementMatrix({0, 0, 612, 792}, box, c.rotation));
    }

    // With a single source page only index 0 is valid, so -1 and 1 are the nearest indexes outside
    // the range. A refused placement must also leave the summary page as it was, without
    // /Contents.
    PdfBuilder b;
    b.AddPage();
    PDDoc source = Open(b);
    for (int index : {-1, 1}) {
        Placed p = Place(source, index);
        EXPECT_FALSE(p.placed) << index;
        EXPECT_FALSE(PageObject(p.summary, 0).hasKey("/Contents")) << index;
    }
}

// However deep the tree above the page: a chain of 600 nodes under a root
// that turns its pages, two pages under the chain.
TEST_F(Placement, RotationIsInheritedThroughADeepTree) {
    // The numbers are reserved first because each node names both its parent and its child, so no
    // body can be written until its neighbours have numbers. The pages come next, since the last
    // node lists them in /Kids.
    PdfBuilder b;
    std::vector<int> chain;
    for (int i = 0; i < 600; ++i) chain.push_back(b.Reserve());
    const int first = b.AddPage({}, "/Parent " + PdfBuilder::Ref(chain.back()));
    const int second = b.AddPage({}, "/Parent " + PdfBuilder::Ref(chain.back()));
    // Object 2 is the root of the page tree, so the first node hangs from it and the others from
    // the node before. Both pages lie below every node, hence /Count 2 throughout. From a page it
    // takes 601 /Parent steps to reach the root's /Rotate, and a search that gives up earlier
    // would yield an upright matrix.
    for (std::size_t i = 0; i < chain.size(); ++i)
        b.Set(chain[i], "<< /Type /Pages /Parent " + PdfBuilder::Ref(i == 0 ? 2 : chain[i - 1]) + " /Kids [" +
                            (i + 1 < chain.size() ? PdfBuilder::Ref(chain[i + 1])
                                                  : PdfBuilder::Ref(first) + " " + PdfBuilder::Ref(second)) +
                            "] /Count 2 >>");
    b.SetPagesEntries("/Kids [" + PdfBuilder::Ref(chain.front()) + "] /Rotate 90");
    PDDoc source = Open(b);
    for (int index : {0, 1}) {
        Placed p = Place(source, index);
        ASSERT_TRUE(p.placed) << index;
        ExpectMatrix(p.matrix, ComputePlacementMatrix({0, 0, 612, 792}, {0, 0, 612, 792}, 90));
    }
}

// One part is compressed and the other is not, so the parts have to be joined as decoded bytes.
// The 42 between them is an array item that is no stream and contributes nothing.
TEST_F(Placement, ContentsArraysAreJoinedAndNonStreamsSkipped) {
    PdfBuilder b;
    const int first = b.AddStream("<< /Filter /FlateDecode >>", fixtures::Flate("1 0 0 RG"));
    const int number = b.Add("42");
    const int second = b.AddStream("<< >>", "0 0 m 5 5 l S");
    b.AddPage({}, "/Contents [" + PdfBuilder::Ref(first) + " " + PdfBuilder::Ref(number) + " " +
                      PdfBuilder::Ref(second) + "]");
    // Neither a stream nor an array: the page is still given a form, but its data is empty,
    // without even the q and Q that surround real content.
    b.AddPage({}, "/Contents 7");
    PDDoc source = Open(b);
    EXPECT_EQ(Data(PageForm(Place(source, 0).summary, 0)), " q\n1 0 0 RG0 0 m 5 5 l S Q\n");
    EXPECT_EQ(Data(PageForm(Place(source, 1).summary, 0)), "");
}

// Ten pages share one indirect font, and both the font and each /Resources carry a /Parent
// pointing at the page tree. Following that key would pull the tree, and through /Kids its pages,
// into the summary. The odd spellings show that the key is matched without regard to case, and
// /Parents that it is matched whole, not as a prefix.
TEST_F(Placement, SharedResourcesAreCopiedOnceAndParentNever) {
    PdfBuilder b;
    const int font = b.Add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Parent 2 0 R /PARENT 1 "
        "/pArEnT (x) /Parents 1 >>");
    for (int i = 0; i < 10; ++i)
        b.AddPage({}, "/Resources << /Font << /F1 " + PdfBuilder::Ref(font) + " >> /Parent 2 0 R >>");
    b.SetPagesEntries("/Resources << /Font << /F9 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>");
    PDDoc source = Open(b);

    PDDoc summary = NewSummary();
    // One placer makes all the placements, so its object map lasts from page to page. A new placer
    // for each page would start with an empty map and could not reuse the font already copied.
    annotix::CAX_PageExtract placer(source, summary);
    placer.SetTargetRect({0, 0, 612, 792});
    Matrix m{};
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), i, &m));
    ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), 3, &m));  // a continuation page

    int helvetica = 0;
    // getAllObjects lists indirect objects, so the count is 1 only if the font was copied as an
    // object of its own and then shared. A copy per page would give 10 or more, and a font written
    // inline would give 0.
    for (QPDFObjectHandle o : Doc(summary).Qpdf().getAllObjects())
        if (o.isDictionary() && o.getKey("/BaseFont").isName() && o.getKey("/BaseFont").getName() == "/Helvetica") {
            ++helvetica;
            EXPECT_FALSE(o.hasKey("/Parent"));
            EXPECT_FALSE(o.hasKey("/PARENT"));
            EXPECT_FALSE(o.hasKey("/pArEnT"));
            EXPECT_TRUE(o.hasKey("/Parents"));
        }
    EXPECT_EQ(helvetica, 1);
    // The font is the only indirect object these pages' resources lead to once /Parent is skipped,
    // and placing page 3 a second time adds no entry.
    EXPECT_EQ(placer.ObjectMap().size(), 1u);

    QPDFObjectHandle resources = PageForm(summary, 0).getDict().getKey("/Resources");
    EXPECT_FALSE(resources.hasKey("/Parent"));
    // The page's own fonts win over those of the page tree.
    EXPECT_FALSE(resources.getKey("/Font").hasKey("/F9"));
    // Ten source pages and the continuation page make 11.
    EXPECT_EQ(Doc(summary).Qpdf().getRoot().getKey("/Pages").getKey("/Kids").getArrayNItems(), 11);
    WriteAndCheck(summary, "shared.pdf");
}

// The page has no /Resources of its own, so its form must carry those of the page tree; otherwise
// /F9 in the content would name nothing.
TEST_F(Placement, PageTreeResourcesReachPagesWithoutFonts) {
    PdfBuilder b;
    b.SetPagesEntries("/Resources << /Font << /F9 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>");
    b.AddPage({}, "/Contents " + PdfBuilder::Ref(b.AddStream("<< >>", "BT /F9 12 Tf 72 72 Td (Hi) Tj ET")));
    Placed p = Place(Open(b));
    ASSERT_TRUE(p.placed);
    QPDFObjectHandle fonts = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/Font");
    // In the source this /Font is a direct dictionary inside /Resources, yet in the form it has to
    // be a reference to a separate object.
    EXPECT_TRUE(fonts.isIndirect());
    EXPECT_EQ(fonts.getKey("/F9").getKey("/BaseFont").getName(), "/Courier");
    WriteAndCheck(p.summary, "inherited.pdf");
}

// Neither form has /Resources, and both rely on the page's: the first uses its font /F1, the
// second draws the first by name. After placement those resources belong to the form /P1 and not
// to the summary page, so each piece has to carry what it names.
TEST_F(Placement, PagePieceFormsGetThePageResourcesTheyRelyOn) {
    PdfBuilder b;
    const int font = b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int first =
        b.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /PieceInfo << >> >>", "BT /F1 5 Tf (a) Tj ET");
    const int second =
        b.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /PieceInfo << >> >>", "/KZX1 Do");
    b.AddPage({}, "/Resources << /Font << /F1 " + PdfBuilder::Ref(font) + " >> /XObject << /KZX1 " +
                      PdfBuilder::Ref(first) + " /KZX2 " + PdfBuilder::Ref(second) + " >> >> /Contents " +
                      PdfBuilder::Ref(b.AddStream("<< >>", "/KZX2 Do")));
    Placed p = Place(Open(b));
    ASSERT_TRUE(p.placed);
    QPDFObjectHandle xobjects = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/XObject");
    QPDFObjectHandle one = xobjects.getKey("/KZX1"), two = xobjects.getKey("/KZX2");
    EXPECT_EQ(one.getDict().getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/BaseFont").getName(),
              "/Helvetica");
    // Equal object numbers show that the second piece refers to the very copy the page uses, not
    // to a second copy of it.
    EXPECT_EQ(two.getDict().getKey("/Resources").getKey("/XObject").getKey("/KZX1").getObjGen(), one.getObjGen());
    WriteAndCheck(p.summary, "pieces.pdf");
}

// Copying resources follows references, so each structure here is hung under the page's /Resources
// to be reached. A copy without a record of what it has begun would never leave the cycles, and
// one that recursed per object could exhaust the call stack on the long chain.
TEST_F(Placement, CyclesAndDeepNestingEnd) {
    PdfBuilder b;
    // Two dictionaries that refer to each other, a form that lists itself,
    // a chain of 200000 objects and 400 nested arrays.
    const int a = b.Reserve(), c = b.Reserve();
    b.Set(a, "<< /Next " + PdfBuilder::Ref(c) + " /Name (a) >>");
    b.Set(c, "<< /Next " + PdfBuilder::Ref(a) + " /Name (c) >>");
    const int selfForm = b.Reserve();
    const int chainStart = b.Reserve();
    int previous = chainStart;
    // Each round reserves the next number before it writes the body that refers to it. The last
    // object reserved gets its body after the loop, without /Next, so the chain ends there.
    for (int i = 0; i < 200000; ++i) {
        const int next = b.Reserve();
        b.Set(previous, "<< /Next " + PdfBuilder::Ref(next) + " >>");
        previous = next;
    }
    b.Set(previous, "<< /End true >>");
    std::string nested = std::string(400, '[') + "1" + std::string(400, ']');
    b.Set(selfForm, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X " +
                        PdfBuilder::Ref(selfForm) + " >> >> /Length 3 >>\nstream\n0 g\nendstream");
    b.AddPage({}, "/Resources << /XObject << /S " + PdfBuilder::Ref(selfForm) + " >> /Properties << /A " +
                      PdfBuilder::Ref(a) + " /Chain " + PdfBuilder::Ref(chainStart) + " /Deep " + nested + " >> >>");
    Placed p = Place(Open(b));
    ASSERT_TRUE(p.placed);
    QPDFObjectHandle properties = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/Properties");
    QPDFObjectHandle first = properties.getKey("/A");
    ASSERT_TRUE(first.isDictionary());
    // From /A the copy goes to the other dictionary, whose /Next leads back to /A, which is still
    // being copied.
    EXPECT_EQ(first.getKey("/Next").getKey("/Name").getUTF8Value(), "c");
    // Where a cycle closes, the entry is left out.
    EXPECT_FALSE(first.getKey("/Next").hasKey("/Next"));
    QPDFObjectHandle self = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/XObject").getKey("/S");
    ASSERT_TRUE(self.isStream());
    // The form's /XObject dictionary survives, and only the entry that points back to the form
    // itself is gone.
    EXPECT_FALSE(self.getDict().getKey("/Resources").getKey("/XObject").hasKey("/X"));
    WriteAndCheck(p.summary, "hostile.pdf");
}

}  // namespace
}  // namespace summary_b_test
