/*
 * Reads a resource script line by line and collects its module name, strings and binary resources
 * in a ResourceSet. ParseScript runs one Parser: ParseLine cuts a line into tokens and hands it to
 * the method for includes, string tables or single resources, and Add refuses duplicates. The
 * symbol table is shared by these steps and filled as lines are read, so an include must stand
 * above the lines that use its names. Each file read is recorded in the set's inputs. The first
 * problem throws an Error with file and line, and no partial set is returned.
 */
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "base/escapes.h"
#include "script.h"
#include "win32/stringapi.h"

namespace rc {

std::string Error::Describe() const {
    std::ostringstream out;
    out << file_;
    if (line_ > 0) out << ':' << line_;
    out << ": error: " << what();
    return out.str();
}

namespace {

namespace fs = std::filesystem;

// origin and line name the place that asked for the file, since path itself may not exist. The
// bytes are read in binary mode because bitmaps pass through here as well as text.
std::string ReadFile(const fs::path& path, const std::string& origin, int line) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const std::string why = std::strerror(errno);
        throw Error(origin, line, "cannot read '" + path.string() + "': " + why);
    }
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file is no error: it sets only the fail bit of content, which is not looked at, and
    // the result is an empty string.
    if (in.bad()) throw Error(origin, line, "error while reading '" + path.string() + "'");
    return std::move(content).str();
}

// Takes both LF and CRLF endings and keeps empty lines, so that index + 1 is the line number in
// messages. A final newline adds no extra line: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    if (content.starts_with("\xEF\xBB\xBF")) start = 3;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::u16string Utf16(const std::string& utf8, const std::string& file, int line) {
    std::u16string wide = win32::FromUtf8(utf8);
    if (win32::ToUtf8(wide) != utf8) throw Error(file, line, "text is not valid UTF-8");
    return wide;
}

// Reads decimal or 0x hex without sign, spaces or trailing characters: "1033" and "0x409" both
// give 1033, while "12a", "-1" and "" give nothing. With max 65535, "65536" is refused.
std::optional<uint32_t> ParseInteger(const std::string& text, uint32_t max) {
    const char* first = text.data();
    const char* last = first + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value, base);
    if (ec != std::errc() || ptr != last || first == last || value > max) return std::nullopt;
    return value;
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits on spaces and tabs. A quoted token loses its quotes but keeps the flag, so that LANG in
// quotes can be told from the bare keyword. There is no escape inside quotes: the next quote ends
// the token.
std::vector<Token> Tokenize(const std::string& line, const std::string& file, int lineNo) {
    std::vector<Token> tokens;
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        // A # opens a comment only where a token would start; in a#b or inside quotes it is
        // ordinary text.
        if (line[i] == '#') break;
        Token token;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw Error(file, lineNo, "unterminated quoted string");
            token.text = line.substr(i + 1, close - i - 1);
            token.quoted = true;
            i = close + 1;
            if (i < line.size() && !isSpace(line[i]))
                throw Error(file, lineNo, "expected a space after the closing quote");
        } else {
            const size_t start = i;
            while (i < line.size() && !isSpace(line[i])) {
                if (line[i] == '"')
                    throw Error(file, lineNo, "unexpected quote inside '" + line.substr(start, i - start + 1) + "'");
                ++i;
            }
            token.text = line.substr(start, i - start);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string Unescape(const std::string& text, const std::string& file, int lineNo) {
    std::size_t bad = 0;
    std::optional<std::string> out = base::UnescapeLineText(text, &bad);
    if (out) return std::move(*out);
    // bad is taken as the index of the offending backslash. If the text is an a and a backslash,
    // it is 1, and 1 + 1 equals the size, so there is no following character to show.
    if (bad + 1 == text.size()) throw Error(file, lineNo, "backslash at the end of the line");
    throw Error(file, lineNo, std::string("unknown escape '\\") + text[bad + 1] + "'");
}

// A text id and a numeric id are never equal, so the name "5" and the number 5 can coexist. Text
// is compared without case, but only for a to z: "Logo" equals "LOGO", while other letters must
// match exactly.
bool SameId(const Id& a, const Id& b) {
    if (a.isText != b.isText) return false;
    if (!a.isText) return a.id == b.id;
    if (a.text.size() != b.text.size()) return false;
    auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; };
    for (size_t i = 0; i < a.text.size(); ++i)
        if (fold(a.text[i]) != fold(b.text[i])) return false;
    return true;
}

