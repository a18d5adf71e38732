// Bitmaps: BMP data from resources, bitmaps made empty or with their bits
// at hand, and the resampling of stretched copies.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "win32/gdi_impl.h"
#include "win32/resources.h"
#include "win32/winerror.h"

namespace win32 {
namespace {

// Large enough for any picture of a dialog, small enough that a forged size
// cannot ask for gigabytes.
constexpr int64_t kMaxSide = 32768;
// 2^26 pixels, such as 8192 by 8192. It is needed besides kMaxSide, since two sides at that limit
// would still give 2^30 pixels.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// BMP fields are little-endian and may lie at any address, so numbers are put together from single
// bytes instead of being read through a cast pointer.
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const BYTE* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t S32(const BYTE* p) { return static_cast<int32_t>(U32(p)); }

// The bits of value under mask, scaled to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask) {
    // Without this an absent mask would mean a shift by 32, which is undefined, and a division by
    // zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = (value & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    const uint32_t max = (1u << bits) - 1;
    // Adding half of max rounds to the nearest: for the mask 0x7C00, five bits at shift 10, a
    // field of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
    return (v * 255 + max / 2) / max;
}

// One source pixel's share in a destination pixel along one axis. index is already clamped into
// the bitmap, so Resample reads it unchecked.
struct Tap {
    int index;
    double weight;
};

// For each of count destination pixels, the source pixels it takes from and
// their weights. Smooth sampling uses a tent as wide as a destination pixel
// is in the source (at least one source pixel), so shrinking averages and
// enlarging interpolates.
std::vector<std::vector<Tap>> Taps(int destCount, int sourceStart, int sourceCount, int sourceLimit, bool smooth) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(destCount));
    const double scale = double(sourceCount) / double(destCount);
    for (int o = 0; o < destCount; ++o) {
        // The middle of destination pixel o in source coordinates, where pixel i covers i to i +
        // 1. Enlarging 2 pixels to 4 gives centres 0.25, 0.75, 1.25 and 1.75, so plain sampling
        // takes 0, 0, 1, 1.
        const double centre = sourceStart + (o + 0.5) * scale;
        // The limit is the whole bitmap, not the source rectangle: places off the bitmap repeat
        // its edge pixel.
        auto clamp = [&](int i) { return std::clamp(i, 0, sourceLimit - 1); };
        if (!smooth) {
            taps[size_t(o)].push_back({clamp(static_cast<int>(std::floor(centre))), 1.0});
            continue;
        }
        const double radius = std::max(scale, 1.0);
        double total = 0;
        const int first = static_cast<int>(std::floor(centre - radius));
        const int last = static_cast<int>(std::ceil(centre + radius));
        for (int i = first; i <= last; ++i) {
            // The weight falls linearly from the centre to the radius. Shrinking 4 pixels to 2,
            // the first centre is 1.0 with radius 2, and pixels -1 to 2 get 0.25, 0.75, 0.75 and
            // 0.25; pixel -1 is clamped to 0, so index 0 appears twice.
            const double w = 1.0 - std::abs(i + 0.5 - centre) / radius;
            if (w <= 0) continue;
            taps[size_t(o)].push_back({clamp(i), w});
            total += w;
        }
        // Makes the weights add up to 1, which keeps the brightness. total cannot be 0, since the
        // pixel holding the centre weighs at least 0.5.
        for (Tap& t : taps[size_t(o)]) t.weight /= total;
    }
    return taps;
}

Bitmap* LoadBitmapResource(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (!resource) return nullptr;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    // An RT_BITMAP resource has no file header, so DecodeBmp finds the pixels by their place right
    // after the header, masks and palette.
    Bitmap* bitmap = DecodeBmp(data, SizeofResource(instance, resource));
    if (!bitmap) SetLastError(ERROR_INVALID_PARAMETER);
    return bitmap;
}

}  // namespace

