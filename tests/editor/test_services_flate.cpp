// Flate (table 10): what the module's content and image streams go through.
#include <zlib.h>

#include <string>

#include "editor_test.h"

namespace editor_test {
namespace {

using FlateTest = HostTest;

std::string Inflate(const uint8_t* data, int32_t length, std::size_t expected) {
    // The 16 spare bytes let output slightly longer than expected decode and then fail the
    // comparison with its real content. They also give empty input a buffer that is not empty.
    std::string out(expected + 16, '\0');
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, data, static_cast<uLong>(length)) != Z_OK)
        return "<not a zlib stream>";
    out.resize(size);
    return out;
}

TEST_F(FlateTest, RoundTripsAndIsDeterministic) {
    std::string varied;
    // Steps of 7919 modulo 251 give 0, 138, 25 and so on, a sequence that repeats only after 251
    // bytes, unlike the single-letter run.
    for (int i = 0; i < 100000; ++i) varied += static_cast<char>((i * 7919) % 251);
    for (const std::string& input : {std::string(), std::string("q 1 0 0 1 72 720 cm BT /F1 12 Tf (Hello) Tj ET Q"),
                                     std::string(70000, 'x'), varied}) {
        SCOPED_TRACE(input.size());
        const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
        uint8_t* out = nullptr;
        int32_t length = -1;
        ASSERT_NE(HOST(FlateEncode)(bytes, static_cast<int32_t>(input.size()), &out, &length), 0);
        ASSERT_NE(out, nullptr);
        // This holds for the empty input too, since a zlib stream has a header and a trailer even
        // around no data.
        ASSERT_GT(length, 0);
        EXPECT_EQ(out[0], 0x78);  // a zlib header, not a bare deflate stream
        EXPECT_EQ(Inflate(out, length, input.size()), input);
        // The first result is copied because the second call overwrites both `out` and `length`.
        const std::string first(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
        ASSERT_NE(HOST(FlateEncode)(bytes, static_cast<int32_t>(input.size()), &out, &length), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(length)), first);
    }
    // Level 9: long runs shrink to almost nothing.
    uint8_t* out = nullptr;
    int32_t length = 0;
    const std::string run(70000, 'x');
    ASSERT_NE(HOST(FlateEncode)(reinterpret_cast<const uint8_t*>(run.data()), 70000, &out, &length), 0);
    EXPECT_LT(length, 200);
}

TEST_F(FlateTest, RefusesBadArguments) {
    const uint8_t data[] = {1, 2, 3};
    // Both outputs start with values that are neither null nor 0, so the checks after the first
    // call prove that a refusal clears them.
    uint8_t* out = reinterpret_cast<uint8_t*>(&out);
    int32_t length = 99;
    EXPECT_EQ(HOST(FlateEncode)(data, -1, &out, &length), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(HOST(FlateEncode)(nullptr, 3, &out, &length), 0);
    EXPECT_EQ(HOST(FlateEncode)(data, 3, nullptr, &length), 0);
    EXPECT_EQ(HOST(FlateEncode)(data, 3, &out, nullptr), 0);
}

}  // namespace
}  // namespace editor_test
