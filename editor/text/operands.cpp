#include "text/operands.h"

#include <charconv>
#include <cmath>

namespace editor::text {

using operands::kLimit;
using operands::kPowers;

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