// Returns null for a size out of range, without setting an error, so that callers choose the code.
// Otherwise the caller owns the new bitmap, which starts out black.
Bitmap* NewBitmap(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
        return nullptr;
    auto* b = new Bitmap;
    b->width = width;
    b->height = height;
    b->pixels.assign(size_t(width) * size_t(height), 0);
    return b;
}

// Turns a BMP, with or without its file header, into 0xRRGGBB pixels with row 0 at the top.
// Lengths are checked before the bytes they cover are read; input that is cut short or run-length
// compressed gives null.
Bitmap* DecodeBmp(const BYTE* data, size_t size) {
    if (!data) return nullptr;
    size_t header = 0;
    std::optional<size_t> pixelOffset;
    if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
        header = 14;
        // The file header tells where the pixels start, counted from the start of the file. There
        // may be a gap after the palette, so this wins over cursor below.
        pixelOffset = U32(data + 10);
    }
    if (size < header + 4) return nullptr;
    const uint32_t infoSize = U32(data + header);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) return nullptr;
    if (size < header + infoSize) return nullptr;
    const BYTE* info = data + header;
    int64_t width, height;
    uint16_t planes, bits;
    uint32_t compression = BI_RGB, used = 0;
    if (infoSize == 12) {
        width = U16(info + 4);
        height = static_cast<int16_t>(U16(info + 6));
        planes = U16(info + 8);
        bits = U16(info + 10);
    } else {
        width = S32(info + 4);
        height = S32(info + 8);
        planes = U16(info + 12);
        bits = U16(info + 14);
        compression = U32(info + 16);
        used = U32(info + 32);
    }
    const bool bottomUp = height > 0;
    // Held in 64 bits, so that negating the lowest 32-bit height cannot overflow.
    const int64_t rows = bottomUp ? height : -height;
    if (planes != 1 || width <= 0 || rows <= 0 || width > kMaxSide || rows > kMaxSide || width * rows > kMaxPixels)
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    const bool bitfields = compression == BI_BITFIELDS;
    if (compression != BI_RGB && !(bitfields && (bits == 16 || bits == 32))) return nullptr;

    size_t cursor = header + infoSize;
    uint32_t masks[3] = {0, 0, 0};
    if (bitfields) {
        const BYTE* m = info + 40;
        // Headers of 52 bytes and more hold the masks themselves, at offset 40. After a shorter
        // one they follow as 12 further bytes, which cursor has to skip.
        if (infoSize < 52) {
            if (size < cursor + 12) return nullptr;
            m = data + cursor;
            cursor += 12;
        }
        for (int i = 0; i < 3; ++i) masks[i] = U32(m + 4 * i);
    } else if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A count of 0 means the full palette, 256 entries for 8 bits. Entries are stored blue,
        // green, red, with a fourth byte except after the 12-byte header.
        const uint32_t count = used ? used : (1u << bits);
        const size_t entry = infoSize == 12 ? 3 : 4;
        if (count > (1u << bits) || size < cursor + count * entry) return nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            const BYTE* e = data + cursor + i * entry;
            palette.push_back((uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
        }
        cursor += count * entry;
    }
    const size_t offset = pixelOffset.value_or(cursor);
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4 words
    // or 16 bytes.
    const size_t stride = size_t((width * bits + 31) / 32) * 4;
    // offset is compared first, as size - offset would otherwise wrap round to a huge number.
    if (offset > size || stride * size_t(rows) > size - offset) return nullptr;

    // Not null here, since the size has passed the same limits that NewBitmap applies.
    Bitmap* b = NewBitmap(static_cast<int>(width), static_cast<int>(rows));
    for (int64_t row = 0; row < rows; ++row) {
        const BYTE* src = data + offset + size_t(row) * stride;
        // A positive height stores the bottom line first: with 3 rows, row 0 goes to y = 2.
        const int y = static_cast<int>(bottomUp ? rows - 1 - row : row);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    const int perByte = 8 / bits;
                    // The leftmost pixel sits in the highest bits: with 4 bits a pixel, x = 0
                    // shifts by 4 and x = 1 by 0.
                    const int shift = bits * (perByte - 1 - x % perByte);
                    const uint32_t index = (src[x / perByte] >> shift) & ((1u << bits) - 1);
                    pixel = index < palette.size() ? palette[index] : 0;
                    break;
                }
                case 24: pixel = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x]; break;
                default: {
                    const uint32_t v = bits == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                    pixel = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
                    break;
                }
            }
            b->At(x, y) = pixel;
        }
    }
    return b;
}

