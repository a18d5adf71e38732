// The line structure of the INI-style files the platform layer and the
// editor keep (settings, preferences, the registry):
//
//   ; a comment, as is a line beginning with '#'
//   [section]
//   key=value
//
// Lines end in LF or CRLF. What a name or value may hold and how it is
// escaped is the file's own affair; this only splits the lines, so that a
// damaged line is skipped and the rest of the file stands.
#pragma once

#include <optional>
#include <string_view>

namespace base {

// The value of a hexadecimal digit of either case, -1 for another character:
// for the files' \xHH and %HH escapes.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Calls section(name) for every section line, with nullopt for one that is
// not "[...]"; it answers whether the section could be read. Entries under
// a section that could not be read, or before any, and lines without '='
// are skipped; the others go to entry(key, value), split at the first '='.
template <class Section, class Entry>
void ParseIniLines(std::string_view text, Section&& section, Entry&& entry) {
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            std::optional<std::string_view> name;
            if (line.size() >= 2 && line.back() == ']') name = line.substr(1, line.size() - 2);
            inSection = section(name);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        entry(line.substr(0, equals), line.substr(equals + 1));
    }
}

}  // namespace base
