// Numbers as content operands and in font dictionaries: '.' whatever the
// locale, no exponent, no "-0", so the same layout gives the same bytes.
#pragma once

#include <cmath>
#include <string>

namespace editor::text {

// At most `decimals` places, trailing zeros dropped; non-finite values and
// magnitudes beyond what a PDF reader takes are written as 0.
std::string Operand(double value, int decimals = 3);
// The same into `out` for 0 to 6 places, with room for kMaxOperand
// characters; the end of what was written.
constexpr int kMaxOperand = 32;
char* WriteOperand(char* out, double value, int decimals = 3);

namespace operands {
// Readers hold reals in 32 bits; coordinates past this are mistakes.
constexpr double kLimit = 1e9;
// Powers of ten are exact doubles: the table gives what pow gives,
// without its cost on every glyph position.
constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// std::round without its call, for what Rounded rounds: below 2^52 the
// part after the point is exact, and so is the whole part.
inline double RoundHalfAway(double v) {
    if (!(std::fabs(v) < 4503599627370496.0)) return std::round(v);
    const double whole = static_cast<double>(static_cast<long long>(v));
    const double part = v - whole;
    if (part >= 0.5) return whole + 1;
    if (part <= -0.5) return whole - 1;
    return whole;  // 0 where std::round gives -0, which Rounded drops
}
}  // namespace operands

// The same value Operand writes, as a number again. Inline: content asks
// it for every glyph.
inline double Rounded(double value, int decimals = 3) {
    if (!std::isfinite(value) || std::fabs(value) > operands::kLimit) return 0;
    const double scale = decimals >= 0 && decimals < 7 ? operands::kPowers[decimals] : std::pow(10.0, decimals);
    const double r = operands::RoundHalfAway(value * scale) / scale;
    return r == 0 ? 0.0 : r;  // no negative zero
}

}  // namespace editor::text
