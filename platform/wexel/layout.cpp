/*
 * Turns the text of a dialog layout into a LayoutFile, one line at a time, and stops at the first
 * error with its line number. Each line is split into tokens, the first token picks the dialog or
 * an element kind, and Attributes checks the rest against what that kind accepts before any value
 * is read. Helpers return an optional message, where no value means success, and ParseLayout adds
 * the line number. Rules that span lines, such as unique names and a single default button, are
 * kept in ParseLayout's local variables.
 */
#include "wexel/layout.h"

#include <algorithm>
#include <map>
#include <optional>

#include "win32/stringapi.h"

namespace Wexel {
namespace {

// ReadCoordinates repeats this limit in its message, and Coordinate's five-digit cap must leave
// room for it.
constexpr int32_t kMaxCoordinate = 10000;

// hasValue tells a bare `key` from `key=""`; value is empty in both.
struct Token {
    std::string key;
    bool hasValue = false;
    std::string value;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a line into `key` and `key=value` tokens; a message on error.
std::optional<std::string> Tokenize(std::string_view line, std::vector<Token>& tokens) {
    // For example, `button name=ok text="a \"b\""` gives three tokens: button without a value,
    // name with ok, and text with a "b".
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        // Tested after the blanks are skipped, so trailing blanks do not produce an empty token.
        if (pos == line.size()) return std::nullopt;
        Token token;
        while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '=') {
            if (line[pos] == '"') return "unexpected '\"' in '" + std::string(line.substr(pos)) + "'";
            token.key.push_back(line[pos++]);
        }
        if (token.key.empty()) return std::string("'=' without an attribute name");
        if (pos < line.size() && line[pos] == '=') {
            ++pos;
            token.hasValue = true;
            // The value must follow the '=' directly: `x= 5` is an error, while `text=""` is a
            // valid empty value.
            if (pos == line.size() || IsBlank(line[pos])) return "attribute '" + token.key + "' has no value";
            if (line[pos] == '"') {
                ++pos;
                for (;;) {
                    if (pos == line.size()) return "unterminated quote in the value of '" + token.key + "'";
                    const char c = line[pos++];
                    if (c == '"') break;
                    if (c != '\\') {
                        token.value.push_back(c);
                        continue;
                    }
                    // A backslash as the last character of the line would otherwise read past its
                    // end.
                    if (pos == line.size()) return "unterminated quote in the value of '" + token.key + "'";
                    const char e = line[pos++];
                    if (e == '"' || e == '\\') token.value.push_back(e);
                    else if (e == 'n') token.value.push_back('\n');
                    else return std::string("unknown escape '\\") + e + "' in the value of '" + token.key + "'";
                }
                // `text="a"b` is refused here instead of b becoming a token of its own.
                if (pos < line.size() && !IsBlank(line[pos]))
                    return "text after the closing quote of '" + token.key + "'";
            } else {
                // A bare value runs to the next blank and may itself hold '=': `text=a=b` gives
                // a=b.
                while (pos < line.size() && !IsBlank(line[pos])) {
                    if (line[pos] == '"') return "the bare value of '" + token.key + "' holds '\"' (quote the value)";
                    token.value.push_back(line[pos++]);
                }
            }
        }
        tokens.push_back(std::move(token));
    }
}

// Matching is case-sensitive. "dialog" is not listed because ParseLayout handles it before asking
// here.
std::optional<ElementKind> KindNamed(const std::string& word) {
    static const std::map<std::string, ElementKind> kinds = {
        {"label", ElementKind::kLabel},       {"group", ElementKind::kGroup}, {"button", ElementKind::kButton},
        {"checkbox", ElementKind::kCheckBox}, {"radio", ElementKind::kRadio}, {"treeview", ElementKind::kTreeView},
        {"combobox", ElementKind::kComboBox},
    };
    const auto it = kinds.find(word);
    return it == kinds.end() ? std::nullopt : std::optional(it->second);
}

std::optional<int32_t> Coordinate(const std::string& text) {
    // Five digits give at most 99999, so the sum below cannot overflow. Signs and blanks are
    // refused, and leading zeros count as digits: "00010" is 10, but "000010" is rejected.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxCoordinate) return std::nullopt;
    return value;
}

bool IsValidName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The attributes of one line, checked against what its kind accepts.
class Attributes {
public:
    // The tokens and both lists are held by reference and must outlive this object; seen_ also
    // points into the tokens, so that vector must not change after Check.
    Attributes(const std::vector<Token>& tokens, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags, const std::string& kind)
        : tokens_(tokens), valued_(valued), flags_(flags), kind_(kind) {}

    // Must succeed before Find is used, since it fills the map Find reads. It starts at 1 because
    // token 0 is the kind.
    std::optional<std::string> Check() {
        for (size_t i = 1; i < tokens_.size(); ++i) {
            const Token& t = tokens_[i];
            const bool isValued = Contains(valued_, t.key);
            const bool isFlag = Contains(flags_, t.key);
            if (!isValued && !isFlag) return "unknown attribute '" + t.key + "' for " + kind_;
            if (isFlag && t.hasValue) return "flag '" + t.key + "' takes no value";
            if (isValued && !t.hasValue) return "attribute '" + t.key + "' needs a value";
            if (!seen_.emplace(t.key, &t).second) return "attribute '" + t.key + "' given twice";
        }
        return std::nullopt;
    }
    const Token* Find(const std::string& key) const {
        const auto it = seen_.find(key);
        return it == seen_.end() ? nullptr : it->second;
    }

private:
    static bool Contains(const std::vector<std::string>& list, const std::string& key) {
        for (const std::string& k : list)
            if (k == key) return true;
        return false;
    }
    const std::vector<Token>& tokens_;
    const std::vector<std::string>& valued_;
    const std::vector<std::string>& flags_;
    std::string kind_;
    std::map<std::string, const Token*> seen_;
};

// Reads the coordinates named into the targets; a message on error.
std::optional<std::string> ReadCoordinates(const Attributes& attributes,
                                           const std::vector<std::pair<const char*, int32_t*>>& wanted) {
    // The order of the list decides which missing or bad attribute is reported, and targets before
    // the failing one are already written.
    for (const auto& [key, target] : wanted) {
        const Token* token = attributes.Find(key);
        if (!token) return std::string("missing attribute '") + key + "'";
        const std::optional<int32_t> value = Coordinate(token->value);
        if (!value) return "bad number '" + token->value + "' for '" + key + "' (0 to 10000)";
        *target = *value;
    }
    return std::nullopt;
}

std::u16string Wide(const std::string& utf8) { return win32::FromUtf8(utf8); }

}  // namespace

