// Slope and rise/drop of measurements, and the position of a comment on
// its page as displayed, in centimetres from the top left.
#include <gtest/gtest.h>

#include "model/measurement.h"
#include "model_test.h"

namespace model_test {
namespace {

using annotix::CommentRecord;

// These tests compare the record's fields after it has been built from a dictionary written as PDF
// text, so a new case needs only the entries and the result expected.
class Measurement : public ModelTest {};

// A missing type counts as type 0, while type 3 gives no text at all. Without /Slope the text
// stays empty even when a type is set, so the type alone never yields a unit with no number.
TEST_F(Measurement, SlopeTextByItsType) {
    struct Case {
        std::string entries;
        std::u16string slope;
    };
    // Pitch and grade print two decimals, so 2.5 becomes 2.50. Degrees lose their fraction towards
    // zero: 12.75 gives 12 where rounding would give 13, and -3.7 gives -3 where rounding down
    // would give -4.
    const Case cases[] = {
        {"/Slope 0.25 /SlopeType 0", u"0.25/12 Pitch"},
        {"/Slope 0.25 /SlopeType 1", u"0\u00B0"},
        {"/Slope 0.25 /SlopeType 2", u"0.25% Grade"},
        {"/Slope 0.25 /SlopeType 3", u""},
        {"/Slope 0.25", u"0.25/12 Pitch"},
        {"/Slope 2.5 /SlopeType 0", u"2.50/12 Pitch"},
        {"/Slope 12.75 /SlopeType 1", u"12\u00B0"},
        {"/Slope -3.7 /SlopeType 1", u"-3\u00B0"},
        {"/SlopeType 2", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(Only({{"A", "/Subtype /Line /L [0 0 1 1] " + c.entries}}, true).slopeText, c.slope);
    }
}

// The number and the text come from separate entries: riseDrop from /RiseDrop and riseDropText
// from /RC. Neither fills in for the other, so a text of "3.5 ft" alone leaves the number at 0.
TEST_F(Measurement, RiseDropFromItsEntryAndFromTheRichText) {
    struct Case {
        const char* what;
        std::string entries;
        float riseDrop;
        std::u16string riseDropText;
    };
    // The XML becomes a PDF literal string, where parentheses must balance or be escaped. A new
    // case with a lone parenthesis or a backslash would need escaping first.
    auto rc = [](const std::string& xml) { return "/RC (" + xml + ")"; };
    std::string deep, deepEnd;
    // The comma keeps both statements inside the loop, so that opening and closing tags stay equal
    // in number. The limit on depth lies somewhere between the 50 levels used below and these
    // 1000, and the test doesn't pin it more closely.
    for (int i = 0; i < 1000; ++i) deep += "<span>", deepEnd += "</span>";
    std::string shallow, shallowEnd;
    for (int i = 0; i < 50; ++i) shallow += "<span>", shallowEnd += "</span>";
    // Blanks are trimmed around the value but kept inside it, as in "1 ft 6 in". In document
    // order, a later hit replaces an earlier one. With "= 1", a span "= 2" and then "tail", the
    // value goes 1, 2 and back to 1, because "tail" reads the first piece again. Without "tail" it
    // ends at 2. Where the first piece is "x", the last piece also reads "x", so its own 3 is
    // never seen and the span's 2 stays.
    const Case cases[] = {
        {"the number alone", "/RiseDrop 3.5", 3.5f, u""},
        {"blanks around the value",
         rc("<body xmlns=\"http://www.w3.org/1999/xhtml\"><p>Rise/Drop =  3.5 ft </p></body>"), 0, u"3.5 ft"},
        {"both", "/RiseDrop 2 " + rc("<body><p>Rise/Drop = 2 mm</p></body>"), 2, u"2 mm"},
        {"in nested elements beside a slope",
         rc("<body><p><span style=\"x\">Slope = 2</span></p><p><span>Rise/Drop = 1 ft 6 in</span></p></body>"), 0,
         u"1 ft 6 in"},
        {"a root that is not body", rc("<html><p>Rise/Drop = 1</p></html>"), 0, u""},
        {"rich text that is no XML", rc("Rise/Drop = 1 <p"), 0, u""},
        {"text directly in the body is not searched", rc("<body>Rise/Drop = 4</body>"), 0, u""},
        {"deep but within reach", rc("<body>" + shallow + "Rise/Drop = 7" + shallowEnd + "</body>"), 0, u"7"},
        {"deeper than is searched", rc("<body>" + deep + "Rise/Drop = 7" + deepEnd + "</body>"), 0, u""},
        {"rich text that is no text", "/RC 12", 0, u""},
        // Each text piece of an element stands for its first one.
        {"every piece reads the first", rc("<body><p>Rise/Drop = 1<br/>Rise/Drop = 2</p></body>"), 0, u"1"},
        {"a piece after an element sets the first piece's value again",
         rc("<body><p>Rise/Drop = 1<span>Rise/Drop = 2</span>tail</p></body>"), 0, u"1"},
        {"an element after the last piece has the last word",
         rc("<body><p>Rise/Drop = 1<span>Rise/Drop = 2</span></p></body>"), 0, u"2"},
        {"an element that sets nothing keeps the value before it",
         rc("<body><p>Rise/Drop = 1<span>x</span><span>y</span></p></body>"), 0, u"1"},
        {"a first piece without the value sets nothing",
         rc("<body><p>x<span>Rise/Drop = 2</span>Rise/Drop = 3</p></body>"), 0, u"2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommentRecord& r = Only({{"A", "/Subtype /Line /L [0 0 1 1] " + c.entries}}, true);
        EXPECT_FLOAT_EQ(r.riseDrop, c.riseDrop);
        EXPECT_EQ(r.riseDropText, c.riseDropText);
        // No case has a /Slope entry, so only the "Slope = 2" in the rich text could fill this.
        EXPECT_EQ(r.slopeText, u"") << "the rich text's slope is not used";
    }
}

// The four numbers are left, top, right, bottom for most kinds, but a note and a file attachment
// put the bottom second and the top last. A note from y 0 to 20 therefore has 27.94 before
// 27.23444.
TEST_F(Measurement, PositionBoxOnALetterPage) {
    struct Case {
        const char* what;
        std::string entries;
        // For free text with an intent, RD shrinks the rectangle: left 72 + 9 = 81, right 144 - 36
        // = 108, top 144 - 72 = 72, bottom 72 + 18 = 90. The top ends below the bottom because 72
        // + 18 exceeds the height of 72. A count gives its centre (108, 108) first, and then the
        // point (0, 0) converted. Ink takes the bounds over its strokes and skips the stray 5.
        float box[4];
        // A count of one is the only case here without a position. Squiggly and caret keep a box
        // of zeros and still report one, so zeros alone don't mean that the position is missing.
        bool hasPosition = true;
    };
    // Centimetres: x / 72 * 2.54 from the left, (792 - y) / 72 * 2.54 from the top.
    const Case cases[] = {
        {"a note at the bottom left", "/Rect [0 0 20 20]", {0, 27.94f, 0.70556f, 27.23444f}},
        {"a file attachment", "/Subtype /FileAttachment /Rect [72 72 90 90]", {2.54f, 25.4f, 3.175f, 24.765f}},
        {"a square stored inverted", "/Subtype /Square /Rect [144 144 72 72]", {2.54f, 22.86f, 5.08f, 25.4f}},
        {"a circle", "/Subtype /Circle /Rect [72 72 144 144]", {2.54f, 22.86f, 5.08f, 25.4f}},
        {"a highlight", "/Subtype /Highlight /Rect [72 72 144 144]", {2.54f, 22.86f, 5.08f, 25.4f}},
        {"free text", "/Subtype /FreeText /Rect [72 72 144 144]", {2.54f, 22.86f, 5.08f, 25.4f}},
        {"free text with an intent and RD",
         "/Subtype /FreeText /IT /FreeTextCallout /Rect [72 72 144 144] /RD [9 18 36 72]",
         {2.8575f, 25.4f, 3.81f, 24.765f}},
        {"free text with RD but no intent",
         "/Subtype /FreeText /Rect [72 72 144 144] /RD [9 18 36 72]",
         {2.54f, 22.86f, 5.08f, 25.4f}},
        {"a line", "/Subtype /Line /L [72 720 144 648]", {2.54f, 2.54f, 5.08f, 5.08f}},
        {"a line of measurement type 2178",
         "/Subtype /Line /L [72 720 144 648] /MeasurementTypes 2178",
         {2.54f, 5.08f, 5.08f, 2.54f}},
        {"a polygon", "/Subtype /Polygon /Vertices [72 72 144 720 100 360]", {2.54f, 2.54f, 5.08f, 25.4f}},
        {"a count of three",
         "/Subtype /Polygon /CountStyle /Circle /NumCounts 3 /Rect [72 72 144 144]",
         {3.81f, 24.13f, 0, 27.94f}},
        {"a count of one",
         "/Subtype /PolyLine /CountStyle /Circle /NumCounts 1 /Rect [72 72 144 144]",
         {0, 0, 0, 0},
         false},
        {"squiggly", "/Subtype /Squiggly /Rect [72 72 144 144]", {0, 0, 0, 0}},
        {"caret", "/Subtype /Caret /Rect [72 72 144 144]", {0, 0, 0, 0}},
        {"ink",
         "/Subtype /Ink /InkList [[72 144 100 100] [36 700 50 50] 5 [200 10 300 20]]",
         {1.27f, 3.24556f, 10.58333f, 27.58722f}},
        {"projection", "/Subtype /Projection /Rect [72 72 144 144]", {0, 27.94f, 0, 27.94f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommentRecord& r = Only({{"A", c.entries}}, true);
        // The expected values are rounded to five decimals at most, hence the tolerance.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.positionBox[i], c.box[i], 0.001) << i;
        EXPECT_EQ(r.hasPosition, c.hasPosition);
    }
}

// The corner (20, 20) lands 20 points right of and 20 below the displayed top left, and 20 / 72 *
// 2.54 = 0.70556. Unrotated, the same note has 27.94 as its second number.
TEST_F(Measurement, PositionBoxFollowsThePageAsDisplayed) {
    // Turned a quarter clockwise, the page's bottom left is the top left.
    const CommentRecord& r = Only({{"A", "/Rect [0 0 20 20]"}}, true, "/Rotate 90");
    const float box[4] = {0, 0, 0.70556f, 0.70556f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.positionBox[i], box[i], 0.001) << i;
}

// The cases fit points, inches, centimetres, picas and millimetres as units 0 to 4. An unknown
// source unit gives 0, but an unknown target falls back to inches: 144 points to unit 9 gives 144
// / 72 = 2.
TEST(ConvertUnits, BetweenEveryUnitAndOutOfRange) {
    struct Case {
        float value;
        int from, to;
        float expected;
    };
    const Case cases[] = {
        {72, 0, 1, 1},    {72, 0, 2, 2.54f}, {1, 1, 0, 72},  {6, 3, 1, 1},   {25.4f, 4, 2, 2.54f},
        {1, 1, 4, 25.4f}, {10, 5, 1, 0},     {10, -1, 0, 0}, {144, 0, 9, 2}, {144, 0, -1, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(annotix::ConvertUnits(c.value, c.from, c.to), c.expected, 1e-5)
            << c.value << " " << c.from << " " << c.to;
}

}  // namespace
}  // namespace model_test
