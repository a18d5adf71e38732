// Annotation appearances drawn into the page form, and the Caret colour.
#include <set>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "summary/page_extract.h"
#include "summary_b_test.h"

namespace summary_b_test {
namespace {

using fixtures::PdfBuilder;

// The number of colour components picks the operators to rewrite: one for g, three for rg and RG,
// four for k and K. Any other count, such as none or two, leaves the text alone. Whatever operands
// stood before a matching operator are replaced as a whole, so "2 3 rg" and a bare "g" both end up
// with a full set.
TEST(CaretRecolouring, RewritesTheOperandsOfWholeOperators) {
    struct Case {
        const char* content;
        std::vector<float> colour;
        const char* expected;
    } cases[] = {
        {"0 0 1 rg 0 0 10 10 re f", {1, 0, 0}, "1 0 0 rg 0 0 10 10 re f"},
        {"0 g\n10 10 m 20 20 l", {0.5f}, "0.5 g\n10 10 m 20 20 l"},
        {"1 0 0 RG\n0 0 1 rg\nf\n0.2 0.2 0.2 rg", {0, 1, 0}, "0 1 0 RG\n0 1 0 rg\nf\n0 1 0 rg"},
        {"q 0 0 0 1 K 0.25 0 0 0 k Q", {0.1f, 0.2f, 0.3f, 0.4f}, "q 0.1 0.2 0.3 0.4 K 0.1 0.2 0.3 0.4 k Q"},
        {"0 0 1 rg", {}, "0 0 1 rg"},
        {"0 0 1 rg", {1, 0}, "0 0 1 rg"},
        {"0 0 1 rg", {0, 0, 1}, "0 0 1 rg"},
        // The "g" of "rg" and letters inside names are no operators.
        {"0 0 1 rg /Tg gs", {0.5f}, "0 0 1 rg /Tg gs"},
        {"", {1, 0, 0}, ""},
        // Operators side by side, at the very start, and without operands.
        {"0 g 1 g\n.5 g", {0.25f}, "0.25 g 0.25 g\n0.25 g"},
        {"g", {0.5f}, "0.5 g"},
        {"1 RG 2 3 rg", {0.5f, 0.25f, 0.125f}, "0.5 0.25 0.125 RG 0.5 0.25 0.125 rg"},
    };
    for (const Case& c : cases) {
        std::string text = c.content;
        const bool changed = annotix::CAX_PageExtract::RecolorCaretAppearance(text, c.colour);
        EXPECT_EQ(text, c.expected) << c.content;
        // The result tells whether the text differs, not whether an operator matched: colour 0 0 1
        // on "0 0 1 rg" finds its operator but must return false.
        EXPECT_EQ(changed, text != c.content) << c.content;
    }
    // Many colour changes, each rewritten to a longer text.
    std::string many, expected;
    // Each replacement turns the 5 characters "0 0 1" into the 14 of "0.5 0.25 0.125", so the text
    // grows by 9000 characters and every later operator moves. A position taken from the old text
    // and used on the new one would show up here.
    for (int i = 0; i < 1000; ++i) {
        many += "0 0 1 rg 0 0 10 10 re f\n";
        expected += "0.5 0.25 0.125 rg 0 0 10 10 re f\n";
    }
    EXPECT_TRUE(annotix::CAX_PageExtract::RecolorCaretAppearance(many, {0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(many, expected);
}

using Flattening = SummaryTest;

// One annotation (or more) on a page, placed; what the form draws.
struct Drawn {
    std::vector<std::string> names;  // KZXO entries of the form's /XObject
    std::string formData;
    std::vector<std::string> appearanceData;  // of the entries, in name order
};

// Turns short annotation texts into a one-page source document, places that page and collects what
// its form draws. The page has no content of its own, so the form data consists of the flattened
// appearances alone.
class FlattenCase : public Flattening {
protected:
    // `annots` are object texts where "@AP" stands for an appearance stream
    // with data "%AP" and /BBox [0 0 20 10], "@PARENT" for another note.
    Drawn Draw(const std::vector<std::string>& annots, std::string* pdfName = nullptr) {
        PdfBuilder b;
        std::vector<int> numbers;
        // The parent is an object of the file but is not listed in the page's /Annots, so it
        // serves as an /IRT target and can never show up among the drawn appearances.
        const int parent = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>");
        for (std::string text : annots) {
            // Each pass replaces the first "@" word, and the reference put in its place holds no
            // "@", so the loop ends. With "/N @NOTE >>" the word stops at the space, a stream with
            // data "%NOTE" is added and the text becomes "/N n 0 R >>".
            for (std::size_t at; (at = text.find("@")) != std::string::npos;) {
                std::size_t end = at + 1;
                while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
                const std::string data = text.substr(at + 1, end - at - 1);
                const std::string ref = data == "PARENT"
                                            ? PdfBuilder::Ref(parent)
                                            : PdfBuilder::Ref(b.AddStream("<< /BBox [0 0 20 10] >>", "%" + data));
                text.replace(at, end - at, ref);
            }
            numbers.push_back(b.Add(text));
        }
        b.AddPage(numbers);
        Placed p = Place(Open(b));
        Drawn d;
        EXPECT_TRUE(p.placed);
        QPDFObjectHandle form = PageForm(p.summary, 0);
        d.formData = Data(form);
        QPDFObjectHandle xobjects = form.getDict().getKey("/Resources").getKey("/XObject");
        // When nothing is drawn the form has no /XObject dictionary, and both lists stay empty.
        if (xobjects.isDictionary())
            for (const std::string& key : xobjects.getKeys()) {
                d.names.push_back(key);
                // Drops the "%" that made the data a PDF comment, which lets arbitrary words stand
                // as valid page content. The keys come in string order, which matches the drawing
                // order as long as there are fewer than ten entries, since /KZXO10 would sort
                // before /KZXO2.
                d.appearanceData.push_back(Data(xobjects.getKey(key)).substr(1));
            }
        // Only on request, because it writes a file and starts outside programs.
        if (pdfName) WriteAndCheck(p.summary, *pdfName);
        return d;
    }
};

TEST_F(FlattenCase, ChoosesWhatIsDrawn) {
    // Left open on purpose: each case adds its own entries and the closing ">>".
    const std::string annot = "<< /Type /Annot /Rect [100 200 140 220] ";
    // In the /F cases 2 is Hidden, 4 is Print and 32 is NoView, so 36 is a printed annotation that
    // is not shown on screen. 2147483652 is 2^31 + 4 and 4294967298 is 2^32 + 2: both are too
    // large for a signed 32-bit number and must count as no flags, even though the second has the
    // Hidden bit in its low half. -2147483646 does fit, and its bit pattern 0x80000002 has Hidden
    // set. The entry "42" is no dictionary and has to be passed over.
    struct Case {
        const char* name;
        std::vector<std::string> annots;
        std::vector<std::string> drawn;  // data of the drawn appearances
    } cases[] = {
        {"note and its popup",
         {annot + "/Subtype /Text /AP << /N @NOTE >> >>", annot + "/Subtype /POPUP /AP << /N @POPUP >> >>"},
         {"NOTE"}},
        {"reply", {annot + "/Subtype /Text /IRT @PARENT /AP << /N @REPLY >> >>"}, {}},
        {"explicit reply", {annot + "/Subtype /Text /IRT @PARENT /RT /R /AP << /N @REPLY >> >>"}, {}},
        {"group member", {annot + "/Subtype /Square /IRT @PARENT /RT /Group /AP << /N @MEMBER >> >>"}, {"MEMBER"}},
        {"state named by AS", {annot + "/Subtype /Widget /AS /Off /AP << /N << /On @ON /Off @OFF >> >> >>"}, {"OFF"}},
        {"first stream without AS", {annot + "/Subtype /Widget /AP << /N << /A 5 /B @B >> >> >>"}, {"B"}},
        {"empty AS as none", {annot + "/Subtype /Widget /AS () /AP << /N << /A 5 /B @B >> >> >>"}, {"B"}},
        {"missing state", {annot + "/Subtype /Widget /AS /Maybe /AP << /N << /On @ON /Off @OFF >> >> >>"}, {}},
        // What viewers do not show is not drawn either.
        {"hidden annotation", {annot + "/Subtype /Square /F 2 /AP << /N @HIDDEN >> >>"}, {}},
        {"no view", {annot + "/Subtype /Square /F 36 /AP << /N @NOVIEW >> >>"}, {}},
        {"printed only", {annot + "/Subtype /Square /F 4 /AP << /N @PRINT >> >>"}, {"PRINT"}},
        // A flag word beyond 32 bits sets no flag: viewers draw the comment.
        {"flags beyond 31 bits", {annot + "/Subtype /Square /F 2147483652 /AP << /N @BEYOND >> >>"}, {"BEYOND"}},
        {"flags beyond 32 bits, low bits hidden",
         {annot + "/Subtype /Square /F 4294967298 /AP << /N @BEYOND >> >>"},
         {"BEYOND"}},
        {"every flag of 31 bits", {annot + "/Subtype /Square /F 2147483647 /AP << /N @ALL >> >>"}, {}},
        {"hidden, negative", {annot + "/Subtype /Square /F -2147483646 /AP << /N @NEGATIVE >> >>"}, {}},
        {"no appearance", {annot + "/Subtype /Square >>", "42"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d = Draw(c.annots);
        // Comparing the whole list also catches an appearance that is drawn although the case
        // expects none.
        EXPECT_EQ(d.appearanceData, c.drawn);
    }

    // Optional content: a group that is off, one that is on, and membership
    // dictionaries over them.
    {
        PdfBuilder b;
        const int off = b.Add("<< /Type /OCG /Name (Off) >>");
        const int on = b.Add("<< /Type /OCG /Name (On) >>");
        // Only the first group is listed under /OFF; the other one is on because that is the
        // default state when no /BaseState is given.
        b.SetCatalogEntries("/OCProperties << /OCGs [" + PdfBuilder::Ref(off) + " " + PdfBuilder::Ref(on) +
                            "] /D << /OFF [" + PdfBuilder::Ref(off) + "] >> >>");
        auto square = [&](const std::string& oc, const std::string& data) {
            return b.Add(annot + "/Subtype /Square /OC " + oc + " /AP << /N " +
                         PdfBuilder::Ref(b.AddStream("<< /BBox [0 0 20 10] >>", "%" + data)) + " >> >>");
        };
        const std::string both = "[" + PdfBuilder::Ref(off) + " " + PdfBuilder::Ref(on) + "]";
        // A membership dictionary without /P means AnyOn, so one visible group is enough and ANYON
        // is drawn. ALLON needs both groups, and one of them is off.
        b.AddPage({square(PdfBuilder::Ref(off), "OFF"), square(PdfBuilder::Ref(on), "ON"),
                   square("<< /Type /OCMD /OCGs " + both + " >>", "ANYON"),
                   square("<< /Type /OCMD /OCGs " + both + " /P /AllOn >>", "ALLON")});
        Placed p = Place(Open(b));
        QPDFObjectHandle xobjects = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/XObject");
        std::vector<std::string> drawn;
        for (const std::string& key : xobjects.getKeys()) drawn.push_back(Data(xobjects.getKey(key)).substr(1));
        EXPECT_EQ(drawn, (std::vector<std::string>{"ON", "ANYON"}));
    }

    PdfBuilder b;
    // A box of zero width cannot be scaled to a /Rect 9 units wide, as that would divide by zero.
    // The appearance is left out, and with nothing else to draw the form gets no /XObject entry at
    // all.
    const int flat = b.AddStream("<< /BBox [0 0 0 10] >>", "FLAT");
    b.AddPage(
        {b.Add("<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /AP << /N " + PdfBuilder::Ref(flat) + " >> >>")});
    Placed p = Place(Open(b));
    EXPECT_FALSE(PageForm(p.summary, 0).getDict().getKey("/Resources").hasKey("/XObject"));
}

// The 20 by 10 box goes onto a 40 by 20 rectangle, hence scale 2 in both directions, and its
// origin moves to the lower left corner (100, 200).
TEST_F(FlattenCase, PlacesAppearancesInAnnotsOrder) {
    std::string pdf = "flattened.pdf";
    Drawn d = Draw({"<< /Type /Annot /Subtype /Square /Rect [100 200 140 220] /AP << /N @FIRST >> >>",
                    "<< /Type /Annot /Subtype /Square /Rect [140 220 100 200] /AP << /N @SECOND >> >>"},
                   &pdf);
    // The names count up from 0 in /Annots order, so a later annotation is painted over an earlier
    // one.
    EXPECT_EQ(d.names, (std::vector<std::string>{"/KZXO0", "/KZXO1"}));
    EXPECT_EQ(d.appearanceData, (std::vector<std::string>{"FIRST", "SECOND"}));
    // A /Rect given by its other two corners is the same rectangle.
    EXPECT_EQ(d.formData, "q 2 0 0 2 100 200 cm /KZXO0 Do Q\nq 2 0 0 2 100 200 cm /KZXO1 Do Q\n");
}

TEST_F(Flattening, AppearanceMatrixIsHonoured) {
    PdfBuilder b;
    // This matrix sends (x, y) to (-y, x), so the corner (20, 10) lands on (-10, 20). The matrix
    // stays with the appearance stream, where Do applies it; the cm operator carries just the fit
    // of the turned box to /Rect and must not repeat the turn.
    const int ap = b.AddStream("<< /BBox [0 0 20 10] /Matrix [0 1 -1 0 0 0] >>", "0 0 m 20 10 l S");
    b.AddPage(
        {b.Add("<< /Type /Annot /Subtype /Line /Rect [100 200 110 220] /AP << /N " + PdfBuilder::Ref(ap) + " >> >>")});
    // A box given by its other two corners is the same box, as viewers draw it.
    const int reversed = b.AddStream("<< /BBox [20 10 0 0] >>", "0 0 m 20 10 l S");
    b.AddPage({b.Add("<< /Type /Annot /Subtype /Square /Rect [100 200 140 220] /AP << /N " + PdfBuilder::Ref(reversed) +
                     " >> >>")});
    PDDoc source = Open(b);
    Placed p = Place(source);
    // The turned box is [-10 0 0 20]: scale 1, moved by (110, 200).
    EXPECT_EQ(Data(PageForm(p.summary, 0)), "q 1 0 0 1 110 200 cm /KZXO0 Do Q\n");
    Placed second = Place(source, 1);
    // This page was placed in a summary of its own, so its form is on page 0 there too. Without
    // sorting the corners first, the scale would come out as -2 and the drawing would be mirrored.
    EXPECT_EQ(Data(PageForm(second.summary, 0)), "q 2 0 0 2 100 200 cm /KZXO0 Do Q\n");
}

TEST_F(Flattening, CaretAppearanceTakesTheCaretColour) {
    PdfBuilder b;
    const std::string original = "0 0 1 rg 0 0 20 10 re f";
    // Compressed data, so the colour operators can be found only after decoding.
    const int ap = b.AddStream("<< /BBox [0 0 20 10] /Filter /FlateDecode >>", fixtures::Flate(original));
    const int red = b.Add("<< /Type /Annot /Subtype /Caret /C [1 0 0] /Rect [10 10 30 20] /AP << /N " +
                          PdfBuilder::Ref(ap) + " >> >>");
    // An empty /C has no components and therefore asks for no colour, which keeps the appearance
    // as it was.
    const int plain =
        b.Add("<< /Type /Annot /Subtype /Caret /C [] /Rect [40 10 60 20] /AP << /N " + PdfBuilder::Ref(ap) + " >> >>");
    const int square = b.Add("<< /Type /Annot /Subtype /Square /C [0 1 0] /Rect [70 10 90 20] /AP << /N " +
                             PdfBuilder::Ref(ap) + " >> >>");
    b.AddPage({red, plain, square});
    PDDoc source = Open(b);
    Placed p = Place(source);
    QPDFObjectHandle xobjects = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/XObject");
    EXPECT_EQ(Data(xobjects.getKey("/KZXO0")), "1 0 0 rg 0 0 20 10 re f");
    EXPECT_EQ(Data(xobjects.getKey("/KZXO1")), original);
    EXPECT_EQ(Data(xobjects.getKey("/KZXO2")), original);
    // All three annotations point to this one stream. The recolouring has to work on a copy, or
    // the source document and the other two annotations would turn red as well.
    EXPECT_EQ(Data(Doc(source).Qpdf().getObjectByID(ap, 0)), original);
    WriteAndCheck(p.summary, "caret.pdf");
}

// A page shown on several summary pages is copied and flattened once, and
// each page form lists only its own appearances even when the pages share
// one /XObject dictionary.
TEST_F(Flattening, ContinuationPagesDrawTheFormTheirPageAlreadyGot) {
    PdfBuilder b;
    const int image = b.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>", "");
    // Both pages name this dictionary by reference. Adding the appearance names to it directly
    // would make the entries of one page appear on the other, or overwrite them, since both use
    // /KZXO0.
    const int shared = b.Add("<< /Im0 " + PdfBuilder::Ref(image) + " >>");
    const std::string resources = "/Resources << /XObject " + PdfBuilder::Ref(shared) + " >>";
    auto square = [&](const std::string& data) {
        return b.Add("<< /Type /Annot /Subtype /Square /Rect [0 0 20 10] /AP << /N " +
                     PdfBuilder::Ref(b.AddStream("<< /BBox [0 0 20 10] >>", data)) + " >> >>");
    };
    b.AddPage({square("%A"), square("%B")}, resources);
    b.AddPage({square("%C")}, resources);
    PDDoc source = Open(b);

    PDDoc summary = NewSummary();
    // One placer serves all three calls; Place would make a new summary and a new placer each
    // time, and then no form could be found again.
    annotix::CAX_PageExtract placer(source, summary);
    placer.SetTargetRect({0, 0, 612, 792});
    Matrix first{}, again{};
    ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), 0, &first));
    ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), 1, &again));
    // Summary page 2 shows source page 0 once more, after another page came in between, so
    // remembering just the last page would not be enough.
    ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), 0, &again));

    // The same object number means the form was reused and not merely copied to equal content.
    EXPECT_EQ(PageForm(summary, 2).getObjGen(), PageForm(summary, 0).getObjGen());
    // The target rectangle did not change between the calls, so the placement is the same as well.
    EXPECT_EQ(PageContent(summary, 2), PageContent(summary, 0));
    EXPECT_EQ(Data(PageForm(summary, 0)), "q 1 0 0 1 0 0 cm /KZXO0 Do Q\nq 1 0 0 1 0 0 cm /KZXO1 Do Q\n");
    auto names = [&](int page) {
        return PageForm(summary, page).getDict().getKey("/Resources").getKey("/XObject").getKeys();
    };
    EXPECT_EQ(names(0), (std::set<std::string>{"/Im0", "/KZXO0", "/KZXO1"}));
    EXPECT_EQ(names(1), (std::set<std::string>{"/Im0", "/KZXO0"}));
    // Numbering starts anew for each page form: /KZXO0 is "%A" on the first page and "%C" on this
    // one.
    EXPECT_EQ(Data(PageForm(summary, 1).getDict().getKey("/Resources").getKey("/XObject").getKey("/KZXO0")), "%C");
    // Two page forms, three appearances and the shared form.
    EXPECT_EQ(CountObjects(summary, "/Form"), 6);
    WriteAndCheck(summary, "continued.pdf");
}

