// Icons arrive as PNG bytes behind a module's stream descriptor; the host
// decodes them into 32-bit bitmaps.
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/memory_streams.h"
#include "app/services.h"
#include "editor_test.h"

namespace editor_test {
namespace {

// ---- a small PNG writer: rows unfiltered, one IDAT

void Put32(std::string& out, uint32_t v) {
    // PNG stores its integers with the highest byte first, so the shift starts at 24: 0x0102
    // becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the CRC covers the type and the data, which is why those
// two are joined first. IEND has length 0 but still carries a CRC over its four letters.
void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png,
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

struct PngSpec {
    // The constructor lets the cases leave out the palette and the transparency. Nothing checks
    // that the rows fit the width, height and depth, and several of the broken images depend on
    // that.
    PngSpec(uint32_t w, uint32_t h, int d, int type, std::vector<std::string> r, std::string plte = {},
            std::string trns = {})
        : width(w),
          height(h),
          depth(d),
          colorType(type),
          rows(std::move(r)),
          palette(std::move(plte)),
          transparency(std::move(trns)) {}
    uint32_t width, height;
    int depth, colorType;
    std::vector<std::string> rows;  // packed samples, without the filter byte
    std::string palette, transparency;
};

std::string MakePng(const PngSpec& s) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    Put32(ihdr, s.width);
    Put32(ihdr, s.height);
    ihdr += static_cast<char>(s.depth);
    ihdr += static_cast<char>(s.colorType);
    // The compression, filter and interlace methods, all zero. They bring IHDR to 4 + 4 + 1 + 1 +
    // 3 = 13 bytes.
    ihdr += std::string(3, '\0');
    Chunk(png, "IHDR", ihdr);
    // Both chunks have to come before IDAT, and the palette before its transparency. An empty
    // string leaves the chunk out, which is how the palette image without a palette is made.
    if (!s.palette.empty()) Chunk(png, "PLTE", s.palette);
    if (!s.transparency.empty()) Chunk(png, "tRNS", s.transparency);
    std::string raw;
    // Each row starts with its filter type, and 0 means unfiltered. With no rows at all, IDAT
    // holds a valid zlib stream of nothing, enough for images that should be refused by their
    // header.
    for (const std::string& row : s.rows) raw += '\0' + row;
    // compressBound gives the worst case to allocate. compress2 then stores the real length in
    // `size`, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// ---- the module's side of a stream

struct ModuleBytes {
    std::string bytes;
    int releases = 0;
    bool failReads = false;

    // A read gives all the bytes asked for or none. With 10 bytes, offset 8 and count 4 reach 12,
    // so nothing is copied and the result is 0.
    static int32_t Read(void* data, void* destination, uint64_t offset, uint64_t count) {
        auto* self = static_cast<ModuleBytes*>(data);
        if (self->failReads || offset + count > self->bytes.size()) return 0;
        std::memcpy(destination, self->bytes.data() + offset, count);
        return 1;
    }
    static uint64_t Length(void* data) { return static_cast<ModuleBytes*>(data)->bytes.size(); }
    // Only counts and frees nothing, so a test can still look at the source afterwards, and a
    // second release would show as 2.
    static void Release(void* data) { ++static_cast<ModuleBytes*>(data)->releases; }

    // The descriptor carries a bare pointer to this object, which therefore has to stay in place
    // until the stream has been released.
    MemoryStreamDesc Desc() { return {sizeof(MemoryStreamDesc), this, &Read, &Length, &Release}; }
};

class PngTest : public HostTest {
protected:
    // Decodes through the host operations; null when the host refuses.
    Bitmap Decode(ModuleBytes& source) {
        MemoryStreamDesc desc = source.Desc();
        HostStream stream = HOST(StreamNewFromMemory)(&desc);
        if (stream == nullptr) return nullptr;
        Bitmap bitmap = HOST(BitmapDecodeStream)(stream);
        // Only bitmaps that were really made are remembered for TearDown. The stream needs no
        // cleanup here, because decoding consumes it whether it succeeds or not.
        if (bitmap != nullptr) bitmaps_.push_back(bitmap);
        return bitmap;
    }
    std::vector<uint32_t> Pixels(Bitmap b) {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < HOST(BitmapGetHeight)(b); ++y)
            for (int32_t x = 0; x < HOST(BitmapGetWidth)(b); ++x) out.push_back(HOST(BitmapGetPixel)(b, x, y));
        return out;
    }
    void TearDown() override {
        for (Bitmap b : bitmaps_) HOST(BitmapDestroy)(b);
        HostTest::TearDown();
    }
    std::vector<Bitmap> bitmaps_;
};

struct DecodeCase {
    const char* name;
    PngSpec png;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

TEST_F(PngTest, EveryColourTypeBecomesRgbaPixels) {
    // The packed byte 00011000 splits into the indexes 0, 1, 2 and two unused bits, so its second
    // pixel is entry 1: 200, 100, 50, or C86432. A palette entry beyond the end of tRNS is opaque.
    // For gray, tRNS names one 16-bit sample: 0, 9 makes the value 9 transparent but keeps its
    // colour. In the 16-bit case 12FF rounds up to 13, while 0001 rounds down to 00.
    const DecodeCase cases[] = {
        {"rgba 8-bit",
         {2, 1, 8, 6, {Bytes({0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0xFF})}},
         {0x40102030u, 0xFFFF0080u}},
        {"rgb 8-bit, two rows", {1, 2, 8, 2, {Bytes({1, 2, 3}), Bytes({250, 251, 252})}}, {0xFF010203u, 0xFFFAFBFCu}},
        {"palette with tRNS (shorter than the palette)",
         {3, 1, 8, 3, {Bytes({0, 1, 2})}, Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}), Bytes({0, 128})},
         {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu}},
        {"palette, 2-bit indexes",
         {3, 1, 2, 3, {Bytes({0b00011000})}, Bytes({9, 9, 9, 200, 100, 50, 7, 8, 9})},
         {0xFF090909u, 0xFFC86432u, 0xFF070809u}},
        {"gray 8-bit", {2, 1, 8, 0, {Bytes({0x00, 0x7F})}}, {0xFF000000u, 0xFF7F7F7Fu}},
        {"gray 1-bit", {3, 1, 1, 0, {Bytes({0b10100000})}}, {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
        {"gray with tRNS", {2, 1, 8, 0, {Bytes({5, 9})}, "", Bytes({0, 9})}, {0xFF050505u, 0x00090909u}},
        {"gray and alpha", {1, 1, 8, 4, {Bytes({0x33, 0x99})}}, {0x99333333u}},
        {"rgba 16-bit keeps the high byte, rounded",
         {1, 1, 16, 6, {Bytes({0x12, 0xFF, 0xAB, 0xAB, 0x00, 0x01, 0x80, 0x80})}},
         {0x8013AB00u}},
        {"gray 16-bit", {1, 1, 16, 0, {Bytes({0xFF, 0xFF})}}, {0xFFFFFFFFu}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBytes source{MakePng(c.png)};
        Bitmap b = Decode(source);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(HOST(BitmapGetWidth)(b), static_cast<int32_t>(c.png.width));
        // Four bytes a pixel and no padding at the end of a row.
        EXPECT_EQ(HOST(BitmapGetPitch)(b), static_cast<int32_t>(c.png.width) * 4);
        EXPECT_EQ(Pixels(b), c.pixels);
        // The buffer holds r, g, b, a.
        const uint8_t* p = HOST(BitmapGetBuffer)(b);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2], c.pixels[0]);
        // The bitmap is still in use here, so the stream is released by the decoding and does not
        // wait for the bitmap to be destroyed.
        EXPECT_EQ(source.releases, 1);
    }
}

TEST_F(PngTest, BrokenOrOversizedImagesGiveNullAndStillReleaseTheStream) {
    // The cuts below are counted from the end of this image. IEND takes 12 bytes (length, type and
    // CRC), so dropping 12 removes just that chunk, and dropping 20 also takes the CRC of IDAT and
    // the last four bytes of its data.
    const std::string good = MakePng({2, 2, 8, 2, {Bytes({1, 2, 3, 4, 5, 6}), Bytes({7, 8, 9, 10, 11, 12})}});
    std::string badCrc = good;
    // The signature takes 8 bytes, the length and type 4 each, and the data 13, so offset 29 is
    // the first byte of the CRC.
    badCrc[29] ^= 1;  // inside IHDR's CRC
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a and then some more bytes"},
        {"signature only", good.substr(0, 8)},
        {"truncated in IDAT", good.substr(0, good.size() - 20)},
        {"without IEND", good.substr(0, good.size() - 12)},
        {"bad IHDR CRC", badCrc},
        {"missing rows", MakePng({2, 3, 8, 2, {Bytes({1, 2, 3, 4, 5, 6})}})},
        {"palette image without a palette", MakePng({1, 1, 8, 3, {Bytes({0})}})},
        {"wider than a bitmap may be", MakePng({16385, 1, 8, 0, {}})},
        {"zero width", MakePng({0, 1, 8, 0, {Bytes({})}})},
        {"side within bounds, bytes beyond them", MakePng({16384, 16384, 8, 6, {}})},
        {"width at the format's limit", MakePng({0x7FFFFFFF, 0x7FFFFFFF, 8, 6, {}})},
    };
    // ru_maxrss is a peak that never falls, so a large buffer filled and freed again would still
    // show. It is in KiB on Linux, which makes the bound 64 MiB, against 16384 x 16384 x 4 bytes =
    // 1 GiB for the largest image within the side limit.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBytes source{c.bytes};
        EXPECT_EQ(Decode(source), nullptr);
        EXPECT_EQ(source.releases, 1);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // A gigabyte image refused before its pixels were allocated: the
    // process never grew by anything like that.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);

