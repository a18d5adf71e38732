#include "text/operands.h"

#include <charconv>
#include <cmath>

namespace editor::text {
namespace {

// Readers hold reals in 32 bits; coordinates past this are mistakes.
constexpr double kLimit = 1e9;

// Powers of ten are exact doubles: the table gives what pow gives,
// without its cost on every glyph position.
constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

}  // namespace

double Rounded(double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) > kLimit) return 0;
    const double scale = decimals >= 0 && decimals < 7 ? kPowers[decimals] : std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0.0 : r;  // no negative zero
}

std::string Operand(double value, int decimals) {
    if (decimals >= 0 && decimals < 7) {
        // What Rounded gives lies within far less than half a last place of
        // units / 10^decimals, units being a whole number below 10^15 and
        // exact: its digits at that many places are those of units with
        // the point moved in. Formatting the integer is much cheaper.
        if (!std::isfinite(value) || std::fabs(value) > kLimit) return "0";
        const double units = std::round(value * kPowers[decimals]);
        if (units == 0) return "0";
        char digits[24];
        auto [last, error] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::fabs(units)));
        if (error != std::errc()) return "0";
        std::string whole(digits, last);
        const auto places = static_cast<std::size_t>(decimals);
        if (whole.size() <= places) whole.insert(0, places + 1 - whole.size(), '0');
        std::string fraction = whole.substr(whole.size() - places);
        whole.resize(whole.size() - places);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        std::string text = units < 0 ? "-" + whole : whole;
        if (!fraction.empty()) text += "." + fraction;
        return text;
    }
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
