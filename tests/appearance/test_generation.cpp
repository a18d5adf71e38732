// Which annotations get an appearance when a document is opened, and what
// of them changes: in memory only, the rest as the file has it.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <string>
#include <vector>

#include "pdf/appearances.h"
#include "pdf_builder.h"

namespace {

using fixtures::PdfBuilder;

// Owns the document, so handles obtained from Annot are of use only while this lives. Annot looks
// objects up by number in the open document and therefore sees changes made in memory.
struct Generated {
    std::unique_ptr<editor::PdfDocument> doc;
    std::size_t made = 0;
    QPDFObjectHandle Annot(int number) { return doc->Qpdf().getObjectByID(number, 0); }
};

// When the document cannot be opened, doc is null and made stays 0; tests assert doc before they
// call Annot, which dereferences it.
Generated OpenWithAppearances(const PdfBuilder& b) {
    Generated g;
    g.doc = fixtures::Open(b);
    if (g.doc) g.made = editor::GenerateMissingAppearances(*g.doc);
    return g;
}

// Converts each item to double, so that 100 and 100.0 in a rectangle compare equal.
std::vector<double> Numbers(QPDFObjectHandle array) {
    std::vector<double> out;
    for (auto& item : array.getArrayAsVector()) out.push_back(item.getNumericValue());
    return out;
}

TEST(AppearanceGeneration, AnnotationsOfObjectStreamsGetOneAlike) {
    // Read by the editor itself, not by qpdf: replies and group members of
    // each kind, with and without a group named through a reference.
    PdfBuilder b;
    const int parent = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] >>");
    // The name /Group as an object of its own, so that an /RT can reach it through a reference.
    const int group = b.Add("/Group");
    std::vector<int> annots{parent};
    // Two kinds times five relations give ten annotations that answer the parent: no /RT, /R,
    // /Group, a reference to /Group, and the string (Group), which is not a name.
    for (const char* kind : {"Text", "Square"})
        for (const std::string& relation :
             std::vector<std::string>{"", "/RT /R", "/RT /Group", "/RT " + PdfBuilder::Ref(group), "/RT (Group)"})
            annots.push_back(b.Add(std::string("<< /Type /Annot /Subtype /") + kind +
                                   " /Rect [0 0 20 20] /C [0 0 1] /IRT " + PdfBuilder::Ref(parent) + " " + relation +
                                   " >>"));
    b.AddPage(annots);
    QPDF q;
    const std::string plain = b.Bytes();
    // qpdf reads from this buffer without copying it, so `plain` has to outlive `q`.
    q.processMemoryFile("plain", plain.data(), plain.size());
    QPDFWriter w(q);
    w.setOutputMemory();
    // Moves the dictionaries into object streams, which is the form this test is about. Rewriting
    // may also renumber objects, so only the count is checked afterwards, not single annotations
    // by number.
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    const std::shared_ptr<Buffer> written(w.getBufferSharedPointer());
    // Built with an explicit length, because the PDF bytes may contain zeros.
    const std::unique_ptr<editor::PdfDocument> doc =
        fixtures::OpenBytes(std::string(reinterpret_cast<const char*>(written->getBuffer()), written->getSize()));
    ASSERT_TRUE(doc);
    // The parent makes one, and for each of the two kinds the direct and the referenced /Group
    // make two: 1 + 2 * 2 = 5. No /RT, /R and the string are treated as replies and get none.
    EXPECT_EQ(editor::GenerateMissingAppearances(*doc), 5u)
        << "the note, and the members of a group, named or referred to, of both kinds";
}