// Comments sharing an appearance draw one copy of it, on every page; a
// Caret's recoloured copy is shared only by Carets of the same colour.
TEST_F(Flattening, SharedAppearancesAreCopiedOnce) {
    PdfBuilder b;
    const std::string original = "0 0 1 rg 0 0 20 10 re f";
    const std::string ap = PdfBuilder::Ref(b.AddStream("<< /BBox [0 0 20 10] >>", original));
    // Every annotation made here refers to the same appearance stream; subtype and colour are the
    // only differences.
    auto annot = [&](const std::string& entries) {
        return b.Add("<< /Type /Annot /Rect [0 0 20 10] " + entries + " /AP << /N " + ap + " >> >>");
    };
    b.AddPage({annot("/Subtype /Square"), annot("/Subtype /Square"), annot("/Subtype /Caret /C [1 0 0]"),
               annot("/Subtype /Caret /C [1 0 0]"), annot("/Subtype /Caret /C [0 1 0]"), annot("/Subtype /Caret")});
    b.AddPage({annot("/Subtype /Circle"), annot("/Subtype /Caret /C [0 1 0]")});
    PDDoc source = Open(b);

    PDDoc summary = NewSummary();
    annotix::CAX_PageExtract placer(source, summary);
    placer.SetTargetRect({0, 0, 612, 792});
    Matrix m{};
    ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), 0, &m));
    ASSERT_TRUE(placer.PlaceSourcePage(AddSummaryPage(summary), 1, &m));

    // Pairs the object number of each drawn form with its data, so the checks can tell a shared
    // object from a second copy with equal text.
    auto drawn = [&](int page) {
        std::vector<std::pair<int, std::string>> forms;
        QPDFObjectHandle xobjects = PageForm(summary, page).getDict().getKey("/Resources").getKey("/XObject");
        for (const std::string& key : xobjects.getKeys())
            forms.emplace_back(xobjects.getKey(key).getObjectID(), Data(xobjects.getKey(key)));
        return forms;
    };
    const auto first = drawn(0), second = drawn(1);
    // The lines below index into both lists, so a wrong count has to stop the test here.
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 2u);
    // Entries 0 and 1 are the squares, 2 and 3 the red Carets, 4 the green one and 5 the Caret
    // without /C.
    const int plain = first[0].first, red = first[2].first, green = first[4].first;
    EXPECT_EQ(first[1].first, plain);
    EXPECT_EQ(first[3].first, red);
    EXPECT_EQ(first[5].first, plain) << "a Caret without a colour draws the appearance as it is";
    EXPECT_EQ(second[0].first, plain);
    // Green was first made for page 0, so the recoloured copies must be remembered across pages
    // and not just within one.
    EXPECT_EQ(second[1].first, green);
    // Without this check, a single object used for everything would pass the comparisons of object
    // numbers above.
    EXPECT_EQ(std::set<int>({plain, red, green}).size(), 3u);
    EXPECT_EQ(first[0].second, original);
    EXPECT_EQ(first[2].second, "1 0 0 rg 0 0 20 10 re f");
    EXPECT_EQ(first[4].second, "0 1 0 rg 0 0 20 10 re f");
    // Two page forms and three appearances.
    EXPECT_EQ(CountObjects(summary, "/Form"), 5);
    WriteAndCheck(summary, "shared.pdf");
}

