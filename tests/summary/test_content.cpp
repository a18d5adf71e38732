// Operands, the operator templates, appending content with its fonts and
// the stroke-opacity state.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/host_ops.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "summary/content_writer.h"
#include "summary/page_comments.h"
#include "summary_test.h"

namespace summary_test {
namespace {

using namespace annotix;

TEST(ContentOperands, NumbersAreFourDecimalsTrimmed) {
    // Values round to four decimals and then lose trailing zeros: 99.99996 becomes 100.0000 and so
    // "100". A tiny negative value rounds to zero but keeps its sign, hence "-0". Large values are
    // held to plus or minus 2147483647, while infinities and NaN become "0".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {10.0, "10"},
        {0.5, "0.5"},
        {12.3, "12.3"},
        {1.0 / 3, "0.3333"},
        {-3.25, "-3.25"},
        {-0.00001, "-0"},
        {1.5, "1.5"},
        {2, "2"},
        {0.98039, "0.9804"},
        {612, "612"},
        {99.99996, "100"},
        {1e9, "1000000000"},
        {0.00005, "0.0001"},
        // Within what readers take: finite, no integer of 2^31 or more.
        {1e19, "2147483647"},
        {-9.3e18, "-2147483647"},
        {HUGE_VAL, "0"},
        {-HUGE_VAL, "0"},
        {NAN, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
    EXPECT_EQ(FormatInteger(-7), "-7");
    EXPECT_EQ(Decimal(42), u"42");
    // The smallest 64-bit value has no positive counterpart, so its digits cannot be made by
    // simply negating it first.
    EXPECT_EQ(Decimal(INT64_MIN), u"-9223372036854775808");
}

// The quick way for ordinary values must give the digits of the general
// one (fixed notation, 4 decimals, correctly rounded, zeros trimmed).
TEST(ContentOperands, NumbersMatchTheGeneralFormattingEverywhere) {
    // The reference to compare with: std::to_chars with a fixed precision rounds the exact binary
    // value and does not depend on the locale.
    auto general = [](double value) {
        // The longest fixed double has 309 digits before the point; with sign, point and four
        // decimals it still fits.
        char buffer[400];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
        std::string text(buffer, end);
        // Zeros may be trimmed only behind a point, or 100 would shrink to 1. For 12 the text goes
        // from "12.0000" to "12." and then "12".
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
        return text;
    };
    // Both zeros, the smallest denormals, values around a million and halves of the last decimal.
    // 1/32 is exactly 0.03125, a true tie, which goes to the even digit and gives "0.0312";
    // 0.00005 has no exact binary form and lies slightly to one side.
    std::vector<double> values = {0.0,          -0.0, 1.0 / 32, -1.0 / 32,  0.00005,      0.00015, 2.5e-5,
                                  999999.99995, 1e6,  -1e6,     1e6 - 1e-4, 123456.78905, 5e-324,  -5e-324};
    // The fixed seed repeats the same values in each run, so a mismatch can be reproduced.
    std::mt19937_64 random(20261222);
    // Drawing the exponent covers all magnitudes from 1e-9 to 1e7 evenly; drawing the value itself
    // would give hardly any small ones. The upper end stays below the limit where FormatNumber
    // clamps and would differ from the reference on purpose.
    std::uniform_real_distribution<double> exponent(-9, 7);
    for (int i = 0; i < 400000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        const double value = (random() & 1) ? -magnitude : magnitude;
        values.push_back(value);
        values.push_back(static_cast<float>(value));  // the module's numbers are mostly floats
        // Around halves and whole units of the last decimal.
        const double units = std::round(value * 10000);
        // For 12.3456 the unit count is 123456, so this tests 12.34565 and then the next double
        // towards zero, where the last digit may have to differ.
        values.push_back((units + 0.5) / 10000);
        values.push_back(std::nextafter((units + 0.5) / 10000, 0.0));
        values.push_back(units / 10000);
    }
    // All mismatches are counted, but only the first ten are printed.
    int mismatches = 0;
    for (double v : values)
        if (FormatNumber(v) != general(v) && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << FormatNumber(v) << " vs " << general(v);
    EXPECT_EQ(mismatches, 0);
}

TEST(ContentOperands, NumbersIgnoreTheLocale) {
    // The returned string may be overwritten by the next setlocale call, so it is copied before
    // the locale changes.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // The second locale is tried only if the first is missing. If both fail the locale has not
    // changed, so skipping needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(FormatNumber(12.3), "12.3");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ContentOperands, ColoursAreRedGreenBlueOfTheLowBytes) {
    EXPECT_EQ(ColourOperands(0), "0 0 0");
    // Red is the lowest byte: 0xfa is 250, and 250/255 gives 0.9804 for red and green; blue is
    // 0xdc, and 220/255 gives 0.8627.
    EXPECT_EQ(ColourOperands(0xdcfafa), "0.9804 0.9804 0.8627");
    EXPECT_EQ(ColourOperands(0xff0000), "0 0 1");
    EXPECT_EQ(ColourOperands(0xff0000ffu), "1 0 0");  // the top byte never shows
}

TEST(ContentOperands, TemplatesAreExact) {
    // Each piece sits between q and Q, so its line width and colours do not carry over to what
    // follows. The rule takes one y for both of its ends.
    EXPECT_EQ(RuleContent(0, 0, 50, 700, 562), "q 0 w 0 0 0 RG 50 700 m 562 700 l S Q\n");
    // /R0 is the name under which SetStrokeOpacityState registers its state, so the two have to
    // agree.
    EXPECT_EQ(ConnectorLineContent(1, 0x0000ff, 100, 200, 300, 400.5f),
              "q /R0 gs 1 w 1 0 0 RG 100 200 m 300 400.5 l S Q\n");
    EXPECT_EQ(BoxFillContent(0xdcfafa, 99, 691, 12.5f, 13) + BoxBorderContent(0, 99, 691, 12.5f, 13),
              "q 0.9804 0.9804 0.8627 rg 99 691 12.5 13 re f Q q 0 w 0 0 0 RG 99 691 12.5 13 re S Q ");
}

class ContentWriting : public SummaryTest {
protected:
    PDObj Page(PDDoc doc) {
        PDObj page = host::PDDocCreatePage(doc, host::PDDocGetPageCount(doc));
        EXPECT_NE(page, nullptr);
        return page;
    }
};

TEST_F(ContentWriting, EachPieceIsANewStreamAfterTheOthers) {
    PDDoc doc = NewDocument();

    PDObj bare = Page(doc);
    AppendPageContent(doc, bare, "", nullptr, -1);
    EXPECT_FALSE(host::DictKeyExists(bare, "Contents")) << "empty content changes nothing";
    EXPECT_FALSE(host::DictKeyExists(bare, "Resources"));
    AppendPageContent(doc, bare, "0 0 m", nullptr, -1);
    EXPECT_EQ(ContentStreams(doc, bare), (std::vector<std::string>{"0 0 m"}));
    EXPECT_EQ(host::ObjGetType(host::ObjGetDirect(host::DictGetElement(bare, "Contents"))), annotix_sdk::kObjArray);

    // This page starts with a plain reference to one stream, not an array. The first append has to
    // turn the entry into an array with the old stream in front, and the second only extends it.
    PDObj single = Page(doc);
    PDObj old = host::StreamNew();
    const std::string oldData = "1 1 m";
    host::StreamSetData(old, reinterpret_cast<const uint8_t*>(oldData.data()), 5, host::DictNew());
    host::DictSetReference(single, "Contents", doc, host::PDDocAddIndirectObject(doc, old));
    AppendPageContent(doc, single, "2 2 m", nullptr, -1);
    AppendPageContent(doc, single, "3 3 m", nullptr, -1);
    EXPECT_EQ(ContentStreams(doc, single), (std::vector<std::string>{"1 1 m", "2 2 m", "3 3 m"}));
    PDObj array = host::ObjGetDirect(host::DictGetElement(single, "Contents"));
    EXPECT_FALSE(host::DictKeyExists(host::ObjGetDirect(host::ArrayGetElement(array, 2)), "Filter"))
        << "new content is not compressed";
}

TEST_F(ContentWriting, StrokeOpacityIsOneStateNamedR0) {
    PDDoc doc = NewDocument();
    PDObj page = Page(doc);
    SetStrokeOpacityState(page, 50, doc);
    EXPECT_FALSE(host::DictKeyExists(page, "Resources")) << "a page without resources is left alone";

    // Appending content gives the page its Resources, without which the state could not be set.
    AppendPageContent(doc, page, "0 0 m", nullptr, -1);
    for (const auto& [percent, alpha] : {std::pair{50, 0.5f}, std::pair{100, 1.0f}, std::pair{0, 0.0f}}) {
        SetStrokeOpacityState(page, percent, doc);
        PDObj states = host::DictGetDict(host::DictGetDict(page, "Resources"), "ExtGState");
        ASSERT_NE(states, nullptr);
        EXPECT_FLOAT_EQ(host::DictGetNumber(host::DictGetDict(states, "R0"), "CA"), alpha);
        int keys = 0;
        // Each call moves the position on, and it becomes null after the last entry. One key after
        // three settings shows that R0 is replaced, not joined by further states.
        for (DictPos pos = host::DictGetStartPosition(states); pos;) {
            host::DictGetNextElement(states, &pos, nullptr);
            ++keys;
        }
        EXPECT_EQ(keys, 1);
    }
}

TEST_F(ContentWriting, TextBoxRegistersTheFontsItsTextSelects) {
    PDDoc doc = NewDocument();
    PDObj page = Page(doc);
    FontMap fonts = host::PDDocGetFontMap(doc);
    CAX_PageComments writer(nullptr, doc);

    // Without text, fill and border the box is only measured and nothing is added to the page.
    const float empty = writer.DrawTextBox(page, TextBoxFrame{50, 300, 700, 50}, fonts, 10, u"", 0, false, 0, false, 0);
    EXPECT_GT(empty, 0) << "an empty box still has a height";
    EXPECT_FALSE(host::DictKeyExists(page, "Contents"));

    // Latin, Greek, Hebrew and Han characters in one string, so the text has to cope with several
    // scripts. The colour 0x0000ff is red and appears below as "1 0 0 rg".
    const float h = writer.DrawTextBox(page, TextBoxFrame{50, 300, 700, 50}, fonts, 10, u"Abc Ωмא字", 0x0000ff, true,
                                       0xdcfafa, true, 0);
    EXPECT_GT(h, 10);
    const std::vector<std::string> streams = ContentStreams(doc, page);
    ASSERT_EQ(streams.size(), 1u);
    // Fill, border and text follow each other in one stream. The order matters because later
    // painting covers earlier: a fill drawn last would hide the text.
    EXPECT_EQ(streams[0].rfind("q 0.9804 0.9804 0.8627 rg ", 0), 0u) << streams[0];
    EXPECT_NE(streams[0].find(" re f Q q 0 w 0 0 0 RG "), std::string::npos) << streams[0];
    EXPECT_NE(streams[0].find(" re S Q BT 1 0 0 rg "), std::string::npos) << streams[0];
    EXPECT_EQ(streams[0].substr(streams[0].size() - 4), " ET ");
    PDObj fontDict = host::DictGetDict(host::DictGetDict(page, "Resources"), "Font");
    ASSERT_NE(fontDict, nullptr);
    EXPECT_NE(host::ObjGetObjNum(host::DictGetElement(host::DictGetDict(page, "Resources"), "Font")), 0u)
        << "the font dictionary is indirect";
    // A font that is registered but never selected would fail here. The space after the name keeps
    // a name like F1 from matching F10.
    for (DictPos pos = host::DictGetStartPosition(fontDict); pos;) {
        host::ScopedBStr key = host::ScopedBStr::New();
        host::DictGetNextElement(fontDict, &pos, key.out());
        EXPECT_NE(streams[0].find("/" + key.Text() + " "), std::string::npos) << key.Text() << " is selected";
    }
    host::PDDocReleaseFontMap(doc);
    ExpectValid(Write(doc, "box.pdf"));
}

}  // namespace
}  // namespace summary_test