TEST(AppearanceGeneration, OnlyWhatViewersDrawWithoutOneGetsOne) {
    PdfBuilder b;
    const int parent = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] >>");
    const int own = b.AddStream("<< /BBox [0 0 20 20] >>", "0 0 20 20 re f");
    // Has a normal appearance already, so it must come through untouched.
    const int kept = b.Add("<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /C [1 0 0] /AP << /N " +
                           PdfBuilder::Ref(own) + " >> >>");
    const int reply = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /IRT " + PdfBuilder::Ref(parent) + " >>");
    const int member = b.Add("<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /C [0 0 1] /IRT " +
                             PdfBuilder::Ref(parent) + " /RT /Group >>");
    const int popup = b.Add("<< /Type /Annot /Subtype /Popup /Rect [0 0 20 20] >>");
    const int link = b.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] >>");
    // /AS selects the state On, but /N holds only Off, so there is nothing to show for the current
    // state.
    const int missingState = b.Add(
        "<< /Type /Annot /Subtype /Circle /Rect [0 0 20 20] /C [0 1 0] /AS /On "
        "/AP << /N << /Off " +
        PdfBuilder::Ref(own) + " >> >> >>");
    // A missing /C here and an empty one in the next annotation must both end in black.
    const int noColour =
        b.Add("<< /Type /Annot /Subtype /Highlight /Rect [0 0 20 20] /QuadPoints [0 20 20 20 0 0 20 0] >>");
    const int emptyColour =
        b.Add("<< /Type /Annot /Subtype /Underline /Rect [0 0 20 20] /C [] /QuadPoints [0 20 20 20 0 0 20 0] >>");
    b.AddPage({parent, kept, reply, member, popup, link, missingState, noColour, emptyColour});
    Generated g = OpenWithAppearances(b);
    ASSERT_TRUE(g.doc);

    EXPECT_EQ(g.made, 5u) << "the note, the group member, the circle and the two text markups";
    EXPECT_TRUE(g.Annot(parent).getKey("/AP").getKey("/N").isStream());
    // Compares object identity, not content: /N must still point to the very stream the file gave.
    EXPECT_EQ(g.Annot(kept).getKey("/AP").getKey("/N").getObjGen(), g.doc->Qpdf().getObjectByID(own, 0).getObjGen());
    EXPECT_FALSE(g.Annot(reply).hasKey("/AP"));
    EXPECT_TRUE(g.Annot(member).getKey("/AP").getKey("/N").isStream());
    EXPECT_FALSE(g.Annot(popup).hasKey("/AP"));
    EXPECT_FALSE(g.Annot(link).hasKey("/AP"));
    // The state it names is missing: a stream takes the states' place.
    EXPECT_TRUE(g.Annot(missingState).getKey("/AP").getKey("/N").isStream());
    // Viewers draw text markups of no colour in black.
    for (auto [markup, black] : {std::pair{noColour, "0 g\n"}, std::pair{emptyColour, "0 G\n"}}) {
        // The highlight is filled, so its black is set with the fill operator g; the underline is
        // stroked and uses G.
        QPDFObjectHandle normal = g.Annot(markup).getKey("/AP").getKey("/N");
        ASSERT_TRUE(normal.isStream()) << markup;
        auto data = normal.getStreamData();
        EXPECT_NE(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()).find(black),
                  std::string::npos);
    }
}

TEST(AppearanceGeneration, TheRectangleStandsUnlessThePointsLieOutsideIt) {
    PdfBuilder b;
    // The points span exactly the rectangle, so /Rect and /BBox must both keep its numbers.
    const int highlight = b.Add(
        "<< /Type /Annot /Subtype /Highlight /Rect [100 600 300 620] /C [1 1 0] "
        "/QuadPoints [100 620 300 620 100 600 300 600] >>");
    // The points lie far from /Rect. Their bounds are 100 to 200 by 500 to 550, and the expected
    // box is that grown by 2 on each side, here the same number as the line width: 98, 498, 202,
    // 552.
    const int ink = b.Add(
        "<< /Type /Annot /Subtype /Ink /Rect [10 10 30 30] /C [0 0 1] /BS << /W 2 >> "
        "/InkList [[100 500 200 550]] >>");
    b.AddPage({highlight, ink});
    Generated g = OpenWithAppearances(b);
    ASSERT_TRUE(g.doc);
    EXPECT_EQ(Numbers(g.Annot(highlight).getKey("/Rect")), (std::vector<double>{100, 600, 300, 620}));
    EXPECT_EQ(Numbers(g.Annot(highlight).getKey("/AP").getKey("/N").getDict().getKey("/BBox")),
              (std::vector<double>{100, 600, 300, 620}));
    // Drawn where its points are, with the rectangle around them.
    EXPECT_EQ(Numbers(g.Annot(ink).getKey("/Rect")), (std::vector<double>{98, 498, 202, 552}));
    EXPECT_EQ(Numbers(g.Annot(ink).getKey("/AP").getKey("/N").getDict().getKey("/BBox")),
              (std::vector<double>{98, 498, 202, 552}));
}

// Viewers draw the icon of a note or attachment whose rectangle is a point
// or a line at the icon's size, from the rectangle's top left corner.
TEST(AppearanceGeneration, AnIconWithoutRoomHangsFromItsRectangle) {
    PdfBuilder b;
    // The top left corner is (100, 600), and the icon measures 20 by 20, so it reaches right to
    // 120 and down to 580.
    const int point = b.Add("<< /Type /Annot /Subtype /Text /Rect [100 600 100 600] >>");
    // The corners are given top first. In order they run from y 60 to 80 at x 50, so the icon
    // hangs from (50, 80) and fills 50 to 70 by 60 to 80.
    const int line = b.Add("<< /Type /Annot /Subtype /FileAttachment /Rect [50 80 50 60] >>");
    // A square has no icon size to fall back on, so it stays without an appearance and only two
    // are made.
    const int flat = b.Add("<< /Type /Annot /Subtype /Square /C [1 0 0] /Rect [200 600 300 600] >>");
    b.AddPage({point, line, flat});
    Generated g = OpenWithAppearances(b);
    ASSERT_TRUE(g.doc);
    EXPECT_EQ(g.made, 2u);
    for (auto [number, box] : {std::pair{point, std::vector<double>{100, 580, 120, 600}},
                               std::pair{line, std::vector<double>{50, 60, 70, 80}}}) {
        // The rectangle in memory is widened along with the appearance's box, so the two agree.
        EXPECT_EQ(Numbers(g.Annot(number).getKey("/Rect")), box);
        EXPECT_EQ(Numbers(g.Annot(number).getKey("/AP").getKey("/N").getDict().getKey("/BBox")), box);
    }
    EXPECT_FALSE(g.Annot(flat).hasKey("/AP")) << "a square of no size shows nothing";
}

}  // namespace

