// Comment type icons: the image with its soft mask made once per document,
// its resource name and place on each page, the slot of a 3D markup.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "annotix_ui/resource.h"
#include "host/host_ops.h"
#include "model/comment_record.h"
#include "summary/comment_icons.h"
#include "summary/page_comments.h"
#include "summary_b_test.h"

namespace summary_b_test {
namespace {

using annotix::CommentRecord;
using fixtures::PdfBuilder;

// Draws single icons straight into an empty summary, without listing comments from a source
// document; the writer therefore gets a null source.
class Icons : public SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        summary_ = NewSummary();
        writer_ = std::make_unique<annotix::CAX_PageComments>(nullptr, summary_);
    }
    void TearDown() override {
        // The writer was built on the summary handle, so it goes before the base class closes the
        // documents.
        writer_.reset();
        SummaryTest::TearDown();
    }

    // A bitmap of that size whose pixel (x, y) is pixel(x, y).
    static Bitmap Picture(int w, int h, uint32_t (*pixel)(int, int)) {
        Bitmap b = host::BitmapNew();
        EXPECT_TRUE(host::BitmapCreate(b, w, h, annotix_sdk::kBitmapRgba32, nullptr, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) host::BitmapSetPixel(b, x, y, pixel(x, y));
        return b;
    }
    // A page may have several content streams after repeated drawing, and a viewer reads them as
    // one, so they are joined in order.
    static std::string AllContent(QPDFObjectHandle page) {
        std::string text;
        for (QPDFObjectHandle stream : QPDFPageObjectHelper(page).getPageContents()) text += Data(stream);
        return text;
    }
    // Alternates an opaque blue-gray with a fully transparent red, which shows whether colour and
    // alpha are kept apart. Pixel values are written as 0xAARRGGBB.
    static uint32_t Checker(int x, int y) { return (x + y) % 2 ? 0x00FF0000u : 0xFF336699u; }

    // Returns the anchor after drawing, because DrawCommentIcon moves the one it is given.
    annotix::CommentAnchor Draw(annotix::CommentType type, PDObj page, float x = 100, float y = 700,
                                PDObj annot = nullptr) {
        CommentRecord record;
        record.type = type;
        record.annotDict = annot;
        annotix::CommentAnchor anchor{page, x, y};
        annotix::DrawCommentIcon(&record, summary_, anchor, &options_, *writer_);
        return anchor;
    }

    PDDoc summary_ = nullptr;
    annotix::SummaryOptions options_;
    std::unique_ptr<annotix::CAX_PageComments> writer_;
};

TEST_F(Icons, ConvertedCopiesHoldRgbAndAlpha) {
    Bitmap source = Picture(2, 1, [](int x, int) { return x ? 0xFF445566u : 0x00112233u; });
    Bitmap colour = annotix::ConvertIconBitmap(source, annotix_sdk::kBitmapRgb24);
    Bitmap alpha = annotix::ConvertIconBitmap(source, annotix_sdk::kBitmapAlpha8);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(alpha, nullptr);
    const uint8_t* rgb = host::BitmapGetBuffer(colour);
    // Both pixels sit in one row, so all six bytes can be read without regard to row padding. The
    // first pixel is fully transparent and still keeps its colour 11 22 33.
    EXPECT_EQ(std::vector<int>(rgb, rgb + 6), (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    const uint8_t* mask = host::BitmapGetBuffer(alpha);
    EXPECT_EQ(std::vector<int>(mask, mask + 2), (std::vector<int>{0, 255}));
    for (Bitmap b : {source, colour, alpha}) host::BitmapDestroy(b);
}

TEST_F(Icons, OneImagePerKindSharedByEveryPage) {
    // All three pictures are identical, yet each must get an image of its own: sharing goes by
    // comment kind and not by pixels.
    options_.iconBitmaps[annotix::kCommentHighlight] = Picture(12, 12, Checker);
    options_.iconBitmaps[annotix::kCommentText] = Picture(12, 12, Checker);
    options_.iconBitmaps[annotix::kCommentSquare] = Picture(12, 12, Checker);
    PDObj first = AddSummaryPage(summary_);
    PDObj second = AddSummaryPage(summary_);

    annotix::CommentAnchor moved = Draw(annotix::kCommentHighlight, first);
    // In left-to-right layout the icon moves 14 to the left and 15 down, from (100, 700) to (86,
    // 685). The shift does not depend on the picture's size.
    EXPECT_FLOAT_EQ(moved.x, 86);
    EXPECT_FLOAT_EQ(moved.y, 685);
    Draw(annotix::kCommentHighlight, second);
    Draw(annotix::kCommentText, second, 50, 400);
    // In this direction the icon goes to the other side of the anchor: x becomes 100 + 2 and the
    // drop of 15 stays.
    writer_->rightToLeft = 1;
    moved = Draw(annotix::kCommentSquare, second);
    EXPECT_FLOAT_EQ(moved.x, 102);
    EXPECT_FLOAT_EQ(moved.y, 685);

    EXPECT_EQ(AllContent(PageObject(summary_, 0)), "q 12 0 0 12 86 685 cm /KZIO0 Do Q\n");
    // Numbers belong to the kind for the whole document, so the highlight is /KZIO0 on both pages
    // while text and square take the next ones.
    EXPECT_EQ(AllContent(PageObject(summary_, 1)),
              "q 12 0 0 12 86 685 cm /KZIO0 Do Q\nq 12 0 0 12 36 385 cm /KZIO1 Do Q\n"
              "q 12 0 0 12 102 685 cm /KZIO2 Do Q\n");
    QPDFObjectHandle a = PageObject(summary_, 0).getKey("/Resources").getKey("/XObject").getKey("/KZIO0");
    QPDFObjectHandle b = PageObject(summary_, 1).getKey("/Resources").getKey("/XObject").getKey("/KZIO0");
    EXPECT_EQ(a.getObjGen(), b.getObjGen());
    EXPECT_EQ(CountObjects(summary_, "/Image"), 3 * 2);  // three kinds, each with its mask

    // 36 bytes of colour and 12 of mask per row, red first; the mask is the alpha.
    QPDFObjectHandle dict = a.getDict();
    EXPECT_EQ(dict.getKey("/ColorSpace").getName(), "/DeviceRGB");
    EXPECT_EQ(dict.getKey("/Width").getIntValue(), 12);
    const std::string rgb = Data(a), mask = Data(dict.getKey("/SMask"));
    ASSERT_EQ(rgb.size(), 36u * 12);
    ASSERT_EQ(mask.size(), 12u * 12);
    // The length is passed because the bytes contain zeros, which would otherwise end the string
    // early.
    EXPECT_EQ(rgb.substr(0, 6), std::string("\x33\x66\x99\xFF\x00\x00", 6));
    EXPECT_EQ(mask.substr(0, 2), std::string("\xFF\x00", 2));
    EXPECT_EQ(dict.getKey("/SMask").getDict().getKey("/ColorSpace").getName(), "/DeviceGray");
    WriteAndCheck(summary_, "icons.pdf");
}

TEST_F(Icons, ProjectionsUseTheirMarkupSlot) {
    PdfBuilder b;
    const char* subtypes[] = {"AD3", "RD3", "PD3", "LD3", "XD3"};
    std::vector<int> annots;
    for (const char* subtype : subtypes)
        annots.push_back(b.Add(std::string("<< /Type /Annot /Subtype /Projection /Rect [0 0 1 1] /ExData << "
                                           "/M3DREF << /Subtype /") +
                               subtype + " >> >> >>"));
    // No /ExData at all, which has to give kind 0 just like the unknown subtype "XD3" above.
    annots.push_back(b.Add("<< /Type /Annot /Subtype /Projection /Rect [0 0 1 1] >>"));
    b.AddPage(annots);
    PDDoc source = Open(b);
    PDObj annotArray = host::DictGetArray(host::PDDocGetPage(source, 0), "Annots");

    // Each slot gets a picture of its own width, which the drawing shows.
    for (int i = 0; i < annotix::kMarkupIconCount; ++i) options_.markupIconBitmaps[i] = Picture(2 + i, 3, Checker);
    options_.iconBitmaps[16] = Picture(9, 3, Checker);
    const int expectedKind[] = {1, 2, 3, 4, 0, 0};
    // Kinds 1, 2, 3 and 4 use slots 1, 3, 2 and 0, so a kind must not be taken for a slot index.
    // Kind 0 falls back to iconBitmaps[16], which is 9 wide.
    const int expectedWidth[] = {3, 5, 4, 2, 9, 9};
    PDObj page = AddSummaryPage(summary_);
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        PDObj annot = host::ObjGetDirect(host::ArrayGetElement(annotArray, i));
        CommentRecord record;
        record.type = annotix::kCommentProjection;
        record.annotDict = annot;
        EXPECT_EQ(annotix::GetMarkupKind(&record), expectedKind[i]) << i;
        Draw(annotix::kCommentProjection, page, 100, 700, annot);
        // Each projection takes a new resource number, even the last two, which draw the same
        // picture. All of them land on (86, 685) although their widths differ.
        expected += "q " + std::to_string(expectedWidth[i]) + " 0 0 3 86 685 cm /KZIO" + std::to_string(i) + " Do Q\n";
    }
    EXPECT_EQ(AllContent(PageObject(summary_, 0)), expected);

    // A kind without a picture draws nothing and leaves the anchor.
    annotix::CommentAnchor anchor = Draw(annotix::kCommentInk, page);
    EXPECT_FLOAT_EQ(anchor.x, 100);
    EXPECT_FLOAT_EQ(anchor.y, 700);
    // The content is compared again to show that the call without a picture added no operators.
    EXPECT_EQ(AllContent(PageObject(summary_, 0)), expected);
}

TEST_F(Icons, ResourcesDecodeToTheirSizes) {
    // Walks the whole range of identifiers, so a new one placed between these two is tested as
    // well and must be 12 pixels square unless it is given its own size here.
    for (int id = IDI_KIND_TEXT; id <= IDI_MARKUP_RADIUS; ++id) {
        Bitmap bitmap = annotix::LoadPngBitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        const int size = id == IDI_COMMENT_SMALL ? 16 : 12;
        EXPECT_EQ(host::BitmapGetWidth(bitmap), size) << id;
        EXPECT_EQ(host::BitmapGetHeight(bitmap), size) << id;
        host::BitmapDestroy(bitmap);
    }
    // An identifier just outside the range gives null, not a neighbouring picture.
    EXPECT_EQ(annotix::LoadPngBitmap(IDI_KIND_TEXT - 1), nullptr);
}

}  // namespace
}  // namespace summary_b_test
