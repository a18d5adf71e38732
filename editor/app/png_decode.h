// PNG decoding for host bitmaps: any colour type and bit depth becomes
// 8-bit RGBA rows (r, g, b, a), without gamma or colour-space changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace editor {

// Asked for the destination once the header has been checked: rows of
// width * 4 bytes, height rows. Null refuses the image.
using PngRowsAllocator = std::function<uint8_t*(int32_t width, int32_t height)>;

// False for bytes that are no complete PNG, or an image larger than
// HostBitmap allows (refused before anything that size is allocated).
bool DecodePng(const uint8_t* bytes, std::size_t length, const PngRowsAllocator& allocate);

}  // namespace editor