// Carets whose colours rewrite nothing in the appearance draw one copy,
// whatever their colours; one whose colour rewrites it gets its own.
TEST_F(Flattening, CaretsShareACopyTheirColoursLeaveAsItIs) {
    PdfBuilder b;
    const std::string ap = PdfBuilder::Ref(b.AddStream("<< /BBox [0 0 20 10] >>", "0 0 1 rg 0 0 20 10 re f"));
    auto caret = [&](const std::string& colour) {
        return b.Add("<< /Type /Annot /Subtype /Caret /Rect [0 0 20 10] /C " + colour + " /AP << /N " + ap + " >> >>");
    };
    // What matters is whether the text changed, not whether a colour was given. The blue Carets
    // rewrite "0 0 1 rg" to the same text, the second has no colour and the gray one looks for g,
    // so these four share an object and only [1 0 0] needs another.
    b.AddPage({caret("[0 0 1]"), caret("[]"), caret("[0.5]"), caret("[1 0 0]"), caret("[0 0 1]")});
    Placed p = Place(Open(b));
    QPDFObjectHandle xobjects = PageForm(p.summary, 0).getDict().getKey("/Resources").getKey("/XObject");
    std::vector<int> ids;
    for (const std::string& key : xobjects.getKeys()) ids.push_back(xobjects.getKey(key).getObjectID());
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_EQ(ids[2], ids[0]) << "a gray colour rewrites no rg";
    EXPECT_NE(ids[3], ids[0]);
    // The last blue Caret follows the red one and must still find the plain copy, not the most
    // recent one.
    EXPECT_EQ(ids[4], ids[0]);
    EXPECT_EQ(Data(xobjects.getKey("/KZXO0")), "0 0 1 rg 0 0 20 10 re f");
    EXPECT_EQ(Data(xobjects.getKey("/KZXO3")), "1 0 0 rg 0 0 20 10 re f");
}

}  // namespace
}  // namespace summary_b_test
