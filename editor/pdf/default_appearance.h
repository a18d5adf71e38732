// A default appearance string (/DA) read for its fill colour: the last of
// its g, rg and k operators that has the operands it needs.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor {

class DefaultAppearance {
public:
    explicit DefaultAppearance(std::string_view da);

    bool HasColor() const { return space_ != 0; }
    // 1 gray, 3 RGB, 4 CMYK; 0 without a colour.
    int32_t ColorSpace() const { return space_; }
    // 0xRRGGBB, CMYK converted; 0 without a colour.
    uint32_t Rgb() const { return rgb_; }

private:
    int32_t space_ = 0;
    uint32_t rgb_ = 0;
};

}  // namespace editor
