/*
 * Expands printf-style formats into byte or UTF-16 strings through one template, so both widths
 * follow the same rules. Run copies plain text and hands each '%' to Parse, which fills a Spec;
 * Convert then picks a handler, which takes the value, builds its text and leaves the padding to
 * Emit. These steps share one argument list and one output string, so arguments have to be taken
 * in format order: a '*' width, a '*' precision, then the value. Numbers are built as ASCII and
 * brought to the output's character type last, in EmitAscii.
 */
#include "text/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

#include "text/unicode.h"

namespace editor {
namespace {

// Keeps a hostile or mistaken format from asking for gigabytes.
constexpr int kMaxWidth = 1 << 20;
// Bounds the buffer in Floating: the largest double has 309 digits before the point, so fixed
// notation needs at most 309 + 1 + 512 = 822 of its 1024 characters.
constexpr int kMaxPrecision = 512;

// Long also selects UTF-16 text for %ls and %lc in the byte formatter. LongDouble matters to
// Floating; an integer conversion given it reads a plain int.
enum class Length { None, Char, Short, Long, LongLong, Size, Max, Ptrdiff, LongDouble };

void ToUpper(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    // -1 means that no precision was given, which is not the same as 0: %d of 0 prints "0", %.0d
    // of 0 prints no digits.
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// Good for one Run, which uses up the argument list and moves the output away.
template <typename Ch>
class Formatter {
public:
    // Works on its own copy of the argument list. A va_copy must be matched by exactly one va_end,
    // hence the destructor and the deleted copy operations.
    Formatter(const Ch* format, va_list args) : format_(format) { va_copy(args_, args); }
    ~Formatter() { va_end(args_); }
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    std::basic_string<Ch> Run() {
        if (format_ == nullptr) return {};
        const Ch* p = format_;
        while (*p != 0) {
            if (*p != '%') {
                out_.push_back(*p++);
                continue;
            }
            // Kept so that a rejected conversion can be copied from its '%' on: for "%5n" Parse
            // stops after the 'n' and all three characters are appended.
            const Ch* start = p++;
            Spec spec;
            if (!Parse(p, spec)) {
                // Unknown or incomplete: the text stands for itself.
                out_.append(start, p);
                continue;
            }
            Convert(spec);
        }
        // A member is not moved implicitly on return; without std::move the whole text would be
        // copied.
        return std::move(out_);
    }

private:
    static bool IsDigit(Ch c) { return c >= '0' && c <= '9'; }

    // Clamping after each digit keeps value at or below 2^20, so the next multiplication cannot
    // overflow however many digits follow. No digits at all give 0, which makes "%.f" the same as
    // "%.0f".
    int ReadNumber(const Ch*& p) {
        long value = 0;
        while (IsDigit(*p)) {
            value = std::min<long>(value * 10 + (*p - '0'), kMaxWidth);
            ++p;
        }
        return static_cast<int>(value);
    }

    // Reads flags, width, precision, length and conversion in that order and leaves p after the
    // last character used. If the format ends early it returns false with p still on the
    // terminator, so that Run's loop stops there instead of stepping past it.
    bool Parse(const Ch*& p, Spec& spec) {
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else if (*p == '#') spec.alternate = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        if (*p == '*') {
            ++p;
            int w = va_arg(args_, int);
            // A negative '*' width asks for left alignment: -8 becomes width 8 with left set.
            // INT32_MIN has no positive counterpart, so negating it would overflow.
            if (w < 0) {
                spec.left = true;
                w = w == INT32_MIN ? kMaxWidth : -w;
            }
            spec.width = std::min(w, kMaxWidth);
        } else {
            spec.width = ReadNumber(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                const int prec = va_arg(args_, int);
                spec.precision = prec < 0 ? -1 : std::min(prec, kMaxWidth);
            } else {
                spec.precision = ReadNumber(p);
            }
        }
        switch (*p) {
            case 'h':
                ++p;
                if (*p == 'h') ++p, spec.length = Length::Char;
                else spec.length = Length::Short;
                break;
            case 'l':
                ++p;
                if (*p == 'l') ++p, spec.length = Length::LongLong;
                else spec.length = Length::Long;
                break;
            case 'z': ++p, spec.length = Length::Size; break;
            case 'j': ++p, spec.length = Length::Max; break;
            case 't': ++p, spec.length = Length::Ptrdiff; break;
            case 'L': ++p, spec.length = Length::LongDouble; break;
            default: break;
        }
        const Ch c = *p;
        if (c == 0) return false;
        ++p;
        switch (c) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o':
            case 'c':
            case 's':
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'p':
            case '%': spec.conversion = static_cast<char>(c); return true;
            default: return false;
        }
    }

    void Pad(std::size_t count, Ch fill) { out_.append(count, fill); }

    // Writes prefix + body padded to the width; zeros go between them.
    void Emit(std::basic_string_view<Ch> prefix, std::basic_string_view<Ch> body, const Spec& spec, bool zeroPad) {
        const std::size_t length = prefix.size() + body.size();
        // Compared before subtracting because the sizes are unsigned: a text longer than the width
        // would wrap to a huge fill. Width 8 with "-" and "42" gives 5, written as spaces before
        // the sign or as zeros after it, "-0000042". Left alignment overrides zero padding.
        const std::size_t fill = static_cast<std::size_t>(spec.width) > length ? spec.width - length : 0;
        if (!spec.left && !zeroPad) Pad(fill, ' ');
        out_.append(prefix);
        if (!spec.left && zeroPad) Pad(fill, '0');
        out_.append(body);
        if (spec.left) Pad(fill, ' ');
    }

    void EmitAscii(std::string_view prefix, std::string_view body, const Spec& spec, bool zeroPad) {
        const std::basic_string<Ch> p(prefix.begin(), prefix.end());
        const std::basic_string<Ch> b(body.begin(), body.end());
        Emit(p, b, spec, zeroPad);
    }

    // Variadic calls promote char and short to int, so both are read as int and then narrowed:
    // %hhd with 300 prints 44. The type named in va_arg decides how far the list advances, so it
    // must match what the caller passed.
    intmax_t SignedArg(const Spec& spec) {
        switch (spec.length) {
            case Length::Char: return static_cast<signed char>(va_arg(args_, int));
            case Length::Short: return static_cast<short>(va_arg(args_, int));
            case Length::Long: return va_arg(args_, long);
            case Length::LongLong: return va_arg(args_, long long);
            case Length::Size: return va_arg(args_, ssize_t);
            case Length::Max: return va_arg(args_, intmax_t);
            case Length::Ptrdiff: return va_arg(args_, ptrdiff_t);
            default: return va_arg(args_, int);
        }
    }

    uintmax_t UnsignedArg(const Spec& spec) {
        switch (spec.length) {
            case Length::Char: return static_cast<unsigned char>(va_arg(args_, unsigned));
            case Length::Short: return static_cast<unsigned short>(va_arg(args_, unsigned));
            case Length::Long: return va_arg(args_, unsigned long);
            case Length::LongLong: return va_arg(args_, unsigned long long);
            case Length::Size: return va_arg(args_, size_t);
            case Length::Max: return va_arg(args_, uintmax_t);
            case Length::Ptrdiff: return static_cast<uintmax_t>(va_arg(args_, ptrdiff_t));
            default: return va_arg(args_, unsigned);
        }
    }

    void Integer(const Spec& spec) {
        const char c = spec.conversion;
        std::string sign;
        uintmax_t magnitude;
        if (c == 'd' || c == 'i') {
            const intmax_t v = SignedArg(spec);
            // Negating in unsigned arithmetic gives the right magnitude even for the lowest
            // intmax_t, whose negation does not fit the signed type.
            magnitude = v < 0 ? uintmax_t{0} - static_cast<uintmax_t>(v) : static_cast<uintmax_t>(v);
            if (v < 0) sign = "-";
            else if (spec.plus) sign = "+";
            else if (spec.space) sign = " ";
        } else {
            magnitude = UnsignedArg(spec);
        }
        const int base = (c == 'x' || c == 'X') ? 16 : c == 'o' ? 8 : 10;
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
        std::string digits(buffer, end);
        if (c == 'X') ToUpper(digits);
        // An explicit precision is a minimum digit count: %.5d of 42 gives "00042", and with a
        // precision of 0 the value 0 has no digits.
        if (spec.precision == 0 && magnitude == 0) digits.clear();
        if (spec.precision > 0 && digits.size() < static_cast<std::size_t>(spec.precision))
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
        // Runs after the precision step, whose zeros may already supply the leading 0. %#.0o of 0
        // still prints "0", because the digits were cleared above.
        if (spec.alternate && c == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
        // The base mark joins the prefix, not the digits, so zero padding lands behind it: %#08x
        // of 255 gives "0x0000ff".
        if (spec.alternate && base == 16 && magnitude != 0) sign += c == 'X' ? "0X" : "0x";
        // A given precision switches the zero flag off, so %08.3d of 5 is padded with spaces to "
        // 005".
        EmitAscii(sign, digits, spec, spec.zero && spec.precision < 0);
    }

    void Floating(const Spec& spec) {
        const double v =
            spec.length == Length::LongDouble ? static_cast<double>(va_arg(args_, long double)) : va_arg(args_, double);
        const char c = spec.conversion;
        const bool upper = c == 'F' || c == 'E' || c == 'G';
        // signbit also sees the sign of -0.0, which a test for v < 0 would lose.
        std::string sign = std::signbit(v) ? "-" : spec.plus ? "+" : spec.space ? " " : "";
        const double magnitude = std::fabs(v);
        std::string body;
        if (std::isnan(v) || std::isinf(v)) {
            body = std::isnan(v) ? "nan" : "inf";
        } else {
            const int precision = std::min(spec.precision < 0 ? 6 : spec.precision, kMaxPrecision);
            const auto format = (c == 'f' || c == 'F')   ? std::chars_format::fixed
                                : (c == 'e' || c == 'E') ? std::chars_format::scientific
                                                         : std::chars_format::general;
            char buffer[1024];
            // In general notation the precision counts significant digits, and there is at least
            // one, so 0 is raised to 1.
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, format,
                                           (c == 'g' || c == 'G') && precision == 0 ? 1 : precision);
            if (ec != std::errc()) return;
            body.assign(buffer, end);
            // The '#' flag keeps the point even with no places after it, ahead of the exponent if
            // there is one: 3 becomes "3." with %#.0f and "3.e+00" with %#.0e.
            if (spec.alternate && body.find('.') == std::string::npos && format != std::chars_format::general) {
                const auto e = body.find('e');
                body.insert(e == std::string::npos ? body.size() : e, ".");
            }
        }
        if (upper) ToUpper(body);
        // Infinities and NaN are padded with spaces even under the zero flag.
        EmitAscii(sign, body, spec, spec.zero && std::isfinite(v));
    }

    void Character(const Spec& spec) {
        const int value = va_arg(args_, int);
        std::basic_string<Ch> body;
        if constexpr (sizeof(Ch) == 1) {
            // %lc takes one UTF-16 unit, which may become several bytes: 0xE9 turns into C3 A9.
            // The width then counts those bytes.
            if (spec.length == Length::Long) body = Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(value)));
            else body.push_back(static_cast<char>(value));
        } else {
            body.push_back(static_cast<char16_t>(value));
        }
        Emit({}, body, spec, false);
    }

