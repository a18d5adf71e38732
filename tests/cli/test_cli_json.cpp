// The JSON lines' writer: numbers in their shortest form, keys and texts
// escaped where JSON needs it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "cli/json.h"

namespace {

std::string Written(double value) {
    std::string out;
    cli::JsonLine(out).Number(value);
    return out;
}

// What the writer gives a value that came from single precision.
std::string Shortest(float value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

TEST(JsonLine, NumbersOfSinglePrecisionAreWrittenInTheirShortestForm) {
    // Whole numbers (rectangles are mostly whole) around every length of
    // digits, and fractions.
    for (int i = -120000; i <= 120000; ++i) ASSERT_EQ(Written(i), Shortest(static_cast<float>(i))) << i;
    for (float v : {1e5f, 1e6f, 123456789.0f, 16777216.0f, 3e38f, 0.5f, -0.25f, 15.240001f, 1e-7f, 99999.5f})
        EXPECT_EQ(Written(v), Shortest(v)) << v;
    EXPECT_EQ(Written(-0.0), "0");
    EXPECT_EQ(Written(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(Written(std::numeric_limits<double>::infinity()), "0");
    // Beyond single precision the double's own digits.
    EXPECT_EQ(Written(0.1), "0.1");
    EXPECT_EQ(Written(1e300), "1e+300");
}

TEST(JsonLine, KeysAndTextsAreEscapedWhereJsonNeedsIt) {
    std::string out;
    cli::JsonLine json(out);
    json.BeginObject().Text("plain", std::string_view("a\"b\\c\x01")).Text("say \"x\"", u"tab\there é");
    json.Integer("n", -3).EndObject();
    EXPECT_EQ(out, "{\"plain\":\"a\\\"b\\\\c\\u0001\",\"say \\\"x\\\"\":\"tab\\u0009here é\",\"n\":-3}");
}

}  // namespace
