#include "text/operands.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace editor::text {

using operands::kLimit;
using operands::kPowers;

char* WriteOperand(char* out, double value, int decimals) {
    // What Rounded gives lies within far less than half a last place of
    // units / 10^decimals, units being a whole number below 10^15 and
    // exact: its digits at that many places are those of units with the
    // point moved in. Formatting the integer is much cheaper.
    if (!std::isfinite(value) || std::fabs(value) > kLimit) {
        *out++ = '0';
        return out;
    }
    const double units = std::round(value * kPowers[decimals]);
    char digits[24];
    auto [last, error] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::fabs(units)));
    if (units == 0 || error != std::errc()) {
        *out++ = '0';
        return out;
    }
    const auto length = static_cast<int>(last - digits);
    if (units < 0) *out++ = '-';
    // The whole part, "0" when the digits are all places.
    const char* fraction = digits;
    int leadingZeros = 0;
    if (length > decimals) {
        out = std::copy(digits, digits + (length - decimals), out);
        fraction = digits + (length - decimals);
    } else {
        *out++ = '0';
        leadingZeros = decimals - length;
    }
    while (last > fraction && last[-1] == '0') --last;
    if (last > fraction) {
        *out++ = '.';
        out = std::fill_n(out, leadingZeros, '0');
        out = std::copy(fraction, static_cast<const char*>(last), out);
    }
    return out;
}

std::string Operand(double value, int decimals) {
    if (decimals >= 0 && decimals < 7) {
        char text[kMaxOperand];
        return std::string(text, WriteOperand(text, value, decimals));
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
