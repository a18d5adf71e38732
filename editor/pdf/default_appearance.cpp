/*
 * Reads a default appearance string for its fill colour. The constructor walks the string once,
 * collecting operands until an operator word arrives, and turns g, rg and k into a packed 0xRRGGBB
 * value in rgb_, with the number of components in space_. A later colour operator overrides an
 * earlier one; with none that is usable, both members keep their initial values.
 */
#include "pdf/default_appearance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace editor {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// A PDF number: optional sign, digits with at most one point.
bool ParseNumber(std::string_view word, double& value) {
    if (word.empty()) return false;
    std::string_view body = word;
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    if (body.empty() || body == ".") return false;
    int points = 0;
    // Letting only digits and points through keeps out forms from_chars would accept, such as
    // "1e3", "inf" or "nan".
    for (char c : body) {
        if (c == '.') ++points;
        else if (c < '0' || c > '9') return false;
    }
    if (points > 1) return false;
    std::string text(body);
    // Bare points are padded or dropped: ".5" is read as "0.5" and "4." as "4".
    if (text.front() == '.') text = "0" + text;
    if (text.back() == '.') text.pop_back();
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = word.front() == '-' ? -v : v;
    return true;
}

// Scales 0..1 to a byte, clamping outside it: 0.5 gives 127.5, which rounds to 128.
uint32_t Channel(double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<uint32_t>(std::lround(v * 255.0));
}

double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

}  // namespace

DefaultAppearance::DefaultAppearance(std::string_view da) {
    // Operands since the last operator; nullopt-like NaN marks one that is
    // no number. Only the last four matter.
    std::vector<double> operands;
    const double kNotANumber = std::nan("");
    const auto push = [&operands](double v) {
        operands.push_back(v);
        if (operands.size() > 4) operands.erase(operands.begin());
    };
    // Copies the newest n operands in written order, so "9 1 0 0 rg" uses 1 0 0. Fails if there
    // are too few or one is not a number.
    const auto last = [&operands](std::size_t n, double* out) {
        if (operands.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = operands[operands.size() - n + i];
            if (std::isnan(out[i])) return false;
        }
        return true;
    };

    std::size_t i = 0;
    while (i < da.size()) {
        const char c = da[i];
        if (IsWhite(c)) {
            ++i;
        } else if (c == '%') {
            while (i < da.size() && da[i] != '\n' && da[i] != '\r') ++i;
        } else if (c == '(') {
            // Nested parentheses and backslash escapes stay inside the string, so "(1 g)" sets no
            // colour.
            int depth = 0;
            for (; i < da.size(); ++i) {
                if (da[i] == '\\') ++i;
                else if (da[i] == '(') ++depth;
                else if (da[i] == ')' && --depth == 0) break;
            }
            ++i;
            push(kNotANumber);
        } else if (c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == ')') {
            // Step over the delimiter first; the loop below stops at delimiters and would
            // otherwise never advance.
            ++i;
            while (i < da.size() && !IsWhite(da[i]) && !IsDelimiter(da[i])) ++i;
            push(kNotANumber);
        } else {
            const std::size_t start = i;
            while (i < da.size() && !IsWhite(da[i]) && !IsDelimiter(da[i])) ++i;
            const std::string_view word = da.substr(start, i - start);
            double v = 0;
            if (ParseNumber(word, v)) {
                push(v);
                continue;
            }
            double comps[4];
            if (word == "g" && last(1, comps)) {
                const uint32_t gray = Channel(comps[0]);
                space_ = 1;
                rgb_ = (gray << 16) | (gray << 8) | gray;
            } else if (word == "rg" && last(3, comps)) {
                space_ = 3;
                rgb_ = (Channel(comps[0]) << 16) | (Channel(comps[1]) << 8) | Channel(comps[2]);
            } else if (word == "k" && last(4, comps)) {
                // Inks are clamped before they are multiplied, so an out-of-range one cannot
                // offset another. "0 1 1 0 k" gives 0xFF0000.
                const double k = Clamp01(comps[3]);
                space_ = 4;
                rgb_ = (Channel((1 - Clamp01(comps[0])) * (1 - k)) << 16) |
                       (Channel((1 - Clamp01(comps[1])) * (1 - k)) << 8) | Channel((1 - Clamp01(comps[2])) * (1 - k));
            }
            // Any operator uses up its operands, known or not: in "/F 12 Tf 0 g", Tf discards the
            // 12.
            operands.clear();
        }
    }
}

}  // namespace editor