std::string DescribeId(const Id& id) { return id.isText ? '"' + win32::ToUtf8(id.text) + '"' : std::to_string(id.id); }

// `"#NAME"` in a dialog text: a resource named by its symbol.
const std::regex& ResourceReference() {
    static const std::regex reference("\"#([A-Za-z_][A-Za-z0-9_]*)\"");
    return reference;
}

class Parser {
public:
    explicit Parser(const fs::path& script) : script_(fs::absolute(script).lexically_normal()) {
        // What every Windows resource script knows without a header.
        symbols_["IDOK"] = {1, "built in"};
        symbols_["IDCANCEL"] = {2, "built in"};
    }

    ResourceSet Run() {
        const std::string file = script_.string();
        set_.inputs.push_back(script_);
        const std::vector<std::string> lines = SplitLines(ReadFile(script_, file, 0));
        for (size_t n = 0; n < lines.size(); ++n) ParseLine(lines[n], file, int(n + 1));
        if (nameLine_ == 0) throw Error(file, 0, "missing NAME \"<module name>\"");
        return std::move(set_);
    }

private:
    void ParseLine(const std::string& line, const std::string& file, int lineNo) {
        // Must come before Tokenize, which would drop the whole line as a comment because of its
        // #.
        if (line.starts_with("#include")) return ParseInclude(line.substr(8), file, lineNo);
        const std::vector<Token> t = Tokenize(line, file, lineNo);
        if (t.empty()) return;
        if (t[0].quoted) throw Error(file, lineNo, "expected a keyword or resource type, found a quoted string");
        const std::string& keyword = t[0].text;
        if (keyword == "NAME") {
            if (t.size() != 2) throw Error(file, lineNo, "expected NAME \"<module name>\"");
            if (nameLine_ != 0)
                throw Error(file, lineNo, "NAME given again (first on line " + std::to_string(nameLine_) + ")");
            if (t[1].text.empty()) throw Error(file, lineNo, "the module name is empty");
            set_.moduleName = Utf16(t[1].text, file, lineNo);
            nameLine_ = lineNo;
        } else if (keyword == "STRINGTABLE") {
            if (t.size() != 3) throw Error(file, lineNo, "expected STRINGTABLE <langid> <file>");
            const uint16_t language = ParseLanguage(t[1], file, lineNo);
            ParseStringTable(Resolve(t[2], file, lineNo), language, file, lineNo);
        } else {
            ParseResource(t, file, lineNo);
        }
    }

    void ParseResource(const std::vector<Token>& t, const std::string& file, int lineNo) {
        const std::string& typeName = t[0].text;
        if (!IsIdentifier(typeName))
            throw Error(file, lineNo, "'" + typeName + "' is not a keyword or a resource type name");
        Resource r;
        if (typeName == "BITMAP") {
            r.type.id = kBitmapType;
        } else if (typeName == "DIALOG") {
            r.type.id = kDialogType;
        } else if (typeName == "RCDATA") {
            r.type.id = kRcDataType;
        } else {
            // Keeps "bitmap" from quietly becoming a string type distinct from BITMAP.
            static const char* const kKeywords[] = {"NAME",   "STRINGTABLE", "LANG",  "STRING",
                                                    "BITMAP", "DIALOG",      "RCDATA"};
            for (const char* keyword : kKeywords) {
                // The exact resource types were taken above, and NAME and STRINGTABLE in
                // ParseLine. What still matches is LANG or STRING as written, or a keyword in
                // another case, such as "Bitmap"; the two messages tell these apart.
                if (Upper(typeName) != keyword) continue;
                throw Error(file, lineNo,
                            typeName == keyword ? "'" + typeName + "' cannot be used as a resource type"
                                                : "'" + typeName + "' is a keyword; keywords are written in capitals");
            }
            r.type.isText = true;
            r.type.text = Utf16(typeName, file, lineNo);
        }
        // Three tokens leave out the language, five give it: BITMAP 101 LANG 1031 "logo.bmp". The
        // check also guards the t[1] and t[3] accesses below.
        if (t.size() != 3 && !(t.size() == 5 && !t[2].quoted && t[2].text == "LANG"))
            throw Error(file, lineNo, "expected " + typeName + " <id> [LANG <langid>] <file>");
        if (t[1].quoted) {
            if (t[1].text.empty()) throw Error(file, lineNo, "the resource name is empty");
            r.name.isText = true;
            r.name.text = Utf16(t[1].text, file, lineNo);
        } else {
            // An unknown symbol throws inside Id16, so an empty result here means a number that is
            // malformed or above 65535. 0 passes Id16 and is refused separately.
            const std::optional<uint32_t> id = Id16(t[1].text, file, lineNo);
            if (!id || *id == 0)
                throw Error(file, lineNo,
                            "resource id '" + t[1].text + "' must be 1..65535, a symbol or a quoted string");
            r.name.id = *id;
        }
        r.language = t.size() == 5 ? ParseLanguage(t[3], file, lineNo) : kDefaultLanguage;
        const fs::path path = Resolve(t.back(), file, lineNo);
        r.bytes = ReadFile(path, file, lineNo);
        // Symbols are replaced now, with the headers included so far; errors in the template name
        // the dialog file, not the script.
        if (r.type.id == kDialogType && !r.type.isText) r.bytes = ResolveDialog(r.bytes, path.string());
        r.origin = file + ":" + std::to_string(lineNo);
        set_.inputs.push_back(path);
        Add(std::move(r), file, lineNo);
    }

