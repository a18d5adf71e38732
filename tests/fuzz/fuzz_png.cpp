// The PNG decoder of host bitmaps: every row it is given must be written
// within the rows it asked for.
#include <cstdint>
#include <vector>

#include "app/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> rows;
    editor::DecodePng(data, size, [&rows](int32_t width, int32_t height) -> uint8_t* {
        rows.assign(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height), 0);
        return rows.data();
    });
    return 0;
}
