// A reader of our own for the plain objects of a file read into memory:
// dictionaries of numbers, names, strings, booleans, references and
// arrays and dictionaries of those, as annotations are written. qpdf's object parser costs far
// more per byte, and a document's annotations are most of what a summary
// or a comment listing reads, and so are the dictionaries of their
// appearance streams (PlainStreamReader, whose data stays in the file).
// Anything else (other streams, nulls, comments,
// names with # escapes, unusual string escapes, a header that does not
// match the cross-reference table, an object stream with any such object)
// is left to qpdf, which reads it as it always does when it is asked for.
#include "pdf/plain_reader.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

namespace editor {
namespace {

// Names, small integers, booleans, reals and short strings recur in every
// annotation (types, colours, authors, subjects): one object of each value
// serves every dictionary read (qpdf changes no direct value in place; a
// container that takes another value replaces its handle). What the
// document holds stays read for as long as it is open, so each object
// saved counts.
class SharedValues {
public:
    QPDFObjectHandle Real(std::string_view text) {
        return Find(reals_, text, kLongestReal, kMostReals,
                    [&] { return QPDFObjectHandle::newReal(std::string(text)); });
    }

    QPDFObjectHandle String(const std::string& text) {
        return Find(strings_, text, kLongestString, kMostStrings, [&] { return QPDFObjectHandle::newString(text); });
    }

    QPDFObjectHandle Name(std::string_view name) {
        if (name.size() > kLongestName) return QPDFObjectHandle::newName(std::string(name));
        auto found = names_.find(name);
        if (found != names_.end()) return found->second;
        QPDFObjectHandle value = QPDFObjectHandle::newName(std::string(name));
        if (names_.size() < kMostNames) names_.emplace(std::string(name), value);
        return value;
    }

    QPDFObjectHandle Integer(long long value) {
        if (value < kLeast || value > kMost) return QPDFObjectHandle::newInteger(value);
        QPDFObjectHandle& shared = integers_[static_cast<std::size_t>(value - kLeast)];
        if (!shared.isInitialized()) shared = QPDFObjectHandle::newInteger(value);
        return shared;
    }

    QPDFObjectHandle Bool(bool value) {
        QPDFObjectHandle& shared = bools_[value ? 1 : 0];
        if (!shared.isInitialized()) shared = QPDFObjectHandle::newBool(value);
        return shared;
    }

private:
    static constexpr std::size_t kLongestName = 40;
    static constexpr std::size_t kMostNames = 4096;
    static constexpr long long kLeast = -16;
    static constexpr long long kMost = 1024;
    static constexpr std::size_t kLongestReal = 24;
    static constexpr std::size_t kMostReals = 4096;
    // Dates and ids are short too but never recur: the table is bounded,
    // and goes when the reading ends.
    static constexpr std::size_t kLongestString = 48;
    static constexpr std::size_t kMostStrings = std::size_t{1} << 16;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Table = std::unordered_map<std::string, QPDFObjectHandle, Hash, std::equal_to<>>;

    template <typename Make>
    static QPDFObjectHandle Find(Table& table, std::string_view text, std::size_t longest, std::size_t most,
                                 Make make) {
        if (text.size() > longest) return make();
        auto found = table.find(text);
        if (found != table.end()) return found->second;
        QPDFObjectHandle value = make();
        if (table.size() < most) table.emplace(std::string(text), value);
        return value;
    }

    Table names_;
    Table reals_;
    Table strings_;
    QPDFObjectHandle integers_[kMost - kLeast + 1];
    QPDFObjectHandle bools_[2];
};

// The cross-reference table's generations by object number.
std::unordered_map<int, int> Generations(QPDF& qpdf) {
    std::unordered_map<int, int> generations;
    for (const auto& [og, entry] : qpdf.getXRefTable())
        if (entry.getType() == 1 || entry.getType() == 2) generations[og.getObj()] = og.getGen();
    return generations;
}

class PlainObjectReader {
public:
    // `bytes` is the whole file qpdf was opened on; it must outlive the
    // reader. Only for documents that are not encrypted (their strings are
    // encrypted in the file).
    PlainObjectReader(QPDF& qpdf, std::string_view bytes);

