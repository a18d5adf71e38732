// Numbers as content operands and in font dictionaries: '.' whatever the
// locale, no exponent, no "-0", so the same layout gives the same bytes.
#pragma once

#include <cmath>
#include <string>

namespace editor::text {

// At most `decimals` places, trailing zeros dropped; non-finite values and
// magnitudes beyond what a PDF reader takes are written as 0.
std::string Operand(double value, int decimals = 3);

namespace operands {
// Readers hold reals in 32 bits; coordinates past this are mistakes.
constexpr double kLimit = 1e9;
// Powers of ten are exact doubles: the table gives what pow gives,
// without its cost on every glyph position.
constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
}  // namespace operands

// The same value Operand writes, as a number again. Inline: content asks
// it for every glyph.
inline double Rounded(double value, int decimals = 3) {
    if (!std::isfinite(value) || std::fabs(value) > operands::kLimit) return 0;
    const double scale = decimals >= 0 && decimals < 7 ? operands::kPowers[decimals] : std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0.0 : r;  // no negative zero
}

}  // namespace editor::text
