// A small JSON writer for one object per line, appending to a buffer that
// the caller writes out: texts come in as UTF-16 and go out as UTF-8 with
// every control character escaped; numbers are written the same way in
// every locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

class JsonLine {
public:
    explicit JsonLine(std::string& out) : out_(out) {}

    JsonLine& BeginObject();
    JsonLine& EndObject();
    JsonLine& BeginArray(std::string_view key);
    JsonLine& BeginArray();
    JsonLine& EndArray();
    JsonLine& Key(std::string_view key);
    // Ends the line; what follows starts a new one.
    JsonLine& EndLine();

    JsonLine& Text(std::string_view key, std::u16string_view value);
    JsonLine& Text(std::string_view key, std::string_view utf8);
    JsonLine& Number(std::string_view key, double value);
    JsonLine& Integer(std::string_view key, long long value);
    JsonLine& Bool(std::string_view key, bool value);
    JsonLine& Null(std::string_view key);
    // null when there is no text.
    JsonLine& TextOrNull(std::string_view key, const std::optional<std::string>& utf8);
    JsonLine& Number(double value);

private:
    void Separate();
    void WriteString(std::string_view utf8);
    void WriteString(std::u16string_view utf16);
    void WriteChar(unsigned char c);

    std::string& out_;
    bool needComma_ = false;
};

}  // namespace cli