namespace {

// What viewers leave out when they draw these themselves, as the file
// describes it: the square inside /RD, and a free text's callout line with
// its ending, its box inside /RD.
TEST(AppearanceGeneration, InsetsAndCalloutsAreDrawnAsDescribed) {
    PdfBuilder b;
    // /RD takes 10 off each side, leaving 110 to 290 by 510 to 630. The border of width 2 is
    // centred on its path, so the path moves in by 1 more: it starts at 111 511 and measures 178
    // by 118.
    const int square = b.Add(
        "<< /Type /Annot /Subtype /Square /Rect [100 500 300 640] /C [0 0 0] /RD [10 10 10 10] "
        "/BS << /W 2 >> >>");
    // /RD is left, top, right, bottom: 100 off the left and 60 off the bottom leave a box from
    // (150, 560) to (300, 640). Half of a border of width 1 moves the path in by 0.5, giving 150.5
    // 560.5 and 149 by 79. The callout line ends at the corner (150, 560) of that box.
    const int callout = b.Add(
        "<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout /Rect [50 500 300 640] "
        "/RD [100 0 0 60] /CL [60 510 120 560 150 560] /LE /OpenArrow "
        "/DA (/Helv 12 Tf 0 0 1 rg) /Contents (Look here) >>");
    b.AddPage({square, callout});
    Generated g = OpenWithAppearances(b);
    ASSERT_TRUE(g.doc);
    auto content = [&](int number) {
        // Decodes all filters, so the searches below work on plain operators even if the stream is
        // compressed.
        auto data = g.Annot(number).getKey("/AP").getKey("/N").getStreamData(qpdf_dl_all);
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    };
    EXPECT_NE(content(square).find("111 511 178 118 re"), std::string::npos) << content(square);
    const std::string text = content(callout);
    // The three points of /CL must form one open path, stroked and not closed.
    EXPECT_NE(text.find("60 510 m\n120 560 l\n150 560 l\nS"), std::string::npos) << text;
    EXPECT_NE(text.find("150.5 560.5 149 79 re"), std::string::npos) << "the box inside /RD:\n" << text;
    EXPECT_NE(text.find("BT"), std::string::npos) << text;
}

}  // namespace

namespace {

// The font a free text's /DA names: a form font by its short name or by
// the form's resource of that name; a name nothing installed answers to
// is shown in Helvetica.
TEST(AppearanceGeneration, FreeTextTakesTheFontItsAppearanceNames) {
    PdfBuilder b;
    // The base font carries a subset prefix and a style after a comma; both have to be seen
    // through to reach a bold sans face.
    const int arialBold = b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial,Bold >>");
    // F9 is known only through the form's default resources, so this case fails if the lookup
    // stops at short names.
    b.SetCatalogEntries("/AcroForm << /Fields [] /DR << /Font << /F9 " + PdfBuilder::Ref(arialBold) + " >> >> >>");
    auto freeText = [&](const std::string& font) {
        return b.Add("<< /Type /Annot /Subtype /FreeText /Rect [100 500 300 540] /DA (/" + font +
                     " 10 Tf 0 g) /Contents (Text) >>");
    };
    const int times = freeText("TiRo"), courier = freeText("Cour"), resource = freeText("F9"),
              unknown = freeText("NoSuchFamilyAtAll");
    b.AddPage({times, courier, resource, unknown});
    Generated g = OpenWithAppearances(b);
    ASSERT_TRUE(g.doc);
    // Reads the first font in the appearance's resources. An appearance without fonts gives an
    // empty string, so the expectation fails with a message instead of dereferencing an empty set.
    auto baseFont = [&](int number) {
        QPDFObjectHandle fonts =
            g.Annot(number).getKey("/AP").getKey("/N").getDict().getKey("/Resources").getKey("/Font");
        if (!fonts.isDictionary() || fonts.getKeys().empty()) return std::string();
        return fonts.getKey(*fonts.getKeys().begin()).getKey("/BaseFont").getName();
    };
    // Only the family part is matched, as the full name depends on which substitute fonts are
    // installed.
    EXPECT_NE(baseFont(times).find("Serif"), std::string::npos) << baseFont(times);
    EXPECT_NE(baseFont(courier).find("Mono"), std::string::npos) << baseFont(courier);
    EXPECT_NE(baseFont(resource).find("Sans-Bold"), std::string::npos) << baseFont(resource);
    EXPECT_NE(baseFont(unknown).find("Sans"), std::string::npos) << baseFont(unknown);
}

}  // namespace