    // The limit is tested before s[n] is read, so with a precision the text needs no terminator
    // within that many units. The view points into the argument itself.
    template <typename Src>
    static std::basic_string_view<Src> Bounded(const Src* s, int precision) {
        std::size_t n = 0;
        while ((precision < 0 || n < static_cast<std::size_t>(precision)) && s[n] != 0) ++n;
        return {s, n};
    }

    // A null argument is replaced before the precision applies, so %.3s of null prints "(nu".
    void String(const Spec& spec) {
        // Which argument type this conversion takes, by the formatter's width.
        const bool narrowArg = sizeof(Ch) == 1 ? spec.length != Length::Long : spec.length == Length::Short;
        std::basic_string<Ch> body;
        if (narrowArg) {
            const char* s = va_arg(args_, const char*);
            if (s == nullptr) s = "(null)";
            if constexpr (sizeof(Ch) == 1) {
                body = Bounded(s, spec.precision);
            } else {
                // Converted first and cut afterwards, because the precision counts units of the
                // output. The argument must therefore be terminated, whatever the precision.
                body = Utf8ToUtf16(Bounded(s, -1));
                if (spec.precision >= 0 && body.size() > static_cast<std::size_t>(spec.precision))
                    body.resize(static_cast<std::size_t>(spec.precision));
            }
        } else {
            const char16_t* s = va_arg(args_, const char16_t*);
            if (s == nullptr) s = u"(null)";
            if constexpr (sizeof(Ch) == 1) {
                body = Utf16ToUtf8(Bounded(s, -1));
                if (spec.precision >= 0 && body.size() > static_cast<std::size_t>(spec.precision))
                    body.resize(static_cast<std::size_t>(spec.precision));
            } else {
                body = Bounded(s, spec.precision);
            }
        }
        Emit({}, body, spec, false);
    }

    // Writes "0x" and lowercase hex digits, for null too ("0x0"); of the flags and numbers only
    // width and left alignment have an effect.
    void Pointer(const Spec& spec) {
        const auto value = reinterpret_cast<uintptr_t>(va_arg(args_, void*));
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
        EmitAscii("0x", std::string_view(buffer, static_cast<std::size_t>(end - buffer)), spec, false);
    }

    void Convert(const Spec& spec) {
        switch (spec.conversion) {
            // Takes no value argument and ignores the width: %5% writes a single '%'.
            case '%': out_.push_back('%'); break;
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o': Integer(spec); break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G': Floating(spec); break;
            case 'c': Character(spec); break;
            case 's': String(spec); break;
            case 'p': Pointer(spec); break;
            default: break;
        }
    }

    const Ch* format_;
    va_list args_;
    std::basic_string<Ch> out_;
};

}  // namespace

std::string FormatBytes(const char* format, va_list args) { return Formatter<char>(format, args).Run(); }

std::u16string FormatWide(const char16_t* format, va_list args) { return Formatter<char16_t>(format, args).Run(); }

}  // namespace editor
