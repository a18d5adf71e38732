#include "cli/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/unicode.h"

namespace cli {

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

JsonLine& JsonLine::Key(std::string_view key) {
    Separate();
    WriteString(key);
    out_ += ':';
    return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::u16string_view value) {
    Key(key);
    WriteString(value);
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
    auto [end, ec] = static_cast<double>(single) == value
                         ? std::to_chars(buffer, buffer + sizeof buffer, single)
                         : std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, ec == std::errc() ? end : buffer);
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::Integer(std::string_view key, long long value) {
    Key(key);
    out_ += std::to_string(value);
    needComma_ = true;
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    needComma_ = true;
    return *this;
}

void JsonLine::WriteString(std::string_view utf8) {
    out_ += '"';
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out_ += escape;
        } else {
            out_ += static_cast<char>(c);
        }
    }
    out_ += '"';
}

void JsonLine::WriteString(std::u16string_view utf16) { WriteString(std::string_view(editor::Utf16ToUtf8(utf16))); }

}  // namespace cli
