// Bitmap scaling on the 32-bit pixels of the bitmaps, separable: each new
// row blends source rows into one line, which is then blended along x.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "wexel/utils.h"
#include "win32/windows.h"

namespace Wexel {
namespace {

struct Tap {
    int index;
    double weight;
};

// For each of destCount pixels along one axis, the source pixels it takes
// from, with weights summing to 1. Shrinking (or keeping the size) weighs
// every source pixel by how much of it the new pixel covers; growing
// interpolates linearly between the two source pixels nearest its centre.
std::vector<std::vector<Tap>> Taps(int destCount, int sourceCount) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(destCount));
    const double scale = double(sourceCount) / double(destCount);
    for (int o = 0; o < destCount; ++o) {
        std::vector<Tap>& t = taps[size_t(o)];
        if (scale >= 1.0) {
            const double from = o * scale;
            const double to = std::min(double(sourceCount), (o + 1) * scale);
            const int last = std::min(sourceCount - 1, static_cast<int>(std::ceil(to)) - 1);
            for (int i = static_cast<int>(std::floor(from)); i <= last; ++i) {
                const double w = std::min(to, i + 1.0) - std::max(from, double(i));
                if (w > 0) t.push_back({i, w});
            }
        } else {
            const double centre = (o + 0.5) * scale - 0.5;
            const int below = static_cast<int>(std::floor(centre));
            const double f = centre - below;
            t.push_back({std::clamp(below, 0, sourceCount - 1), 1.0 - f});
            t.push_back({std::clamp(below + 1, 0, sourceCount - 1), f});
        }
        double total = 0;
        for (const Tap& tap : t) total += tap.weight;
        for (Tap& tap : t) tap.weight /= total;
    }
    return taps;
}

// A 32-bit top-down bitmap whose pixels are at *bits.
HBITMAP NewPixels(int width, int height, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<uint32_t*>(memory);
    return bitmap;
}

// The bitmap's pixels, rows from the top, whatever kind of bitmap it is.
bool ReadPixels(HBITMAP bitmap, int width, int height, std::vector<uint32_t>& pixels) {
    uint32_t* bits = nullptr;
    HBITMAP copy = NewPixels(width, height, &bits);
    if (!copy) return false;
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, copy);
    // The same size and the default stretching mode: an exact copy.
    const bool copied = oldFrom && oldTo && BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    if (oldFrom) SelectObject(from, oldFrom);
    if (oldTo) SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    if (copied) pixels.assign(bits, bits + size_t(width) * size_t(height));
    DeleteObject(copy);
    return copied;
}

uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

}  // namespace

HBITMAP WexelUtils::ScaleBitmap(HBITMAP bitmap, double factor) {
    if (!bitmap || !std::isfinite(factor) || factor <= 0) return nullptr;
    BITMAP source{};
    if (GetObjectW(bitmap, sizeof source, &source) != sizeof source || source.bmWidth <= 0 || source.bmHeight <= 0)
        return nullptr;
    const double width = std::max(1.0, std::round(source.bmWidth * factor));
    const double height = std::max(1.0, std::round(source.bmHeight * factor));
    // Far beyond any bitmap CreateDIBSection makes, and still an int.
    constexpr double kTooLarge = 1 << 30;
    if (width >= kTooLarge || height >= kTooLarge) return nullptr;

    std::vector<uint32_t> pixels;
    if (!ReadPixels(bitmap, source.bmWidth, source.bmHeight, pixels)) return nullptr;
    uint32_t* bits = nullptr;
    HBITMAP scaled = NewPixels(static_cast<int>(width), static_cast<int>(height), &bits);
    if (!scaled) return nullptr;

    const int destWidth = static_cast<int>(width);
    const size_t sourceWidth = size_t(source.bmWidth);
    const auto across = Taps(destWidth, source.bmWidth);
    const auto down = Taps(static_cast<int>(height), source.bmHeight);
    std::vector<double> line(sourceWidth * 4);
    for (size_t y = 0; y < down.size(); ++y) {
        std::fill(line.begin(), line.end(), 0.0);
        for (const Tap& row : down[y]) {
            const uint32_t* from = pixels.data() + size_t(row.index) * sourceWidth;
            for (size_t x = 0; x < sourceWidth; ++x)
                for (int c = 0; c < 4; ++c) line[x * 4 + size_t(c)] += row.weight * Channel(from[x], c);
        }
        uint32_t* to = bits + y * size_t(destWidth);
        for (size_t x = 0; x < across.size(); ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                double value = 0;
                for (const Tap& column : across[x]) value += column.weight * line[size_t(column.index) * 4 + size_t(c)];
                pixel |= static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)) << (8 * c);
            }
            to[x] = pixel;
        }
    }
    return scaled;
}

}  // namespace Wexel