// Each destination pixel is the sum of source pixels weighted by column and row. An empty or
// reversed rectangle draws nothing. source is read while dest is written, so they must be
// different bitmaps.
void Resample(const Bitmap& source, const RECT& sourceRect, Bitmap& dest, const RECT& destRect, bool smooth) {
    const int dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    const int sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || source.width <= 0 || source.height <= 0) return;
    const auto columns = Taps(dw, sourceRect.left, sw, source.width, smooth);
    const auto rows = Taps(dh, sourceRect.top, sh, source.height, smooth);
    for (int oy = 0; oy < dh; ++oy) {
        const int y = destRect.top + oy;
        // Parts off dest are skipped, yet the weights were worked out for the whole rectangle, so
        // clipping does not shift the picture.
        if (y < 0 || y >= dest.height) continue;
        for (int ox = 0; ox < dw; ++ox) {
            const int x = destRect.left + ox;
            if (x < 0 || x >= dest.width) continue;
            double sum[3] = {0, 0, 0};
            for (const Tap& ty : rows[size_t(oy)]) {
                for (const Tap& tx : columns[size_t(ox)]) {
                    const uint32_t p = source.At(tx.index, ty.index);
                    const double w = tx.weight * ty.weight;
                    sum[0] += w * ((p >> 16) & 0xFF);
                    sum[1] += w * ((p >> 8) & 0xFF);
                    sum[2] += w * (p & 0xFF);
                }
            }
            uint32_t pixel = 0;
            for (double s : sum) pixel = (pixel << 8) | static_cast<uint32_t>(std::clamp(std::lround(s), 0L, 255L));
            dest.At(x, y) = pixel;
        }
    }
}

}  // namespace win32

using namespace win32;

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    Bitmap* b = width <= 0 || height <= 0 ? NewBitmap(1, 1) : NewBitmap(width, height);
    if (!b) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return b;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (bits) *bits = nullptr;
    // The caller is handed the stored pixels with no conversion step, so only the 32-bit
    // uncompressed layout fits. The lowest height is refused because negating it below would
    // overflow.
    if (!info || usage != DIB_RGB_COLORS || section || info->bmiHeader.biBitCount != 32 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG height = info->bmiHeader.biHeight;
    Bitmap* b = NewBitmap(info->bmiHeader.biWidth, height < 0 ? -height : height);
    if (!b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    b->dibSection = true;
    b->bottomUp = height > 0;
    // This points into the bitmap's own pixels, so it is good only while the bitmap lives and the
    // vector is not resized.
    if (bits) *bits = b->pixels.data();
    return b;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) { return LoadBitmapResource(instance, name); }

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    constexpr UINT kSupported = LR_DEFAULTCOLOR | LR_DEFAULTSIZE | LR_CREATEDIBSECTION | LR_SHARED;
    if (type != IMAGE_BITMAP || (flags & ~kSupported) != 0 || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Bitmap* b = LoadBitmapResource(instance, name);
    if (!b) return nullptr;
    // Zero keeps the bitmap's own measure in that direction alone: for a 32 by 32 picture, 0 and
    // 64 give 32 by 64.
    const int w = width ? width : b->width;
    const int h = height ? height : b->height;
    if (w != b->width || h != b->height) {
        Bitmap* scaled = NewBitmap(w, h);
        if (!scaled) {
            delete b;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        Resample(*b, {0, 0, b->width, b->height}, *scaled, {0, 0, w, h}, true);
        delete b;
        b = scaled;
    }
    b->dibSection = (flags & LR_CREATEDIBSECTION) != 0;
    return b;
}