    // Reads dictionary `og` and puts it in place of the one qpdf would read
    // later. Only for objects qpdf has not resolved yet: a resolved
    // object's direct parts would be replaced by equal copies. False when
    // it is left to qpdf.
    bool Load(QPDFObjGen og);

private:
    struct Entry {
        int generation = 0;
        long long offset = -1;  // -1: in an object stream
    };

    QPDF& qpdf_;
    std::string_view bytes_;
    std::unordered_map<int, Entry> xref_;
    std::unordered_map<int, int> generations_;  // object number: generation
    SharedValues shared_;
};

// The class of each byte, looked up once per character read.
enum : uint8_t { kRegular = 0, kWhite = 1, kDelimiter = 2 };

struct ByteClasses {
    constexpr ByteClasses() : of() {
        for (char c : {' ', '\n', '\r', '\t', '\f', '\0'}) of[static_cast<unsigned char>(c)] = kWhite;
        for (char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
            of[static_cast<unsigned char>(c)] = kDelimiter;
    }
    uint8_t of[256];
};
constexpr ByteClasses kClasses;

bool IsWhite(char c) { return kClasses.of[static_cast<unsigned char>(c)] == kWhite; }

bool IsRegular(char c) { return kClasses.of[static_cast<unsigned char>(c)] == kRegular; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nesting deeper than this is rare enough to leave to qpdf.
constexpr int kMaxDepth = 32;

// What the parser makes of what it reads. A sink has an Out for a value,
// and a Dict and an Array for a container being read.

// qpdf's objects, the direct values shared.
struct QpdfSink {
    using Out = QPDFObjectHandle;
    struct Dict {
        std::map<std::string, QPDFObjectHandle> items;
        std::string_view key;
    };
    using Array = std::vector<QPDFObjectHandle>;

    Out Bool(bool value) { return shared.Bool(value); }
    Out Integer(long long value) { return shared.Integer(value); }
    Out Real(std::string_view text) { return shared.Real(text); }
    Out Name(std::string_view name) { return shared.Name(name); }
    Out String(const std::string& bytes) { return shared.String(bytes); }
    Out Reference(int number, int generation) { return qpdf.getObject(number, generation); }
    Dict BeginDict() { return {}; }
    void Key(Dict& d, std::string_view key) { d.key = key; }
    bool Put(Dict& d, Out&& value) { return d.items.emplace(std::string(d.key), std::move(value)).second; }
    bool EndDict(Dict& d, Out& out) {
        out = QPDFObjectHandle::newDictionary(d.items);
        return true;
    }
    Array BeginArray() { return {}; }
    void Put(Array& a, Out&& value) { a.push_back(std::move(value)); }
    bool EndArray(Array& a, Out& out) {
        out = QPDFObjectHandle::newArray(a);
        return true;
    }

    QPDF& qpdf;
    SharedValues& shared;
};

// Nothing made: the text is checked as the other sinks would take it, and
// a dictionary told an annotation or not (as the editor keeps them among
// its records: a /Subtype name and a /Rect, of no /Type but /Annot; not a
// widget, which is a form field's too).
struct CheckSink {
    struct Out {
        bool name = false;
        bool annotation = false;
        std::string_view text;  // a name's
    };
    struct Dict {
        std::size_t first;  // where its keys start among `keys`
        bool subtype = false, rect = false, otherType = false;
    };
    struct Array {};

    Out Bool(bool) { return {}; }
    Out Integer(long long) { return {}; }
    Out Real(std::string_view) { return {}; }
    Out Name(std::string_view name) { return {true, false, name}; }
    Out String(const std::string&) { return {}; }
    Out Reference(int, int) { return {}; }
    Dict BeginDict() { return {keys->size()}; }
    void Key(Dict&, std::string_view key) { keys->push_back(key); }
    bool Put(Dict& d, Out&& value) {
        // A container in the value has taken its keys away again.
        const std::string_view key = keys->back();
        if (key == "/Subtype") d.subtype = value.name && value.text != "/Widget";
        else if (key == "/Rect") d.rect = true;
        else if (key == "/Type") d.otherType = !value.name || value.text != "/Annot";
        return true;
    }
    bool EndDict(Dict& d, Out& out) {
        const auto begin = keys->begin() + static_cast<std::ptrdiff_t>(d.first);
        std::sort(begin, keys->end());
        const bool repeated = std::adjacent_find(begin, keys->end()) != keys->end();
        keys->resize(d.first);
        if (repeated) return false;
        out = Out{false, d.subtype && d.rect && !d.otherType, {}};
        return true;
    }
    Array BeginArray() { return {}; }
    void Put(Array&, Out&&) {}
    bool EndArray(Array&, Out& out) {
        out = {};
        return true;
    }

    // The keys of the dictionaries being read, outermost first; kept from
    // member to member.
    std::vector<std::string_view>* keys;
};

// The editor's records, made as the text is read (checked before with
// CheckSink: nothing can fail here).
struct RecordSink {
    struct Out {};
    struct Dict {};
    struct Array {};

    Out Bool(bool value) { return b.Boolean(value), Out{}; }
    Out Integer(long long value) { return b.Integer(value), Out{}; }
    Out Real(std::string_view text) { return b.Real(text), Out{}; }
    Out Name(std::string_view name) { return b.Name(name), Out{}; }
    Out String(const std::string& bytes) { return b.String(bytes), Out{}; }
    Out Reference(int number, int generation) { return b.Reference(qpdf.getObject(number, generation)), Out{}; }
    Dict BeginDict() { return b.BeginDictionary(), Dict{}; }
    void Key(Dict&, std::string_view key) { b.Key(key); }
    bool Put(Dict&, Out&&) { return true; }
    bool EndDict(Dict&, Out&) { return b.EndDictionary(), true; }
    Array BeginArray() { return b.BeginArray(), Array{}; }
    void Put(Array&, Out&&) {}
    bool EndArray(Array&, Out&) { return b.EndArray(), true; }

    QPDF& qpdf;
    MemberRecords::Builder& b;
};

template <typename Sink>
class BasicParser {
public:
    using Out = typename Sink::Out;

    // `generations`: the objects of the cross-reference table; a reference
    // to anything else is left to qpdf.
    BasicParser(Sink sink, std::string_view text, const std::unordered_map<int, int>* generations)
        : sink_(sink), s_(text), generations_(generations) {}

    void SkipWhite() {
        while (p_ < s_.size() && IsWhite(s_[p_])) ++p_;
    }

    bool AtEnd() const { return p_ >= s_.size(); }
    std::size_t Position() const { return p_; }

    // An unsigned integer token; false when there is none.
    bool Unsigned(long long& out) {
        const std::size_t start = p_;
        while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        if (p_ == start || p_ - start > 12 || (p_ < s_.size() && IsRegular(s_[p_]))) return false;
        std::from_chars(s_.data() + start, s_.data() + p_, out);
        return true;
    }

    bool Keyword(std::string_view word) {
        if (s_.substr(p_, word.size()) != word) return false;
        const std::size_t end = p_ + word.size();
        if (end < s_.size() && IsRegular(s_[end])) return false;
        p_ = end;
        return true;
    }

    bool Value(Out& out, int depth) {
        SkipWhite();
        if (p_ >= s_.size() || depth > kMaxDepth) return false;
        const char c = s_[p_];
        if (c == '<' && p_ + 1 < s_.size() && s_[p_ + 1] == '<') return Dictionary(out, depth);
        if (c == '<') return HexString(out);
        if (c == '[') return Array(out, depth);
        if (c == '(') return LiteralString(out);
        if (c == '/') {
            std::string_view name;
            if (!Name(name)) return false;
            out = sink_.Name(name);
            return true;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') return Number(out);
        if (Keyword("true")) {
            out = sink_.Bool(true);
            return true;
        }
        if (Keyword("false")) {
            out = sink_.Bool(false);
            return true;
        }
        return false;  // null, stray keywords, comments and the rest
    }

private:
    bool Name(std::string_view& out) {
        const std::size_t start = p_++;
        while (p_ < s_.size() && IsRegular(s_[p_])) {
            // Escapes and characters outside printable ASCII are qpdf's.
            if (s_[p_] == '#' || static_cast<unsigned char>(s_[p_]) < 0x21 || static_cast<unsigned char>(s_[p_]) > 0x7E)
                return false;
            ++p_;
        }
        if (p_ == start + 1) return false;
        out = s_.substr(start, p_ - start);
        return true;
    }

    bool Dictionary(Out& out, int depth) {
        p_ += 2;
        typename Sink::Dict items = sink_.BeginDict();
        while (true) {
            SkipWhite();
            if (p_ + 1 < s_.size() && s_[p_] == '>' && s_[p_ + 1] == '>') {
                p_ += 2;
                break;
            }
            if (p_ >= s_.size() || s_[p_] != '/') return false;
            std::string_view key;
            if (!Name(key)) return false;
            sink_.Key(items, key);
            Out value;
            if (!Value(value, depth + 1)) return false;
            if (!sink_.Put(items, std::move(value))) return false;  // a repeated key
        }
        return sink_.EndDict(items, out);
    }

    bool Array(Out& out, int depth) {
        ++p_;
        typename Sink::Array items = sink_.BeginArray();
        while (true) {
            SkipWhite();
            if (p_ < s_.size() && s_[p_] == ']') {
                ++p_;
                break;
            }
            Out value;
            if (!Value(value, depth + 1)) return false;
            sink_.Put(items, std::move(value));
        }
        return sink_.EndArray(items, out);
    }

    // Integers, references ("n g R") and reals written as digits with one
    // point between digits; other spellings are qpdf's.
    bool Number(Out& out) {
        const std::size_t start = p_;
        const bool negative = s_[p_] == '-';
        if (negative) ++p_;
        const std::size_t digits = p_;
        while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        const std::size_t whole = p_ - digits;
        if (p_ < s_.size() && s_[p_] == '.') {
            ++p_;
            const std::size_t fraction = p_;
            while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
            if (whole == 0 || p_ == fraction || (p_ < s_.size() && IsRegular(s_[p_]))) return false;
            out = sink_.Real(s_.substr(start, p_ - start));
            return true;
        }
        if (whole == 0 || whole > 15 || (p_ < s_.size() && IsRegular(s_[p_]))) return false;
        long long value = 0;
        std::from_chars(s_.data() + digits, s_.data() + p_, value);
        if (!negative) {
            // A reference: the object number, the generation, R.
            const std::size_t after = p_;
            SkipWhite();
            long long generation = 0;
            const std::size_t second = p_;
            if (p_ > after && Unsigned(generation)) {
                SkipWhite();
                if (p_ > second && Keyword("R")) {
                    auto known = generations_->find(static_cast<int>(value));
                    if (value <= 0 || value > 0x7FFFFFFF || known == generations_->end() || known->second != generation)
                        return false;
                    out = sink_.Reference(static_cast<int>(value), static_cast<int>(generation));
                    return true;
                }
            }
            p_ = after;
        }
        out = sink_.Integer(negative ? -value : value);
        return true;
    }

    bool LiteralString(Out& out) {
        ++p_;
        std::string& text = text_;
        text.clear();
        int open = 1;
        while (p_ < s_.size()) {
            // Plain bytes go in as a run.
            std::size_t run = p_;
            while (run < s_.size() && s_[run] != '(' && s_[run] != ')' && s_[run] != '\\' && s_[run] != '\r') ++run;
            text.append(s_.data() + p_, run - p_);
            p_ = run;
            if (p_ >= s_.size()) break;
            const char c = s_[p_++];
            if (c == '\r') return false;  // line ends in strings are normalised: qpdf's
            if (c == '(') {
                ++open;
            } else if (c == ')') {
                if (--open == 0) {
                    out = sink_.String(text);
                    return true;
                }
            } else if (c == '\\') {
                if (p_ >= s_.size()) return false;
                const char e = s_[p_++];
                switch (e) {
                    case 'n': text += '\n'; continue;
                    case 'r': text += '\r'; continue;
                    case 't': text += '\t'; continue;
                    case 'b': text += '\b'; continue;
                    case 'f': text += '\f'; continue;
                    case '(':
                    case ')':
                    case '\\': text += e; continue;
                    default: break;
                }
                if (e < '0' || e > '7') return false;
                int value = e - '0';
                for (int k = 0; k < 2 && p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '7'; ++k)
                    value = value * 8 + (s_[p_++] - '0');
                text += static_cast<char>(value & 0xFF);
                continue;
            }
            text += c;
        }
        return false;
    }

    bool HexString(Out& out) {
        ++p_;
        std::string& text = text_;
        text.clear();
        int high = -1;
        while (p_ < s_.size()) {
            const char c = s_[p_++];
            if (c == '>') {
                if (high >= 0) return false;  // an odd count of digits
                out = sink_.String(text);
                return true;
            }
            if (IsWhite(c)) continue;
            const int v = HexValue(c);
            if (v < 0) return false;
            if (high < 0) {
                high = v;
            } else {
                text += static_cast<char>(high * 16 + v);
                high = -1;
            }
        }
        return false;
    }

    Sink sink_;
    std::string_view s_;
    std::size_t p_ = 0;
    const std::unordered_map<int, int>* generations_;
    std::string text_;  // a string being read; strings do not nest
};

using Parser = BasicParser<QpdfSink>;

PlainObjectReader::PlainObjectReader(QPDF& qpdf, std::string_view bytes)
    : qpdf_(qpdf), bytes_(bytes), generations_(Generations(qpdf)) {
    for (const auto& [og, entry] : qpdf.getXRefTable()) {
        if (entry.getType() == 1) xref_[og.getObj()] = Entry{og.getGen(), entry.getOffset()};
        else if (entry.getType() == 2) xref_[og.getObj()] = Entry{og.getGen(), -1};
    }
}

// Reads "number generation obj" and the dictionary after it, and the white
// space that follows; false when the text is anything else.
bool OpeningDictionary(Parser& parser, long long number, long long generation, QPDFObjectHandle& value) {
    long long n = 0, g = 0;
    if (!parser.Unsigned(n) || n != number) return false;
    parser.SkipWhite();
    if (!parser.Unsigned(g) || g != generation) return false;
    parser.SkipWhite();
    if (!parser.Keyword("obj")) return false;
    if (!parser.Value(value, 0) || !value.isDictionary()) return false;
    parser.SkipWhite();
    return true;
}

bool PlainObjectReader::Load(QPDFObjGen og) {
    auto found = xref_.find(og.getObj());
    if (found == xref_.end() || found->second.generation != og.getGen() || found->second.offset < 0 ||
        static_cast<unsigned long long>(found->second.offset) >= bytes_.size())
        return false;
    const std::string_view text = bytes_.substr(static_cast<std::size_t>(found->second.offset));
    Parser parser(QpdfSink{qpdf_, shared_}, text, &generations_);
    QPDFObjectHandle value;
    if (!OpeningDictionary(parser, og.getObj(), og.getGen(), value) || !parser.Keyword("endobj")) return false;
    try {
        qpdf_.replaceObject(og, value);
    } catch (...) {
        return false;
    }
    return true;
}

class PlainStreamReader final : public PlainStreams {
public:
    PlainStreamReader(QPDF& qpdf, std::string_view bytes) : qpdf_(qpdf), bytes_(bytes) {
        for (const auto& [og, entry] : qpdf.getXRefTable()) {
            if (entry.getType() != 1 && entry.getType() != 2) continue;
            generations_[og.getObj()] = og.getGen();
            if (entry.getType() == 1 && og.getGen() == 0 && entry.getOffset() >= 0)
                offsets_[og.getObj()] = static_cast<std::size_t>(entry.getOffset());
        }
    }

    bool Read(int number, QPDFObjectHandle& dict, std::size_t& offset, std::size_t& length) override {
        auto found = offsets_.find(number);
        if (found == offsets_.end() || found->second >= bytes_.size()) return false;
        const std::string_view text = bytes_.substr(found->second);
        Parser parser(QpdfSink{qpdf_, shared_}, text, &generations_);
        QPDFObjectHandle value;
        if (!OpeningDictionary(parser, number, 0, value)) return false;
        // The data starts after one end of line, as qpdf reads it without
        // a warning.
        if (!parser.Keyword("stream")) return false;
        std::size_t at = found->second + parser.Position();
        if (bytes_.substr(at, 2) == "\r\n") at += 2;
        else if (bytes_.substr(at, 1) == "\n") at += 1;
        else return false;
        QPDFObjectHandle size = value.getKey("/Length");
        if (!size.isInteger() || size.isIndirect() || size.getIntValue() < 0) return false;
        const auto n64 = static_cast<unsigned long long>(size.getIntValue());
        if (n64 > 0xFFFFFFFFull || n64 > bytes_.size() - at) return false;
        // Filters are decoded from a copy of the dictionary: they must be
        // all there.
        for (const char* key : {"/Filter", "/DecodeParms"})
            if (value.hasKey(key) && HoldsReference(value.getKey(key), 0)) return false;
        Parser tail(QpdfSink{qpdf_, shared_}, bytes_.substr(at + n64), &generations_);
        tail.SkipWhite();
        if (!tail.Keyword("endstream")) return false;
        tail.SkipWhite();
        if (!tail.Keyword("endobj")) return false;
        dict = value;
        offset = at;
        length = static_cast<std::size_t>(n64);
        return true;
    }

private:
    static bool HoldsReference(QPDFObjectHandle value, int depth) {
        if (value.isIndirect() || depth > kMaxDepth) return true;
        if (value.isArray()) {
            for (const QPDFObjectHandle& item : value.getArrayAsVector())
                if (HoldsReference(item, depth + 1)) return true;
        } else if (value.isDictionary()) {
            for (const auto& [key, item] : value.getDictAsMap())
                if (HoldsReference(item, depth + 1)) return true;
        }
        return false;
    }

    QPDF& qpdf_;
    std::string_view bytes_;
    std::unordered_map<int, int> generations_;
    std::unordered_map<int, std::size_t> offsets_;
    SharedValues shared_;
};

// Reads every object of object stream `number` that the cross-reference
// table places there, and puts them in place of what qpdf would read; all
// or none, since qpdf reads a stream whole (over what is in place) as soon
// as one of its objects is asked for.
struct StopPreload {};

std::size_t LoadObjectStream(QPDF& qpdf, int number, const std::map<int, int>& members,
                             const std::unordered_map<int, int>& generations, SharedValues& shared,
                             MemberRecords* records) {
    // What qpdf says of the stream object itself it says once: it stays
    // said, and the preload stops.
    QPDFObjectHandle stream = qpdf.getObject(number, 0);
    const bool isStream = stream.isStream();
    if (qpdf.anyWarnings()) throw StopPreload();
    if (!isStream) return 0;
    QPDFObjectHandle dict = stream.getDict();
    // One that is no object stream by its type is qpdf's, which reads it
    // all the same but says so.
    if (!dict.getKey("/Type").isNameAndEquals("/ObjStm")) return 0;
    if (!dict.getKey("/N").isInteger() || !dict.getKey("/First").isInteger()) return 0;
    const long long count = dict.getKey("/N").getIntValue();
    const long long first = dict.getKey("/First").getIntValue();
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    // Damaged data is qpdf's to read, and to warn about again, when one of
    // the stream's objects is asked for (the caller forgets what it warned
    // now: there were no warnings before the preload).
    if (qpdf.anyWarnings()) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    if (count <= 0 || first < 0 || static_cast<std::size_t>(first) > text.size()) return 0;

    // The header: object number and offset (from /First) of each object.
    std::vector<std::pair<long long, long long>> header;
    Parser numbers(QpdfSink{qpdf, shared}, text.substr(0, static_cast<std::size_t>(first)), &generations);
    for (long long i = 0; i < count; ++i) {
        long long object = 0, offset = 0;
        numbers.SkipWhite();
        if (!numbers.Unsigned(object)) return 0;
        numbers.SkipWhite();
        if (!numbers.Unsigned(offset)) return 0;
        if (!header.empty() && offset <= header.back().second) return 0;
        header.emplace_back(object, offset);
    }
    const std::string_view body = text.substr(static_cast<std::size_t>(first));
    // Each member is checked first, and only then made into qpdf's object
    // or the editor's record: all or none.
    struct Member {
        int object;
        std::string_view text;
        bool annotation;
    };
    std::vector<Member> checked;
    std::vector<std::string_view> keys;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto [object, offset] = header[i];
        const auto member = members.find(static_cast<int>(object));
        if (object > 0x7FFFFFFF || member == members.end() || member->second != static_cast<int>(i)) continue;
        const long long end = i + 1 < header.size() ? header[i + 1].second : static_cast<long long>(body.size());
        if (static_cast<std::size_t>(end) > body.size()) return 0;
        const std::string_view part =
            body.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(end - offset));
        keys.clear();
        BasicParser<CheckSink> parser(CheckSink{&keys}, part, &generations);
        CheckSink::Out value;
        if (!parser.Value(value, 0)) return 0;
        parser.SkipWhite();
        if (!parser.AtEnd()) return 0;
        checked.push_back({static_cast<int>(object), part, value.annotation});
    }
    // Every member, or qpdf would read the stream again.
    if (checked.size() != members.size()) return 0;
    const auto parse = [&](std::string_view part, QPDFObjectHandle& value) {
        Parser parser(QpdfSink{qpdf, shared}, part, &generations);
        return parser.Value(value, 0);
    };
    // What qpdf is to hold first: nothing is kept while anything can still
    // leave the stream to qpdf.
    std::vector<std::pair<int, QPDFObjectHandle>> values(checked.size());
    for (std::size_t i = 0; i < checked.size(); ++i) {
        values[i].first = checked[i].object;
        if ((records == nullptr || !checked[i].annotation) && !parse(checked[i].text, values[i].second)) return 0;
    }
    for (std::size_t i = 0; i < checked.size(); ++i) {
        const Member& m = checked[i];
        if (records == nullptr || !m.annotation) continue;
        // A kept annotation leaves a stand-in in qpdf's place, so that
        // qpdf never reads the stream itself (over what is in place). Not
        // a null: qpdf takes a key whose value is null for a key not there.
        const bool kept = records->Keep(m.object, [&](MemberRecords::Builder& builder) {
            RecordSink::Out out;
            BasicParser<RecordSink>(RecordSink{qpdf, builder}, m.text, &generations).Value(out, 0);
        });
        if (kept) values[i].second = QPDFObjectHandle::newInteger(0);
        else if (!parse(m.text, values[i].second)) values[i].second = QPDFObjectHandle::newNull();
    }
    for (auto& [object, value] : values) qpdf.replaceObject(QPDFObjGen(object, 0), value);
    return checked.size();
}

}  // namespace

std::size_t PreloadObjectStreams(QPDF& qpdf, MemberRecords* records) {
    std::size_t read = 0;
    try {
        const std::unordered_map<int, int> generations = Generations(qpdf);
        SharedValues shared;
        // By stream: each member's object number and index.
        std::map<int, std::map<int, int>> streams;
        for (const auto& [og, entry] : qpdf.getXRefTable())
            if (entry.getType() == 2 && og.getGen() == 0)
                streams[entry.getObjStreamNumber()][og.getObj()] = entry.getObjStreamIndex();
        for (const auto& [number, members] : streams) {
            try {
                read += LoadObjectStream(qpdf, number, members, generations, shared, records);
            } catch (const StopPreload&) {
                break;
            } catch (...) {
                // That stream is qpdf's.
            }
            // What qpdf said of the data of a stream left to it, it says
            // again when it reads the stream itself.
            if (qpdf.anyWarnings()) qpdf.getWarnings();
        }
    } catch (...) {}
    return read;
}

std::size_t PreloadAnnotations(QPDF& qpdf, std::string_view bytes) {
    std::size_t read = 0;
    // qpdf counts the offsets of a file with bytes before its header from
    // the header; such files are qpdf's.
    if (bytes.substr(0, 5) != "%PDF-") return read;
    try {
        PlainObjectReader reader(qpdf, bytes);
        // What opening the document resolved: the catalog, the page tree
        // and its pages.
        std::set<QPDFObjGen> skip;
        QPDFObjectHandle root = qpdf.getTrailer().getKey("/Root");
        skip.insert(root.getObjGen());
        skip.insert(root.getKey("/Pages").getObjGen());
        const std::vector<QPDFObjectHandle>& pages = qpdf.getAllPages();
        for (QPDFObjectHandle page : pages) {
            skip.insert(page.getObjGen());
            if (page.hasKey("/Parent")) skip.insert(page.getKey("/Parent").getObjGen());
        }
        for (QPDFObjectHandle page : pages) {
            if (!page.hasKey("/Annots")) continue;
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray()) continue;
            if (annots.isIndirect()) skip.insert(annots.getObjGen());
            const int count = annots.getArrayNItems();
            for (int i = 0; i < count; ++i) {
                QPDFObjectHandle item = annots.getArrayItem(i);
                if (!item.isIndirect() || !skip.insert(item.getObjGen()).second) continue;
                if (reader.Load(item.getObjGen())) ++read;
            }
        }
    } catch (...) {
        // What was read stays read; qpdf reads the rest.
    }
    return read;
}

std::unique_ptr<PlainStreams> NewPlainStreams(QPDF& qpdf, std::string_view bytes) {
    // As for annotations: offsets of a file with bytes before its header
    // are counted from the header.
    if (bytes.substr(0, 5) != "%PDF-") return nullptr;
    try {
        return std::make_unique<PlainStreamReader>(qpdf, bytes);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace editor