// Accepted lines are written straight into the layout. Elements are appended and a missing title
// leaves the old one, so the caller should pass a fresh LayoutFile.
bool ParseLayout(std::string_view bytes, LayoutFile& layout, LayoutError& error) {
    static const std::vector<std::string> kDialogValued = {"width", "height", "title"};
    static const std::vector<std::string> kDialogFlags;
    static const std::vector<std::string> kElementValued = {"name", "x", "y", "width", "height", "text"};
    static const std::vector<std::string> kElementFlags = {"default", "disabled", "hidden"};

    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    int lineNumber = 0;
    int dialogLine = 0;
    int defaultLine = 0;
    std::map<std::u16string, int> nameLines;
    // Reads lineNumber by reference, so it reports the line current at the time of the call, and
    // returns false for use in a return statement.
    auto fail = [&](std::string what) {
        error.line = lineNumber;
        error.what = std::move(what);
        return false;
    };

    while (!bytes.empty()) {
        const size_t newline = bytes.find('\n');
        std::string_view line = bytes.substr(0, newline);
        // A last line without a newline uses up all that remains, and a final newline does not
        // start another line.
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        // Skipped lines are still counted. A '#' begins a comment only as the first non-blank
        // character; later it is ordinary text.
        if (first == std::string_view::npos || line[first] == '#') continue;
        // Checking the whole line by a round trip through UTF-16 lets Wide convert its pieces
        // later without a check of its own.
        if (win32::ToUtf8(win32::FromUtf8(line)) != line) return fail("the line is not valid UTF-8");

        std::vector<Token> tokens;
        if (std::optional<std::string> message = Tokenize(line, tokens)) return fail(*message);
        // There is at least one token, because blank lines were skipped above and Tokenize
        // succeeded.
        const Token& head = tokens.front();
        if (head.hasValue) return fail("a line must begin with a kind, not '" + head.key + "=" + head.value + "'");

        if (head.key == "dialog") {
            // Zero means no such line yet, as line numbers start at 1; defaultLine works the same
            // way.
            if (dialogLine)
                return fail("a second 'dialog' line (the first is line " + std::to_string(dialogLine) + ")");
            dialogLine = lineNumber;
            Attributes attributes(tokens, kDialogValued, kDialogFlags, "dialog");
            if (std::optional<std::string> message = attributes.Check()) return fail(*message);
            if (std::optional<std::string> message =
                    ReadCoordinates(attributes, {{"width", &layout.width}, {"height", &layout.height}}))
                return fail(*message);
            if (const Token* title = attributes.Find("title")) layout.title = Wide(title->value);
            continue;
        }

        const std::optional<ElementKind> kind = KindNamed(head.key);
        if (!kind) return fail("unknown kind '" + head.key + "'");
        // Comes after the kind check, so a misspelt word on the first line is reported as an
        // unknown kind.
        if (!dialogLine) return fail("the first line must be 'dialog', not '" + head.key + "'");
        Attributes attributes(tokens, kElementValued, kElementFlags, head.key);
        if (std::optional<std::string> message = attributes.Check()) return fail(*message);

        LayoutElement element;
        element.kind = *kind;
        element.line = lineNumber;
        const Token* name = attributes.Find("name");
        const bool nameRequired = *kind != ElementKind::kLabel && *kind != ElementKind::kGroup;
        if (!name && nameRequired) return fail("missing attribute 'name'");
        if (name) {
            if (!IsValidName(name->value)) return fail("bad name '" + name->value + "' (letters, digits and '_' only)");
            element.name = Wide(name->value);
            // emplace keeps an existing entry, so on a duplicate it->second is the line of the
            // first use. Names differing only in case are distinct.
            const auto [it, added] = nameLines.emplace(element.name, lineNumber);
            if (!added)
                return fail("name '" + name->value + "' used twice (first on line " + std::to_string(it->second) + ")");
        }
        if (std::optional<std::string> message = ReadCoordinates(
                attributes,
                {{"x", &element.x}, {"y", &element.y}, {"width", &element.width}, {"height", &element.height}}))
            return fail(*message);
        if (const Token* text = attributes.Find("text")) element.text = Wide(text->value);
        element.disabled = attributes.Find("disabled") != nullptr;
        element.hidden = attributes.Find("hidden") != nullptr;
        if (attributes.Find("default")) {
            if (*kind != ElementKind::kButton) return fail("only a button can be the default");
            if (defaultLine)
                return fail("a second default button (the first is on line " + std::to_string(defaultLine) + ")");
            defaultLine = lineNumber;
            element.isDefault = true;
        }
        layout.elements.push_back(std::move(element));
    }
    if (!dialogLine) {
        lineNumber = std::max(lineNumber, 1);
        return fail("no 'dialog' line");
    }
    return true;
}

}  // namespace Wexel