    // The bytes are a good image this time, so the refusal comes from the failing reads alone.
    ModuleBytes failing{good};
    failing.failReads = true;
    EXPECT_EQ(Decode(failing), nullptr);
    EXPECT_EQ(failing.releases, 1);
}

TEST_F(PngTest, StreamsAreCheckedConsumedOnceAndReleasedAtReset) {
    ModuleBytes source{MakePng({1, 1, 8, 0, {Bytes({7})}})};
    MemoryStreamDesc desc = source.Desc();
    EXPECT_EQ(HOST(StreamNewFromMemory)(nullptr), nullptr);
    MemoryStreamDesc wrongSize = desc;
    wrongSize.size = 32;
    EXPECT_EQ(HOST(StreamNewFromMemory)(&wrongSize), nullptr);
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // type. Every round starts from a fresh copy, so exactly one callback is missing at a time.
    for (auto clear : {+[](MemoryStreamDesc& d) { d.read = nullptr; }, +[](MemoryStreamDesc& d) { d.length = nullptr; },
                       +[](MemoryStreamDesc& d) { d.release = nullptr; }}) {
        MemoryStreamDesc d = desc;
        clear(d);
        EXPECT_EQ(HOST(StreamNewFromMemory)(&d), nullptr);
    }
    // Only the low 32 bits of the size slot are the module's.
    MemoryStreamDesc highBits = desc;
    highBits.size |= uint64_t{0xCCCCCCCC} << 32;
    HostStream stream = HOST(StreamNewFromMemory)(&highBits);
    ASSERT_NE(stream, nullptr);
    // The host keeps its own copy of the descriptor.
    highBits.read = nullptr;
    Bitmap b = HOST(BitmapDecodeStream)(stream);
    ASSERT_NE(b, nullptr);
    bitmaps_.push_back(b);
    EXPECT_EQ(HOST(BitmapGetPixel)(b, 0, 0), 0xFF070707u);
    // Consumed: a second decode of the same handle is refused.
    EXPECT_EQ(HOST(BitmapDecodeStream)(stream), nullptr);
    EXPECT_EQ(HOST(BitmapDecodeStream)(nullptr), nullptr);
    // One release in all: the descriptors refused above never had theirs called, and neither
    // refused decode released the stream again.
    EXPECT_EQ(source.releases, 1);

    ModuleBytes unused{"never read"};
    MemoryStreamDesc unusedDesc = unused.Desc();
    ASSERT_NE(HOST(StreamNewFromMemory)(&unusedDesc), nullptr);
    // Just the unused stream is counted, as decoding has already taken the first one away. The
    // reset has to release it, since nothing else will.
    EXPECT_EQ(editor::LiveMemoryStreams(), 1u);
    editor::ReleaseServiceObjects();
    EXPECT_EQ(editor::LiveMemoryStreams(), 0u);
    EXPECT_EQ(unused.releases, 1);
}

}  // namespace
}  // namespace editor_test
