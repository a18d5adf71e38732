#include "text/operands.h"

#include <charconv>
#include <cmath>

namespace editor::text {
namespace {

// Readers hold reals in 32 bits; coordinates past this are mistakes.
constexpr double kLimit = 1e9;

}  // namespace

double Rounded(double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) > kLimit) return 0;
    // Powers of ten are exact doubles: the table gives what pow gives,
    // without its cost on every glyph position.
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scale = decimals >= 0 && decimals < 7 ? kPowers[decimals] : std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0.0 : r;  // no negative zero
}

std::string Operand(double value, int decimals) {
    const double r = Rounded(value, decimals);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0" || text.empty()) return "0";
    return text;
}

}  // namespace editor::text
