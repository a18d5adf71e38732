/*
 * Turns PNG bytes in memory into tightly packed four-byte pixels through libpng. DecodePng checks
 * the signature, sets limits and lets ReadHeader configure the conversions and report the size;
 * only when the size passes does it ask the caller for memory, which ReadRows then fills.
 * ReadBytes feeds both phases from one Source, whose offset carries on from header to rows. A
 * libpng error jumps back into the running phase, which returns false.
 */
#include "app/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "app/bitmaps.h"

namespace editor {
namespace {

// Ancillary chunks (text, profiles) are never needed here; this keeps a
// hostile file from making libpng hold large ones in memory.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;

struct Source {
    const uint8_t* bytes;
    std::size_t length;
    std::size_t offset;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // The offset never passes the length, so the subtraction cannot wrap: with 100 bytes and
    // offset 90, a request for 20 exceeds the 10 left, and png_error does not return.
    if (count > src->length - src->offset) png_error(png, "truncated");
    std::memcpy(out, src->bytes + src->offset, count);
    src->offset += count;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The phases below run with libpng's error jump set, so they hold no
// object with a destructor: a longjmp must not skip one.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Rows must be exactly four bytes a pixel, 40 for width 10, or they would not fit the row
    // pointers DecodePng lays out.
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    // Set again because ReadHeader's jump target died when that function returned.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reading on to the end chunk makes a file cut off after its pixels fail as well.
    png_read_end(png, info);
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* bytes, std::size_t length, const PngRowsAllocator& allocate) {
    if (bytes == nullptr || length < 8 || png_sig_cmp(bytes, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    struct Guard {
        png_structp* png;
        png_infop* info;
        // Runs on every return below, and also when the allocator or the vector throws.
        ~Guard() { png_destroy_read_struct(png, info, nullptr); }
    } guard{&png, &info};

    Source source{bytes, length, 0};
    png_set_read_fn(png, &source, &ReadBytes);
    png_set_user_limits(png, HostBitmap::kMaxSide, HostBitmap::kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 64);

    png_uint_32 width = 0, height = 0;
    if (!ReadHeader(png, info, &width, &height)) return false;
    if (width < 1 || height < 1 || width > HostBitmap::kMaxSide || height > HostBitmap::kMaxSide) return false;
    // Widened before multiplying: 40000 by 40000 pixels take 6400000000 bytes, more than 32 bits
    // hold.
    if (static_cast<int64_t>(width) * height * 4 > HostBitmap::kMaxBytes) return false;

    uint8_t* pixels = allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (pixels == nullptr) return false;
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<std::size_t>(y) * width * 4;
    return ReadRows(png, info, rows.data());
}

}  // namespace editor
