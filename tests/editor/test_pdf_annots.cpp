// Annotation lists, replies and default appearance colours.
#include "pdf_test.h"

namespace editor_test {
namespace {

using fixtures::PdfBuilder;

class AnnotsTest : public PdfTest {
protected:
    // The page's annotations; the list and page object are freed.
    std::vector<Annot> Annots(PDDoc doc, int pageIndex) const {
        PageObj po = HOST(PageObjNew)();
        HOST(PageObjLoad)(po, doc, HOST(PDDocGetPage)(doc, pageIndex), 0);
        AnnotList list = HOST(AnnotListNew)(po);
        std::vector<Annot> out;
        for (int32_t i = 0; i < HOST(AnnotListCount)(list); ++i) out.push_back(HOST(AnnotListGet)(list, i));
        HOST(AnnotListDestroy)(list);
        HOST(PageObjDestroy)(po);
        return out;
    }
    std::vector<Annot> Replies(Annot a) const {
        std::vector<Annot> out;
        for (int32_t i = 0; i < HOST(AnnotCountReplies)(a); ++i) out.push_back(HOST(AnnotGetReply)(a, i));
        return out;
    }
};

std::string AnnotText(const std::string& entries) { return "<< /Type /Annot /Rect [0 0 10 10] " + entries + " >>"; }

TEST_F(AnnotsTest, RepliesAreTheSamePagesAnswersInAnnotsOrder) {
    PdfBuilder b;
    const int parent = b.Reserve();
    const std::string irt = " /IRT " + PdfBuilder::Ref(parent);
    const int second = b.Add(AnnotText("/Subtype /Text" + irt));
    const int first = b.Reserve();
    const int nested = b.Add(AnnotText("/Subtype /Text /IRT " + PdfBuilder::Ref(first)));
    b.Set(first, AnnotText("/Subtype /Text" + irt));
    const int self = b.Reserve();
    b.Set(self, AnnotText("/Subtype /Text /IRT " + PdfBuilder::Ref(self)));
    b.Set(parent, AnnotText("/Subtype /Square"));
    const int elsewhere = b.Add(AnnotText("/Subtype /Text" + irt));
    const int notADict = b.Add("12");
    b.AddPage({second, parent, first, notADict, nested, self});
    b.AddPage({elsewhere});
    PDDoc doc = Open(b);

    const std::vector<Annot> annots = Annots(doc, 0);
    ASSERT_EQ(annots.size(), 6u) << "an entry that is no dictionary still counts";
    EXPECT_EQ(annots[3], nullptr);
    const Annot p = annots[1];
    EXPECT_EQ(Replies(p), (std::vector<Annot>{annots[0], annots[2]})) << "the other page's reply is not one";
    EXPECT_EQ(Replies(annots[2]), (std::vector<Annot>{annots[4]})) << "a reply to a reply";
    EXPECT_TRUE(Replies(annots[5]).empty()) << "never its own reply";
    EXPECT_EQ(HOST(AnnotGetReply)(p, 2), nullptr);
    EXPECT_EQ(HOST(AnnotGetReply)(p, -1), nullptr);
    EXPECT_EQ(HOST(AnnotCountReplies)(nullptr), 0);

    // Appending an annotation to /Annots is seen by the next question.
    PDObj extra = HOST(DictNew)();
    HOST(DictSetName)(extra, "Subtype", "Text");
    HOST(DictSetReference)(extra, "IRT", doc, static_cast<uint32_t>(parent));
    HOST(PDDocAddIndirectObject)(doc, extra);
    HOST(ArrayAdd)(HOST(DictGetArray)(HOST(PDDocGetPage)(doc, 0), "Annots"), extra);
    ASSERT_EQ(HOST(AnnotCountReplies)(p), 3);
    EXPECT_EQ(HOST(AnnotGetDict)(HOST(AnnotGetReply)(p, 2)), extra);
    EXPECT_EQ(Annots(doc, 0)[1], p) << "handles survive the rebuild";
}

TEST_F(AnnotsTest, PageWithoutAnnotsListsNothing) {
    PdfBuilder b;
    b.AddPage();
    b.AddPage({}, "/Annots 7");
    PDDoc doc = Open(b);
    EXPECT_TRUE(Annots(doc, 0).empty());
    EXPECT_TRUE(Annots(doc, 1).empty());
    PageObj unbound = HOST(PageObjNew)();
    AnnotList list = HOST(AnnotListNew)(unbound);
    EXPECT_EQ(HOST(AnnotListCount)(list), 0);
    EXPECT_EQ(HOST(AnnotListGet)(list, 0), nullptr);
    HOST(AnnotListDestroy)(list);
    HOST(PageObjDestroy)(unbound);
}

TEST_F(AnnotsTest, DefaultAppearanceColour) {
    struct Case {
        const char* da;
        int32_t space;  // 0: no colour
        int32_t rgb;
    };
    const Case cases[] = {
        {"/Helv 12 Tf 0 g", 1, 0x000000},
        {"/Helv 12 Tf 0.5 g", 1, 0x808080},
        {"1 0 0 rg /Helv 12 Tf", 3, 0xFF0000},
        {"0 0 1 rg 0.5 g", 1, 0x808080},  // the last colour operator wins
        {"0 1 1 0 k", 4, 0xFF0000},       // CMYK shown as RGB
        {"0 0 0 1 k", 4, 0x000000},
        {"2 -1 .5 rg", 3, 0xFF0080},       // components clamped
        {"0 0 1 rg 1 0 rg", 3, 0x0000FF},  // too few operands: ignored
        {"/Helv 12 Tf", 0, 0},
        {"", 0, 0},
        {"1 0 rg", 0, 0},
        {"(0 0 1 rg) Tj", 0, 0},           // inside a string
        {"/F 0.5.5 g", 0, 0},              // no number
        {"% 1 0 0 rg\n0 g", 1, 0x000000},  // a comment
        {"(unterminated 1 g", 0, 0},
        {"1 0 0 /RG rg", 0, 0},
    };
    for (const Case& c : cases) {
        DAParser da = HOST(DefaultAppearanceNew)(c.da);
        ASSERT_NE(da, nullptr);
        int32_t rgb = -1;
        int32_t space = -1;
        HOST(DefaultAppearanceGetColor)(da, &rgb, &space, 0);
        EXPECT_EQ(HOST(DefaultAppearanceHasColor)(da, 0), c.space != 0 ? 1 : 0) << c.da;
        EXPECT_EQ(space, c.space) << c.da;
        EXPECT_EQ(rgb, c.rgb) << c.da;
        HOST(DefaultAppearanceDestroy)(da);
    }
    DAParser none = HOST(DefaultAppearanceNew)(nullptr);
    EXPECT_EQ(HOST(DefaultAppearanceHasColor)(none, 0), 0);
    HOST(DefaultAppearanceDestroy)(none);
    HOST(DefaultAppearanceDestroy)(none);  // a second free is ignored
}

}  // namespace
}  // namespace editor_test
