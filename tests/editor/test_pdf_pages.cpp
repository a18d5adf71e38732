// Page objects (inherited boxes, rotation, the displayed page) and the
// matrix and rectangle operations.
#include <cmath>
#include <numbers>

#include "pdf_test.h"

namespace editor_test {
namespace {

using fixtures::PdfBuilder;

// Most tests build a document, reduce one page to a Shown with Show, then push single points
// through its matrix with Map and compare them with Near. Shown holds plain values, so it can be
// used after the page object behind it is destroyed.
class PagesTest : public PdfTest {
protected:
    struct Shown {
        float width;
        float height;
        Matrix display;
    };
    Shown Show(PDDoc doc, int index) const {
        PageObj po = HOST(PageObjNew)();
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function; after a
        // failed load the steps go on and the page object is still destroyed.
        EXPECT_NE(HOST(PageObjLoad)(po, doc, HOST(PDDocGetPage)(doc, index), 0), 0);
        Shown s{HOST(PageObjGetWidth)(po), HOST(PageObjGetHeight)(po), {}};
        HOST(PageObjGetDisplayMatrix)(&s.display, po);
        HOST(PageObjDestroy)(po);
        return s;
    }
    std::pair<float, float> Map(const Matrix& m, float x, float y) const {
        float ox = 0;
        float oy = 0;
        HOST(MatrixTransformPoint)(&m, x, y, &ox, &oy);
        return {ox, oy};
    }
};

// An absolute tolerance, in page units: turns go through floats, where a quarter turn of pi/2 is
// not exact.
constexpr float kTolerance = 1e-3f;

::testing::AssertionResult Near(std::pair<float, float> p, float x, float y) {
    // Both tests are written as "within", so a NaN coordinate fails instead of slipping through.
    if (std::fabs(p.first - x) <= kTolerance && std::fabs(p.second - y) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.first << ", " << p.second << ") is not (" << x << ", " << y << ")";
}

TEST_F(PagesTest, BoxesAndRotationAreInheritedThroughThePageTree) {
    PdfBuilder b;
    b.SetPagesEntries("/MediaBox [0 0 595 842] /Rotate 90 /Resources << /Font << >> >>");
    // AddPage gives a page its own 612 by 792 box; null, which PDF treats as an absent entry, lets
    // the root's box through.
    b.AddPage({}, "/MediaBox null");
    // The part of the crop box left of the media box is cut away, leaving [0 100 200 300], 200 by
    // 200. Its own /Rotate 0 overrides the inherited 90.
    b.AddPage({}, "/MediaBox [0 0 400 400] /CropBox [-50 100 200 300] /Rotate 0");
    b.AddPage({}, "/CropBox [0 0 0 0] /Rotate 0");
    PDDoc doc = Open(b);

    PageObj po = HOST(PageObjNew)();
    ASSERT_NE(HOST(PageObjLoad)(po, doc, HOST(PDDocGetPage)(doc, 0), 0), 0);
    EXPECT_EQ(HOST(PageObjGetWidth)(po), 842.0f) << "inherited box, inherited quarter turn";
    EXPECT_EQ(HOST(PageObjGetHeight)(po), 595.0f);
    FloatRect media{};
    HOST(ArrayGetRect)(&media, HOST(PageObjGetInheritable)(po, "MediaBox"));
    EXPECT_EQ(media.right, 595.0f);
    EXPECT_NE(HOST(PageObjGetInheritable)(po, "Resources"), nullptr);
    EXPECT_EQ(HOST(PageObjGetInheritable)(po, "CropBox"), nullptr);
    EXPECT_EQ(HOST(DictKeyExists)(HOST(PDDocGetPage)(doc, 0), "MediaBox"), 0) << "nothing pushed down";
    HOST(PageObjDestroy)(po);

    const Shown cropped = Show(doc, 1);
    EXPECT_EQ(cropped.width, 200.0f) << "the crop box within the media box";
    EXPECT_EQ(cropped.height, 200.0f);
    EXPECT_TRUE(Near(Map(cropped.display, 0, 100), 0, 0));

    // This page keeps AddPage's own box, so 612 by 792 is expected and not the root's 595 by 842.
    const Shown emptyCrop = Show(doc, 2);
    EXPECT_EQ(emptyCrop.width, 612.0f) << "an empty crop box shows the media box";
    EXPECT_EQ(emptyCrop.height, 792.0f);

    // A load without a page or without a document returns 0 and leaves the size at zero; the
    // object must still be destroyed.
    PageObj unbound = HOST(PageObjNew)();
    EXPECT_EQ(HOST(PageObjLoad)(unbound, doc, nullptr, 0), 0);
    EXPECT_EQ(HOST(PageObjLoad)(unbound, nullptr, HOST(PDDocGetPage)(doc, 0), 0), 0);
    EXPECT_EQ(HOST(PageObjGetWidth)(unbound), 0.0f);
    HOST(PageObjDestroy)(unbound);
}

// A chain of page tree nodes `depth` long under the root, holding `pages`
// pages: the root's entries are what they inherit.
PdfBuilder DeepTree(int depth, int pages, const std::string& rootEntries) {
    PdfBuilder b;
    std::vector<int> chain;
    // Numbers are reserved before any node is written, because each node names both its parent and
    // its child. `depth` must be at least 1, or chain.back() and chain.front() have nothing to
    // return.
    for (int i = 0; i < depth; ++i) chain.push_back(b.Reserve());
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += " " + PdfBuilder::Ref(b.AddPage({}, "/MediaBox null /Parent " + PdfBuilder::Ref(chain.back())));
    // Object 2 is the page tree's root. With depth 2 the path is 2, chain[0], chain[1], then the
    // pages; every node has the same /Count because all the pages lie below it.
    for (int i = 0; i < depth; ++i)
        b.Set(chain[i], "<< /Type /Pages /Parent " + PdfBuilder::Ref(i == 0 ? 2 : chain[i - 1]) + " /Kids [" +
                            (i + 1 < depth ? PdfBuilder::Ref(chain[i + 1]) : kids) + "] /Count " +
                            std::to_string(pages) + " >>");
    // The root lists only the head of the chain, so the pages are reached through every node of
    // it.
    b.SetPagesEntries("/Kids [" + PdfBuilder::Ref(chain.front()) + "] " + rootEntries);
    return b;
}

// Viewers inherit through trees of any depth the tree may have (it is cut
// at 1,024 levels when opened); every page below a node takes its values.
TEST_F(PagesTest, AttributesAreInheritedHoweverDeepTheTree) {
    PDDoc doc = Open(DeepTree(600, 3, "/MediaBox [0 0 300 400] /Rotate 90"));
    ASSERT_EQ(HOST(PDDocGetPageCount)(doc), 3);
    for (int i = 0; i < 3; ++i) {
        const Shown shown = Show(doc, i);
        EXPECT_EQ(shown.width, 400.0f) << i;
        EXPECT_EQ(shown.height, 300.0f) << i;
    }

    // A /Parent loop above the page ends the walk: nothing is inherited.
    PdfBuilder loop;
    const int a = loop.Reserve(), b = loop.Reserve();
    loop.Set(a, "<< /Type /Pages /Parent " + PdfBuilder::Ref(b) + " /Kids [] /Count 0 >>");
    loop.Set(b, "<< /Type /Pages /Parent " + PdfBuilder::Ref(a) + " /Kids [] /Count 0 >>");
    loop.SetPagesEntries("/MediaBox [0 0 300 400]");
    loop.AddPage({}, "/MediaBox null /Parent " + PdfBuilder::Ref(a));
    // The root's width of 300 is out of reach, as the /Parent links go only between the two nodes;
    // 612 is the fallback when no box is found.
    EXPECT_EQ(Show(Open(loop), 0).width, 612.0f);
}

TEST_F(PagesTest, DisplayMatrixShowsThePageAsAViewerDoes) {
    PdfBuilder b;
    b.AddPage({}, "/Rotate 90");
    b.AddPage({}, "/Rotate 180");
    b.AddPage({}, "/Rotate -90");
    b.AddPage({}, "/Rotate 450");
    b.AddPage({}, "/Rotate 45");
    b.AddPage({}, "/MediaBox [0 0 0 0]");
    b.AddPage({}, "/CropBox [100 200 400 600] /Rotate 90");
    PDDoc doc = Open(b);

    // A quarter turn clockwise: the bottom-left corner goes to the top left.
    const Shown r90 = Show(doc, 0);
    EXPECT_EQ(r90.width, 792.0f);
    EXPECT_EQ(r90.height, 612.0f);
    EXPECT_TRUE(Near(Map(r90.display, 0, 0), 0, 612));
    EXPECT_TRUE(Near(Map(r90.display, 612, 0), 0, 0));
    EXPECT_TRUE(Near(Map(r90.display, 0, 792), 792, 612));

    const Shown r180 = Show(doc, 1);
    EXPECT_TRUE(Near(Map(r180.display, 0, 0), 612, 792));

    // A turn of -90 acts as 270: (x, y) goes to (792 - y, x).
    const Shown r270 = Show(doc, 2);
    EXPECT_EQ(r270.width, 792.0f);
    EXPECT_TRUE(Near(Map(r270.display, 0, 0), 792, 0));
    EXPECT_TRUE(Near(Map(r270.display, 612, 792), 0, 612));

    EXPECT_TRUE(Near(Map(Show(doc, 3).display, 0, 0), 0, 612)) << "450 is 90";
    EXPECT_TRUE(Near(Map(Show(doc, 4).display, 10, 20), 10, 20)) << "not a multiple of 90: upright";
    EXPECT_EQ(Show(doc, 5).width, 612.0f) << "an empty media box";

    // The crop box is 300 by 400 and is shown turned as 400 by 300. Its corner is moved to the
    // origin as well: (x, y) goes to (y - 200, 400 - x).
    const Shown offset = Show(doc, 6);
    EXPECT_EQ(offset.width, 400.0f);
    EXPECT_EQ(offset.height, 300.0f);
    EXPECT_TRUE(Near(Map(offset.display, 100, 200), 0, 300));
    EXPECT_TRUE(Near(Map(offset.display, 400, 200), 0, 0));
}

TEST_F(PagesTest, MatricesFollowPdfOrder) {
    const Matrix translate{1, 0, 0, 1, 10, 0};
    const Matrix scale{2, 0, 0, 2, 0, 0};
    Matrix m{};
    EXPECT_EQ(HOST(MatrixConcat)(&m, &translate, &scale), &m);
    // (1 + 10) * 2 = 22; in the other order, below, 1 * 2 + 10 = 12.
    EXPECT_TRUE(Near(Map(m, 1, 1), 22, 2)) << "translate first, then scale";
    HOST(MatrixConcat)(&m, &scale, &translate);
    EXPECT_TRUE(Near(Map(m, 1, 1), 12, 2));
    Matrix alias = translate;
    HOST(MatrixConcat)(&alias, &alias, &scale);
    EXPECT_TRUE(Near(Map(alias, 1, 1), 22, 2)) << "the result may be an argument";

    // With 0 as the last argument the turn comes after the matrix: the origin moves to (10, 0) and
    // then turns to (0, 10). Turning first would leave it at (10, 0).
    HOST(MatrixRotate)(&m, &translate, std::numbers::pi_v<float> / 2, 0);
    EXPECT_TRUE(Near(Map(m, 0, 0), 0, 10)) << "translate, then turn a quarter counter-clockwise";

    const FloatRect src{0, 0, 100, 50};
    const FloatRect dest{10, 20, 60, 120};
    // The destination comes before the source. The scales are 50 / 100 = 0.5 across and 100 / 50 =
    // 2 up, followed by a shift of (10, 20).
    HOST(MatrixRectToRect)(&m, &dest, &src);
    EXPECT_TRUE(Near(Map(m, 0, 0), 10, 20));
    EXPECT_TRUE(Near(Map(m, 100, 50), 60, 120));
    // Left equals right, so a horizontal scale would divide by zero.
    const FloatRect flat{5, 5, 5, 9};
    HOST(MatrixRectToRect)(&m, &dest, &flat);
    EXPECT_TRUE(Near(Map(m, 3, 4), 3, 4)) << "an empty source gives identity";

    const Matrix quarter{0, 1, -1, 0, 0, 0};
    FloatRect box{};
    // The quarter turn sends (x, y) to (-y, x); the result is the upright box around the turned
    // corners, with x from -50 to 0 and y from 0 to 100.
    HOST(MatrixTransformRect)(&box, &quarter, &src);
    EXPECT_EQ(std::vector<float>({box.left, box.bottom, box.right, box.top}), std::vector<float>({-50, 0, 0, 100}));
}

TEST_F(PagesTest, Rectangles) {
    // The fields run left, bottom, right, top, so both pairs are reversed here: the rectangle
    // counts as empty until normalizing swaps them.
    FloatRect r{10, 20, 0, 5};
    EXPECT_EQ(HOST(RectIsEmpty)(&r), 1);
    HOST(RectNormalize)(&r);
    EXPECT_EQ(std::vector<float>({r.left, r.bottom, r.right, r.top}), std::vector<float>({0, 5, 10, 20}));
    EXPECT_EQ(HOST(RectIsEmpty)(&r), 0);
    // Zero height alone makes a rectangle empty, whatever its width.
    const FloatRect line{0, 0, 10, 0};
    EXPECT_EQ(HOST(RectIsEmpty)(&line), 1);
    EXPECT_EQ(HOST(RectIsEmpty)(nullptr), 1);
    // Nothing to compare: the call only has to return when given null.
    HOST(RectNormalize)(nullptr);
}

}  // namespace
}  // namespace editor_test
