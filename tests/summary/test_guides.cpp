// Anchors of the comment kinds, the guides made from them and the lines
// and numbers drawn at the end.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/host_ops.h"
#include "model/comment_record.h"
#include "summary/content_writer.h"
#include "summary/page_comments.h"
#include "summary/summary_driver.h"
#include "summary_test.h"

namespace summary_test {
namespace {

using namespace annotix;

// Follows a guide from a comment's annotation to the marks on the page: GetCommentAnchor picks a
// point by the kind of comment, AddGuide maps it through the placement of the source page and
// pulls it inside where needed, and DrawGuides writes a line or a numbered box. A placement must
// be recorded before AddGuide, which otherwise adds nothing. The writer gathers the guides and
// draws them in one later call. Most tests build records by hand with Comment; one runs a whole
// summary on annotations that lie off the page or at its foot.
class Guides : public SummaryTest {
protected:
    void TearDown() override {
        for (CommentRecord* r : records_) FreeCommentRecord(r);
        SummaryTest::TearDown();
    }
    // A record of the annotation with the rectangle {100 200 140 260}.
    CommentRecord* Comment(CommentType type, const std::string& entries) {
        // The annotation goes through a real file because the anchor code reads entries such as CL
        // or Rotate from its dictionary.
        fixtures::PdfBuilder builder;
        const int annot = builder.Add("<< /Type /Annot /Subtype /Text /Rect [100 200 140 260] " + entries + " >>");
        builder.AddPage({annot});
        PDDoc source = Open(builder);
        PDObj annots = host::DictGetArray(host::PDDocGetPage(source, 0), "Annots");
        CommentRecord* r = NewCommentRecord();
        r->type = type;
        // The dictionary belongs to the source document, so the record depends on that document
        // staying open.
        r->annotDict = host::ObjGetDirect(host::ArrayGetElement(annots, 0));
        // The record's order differs from the file's left, bottom, right, top. Index 1 is the
        // right edge, which later tests overwrite to move the anchor of a text comment.
        const float rect[4] = {100, 140, 260, 200};  // left, right, top, bottom
        std::copy(rect, rect + 4, r->rect);
        records_.push_back(r);
        return r;
    }
    std::vector<CommentRecord*> records_;
};

TEST_F(Guides, AnchorsByKindAndRotation) {
    const struct {
        CommentType type;
        std::string entries;
        // The usual anchor is the top right corner (140, 260). For stamps and typewriter text it
        // turns about the centre (120, 230): the offset (20, 30) becomes (-30, 20) at 90 degrees,
        // which gives (90, 250). Angles count modulo 360, so 450 and -270 do the same. Squares and
        // lines use the centre; callouts, polygons and ink use their first point, or the unturned
        // corner when the array is too short or malformed.
        float x, y;
    } cases[] = {
        {kCommentText, "", 140, 260},
        {kCommentHighlight, "/Rotate 90", 140, 260},
        {kCommentSquare, "/Rotate 90", 120, 230},
        {kCommentLine, "", 120, 230},
        {kCommentFreeText, "/IT /FreeTextCallout /CL [10 20 30 40 50 60]", 10, 20},
        {kCommentFreeText, "/IT /FreeTextCallout /CL [10 20 30 40 50 60] /Rotate 90", 10, 20},
        {kCommentFreeText, "/IT /FreeTextCallout /CL [10 20 30 40] /Rotate 90", 140, 260},
        {kCommentFreeText, "/IT /FreeTextTypeWriter /Rotate 90", 90, 250},
        {kCommentStamp, "/Rotate 90", 90, 250},
        {kCommentStamp, "/Rotate 450", 90, 250},
        {kCommentStamp, "/Rotate -270", 90, 250},
        {kCommentStamp, "/Rotate 0 /Rotation 90", 90, 250},
        {kCommentStamp, "/Rotate 180", 100, 200},
        {kCommentPolygon, "/Vertices [1 2 3 4]", 1, 2},
        {kCommentPolyLine, "/Vertices [5] /Rotate 90", 140, 260},
        {kCommentInk, "/InkList [[7 8 9 10]]", 7, 8},
        {kCommentInk, "/InkList []", 140, 260},
        {kCommentInk, "/InkList [5 6]", 140, 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const AnchorPoint p = GetCommentAnchor(Comment(c.type, c.entries));
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3);
    }
}

TEST_F(Guides, NumbersArePulledInsideTheHalfThatShowsTheSource) {
    const struct {
        int32_t layout;
        int32_t mirrored;
        // A one-digit number needs 11 units before the edge: 612 - 11 = 601. In layout 4 the edge
        // is that of the half with the source, 612 on a 1224 wide sheet, or 1224 when mirrored.
        // Layouts 0 and 1 keep their anchors here.
        float pageWidth, anchorX, expected;
    } cases[] = {
        {3, 0, 612, 602, 601},  {3, 0, 612, 500, 500},    {0, 0, 612, 602, 602},  {4, 0, 1224, 602, 601},
        {1, 0, 1224, 602, 602}, {4, 1, 1224, 1214, 1213}, {4, 1, 1224, 700, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " x " << c.anchorX << " mirrored " << c.mirrored);
        PDDoc doc = NewDocument();
        const FloatRect box{0, 0, c.pageWidth, 792};
        PDObj first = AddSummaryPage(doc, box, box);
        PDObj second = AddSummaryPage(doc, box, box);
        CAX_PageComments writer(nullptr, doc);
        writer.rightToLeft = c.mirrored;
        // An identity placement, so any change of the anchor comes from the pulling alone.
        writer.RecordPlacement(first, Matrix{1, 0, 0, 1, 0, 0});
        CommentRecord* comment = Comment(kCommentText, "");
        comment->rect[1] = c.anchorX;
        // Layouts 0 and 3 put comments on a page after the source page; the others tested here
        // share one page. AddGuide is given the comments' page and has to find the source page
        // from it.
        const bool separate = c.layout == 0 || c.layout == 3;
        writer.AddGuide(c.layout, box, separate ? second : first, comment, 300, 400, 1);
        ASSERT_EQ(writer.guides.size(), 1u);
        EXPECT_EQ(writer.guides[0]->anchorX, c.expected);
        EXPECT_EQ(writer.guides[0]->sourcePage, first);

        // Neither call may add a guide: layout 2 shows no source, and in the second call the page
        // is either the first one, with none before it, or one without a placement.
        writer.AddGuide(2, box, second, comment, 300, 400, 2);
        writer.AddGuide(c.layout, box, separate ? first : second, comment, 300, 400, 3);
        EXPECT_EQ(writer.guides.size(), 1u) << "no guide without a placed source page";

        // Each further digit moves the number in by a digit's width.
        writer.AddGuide(c.layout, box, separate ? second : first, comment, 300, 400, 123);
        ASSERT_EQ(writer.guides.size(), 2u);
        // Two more digits at 5.6 each move a pulled number from 601 to 589.8. An anchor that was
        // clear of the edge stays where it was.
        const bool pulled = c.expected != c.anchorX;
        EXPECT_NEAR(writer.guides[1]->anchorX, pulled ? c.expected - 11.2f : c.expected, 1e-3);
    }
}

// Whatever a file says of its geometry, a connector starts on the placed
// page and a number shows whole on its sheet.
TEST_F(Guides, AnchorsOutsideThePageArePulledOntoIt) {
    const std::string callout =
        "<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout /Rect [100 200 300 250] /Rotate 90 "
        "/CL [-400 100 150 220 160 230] /Contents (callout) >>";
    const std::string outside = "<< /Type /Annot /Subtype /Text /Rect [700 900 720 920] /Contents (off) >>";
    const std::string ink = "<< /Type /Annot /Subtype /Ink /InkList [[-50 -60 10 10]] /Contents (ink) >>";
    // The centre (20, 2) is on the page, but a number box there could reach below the sheet, so
    // the box's whole extent has to be checked.
    const std::string foot = "<< /Type /Annot /Subtype /Square /Rect [10 0 30 4] /Contents (foot) >>";
    for (int32_t rotation : {0, 90}) {
        for (int32_t layout : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " page turned by " << rotation);
            PDDoc source = PagesWithAnnots({{callout, outside, ink, foot}});
            host::DictSetInteger(host::PDDocGetPage(source, 0), "Rotate", rotation);
            SummaryOptions options;
            Defaults(options, layout, "pulled" + std::to_string(layout) + ".pdf");
            PDDoc summary = Summarize(source, options);
            ASSERT_NE(summary, nullptr);
            PDObj placed = host::PDDocGetPage(summary, 0);
            int found = 0;
            for (const std::string& content : ContentStreams(summary, placed)) {
                // Lines start at the anchor; number boxes are drawn just right of it.
                float x = 0, y = 0, w = 0, h = 0;
                // Other strokes set a colour with RG too, so a connector is told apart by its R0
                // state. The coordinates start 4 characters on, just after " RG ".
                const size_t line = content.find(" RG ");
                if (line != std::string::npos && content.find("/R0 gs") != std::string::npos &&
                    std::sscanf(content.c_str() + line + 4, "%f %f m", &x, &y) == 2) {
                } else if (layout == 3 && content.rfind("q 0.9804 0.9804 0.8627 rg ", 0) == 0 &&
                           std::sscanf(content.c_str(), "q %*f %*f %*f rg %f %f %f %f", &x, &y, &w, &h) == 4) {
                } else {
                    continue;
                }
                // Width and height stay 0 for a line, so one set of bounds serves both a line's
                // starting point and a whole box.
                ++found;
                EXPECT_GE(x, 0);
                EXPECT_LE(x + w, 612);
                EXPECT_GE(y, 0);
                EXPECT_LE(y + h, 792);
            }
            // Without this count the bounds above would also pass if nothing had been drawn.
            EXPECT_EQ(found, 4) << "one line or number per comment";
        }
    }
}

TEST_F(Guides, ConnectorLinesSpanTheSpreadThroughR0) {
    PDDoc doc = NewDocument();
    const FloatRect box{0, 0, 612, 792};
    PDObj source = AddSummaryPage(doc, box, box);
    PDObj comments = AddSummaryPage(doc, box, box);
    // Content that was there before; the guides have to be added after it and leave it unchanged.
    for (PDObj page : {source, comments}) AppendPageContent(doc, page, "0 0 m", nullptr, -1);
    CAX_PageComments writer(nullptr, doc);
    writer.RecordPlacement(source, Matrix{0.5f, 0, 0, 0.5f, 10, 20});
    writer.AddGuide(0, box, comments, Comment(kCommentSquare, ""), 63, 700, 1);
    writer.AddGuide(0, box, comments, Comment(kCommentText, ""), 63, 600, 2);
    // The colour has red in its low byte, so 0x0000ff is written as "1 0 0 RG". 50 is the opacity
    // in percent, which R0 holds as 0.5. Lines need no font map.
    writer.DrawGuides(0, 1, 0x0000ff, 50, nullptr);

    // Square: centre (120, 230) placed at (70, 135); Text: (140, 260) at (80, 150).
    EXPECT_EQ(ContentStreams(doc, source),
              (std::vector<std::string>{"0 0 m", "q /R0 gs 1 w 1 0 0 RG 70 135 m 675 700 l S Q\n",
                                        "q /R0 gs 1 w 1 0 0 RG 80 150 m 675 600 l S Q\n"}));
    // Each page draws the whole line in its own coordinates and shows the part that falls on it.
    // Seen from the comments page the anchor lies one page width to the left, 70 - 612 = -542;
    // seen from the source page the text lies at 63 + 612 = 675.
    EXPECT_EQ(ContentStreams(doc, comments),
              (std::vector<std::string>{"0 0 m", "q /R0 gs 1 w 1 0 0 RG -542 135 m 63 700 l S Q\n",
                                        "q /R0 gs 1 w 1 0 0 RG -532 150 m 63 600 l S Q\n"}));
    for (PDObj page : {source, comments}) {
        PDObj state = host::DictGetDict(host::DictGetDict(host::DictGetDict(page, "Resources"), "ExtGState"), "R0");
        EXPECT_FLOAT_EQ(host::DictGetNumber(state, "CA"), 0.5f);
    }
    ExpectValid(Write(doc, "lines.pdf"));
}

TEST_F(Guides, NumberBoxesStayOnOneLineBesideTheirAnchor) {
    PDDoc doc = NewDocument();
    FontMap fonts = host::PDDocGetFontMap(doc);
    const FloatRect box{0, 0, 612, 792};
    PDObj source = AddSummaryPage(doc, box, box);
    PDObj comments = AddSummaryPage(doc, box, box);
    CAX_PageComments writer(nullptr, doc);
    writer.RecordPlacement(source, Matrix{1, 0, 0, 1, 0, 0});
    CommentRecord* nearEdge = Comment(kCommentText, "");
    // Two digits need 11 + 5.6 units, so the anchor moves from 605 to 595.4, inside the strip from
    // 590 to 612 that is read back below.
    nearEdge->rect[1] = 605;
    writer.AddGuide(3, box, comments, nearEdge, 63, 700, 12);
    writer.AddGuide(3, box, comments, Comment(kCommentText, ""), 63, 600, 3);
    writer.DrawGuides(3, 1, 0, 100, fonts);
    host::PDDocReleaseFontMap(doc);

    const std::vector<std::string> streams = ContentStreams(doc, source);
    ASSERT_EQ(streams.size(), 2u);
    for (const std::string& s : streams) EXPECT_EQ(s.rfind("q 0.9804 0.9804 0.8627 rg ", 0), 0u) << s;
    // Numbers are drawn beside the anchor on the source page; the comments page gets nothing from
    // DrawGuides in this layout.
    EXPECT_TRUE(ContentStreams(doc, comments).empty());
    const std::string path = Write(doc, "numbers.pdf");
    ExpectValid(path);
    const ToolRun near = RunTool("pdftotext -q -x 590 -y 0 -W 22 -H 792 '" + path + "' -");
    // A number wrapped inside its box would come back as "1" and "2" on separate lines and not be
    // found.
    EXPECT_NE(near.output.find("12"), std::string::npos) << near.output;
    const ToolRun left = RunTool("pdftotext -q -x 130 -y 0 -W 40 -H 792 -f 1 -l 1 '" + path + "' -");
    EXPECT_NE(left.output.find("3"), std::string::npos) << left.output;
}

}  // namespace
}  // namespace summary_test