    void ParseStringTable(const fs::path& path, uint16_t language, const std::string& script, int scriptLine) {
        const std::string file = path.string();
        const std::vector<std::string> lines = SplitLines(ReadFile(path, script, scriptLine));
        set_.inputs.push_back(path);
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            const int lineNo = int(n + 1);
            if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
            // The first tab ends the id and later ones belong to the text. The id part is not
            // trimmed: a space before the tab makes a number or symbol fail.
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) throw Error(file, lineNo, "expected <id><TAB><text>");
            const std::optional<uint32_t> id = Id16(line.substr(0, tab), file, lineNo);
            if (!id || *id == 0)
                throw Error(file, lineNo, "string id '" + line.substr(0, tab) + "' must be 1..65535 or a symbol");
            Resource r;
            r.type.id = kStringType;
            r.name.id = *id;
            r.language = language;
            r.isString = true;
            r.text = Utf16(Unescape(line.substr(tab + 1), file, lineNo), file, lineNo);
            r.origin = file + ":" + std::to_string(lineNo);
            Add(std::move(r), file, lineNo);
        }
    }

    // Compares the newcomer with each stored resource; language, type and name together form the
    // key. Dialog 101 may exist once for 1033 and once for 1031, but not twice for 1033.
    void Add(Resource r, const std::string& file, int lineNo) {
        for (const Resource& other : set_.resources) {
            if (other.language == r.language && SameId(other.type, r.type) && SameId(other.name, r.name)) {
                const std::string what = r.isString ? "string " + DescribeId(r.name)
                                                    : "resource " + DescribeId(r.type) + " " + DescribeId(r.name);
                throw Error(
                    file, lineNo,
                    what + " for language " + std::to_string(r.language) + " is already defined at " + other.origin);
            }
        }
        set_.resources.push_back(std::move(r));
    }

    uint16_t ParseLanguage(const Token& token, const std::string& file, int lineNo) {
        const std::optional<uint32_t> lang = token.quoted ? std::nullopt : ParseInteger(token.text, 0xFFFF);
        if (!lang) throw Error(file, lineNo, "language id '" + token.text + "' must be 0..65535");
        return static_cast<uint16_t>(*lang);
    }

    // Names are relative to the script's folder, not the working directory: "../img/a.bmp" in
    // /src/app/main.rc gives /src/img/a.bmp. An absolute name replaces the folder.
    fs::path Resolve(const Token& token, const std::string& file, int lineNo) {
        if (token.text.empty()) throw Error(file, lineNo, "empty file name");
        return (script_.parent_path() / fs::path(token.text)).lexically_normal();
    }

    // #include "header": the header's "#define NAME number" lines become
    // symbols that ids may be written as.
    void ParseInclude(const std::string& rest, const std::string& file, int lineNo) {
        const std::vector<Token> t = Tokenize(rest, file, lineNo);
        if (t.size() != 1 || !t[0].quoted) throw Error(file, lineNo, "expected #include \"<header>\"");
        const fs::path path = Resolve(t[0], file, lineNo);
        const std::string header = path.string();
        const std::vector<std::string> lines = SplitLines(ReadFile(path, file, lineNo));
        set_.inputs.push_back(path);
        for (size_t n = 0; n < lines.size(); ++n) {
            std::string line = lines[n];
            const int number = int(n + 1);
            if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
            std::istringstream words(line);
            std::string directive, name, value, extra;
            // Words that are not there leave their strings empty, and the checks below rely on
            // that. extra catches a fourth word, so "#define A 1 2" is refused.
            words >> directive >> name >> value >> extra;
            // Other directives are passed over, not obeyed: an #include inside the header is not
            // followed, and defines count on both sides of an #if.
            if (directive.empty() || (directive.starts_with("#") && directive != "#define")) continue;
            if (directive != "#define" || name.empty())
                throw Error(header, number, "a header of ids holds only #define lines and comments");
            if (value.empty()) continue;  // the include guard
            const std::optional<uint32_t> parsed = ParseInteger(value, 0xFFFF);
            if (!IsIdentifier(name) || !parsed || !extra.empty())
                throw Error(header, number, "expected #define <NAME> <number from 0 to 65535>");
            const std::string origin = header + ":" + std::to_string(number);
            // emplace keeps an existing entry. Defining a name again with the same value is
            // accepted, another value is an error: IDOK as 1 passes, as 5 does not.
            const auto [at, added] = symbols_.emplace(name, Symbol{*parsed, origin});
            if (!added && at->second.value != *parsed)
                throw Error(
                    header, number,
                    name + " is already defined as " + std::to_string(at->second.value) + " at " + at->second.origin);
        }
    }

    // A 16-bit id written as a number or as a symbol of an included header.
    std::optional<uint32_t> Id16(const std::string& text, const std::string& file, int lineNo) {
        // No number starts with a letter or underscore, so the two forms cannot be confused. A bad
        // number gives an empty result for the caller to report, an unknown symbol throws.
        if (!IsIdentifier(text)) return ParseInteger(text, 0xFFFF);
        const auto symbol = symbols_.find(text);
        if (symbol == symbols_.end()) throw Error(file, lineNo, "'" + text + "' is not defined in an included header");
        return symbol->second.value;
    }

    // A dialog template with its control ids and "#NAME" references written
    // as symbols turned into the numbers the template reader takes.
    std::string ResolveDialog(const std::string& text, const std::string& file) {
        std::string out;
        const std::vector<std::string> lines = SplitLines(text);
        for (size_t n = 0; n < lines.size(); ++n) {
            std::string line = lines[n];
            const int lineNo = int(n + 1);
            const size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, 7, "CONTROL") == 0) {
                const size_t idStart = line.find_first_not_of(" \t", first + 7);
                if (idStart != std::string::npos) {
                    const size_t idEnd = std::min(line.find_first_of(" \t", idStart), line.size());
                    const std::string id = line.substr(idStart, idEnd - idStart);
                    // Numeric ids stay as written. For an identifier Id16 either returns a value
                    // or throws, so its result can be dereferenced unchecked here and below.
                    if (IsIdentifier(id))
                        line.replace(idStart, idEnd - idStart, std::to_string(*Id16(id, file, lineNo)));
                }
            }
            std::string resolved;
            size_t copied = 0;
            // Runs after the id was replaced, since changing line would invalidate the iterators.
            // Text between matches is copied as is: "#IDB_LOGO" with the value 101 becomes "#101",
            // quotes kept.
            for (std::sregex_iterator it(line.begin(), line.end(), ResourceReference()), end; it != end; ++it) {
                resolved += line.substr(copied, static_cast<size_t>(it->position()) - copied);
                resolved += "\"#" + std::to_string(*Id16((*it)[1].str(), file, lineNo)) + "\"";
                copied = static_cast<size_t>(it->position() + it->length());
            }
            // One line out for each line in, so line numbers still agree with the file; endings
            // become LF.
            out += resolved + line.substr(copied) + "\n";
        }
        return out;
    }

    struct Symbol {
        uint32_t value;
        std::string origin;
    };

    fs::path script_;
    ResourceSet set_;
    // 0 until NAME was read; afterwards its line, for the message about a second one.
    int nameLine_ = 0;
    std::map<std::string, Symbol> symbols_;
};

}  // namespace

ResourceSet ParseScript(const std::filesystem::path& script) { return Parser(script).Run(); }

}  // namespace rc
