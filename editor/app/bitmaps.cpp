/*
 * Stores pixels in the bitmap's own memory or in rows supplied by the caller, and converts single
 * pixels to and from 0xAARRGGBB. Create fixes the size, format and pitch; Pixel and SetPixel both
 * go through At, which gives null for a position outside the bitmap or when there is no buffer.
 */
#include "app/bitmaps.h"

#include <cstddef>

#include "annotix/host_types.h"

namespace editor {

bool HostBitmap::Create(int32_t width, int32_t height, int32_t format, uint8_t* buffer, int32_t pitch) {
    int32_t bytes = 0;
    switch (format) {
        case annotix_sdk::kBitmapRgb24: bytes = 3; break;
        case annotix_sdk::kBitmapRgba32: bytes = 4; break;
        case annotix_sdk::kBitmapAlpha8: bytes = 1; break;
        default: return false;
    }
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    // With sides up to 16384 and 4 bytes a pixel, a row is at most 65536 bytes and can't overflow.
    const int32_t rowBytes = width * bytes;
    if (buffer && pitch < rowBytes) return false;
    const int32_t usedPitch = buffer ? pitch : rowBytes;
    // Multiplied in 64 bits, since a caller's pitch may be large. 8192 by 8192 with 4 bytes a
    // pixel is exactly the limit and passes.
    if (static_cast<int64_t>(usedPitch) * height > kMaxBytes) return false;
    // Fields change only after the checks, so a refused call leaves the earlier bitmap as it was.
    width_ = width;
    height_ = height;
    format_ = format;
    bytesPerPixel_ = bytes;
    pitch_ = usedPitch;
    external_ = buffer;
    if (!buffer) pixels_.assign(static_cast<std::size_t>(usedPitch) * height, 0);
    return true;
}

uint8_t* HostBitmap::At(int32_t x, int32_t y) {
    uint8_t* rows = Buffer();
    if (!rows || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return rows + static_cast<std::size_t>(y) * pitch_ + static_cast<std::size_t>(x) * bytesPerPixel_;
}

uint32_t HostBitmap::Pixel(int32_t x, int32_t y) {
    const uint8_t* p = At(x, y);
    if (!p) return 0;
    switch (format_) {
        case annotix_sdk::kBitmapRgb24: return 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
        case annotix_sdk::kBitmapRgba32: return static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        // The one byte is alpha: 0x80 reads as 0x80000000.
        default: return static_cast<uint32_t>(p[0]) << 24;
    }
}

void HostBitmap::SetPixel(int32_t x, int32_t y, uint32_t value) {
    uint8_t* p = At(x, y);
    if (!p) return;
    const uint8_t a = value >> 24, r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    switch (format_) {
        case annotix_sdk::kBitmapRgb24: p[0] = r, p[1] = g, p[2] = b; break;
        case annotix_sdk::kBitmapRgba32: p[0] = r, p[1] = g, p[2] = b, p[3] = a; break;
        default: p[0] = a; break;
    }
}

}  // namespace editor
