// Host bitmaps: pixels in one of three formats, rows without padding.
#pragma once

#include <cstdint>
#include <vector>

namespace editor {

class HostBitmap {
public:
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxBytes = 256ll << 20;

    // False for a format other than 24, 32 or 264, or a size out of bounds.
    bool Create(int32_t width, int32_t height, int32_t format, uint8_t* buffer, int32_t pitch);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Pitch() const { return pitch_; }
    uint8_t* Buffer() { return external_ ? external_ : (pixels_.empty() ? nullptr : pixels_.data()); }

    // 0xAARRGGBB; the format keeps what it can hold (alpha 255 without alpha).
    uint32_t Pixel(int32_t x, int32_t y);
    void SetPixel(int32_t x, int32_t y, uint32_t value);

private:
    uint8_t* At(int32_t x, int32_t y);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t format_ = 0;
    int32_t bytesPerPixel_ = 0;
    int32_t pitch_ = 0;
    std::vector<uint8_t> pixels_;
    uint8_t* external_ = nullptr;  // the caller's rows, not owned
};

}  // namespace editor
