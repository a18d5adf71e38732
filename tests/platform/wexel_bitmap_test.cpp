// Bitmap scaling of the UI library. The bitmaps are made and read with this
// program's copy of the drawing calls, scaled by the library's own copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "wexel/wexel.h"
#include "win32/windows.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// A bitmap of width x height whose pixel (x, y) is colour(x, y).
template <typename Colour>
HBITMAP Painted(int width, int height, Colour colour) {
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(dc, x, y, colour(x, y));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

// The same, as a DIB section whose rows are stored bottom-up.
template <typename Colour>
HBITMAP PaintedBottomUp(int width, int height, Colour colour) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    auto* bits = static_cast<uint32_t*>(memory);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);  // bits are blue, green, red, unused
            bits[size_t(height - 1 - y) * size_t(width) + size_t(x)] =
                GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
    return bitmap;
}

SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info)) return {-1, -1};
    return {info.bmWidth, info.bmHeight};
}

// Every pixel, row by row from the top.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap) {
    const SIZE size = SizeOf(bitmap);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return pixels;
}

COLORREF Grey(int level) { return RGB(level, level, level); }

TEST(WexelScaleBitmap, MakesANewBitmapOfTheRoundedScaledSize) {
    struct Case {
        int width, height;
        double factor;
        LONG scaledWidth, scaledHeight;
    };
    const Case cases[] = {
        {7, 5, 1.0, 7, 5},         {7, 5, 1.5, 11, 8},                      // 10.5 and 7.5 round up
        {7, 5, 0.5, 4, 3},                                                  // 3.5 and 2.5 round up
        {168, 123, 1.5, 252, 185}, {7, 5, 0.2, 1, 1},  {7, 5, 1e-9, 1, 1},  // never smaller than 1 by 1
        {1, 1, 40.0, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " + std::to_string(c.factor));
        HBITMAP source = Painted(c.width, c.height, [](int, int) { return kWhite; });
        HBITMAP scaled = Wexel::WexelUtils::ScaleBitmap(source, c.factor);
        ASSERT_NE(scaled, nullptr);
        EXPECT_NE(scaled, source);
        EXPECT_EQ(SizeOf(scaled).cx, c.scaledWidth);
        EXPECT_EQ(SizeOf(scaled).cy, c.scaledHeight);
        // Both belong to the caller, who deletes them here with its own copy.
        EXPECT_EQ(SizeOf(source).cx, c.width);
        EXPECT_TRUE(DeleteObject(source));
        EXPECT_TRUE(DeleteObject(scaled));
    }
}

TEST(WexelScaleBitmap, RefusesWhatIsNoBitmapAndFactorsThatAreNoPositiveNumber) {
    HBITMAP bitmap = Painted(4, 4, [](int, int) { return kWhite; });
    HBRUSH brush = CreateSolidBrush(kWhite);
    EXPECT_EQ(Wexel::WexelUtils::ScaleBitmap(nullptr, 1.0), nullptr);
    EXPECT_EQ(Wexel::WexelUtils::ScaleBitmap(reinterpret_cast<HBITMAP>(brush), 1.0), nullptr);
    EXPECT_EQ(Wexel::WexelUtils::ScaleBitmap(reinterpret_cast<HBITMAP>(std::uintptr_t{0x42}), 1.0), nullptr);
    const double factors[] = {
        0.0,  -1.0, -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        1e6,     // 4 million pixels a side: larger than any bitmap
        1e300};  // beyond an int
    for (double factor : factors) EXPECT_EQ(Wexel::WexelUtils::ScaleBitmap(bitmap, factor), nullptr) << factor;
    EXPECT_EQ(SizeOf(bitmap).cx, 4);
    DeleteObject(brush);
    DeleteObject(bitmap);
}

TEST(WexelScaleBitmap, KeepsAUniformColourExactly) {
    const COLORREF colour = RGB(0x12, 0x9A, 0xE7);
    HBITMAP source = Painted(13, 9, [&](int, int) { return colour; });
    for (double factor : {1.0, 1.5, 0.5, 0.37, 3.3, 0.01}) {
        HBITMAP scaled = Wexel::WexelUtils::ScaleBitmap(source, factor);
        ASSERT_NE(scaled, nullptr) << factor;
        for (COLORREF pixel : PixelsOf(scaled)) ASSERT_EQ(pixel, colour) << factor;
        DeleteObject(scaled);
    }
    DeleteObject(source);
}

TEST(WexelScaleBitmap, BlendsAnEdgeBetweenTwoColours) {
    // Black left of (or above) the edge, white beyond it; across the edge the
    // scaled row (or column) reads as these greys.
    struct Case {
        const char* what;
        bool vertical;  // the edge runs across, between rows
        bool bottomUp;
        int length;
        double factor;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        // Shrinking averages: the middle pixel covers one of each.
        {"shrink", false, false, 6, 0.5, {0, 128, 255}},
        // Growing interpolates between the neighbours of each new centre.
        {"grow", false, false, 2, 2.0, {0, 64, 191, 255}},
        {"grow rows of a bottom-up bitmap", true, true, 2, 2.0, {0, 64, 191, 255}},
        {"shrink to one", false, false, 4, 0.25, {128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto colour = [&](int x, int y) { return (c.vertical ? y : x) < c.length / 2 ? kBlack : kWhite; };
        const int width = c.vertical ? 1 : c.length;
        const int height = c.vertical ? c.length : 1;
        HBITMAP source = c.bottomUp ? PaintedBottomUp(width, height, colour) : Painted(width, height, colour);
        HBITMAP scaled = Wexel::WexelUtils::ScaleBitmap(source, c.factor);
        ASSERT_NE(scaled, nullptr);
        const SIZE size = SizeOf(scaled);
        ASSERT_EQ(size_t(c.vertical ? size.cy : size.cx), c.levels.size());
        std::vector<COLORREF> expected;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) expected.push_back(Grey(c.levels[size_t(c.vertical ? y : x)]));
        EXPECT_EQ(PixelsOf(scaled), expected);
        DeleteObject(scaled);
        DeleteObject(source);
    }
}

}  // namespace
