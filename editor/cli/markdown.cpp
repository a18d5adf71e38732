#include "cli/markdown.h"

#include <vector>

#include "text/unicode.h"

namespace cli {
namespace {

// Characters that are markup wherever they stand; all are ASCII
// punctuation, which CommonMark lets a backslash escape.
bool AlwaysEscaped(char c) {
    switch (c) {
        case '\\':
        case '`':
        case '*':
        case '_':
        case '[':
        case ']':
        case '<':
        case '>':
        case '|':
        case '~':
        case '&':
        case '#': return true;
        default: return false;
    }
}

// One line, its leading and trailing blanks dropped (they would make code
// blocks and hard breaks).
std::string EscapeLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    std::string out;
    out.reserve(line.size() + 8);
    // What starts a list item, a setext heading's underline or an ordered
    // list ("1." or "1)") at the start of a line.
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool lineStart = i == 0 && (c == '-' || c == '+' || c == '=');
        const bool orderedMark = digits > 0 && i == digits && (c == '.' || c == ')') &&
                                 (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t');
        if (AlwaysEscaped(c) || lineStart || orderedMark) out += '\\';
        out += c == '\t' ? ' ' : c;
    }
    return out;
}

}  // namespace

std::string MarkdownText(std::u16string_view text, std::string_view indent) {
    std::string utf8 = editor::Utf16ToUtf8(text);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            lines.push_back(EscapeLine(line));
            line.clear();
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            line += ' ';  // other control characters show as nothing useful
        } else {
            line += c;
        }
    }
    lines.push_back(EscapeLine(line));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;

    std::string blankIndent(indent);
    while (!blankIndent.empty() && blankIndent.back() == ' ') blankIndent.pop_back();
    std::string out;
    bool blank = false;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            blank = true;
            continue;
        }
        if (!out.empty()) {
            // A paragraph break for empty lines, a hard break otherwise.
            out += blank ? "\n" + blankIndent + "\n" : "\\\n";
            out += indent;
        }
        blank = false;
        out += lines[i];
    }
    return out;
}

}  // namespace cli
