#include "cli/json.h"

#include <array>
#include <charconv>
#include <cmath>

#include "text/unicode.h"

namespace cli {

// In {"a":1,"b":2} the 1 sets the flag and the key "b" writes the comma. Clearing the flag then
// keeps a comma from following the colon or an opening bracket.
void JsonLine::Separate() {
    if (needComma_) out_ += ',';
    needComma_ = false;
}

JsonLine& JsonLine::BeginObject() {
    Separate();
    out_ += '{';
    return *this;
}

JsonLine& JsonLine::EndObject() {
    out_ += '}';
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::BeginArray(std::string_view key) {
    // Key has dealt with the comma already, so the bracket follows the colon directly.
    Key(key);
    out_ += '[';
    return *this;
}

JsonLine& JsonLine::BeginArray() {
    Separate();
    out_ += '[';
    return *this;
}

JsonLine& JsonLine::EndArray() {
    out_ += ']';
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::EndLine() {
    out_ += '\n';
    // Without this the next line would begin with a comma.
    needComma_ = false;
    return *this;
}

namespace {

// The bytes JSON takes only escaped: controls, the quote and the backslash.
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (int c = 0; c < 0x20; ++c) escaped[c] = true;
    escaped['"'] = escaped['\\'] = true;
    return escaped;
}();

bool NeedsEscape(unsigned char c) { return kEscaped[c]; }

// Whole numbers of a float up to five digits: their shortest form is
// their digits, as std::to_chars gives it for the float (which writes
// "10000" rather than "1e+04", as long, and "1e+05" rather than "100000").
constexpr float kLargestPlainWhole = 99999;

}  // namespace

JsonLine& JsonLine::Key(std::string_view key) {
    Separate();
    // Keys are the listing's own names: written in one piece.
    for (char c : key)
        if (NeedsEscape(static_cast<unsigned char>(c))) {
            WriteString(key);
            out_ += ':';
            return *this;
        }
    out_ += '"';
    out_.append(key);
    out_.append("\":", 2);
    return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::u16string_view value) {
    Key(key);
    WriteString(value);
    needComma_ = true;
    return *this;
}

// The bytes are passed on without conversion, so the value has to be UTF-8 already.
JsonLine& JsonLine::Text(std::string_view key, std::string_view utf8) {
    Key(key);
    WriteString(utf8);
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::Number(std::string_view key, double value) {
    Key(key);
    return Number(value);
}

JsonLine& JsonLine::Number(double value) {
    Separate();
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0;  // no "-0"
    char buffer[64];
    // Values that came from single precision are written as such, in their
    // shortest form, rather than with the digits of their double widening.
    const float single = static_cast<float>(value);
    const bool fromSingle = static_cast<double>(single) == value;
    std::to_chars_result written{};
    if (fromSingle && std::fabs(single) <= kLargestPlainWhole && std::trunc(single) == single)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(single));
    else if (fromSingle) written = std::to_chars(buffer, buffer + sizeof buffer, single);
    else written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto [end, ec] = written;
    out_.append(buffer, ec == std::errc() ? end : buffer);
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::Integer(std::string_view key, long long value) {
    Key(key);
    // Enough for any 64-bit value, which takes 20 characters at most with its sign.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, ec == std::errc() ? end : buffer);
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::Null(std::string_view key) {
    Key(key);
    out_ += "null";
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::TextOrNull(std::string_view key, const std::optional<std::string>& utf8) {
    return utf8 ? Text(key, std::string_view(*utf8)) : Null(key);
}

void JsonLine::WriteChar(unsigned char c) {
    if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(c);
    } else if (c < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out_.append(escape, sizeof escape);
    } else {
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
        out_ += static_cast<char>(c);
    }
}

void JsonLine::WriteString(std::string_view utf8) {
    out_ += '"';
    // Keys, ids and dates need no escape: copied whole.
    std::size_t plain = 0;
    while (plain < utf8.size() && !NeedsEscape(static_cast<unsigned char>(utf8[plain]))) ++plain;
    out_.append(utf8.data(), plain);
    for (unsigned char c : utf8.substr(plain)) WriteChar(c);
    out_ += '"';
}

void JsonLine::WriteString(std::u16string_view utf16) {
    out_ += '"';
    for (std::size_t i = 0; i < utf16.size();) {
        // Plain ASCII, the most of most texts, is copied as it is.
        std::size_t plain = i;
        while (plain < utf16.size() && utf16[plain] >= 0x20 && utf16[plain] < 0x80 && utf16[plain] != u'"' &&
               utf16[plain] != u'\\')
            ++plain;
        if (plain > i) {
            const std::size_t at = out_.size();
            // Grows the string once for the whole run and fills it in place; the copy also moves i
            // on to the end of the run.
            out_.resize(at + (plain - i));
            for (char* to = out_.data() + at; i < plain; ++i) *to++ = static_cast<char>(utf16[i]);
            continue;
        }
        // Only a quote, a backslash or a control character can get here, as the run above took all
        // other ASCII.
        if (utf16[i] < 0x80) {
            WriteChar(static_cast<unsigned char>(utf16[i++]));
            continue;
        }
        // A run without ASCII (so never half a surrogate pair) goes through
        // the editor's conversion, which decides what unpaired surrogates
        // become; its bytes are all 0x80 or above and need no escape.
        std::size_t end = i;
        while (end < utf16.size() && utf16[end] >= 0x80) ++end;
        out_ += editor::Utf16ToUtf8(utf16.substr(i, end - i));
        i = end;
    }
    out_ += '"';
}

}  // namespace cli
