#include "text/text_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <ranges>
#include <type_traits>
#include <unordered_map>

#include <fribidi.h>
#include <hb.h>

#include "text/font_map.h"
#include "text/operands.h"

namespace editor::text {
namespace {

// As a wrap width, infinity makes the overflow test in Break fail every time, so text that does
// not wrap needs no path of its own.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// Geometry compares in float precision: the module passes floats.
constexpr double kEpsilon = 1e-4;

bool IsLineBreak(char16_t c) {
    // One comparison for nearly every character: none between CR and U+2028 breaks.
    if (static_cast<char16_t>(c - 0x0E) < 0x2028 - 0x0E) return false;
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool IsBlank(char32_t c) {
    if (c < 0x80) return c == 0x20;
    return c == 0x20 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B && c != 0x2007) || c == 0x205F || c == 0x1680;
}

// The non-breaking hyphen U+2011 is absent, since BreakBefore allows a break after these.
bool IsHyphen(char32_t c) { return c == u'-' || c == 0x2010 || c == 0x2013; }

// The static sits inside the function so that it is ready when the constructor of kAscii calls
// this during start-up.
hb_unicode_funcs_t* UnicodeFuncs() {
    static hb_unicode_funcs_t* const funcs = hb_unicode_funcs_get_default();
    return funcs;
}

// HarfBuzz's answers for ASCII, asked once: most comment text is ASCII,
// and every character is asked about several times.
struct AsciiProperties {
    // What a paragraph's decoding notes of each character (ParagraphShaper).
    static constexpr uint8_t kLatin = 1, kNeitherLatinNorCommon = 2;
    std::array<hb_unicode_general_category_t, 128> category;
    std::array<hb_script_t, 128> script;
    std::array<uint8_t, 128> note;
    AsciiProperties() {
        for (char32_t c = 0; c < 128; ++c) {
            category[c] = hb_unicode_general_category(UnicodeFuncs(), c);
            script[c] = hb_unicode_script(UnicodeFuncs(), c);
            note[c] = script[c] == HB_SCRIPT_LATIN    ? kLatin
                      : script[c] == HB_SCRIPT_COMMON ? 0
                                                      : kNeitherLatinNorCommon;
        }
    }
};

// Made when the editor loads (HarfBuzz's tables need no set-up), so that
// a look-up is not a guarded call.
const AsciiProperties kAscii;

hb_unicode_general_category_t Category(char32_t c) {
    return c < 128 ? kAscii.category[c] : hb_unicode_general_category(UnicodeFuncs(), c);
}

hb_script_t ScriptOf(char32_t c) { return c < 128 ? kAscii.script[c] : hb_unicode_script(UnicodeFuncs(), c); }

bool IsWordChar(char32_t c) {
    switch (Category(c)) {
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER: return true;
        default: return false;
    }
}

// Characters that belong to the one before them and take its font.
bool ContinuesCluster(char32_t c) {
    switch (Category(c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        default: break;
    }
    // The joiners are format characters and the skin tones U+1F3FB to U+1F3FF are symbols, so the
    // category test above misses them. Given a font of their own they would land in another run,
    // and HarfBuzz could not join them to their base.
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0x1F3FB && c <= 0x1F3FF);
}

// Scripts written without blanks, where a line may break between any two
// characters.
bool IsIdeographic(char32_t c) {
    if (c < 0x2E80) return false;
    // U+3000 is skipped because IsBlank already covers it. The Hangul syllables from U+AC00 are
    // not in the ranges either, so two of them in a row give no break and Korean text wraps at its
    // blanks.
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x303F) || (c >= 0x3040 && c <= 0x31FF) ||
           (c >= 0x3200 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing marks and small kana never start a line; opening marks never
// end one.
bool NoBreakBefore(char32_t c) {
    // This list matters only where an ideographic neighbour would permit a break. After a blank, a
    // line may still start with one of these, because BreakBefore tests blanks first.
    static constexpr std::u32string_view kChars =
        U"、。，．・：；？！゛゜ヽヾゝゞ々〻ーｰ‐゠–〜～）］｝〕〉》」』】〙〗〟’”｠»"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶｧｨｩｪｫｬｭｮｯ)]},.:;!?%";
    return kChars.find(c) != std::u32string_view::npos || (c >= 0x31F0 && c <= 0x31FF);
}

bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kChars = U"（［｛〔〈《「『【〘〖〝‘“｟«([{";
    return kChars.find(c) != std::u32string_view::npos;
}

// An allocator that leaves what resize adds uninitialised, for buffers
// whose every element is written before it is read: clearing them first
// costs as much as filling them.
template <typename T>
struct Uninitialised : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = Uninitialised<U>;
    };
    Uninitialised() = default;
    template <typename U>
    Uninitialised(const Uninitialised<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        static_assert(std::is_trivially_default_constructible_v<U>);
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A surrogate pair makes one Char with end two past start. Control characters are dropped, so one
// Char's end need not be the next one's start.
struct Char {
    char32_t c;
    int start;  // UTF-16 index
    int end;
};

// The font index travels with each glyph because one paragraph can mix the primary font with
// fallbacks.
struct ShapedGlyph {
    int font;
    uint32_t glyph;
    double advance, xOffset, yOffset;  // points
};

// Trivial, so that buffers of them are made without being cleared: every
// field is set where one is made.
struct Cluster {
    int start, end;
    int lastCharStart;
    int level;
    double advance;
    bool blank;
    bool breakBefore;
    // Ranges in the paragraph's glyphs (visual order) and characters: one
    // vector each per paragraph rather than two per cluster.
    uint32_t glyphFirst, glyphCount;
    uint32_t textFirst, textCount;
};
// Where a cluster starts before its glyphs and characters are counted in.
constexpr Cluster kNewCluster{0, 0, 0, 0, 0.0, true, false, 0, 0, 0, 0};
using Clusters = std::vector<Cluster, Uninitialised<Cluster>>;

// Reorders line content by the bidi levels (rule L2 of the Unicode
// algorithm): from the highest level down to the lowest odd one, every
// run at that level or above is reversed.
std::vector<int> VisualOrder(const Clusters& clusters, int from, int to) {
    std::vector<int> order;
    for (int i = from; i < to; ++i) order.push_back(i);
    if (order.empty()) return order;
    int highest = 0, lowestOdd = std::numeric_limits<int>::max();
    for (int i : order) {
        highest = std::max(highest, clusters[static_cast<std::size_t>(i)].level);
        if (clusters[static_cast<std::size_t>(i)].level % 2 == 1)
            lowestOdd = std::min(lowestOdd, clusters[static_cast<std::size_t>(i)].level);
    }
    auto levelOf = [&](std::size_t k) { return clusters[static_cast<std::size_t>(order[k])].level; };
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        std::size_t k = 0;
        while (k < order.size()) {
            if (levelOf(k) < level) {
                ++k;
                continue;
            }
            std::size_t e = k;
            while (e < order.size() && levelOf(e) >= level) ++e;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(k),
                         order.begin() + static_cast<std::ptrdiff_t>(e));
            k = e;
        }
    }
    return order;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two digits of each byte, so that a code takes two copies.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        for (int b = 0; b < 256; ++b) {
            pair[b][0] = kHexDigits[b >> 4];
            pair[b][1] = kHexDigits[b & 0xF];
        }
    }
};
constexpr HexPairs kHexPairs;

char* Hex4(char* out, uint32_t code) {
    std::memcpy(out, kHexPairs.pair[(code >> 8) & 0xFF], 2);
    std::memcpy(out + 2, kHexPairs.pair[code & 0xFF], 2);
    return out + 4;
}

// "1 0 0 1 x y Tm " with the operands as Operand writes them.
void AppendTextMatrix(std::string& out, double x, double y) {
    char text[2 * kMaxOperand + 16];
    char* at = std::copy_n("1 0 0 1 ", 8, text);
    at = WriteOperand(at, x);
    *at++ = ' ';
    at = WriteOperand(at, y);
    at = std::copy_n(" Tm ", 4, at);
    out.append(text, static_cast<std::size_t>(at - text));
}

void Hex4(std::string& out, uint32_t code) {
    char digits[4];
    Hex4(digits, code);
    out.append(digits, 4);
}

// The characters each glyph of a cluster of several glyphs stands for,
// worked out once for the whole cluster: one cluster may hold thousands of
// glyphs (an emoji sequence joined throughout), and asking every glyph about
// every character of it again for each glyph costs the cube of its length.
struct ClusterTexts {
    const LaidLine* line = nullptr;
    int cluster = -1;
    std::size_t first = 0;
    std::vector<std::u32string> texts;  // by glyph, from the cluster's first
};

// The text a glyph stands for in its font's ToUnicode. A cluster of one
// glyph gives it all its characters, once per cluster. In a cluster of
// several (a consonant with its vowel signs), each glyph takes the
// characters it is the plain glyph of (the first such glyph when several
// are), and the first glyph the rest, so that readers that go by glyphs get
// no character twice and lose none.
std::u32string_view GlyphText(const LaidLine& line, std::size_t k, FontMap& map, std::vector<char>& named,
                              ClusterTexts& scratch) {
    const PlacedGlyph& glyph = line.glyphs[k];
    if (glyph.cluster < 0 || static_cast<std::size_t>(glyph.cluster) >= line.clusters.size()) return {};
    const auto cluster = static_cast<std::size_t>(glyph.cluster);
    const std::u32string_view text = line.clusters[cluster].text;
    std::size_t a = k, b = k + 1;
    while (a > 0 && line.glyphs[a - 1].cluster == glyph.cluster) --a;
    if (scratch.line == &line && scratch.cluster == glyph.cluster && scratch.first == a)
        return k - a < scratch.texts.size() ? std::u32string_view(scratch.texts[k - a]) : std::u32string_view();
    while (b < line.glyphs.size() && line.glyphs[b].cluster == glyph.cluster) ++b;
    if (b - a == 1) {
        if (named[cluster]) return {};
        named[cluster] = 1;
        return text;
    }
    // The first glyph of each font and glyph number in the cluster.
    std::vector<int> fonts;
    std::unordered_map<uint64_t, std::size_t> firstOf;
    for (std::size_t j = a; j < b; ++j) {
        const PlacedGlyph& g = line.glyphs[j];
        if (g.glyph == 0 || map.Font(g.font) == nullptr) continue;
        if (std::find(fonts.begin(), fonts.end(), g.font) == fonts.end()) fonts.push_back(g.font);
        firstOf.emplace((static_cast<uint64_t>(static_cast<uint32_t>(g.font)) << 32) | g.glyph, j);
    }
    scratch.line = &line;
    scratch.cluster = glyph.cluster;
    scratch.first = a;
    scratch.texts.assign(b - a, {});
    for (char32_t c : text) {
        std::size_t owner = b;
        for (int font : fonts) {
            const uint32_t plain = map.Font(font)->face->Glyph(c);
            if (plain == 0) continue;
            auto found = firstOf.find((static_cast<uint64_t>(static_cast<uint32_t>(font)) << 32) | plain);
            if (found != firstOf.end()) owner = std::min(owner, found->second);
        }
        scratch.texts[(owner == b ? a : owner) - a] += c;
    }
    return scratch.texts[k - a];
}

bool InRightToLeft(const LaidLine& line, const PlacedGlyph& glyph) {
    return glyph.cluster >= 0 && static_cast<std::size_t>(glyph.cluster) < line.clusters.size() &&
           line.clusters[static_cast<std::size_t>(glyph.cluster)].rightToLeft;
}

// "/Span << /ActualText <FEFF...> >> BDC " with the line's characters.
void BeginActualText(std::string& out, const LaidLine& line, const std::u16string& text) {
    int start = INT32_MAX, end = 0;
    for (const PlacedCluster& c : line.clusters) start = std::min(start, c.start), end = std::max(end, c.end);
    end = std::min(end, static_cast<int>(text.size()));
    out.append("/Span << /ActualText <FEFF");
    for (int i = start; i < end; ++i) Hex4(out, text[static_cast<std::size_t>(i)]);
    out.append("> >> BDC\n");
}

// A line with right-to-left text is not marked as a whole (readers would
// reorder it once more), so each cluster drawn with a missing glyph is
// marked with its own characters, which reordering cannot change. `alone`:
// by cluster, whether it is; empty when none is.
void FindClustersAlone(const LaidLine& line, std::vector<char>& alone) {
    alone.clear();
    if (line.marked || !line.missing) return;
    alone.assign(line.clusters.size(), 0);
    for (const PlacedGlyph& glyph : line.glyphs)
        if (glyph.glyph == 0 && glyph.cluster >= 0 && static_cast<std::size_t>(glyph.cluster) < alone.size())
            alone[static_cast<std::size_t>(glyph.cluster)] = 1;
}

void BeginClusterText(std::string& out, const PlacedCluster& cluster, const std::u16string& text) {
    out.append("/Span << /ActualText <FEFF");
    const auto end = std::min(static_cast<std::size_t>(std::max(cluster.end, 0)), text.size());
    for (auto i = static_cast<std::size_t>(std::max(cluster.start, 0)); i < end; ++i) Hex4(out, text[i]);
    out.append("> >> BDC ");
}

}  // namespace

// ---- settings

void Layout::SetFontMap(FontMap* map, int fontIndex) {
    map_ = map;
    fontIndex_ = fontIndex;
    dirty_ = reshape_ = true;
}

void Layout::SetFontSize(float size) {
    if (!std::isfinite(size) || size <= 0) return;
    size_ = std::min<double>(size, 10000);
    dirty_ = reshape_ = true;
}

void Layout::SetText(const char16_t* text) {
    text_.clear();
    if (text != nullptr) {
        std::size_t n = 0;
        // Four at a time while far from the limit: texts are read whole.
        while (n + 4 <= kMaxTextLength && text[n] != 0 && text[n + 1] != 0 && text[n + 2] != 0 && text[n + 3] != 0)
            n += 4;
        while (n < kMaxTextLength && text[n] != 0) ++n;
        // A pair cut by the limit would leave half a character behind.
        if (n == kMaxTextLength && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        text_.assign(text, n);
    }
    dirty_ = reshape_ = true;
}

// The stored pointer goes through LiveMap at each use. The result can be null, and Relayout and
// Content both handle that.
FontMap* Layout::Map() { return LiveMap(map_); }

const std::vector<LaidLine>& Layout::Lines() {
    if (dirty_) Relayout();
    // Only callers of Lines pay for a copy. The placed lines may be shared with other layouts
    // through the cache, so the origin is added to the copy and never to them.
    if (!linesMade_) {
        lines_ = *placed_;
        for (LaidLine& line : lines_) {
            line.left += originX_;
            line.right += originX_;
            line.baseline += originY_;
            for (PlacedCluster& c : line.clusters) {
                c.left += originX_;
                c.right += originX_;
            }
            for (PlacedGlyph& g : line.glyphs) {
                g.x += originX_;
                g.y += originY_;
            }
        }
        linesMade_ = true;
    }
    return lines_;
}

double Layout::LineHeight() {
    if (dirty_) Relayout();
    return lineHeight_;
}

// ---- layout

namespace {

// The y axis points up, so lines further down have smaller baselines. Relayout sets top and left
// to 0 and keeps the real corner in the origin.
struct Geometry {
    double top, left, right;
    double width;  // wrap width, kUnbounded for none
    double ascent, lineHeight;
    int alignment;
};

// What a paragraph is before it meets a plate: its clusters shaped, in
// logical order. Nothing in it depends on the plate, so one shaping serves
// every width and origin.
struct ShapedParagraph {
    int from = 0;           // first index
    int endIndex = 0;       // where the text after the paragraph resumes
    bool shown = false;     // it had characters to shape
    bool levelZero = true;  // every cluster is at level 0, left to right
    Clusters clusters;
    std::vector<ShapedGlyph, Uninitialised<ShapedGlyph>> glyphs;
    std::vector<char32_t, Uninitialised<char32_t>> text;
};

struct ShapedText {
    std::vector<ShapedParagraph> paragraphs;
    std::size_t units = 0;  // UTF-16 units, what it costs to remember
};

// One buffer for every run: creating one per run was a measurable share
// of shaping. Never released (shaping may run from static destructors).
hb_buffer_t* ShapingBuffer() {
    // The reset clears what the previous run left, so glyph arrays taken from this buffer must be
    // copied before the next run asks for it. ShapeRun does so.
    static hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_reset(buffer);
    return buffer;
}

// HarfBuzz's output for short runs, which recur (names, the blanks around
// them, words of other scripts): shaping is a function of the face, the
// run's properties, its characters and their clusters, and clusters only
// ever move together, so the output is kept with clusters relative to the
// run's first. Faces and languages live as long as the process, so their
// addresses name them.
class RunMemo {
public:
    static constexpr std::size_t kMaxChars = 24;
    static constexpr std::size_t kMaxEntries = 4096;

    struct Output {
        std::vector<hb_glyph_info_t> infos;
        std::vector<hb_glyph_position_t> positions;
    };

    // The key of a run: its properties, then each character and its
    // cluster relative to the first.
    static void Key(std::u32string& key, hb_font_t* font, hb_language_t language, hb_script_t script, bool rtl,
                    const char32_t* chars, const int* starts, std::size_t count) {
        key.clear();
        const auto word = [&key](uint64_t v) {
            key += static_cast<char32_t>(v & 0xFFFFFFFF);
            key += static_cast<char32_t>(v >> 32);
        };
        word(reinterpret_cast<uintptr_t>(font));
        word(reinterpret_cast<uintptr_t>(language));
        key += static_cast<char32_t>(script);
        key += rtl ? U'r' : U'l';
        for (std::size_t k = 0; k < count; ++k) {
            key += chars[k];
            key += static_cast<char32_t>(starts[k] - starts[0]);
        }
    }

    const Output* Find(const std::u32string& key) const {
        auto it = entries_.find(key);
        return it != entries_.end() ? &it->second : nullptr;
    }

    void Add(const std::u32string& key, const hb_glyph_info_t* infos, const hb_glyph_position_t* positions,
             unsigned count, unsigned base) {
        if (entries_.size() >= kMaxEntries) entries_.clear();
        Output& out = entries_[key];
        out.infos.assign(infos, infos + count);
        for (hb_glyph_info_t& info : out.infos) info.cluster -= base;
        out.positions.assign(positions, positions + count);
    }

    void Clear() { entries_.clear(); }

private:
    std::unordered_map<std::u32string, Output> entries_;
};

RunMemo& Runs() {
    static auto* memo = new RunMemo;
    return *memo;
}

// What a paragraph's shaping works in, kept from one paragraph to the
// next (one thread lays out text).
struct ShaperScratch {
    std::vector<Char, Uninitialised<Char>> chars;
    std::vector<int> levels;
    std::vector<int> fonts;
    std::vector<int> starts;
    std::vector<std::size_t> slots;
    std::vector<hb_glyph_info_t> infos;
    std::vector<char32_t> runChars;
    std::vector<int> runStarts;
    std::vector<uint32_t> glyphIds;
    std::u32string key;
};

ShaperScratch& Scratch() {
    static auto* scratch = new ShaperScratch;
    return *scratch;
}

class ParagraphShaper {
public:
    ParagraphShaper(FontMap& map, int primary, double size, bool rightToLeft, bool multiLine)
        : map_(map), primary_(primary), size_(size), rightToLeft_(rightToLeft), multiLine_(multiLine) {
        chars_.clear();
        levels_.clear();
        fonts_.clear();
    }

    // The paragraph from `from` to the first line break (with multi-line
    // on) or `limit`; where it ends into `to`.
    ShapedParagraph Build(const std::u16string& text, int from, int limit, int& to) {
        to = Decode(text, from, limit);
        clusters_.reserve(chars_.size());
        glyphs_.reserve(chars_.size());
        text_.reserve(chars_.size());
        if (!chars_.empty() && !ShapePlainAscii()) {
            AssignLevels();
            AssignFonts();
            Shape();
        }
        ShapedParagraph p;
        p.from = from;
        p.shown = !chars_.empty();
        if (!levelsZero_) {
            int levels = 0;
            for (int level : levels_) levels |= level;
            levelsZero_ = levels == 0;
        }
        p.levelZero = levelsZero_;
        p.clusters = std::move(clusters_);
        p.glyphs = std::move(glyphs_);
        p.text = std::move(text_);
        return p;
    }

private:
    // The characters up to the paragraph's end, which it gives: the first
    // line break with multi-line on, otherwise `limit`.
    int Decode(const std::u16string& text, int from, int limit) {
        // At most one character per unit, written in place into room that
        // doubles as it fills (where the paragraph ends is found here, and
        // sizing for all the text left would cost each paragraph of a text
        // of many the whole rest of it), then cut to what was written.
        chars_.resize(std::min<std::size_t>(static_cast<std::size_t>(limit - from), 256));
        Char* out = chars_.data();
        Char* end = out + chars_.size();
        uint8_t notes = 0;  // AsciiProperties::note of the ASCII characters, together
        bool beyondAscii = false;
        int to = limit;
        for (int i = from; i < limit;) {
            if (out == end) {
                const std::size_t used = chars_.size();
                chars_.resize(std::min<std::size_t>(static_cast<std::size_t>(limit - from), 2 * used));
                out = chars_.data() + used;
                end = chars_.data() + chars_.size();
            }
            char32_t c = text[static_cast<std::size_t>(i)];
            if (c >= 0x20 && c < 0x7F) {
                // Printable ASCII stands as it is.
                notes |= kAscii.note[c];
                *out++ = {c, i, i + 1};
                ++i;
                continue;
            }
            if (multiLine_ && IsLineBreak(static_cast<char16_t>(c))) {
                to = i;
                break;
            }
            int len = 1;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < limit && text[static_cast<std::size_t>(i + 1)] >= 0xDC00 &&
                text[static_cast<std::size_t>(i + 1)] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[static_cast<std::size_t>(i + 1)] - 0xDC00);
                len = 2;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;  // half a pair
            }
            const int start = i;
            i += len;
            if (c == u'\t' || (!multiLine_ && c < 0x10000 && IsLineBreak(static_cast<char16_t>(c)))) c = u' ';
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;  // control characters show nothing
            if (c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
            if (c >= 0x20 && c < 0x7F) notes |= kAscii.note[c];  // a blank for a tab or a line break
            else beyondAscii = true;
            *out++ = {c, start, i};
        }
        chars_.resize(static_cast<std::size_t>(out - chars_.data()));
        // What ShapePlainAscii asks of the characters.
        plainAscii_ = !beyondAscii && (notes & AsciiProperties::kNeitherLatinNorCommon) == 0;
        asciiLetter_ = (notes & AsciiProperties::kLatin) != 0;
        return to;
    }

    // A left-to-right paragraph of printable ASCII that the primary font
    // has every character of is one run: level 0, one font, and Latin when
    // it has a letter (the other characters are common to all scripts and
    // take their neighbours'), no script otherwise. Shaped as such without
    // the general steps; false for any other paragraph.
    bool ShapePlainAscii() {
        if (rightToLeft_ || !plainAscii_) return false;
        const FontFace& face = *map_.Font(primary_)->face;
        if (!face.HasPrintableAscii())
            for (const Char& ch : chars_)
                if (face.Glyph(ch.c) == 0) return false;
        levels_.assign(chars_.size(), 0);
        levelsZero_ = true;
        fonts_.assign(chars_.size(), primary_);
        ShapeRun(0, chars_.size(), asciiLetter_ ? HB_SCRIPT_LATIN : HB_SCRIPT_INVALID);
        return true;
    }

    void AssignLevels() {
        // Below U+0590 no character is right-to-left or an Arabic number,
        // so a left-to-right paragraph of them is all at level 0.
        if (!rightToLeft_ && std::all_of(chars_.begin(), chars_.end(), [](const Char& ch) { return ch.c < 0x0590; })) {
            levels_.assign(chars_.size(), 0);
            levelsZero_ = true;
            return;
        }
        const auto n = static_cast<FriBidiStrIndex>(chars_.size());
        std::vector<FriBidiChar> cps(chars_.size());
        for (std::size_t k = 0; k < chars_.size(); ++k) cps[k] = chars_[k].c;
        std::vector<FriBidiCharType> types(chars_.size());
        std::vector<FriBidiBracketType> brackets(chars_.size());
        std::vector<FriBidiLevel> levels(chars_.size(), 0);
        fribidi_get_bidi_types(cps.data(), n, types.data());
        // Without right-to-left characters, Arabic numbers and explicit
        // embeddings, overrides or isolates, a left-to-right paragraph
        // resolves to level 0 throughout (European numbers take the
        // direction of the paragraph's start, neutrals that of both sides).
        constexpr FriBidiCharType kLeavesLevel0 =
            FRIBIDI_MASK_RTL | FRIBIDI_MASK_ARABIC | FRIBIDI_MASK_EXPLICIT | FRIBIDI_MASK_ISOLATE;
        if (!rightToLeft_ &&
            std::none_of(types.begin(), types.end(), [](FriBidiCharType t) { return (t & kLeavesLevel0) != 0; })) {
            levels_.assign(chars_.size(), 0);
            levelsZero_ = true;
            return;
        }
        fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
        FriBidiParType direction = rightToLeft_ ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_WLTR;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
            std::fill(levels.begin(), levels.end(), rightToLeft_ ? 1 : 0);
        levels_.assign(levels.begin(), levels.end());
    }

    void AssignFonts() {
        const MapFont* primary = map_.Font(primary_);
        fonts_.resize(chars_.size());
        for (std::size_t k = 0; k < chars_.size(); ++k) {
            Char& ch = chars_[k];
            if (k > 0 && ContinuesCluster(ch.c)) {
                fonts_[k] = fonts_[k - 1];
                continue;
            }
            if (primary->face->Glyph(ch.c) != 0) {
                fonts_[k] = primary_;
                continue;
            }
            // Nothing installed has it: the font's missing glyph shows it,
            // and the line is marked with its text (Content).
            const int f = map_.FallbackFor(primary_, ch.c);
            fonts_[k] = f >= 0 ? f : primary_;
        }
    }

    std::vector<hb_script_t> Scripts() const {
        std::vector<hb_script_t> scripts(chars_.size(), HB_SCRIPT_INVALID);
        hb_script_t last = HB_SCRIPT_INVALID;
        for (std::size_t k = 0; k < chars_.size(); ++k) {
            hb_script_t s = ScriptOf(chars_[k].c);
            if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) s = last;
            scripts[k] = last = s;
        }
        hb_script_t next = HB_SCRIPT_INVALID;
        for (std::size_t k = chars_.size(); k-- > 0;) {
            if (scripts[k] == HB_SCRIPT_INVALID) scripts[k] = next;
            else next = scripts[k];
        }
        return scripts;
    }

    bool BreakBefore(std::size_t k) const { return BreakBefore(chars_.data(), k); }

    static bool BreakBefore(const Char* chars, std::size_t k) {
        if (k == 0) return false;
        const char32_t prev = chars[k - 1].c, cur = chars[k].c;
        if ((prev | cur) < 0x80) {
            // What the rules below come to in ASCII, which has no marks,
            // no ideographs and one blank and one hyphen.
            if (cur == u' ') return false;
            if (prev == u' ') return true;
            return prev == u'-' && k >= 2 && IsWordChar(chars[k - 2].c) && IsWordChar(cur);
        }
        return BreakBeforeBeyondAscii(chars, k, prev, cur);
    }

    // Apart, so that the ASCII test above is inlined where it is asked.
    [[gnu::noinline]] static bool BreakBeforeBeyondAscii(const Char* chars, std::size_t k, char32_t prev,
                                                         char32_t cur) {
        if (IsBlank(cur) || ContinuesCluster(cur)) return false;
        if (IsBlank(prev)) return true;
        if (IsHyphen(prev) && k >= 2 && IsWordChar(chars[k - 2].c) && IsWordChar(cur)) return true;
        return (IsIdeographic(prev) || IsIdeographic(cur)) && !NoBreakBefore(cur) && !NoBreakAfter(prev);
    }

    void Shape() {
        const std::vector<hb_script_t> scripts = Scripts();
        std::size_t k = 0;
        while (k < chars_.size()) {
            // A run shares one level, one font and one script. Runs are shaped in logical order
            // whatever their direction, so clusters_ grows in the order of the text, as Break
            // needs.
            std::size_t e = k + 1;
            while (e < chars_.size() && levels_[e] == levels_[k] && fonts_[e] == fonts_[k] && scripts[e] == scripts[k])
                ++e;
            ShapeRun(k, e, scripts[k]);
            k = e;
        }
    }

    void ShapeRun(std::size_t from, std::size_t to, hb_script_t script) {
        const MapFont* font = map_.Font(fonts_[from]);
        const double scale = size_ / font->face->Upem();
        const bool rtl = levels_[from] % 2 == 1;
        const hb_language_t language = hb_language_from_string(font->lang.c_str(), -1);
        unsigned count = 0;
        const hb_glyph_info_t* infos = nullptr;
        const hb_glyph_position_t* positions = nullptr;
        if (!rtl && script == HB_SCRIPT_LATIN &&
            (AsciiRun(font->face->Ascii(language), from, to, scale) ||
             LatinRun(font->face->Latin(language), from, to, scale))) {
            return;
        } else if (to - from <= RunMemo::kMaxChars) {
            std::vector<char32_t>& runChars = scratch_.runChars;
            std::vector<int>& runStarts = scratch_.runStarts;
            runChars.clear();
            runStarts.clear();
            for (std::size_t k = from; k < to; ++k) {
                runChars.push_back(chars_[k].c);
                runStarts.push_back(chars_[k].start);
            }
            RunMemo& memo = Runs();
            RunMemo::Key(scratch_.key, font->face->Shaper(), language, script, rtl, runChars.data(), runStarts.data(),
                         runChars.size());
            const auto base = static_cast<unsigned>(chars_[from].start);
            const RunMemo::Output* known = memo.Find(scratch_.key);
            if (known == nullptr) {
                Shape(font->face->Shaper(), language, script, rtl, from, to, infos, positions, count);
                memo.Add(scratch_.key, infos, positions, count, base);
            } else {
                count = static_cast<unsigned>(known->infos.size());
                memoInfos_.assign(known->infos.begin(), known->infos.end());
                for (hb_glyph_info_t& info : memoInfos_) info.cluster += base;
                infos = memoInfos_.data();
                positions = known->positions.data();
            }
        } else {
            Shape(font->face->Shaper(), language, script, rtl, from, to, infos, positions, count);
        }
        if (OneGlyphPerChar(infos, count, from, to)) {
            PlaceOneGlyphPerChar(infos, positions, from, to, scale);
            return;
        }
        // Clusters in logical order; the glyphs of each in the order
        // HarfBuzz gives them, which is visual.
        // Left-to-right output comes with its clusters ascending, which
        // makes them their own index; otherwise they are sorted.
        starts_.clear();
        bool ascending = true;
        for (unsigned g = 0; g < count && ascending; ++g) {
            const int cluster = static_cast<int>(infos[g].cluster);
            if (!starts_.empty() && cluster < starts_.back()) ascending = false;
            else if (starts_.empty() || cluster != starts_.back()) starts_.push_back(cluster);
        }
        if (!ascending) {
            starts_.clear();
            for (unsigned g = 0; g < count; ++g) starts_.push_back(static_cast<int>(infos[g].cluster));
            std::sort(starts_.begin(), starts_.end());
            starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
        }
        const std::size_t first = clusters_.size();
        clusters_.resize(first + starts_.size(), kNewCluster);
        // The glyphs of a cluster stay together, in the order HarfBuzz
        // gives them: counted first, then placed.
        slots_.resize(count);
        std::size_t at = first;
        for (unsigned g = 0; g < count; ++g) {
            const int cluster = static_cast<int>(infos[g].cluster);
            if (ascending) {
                while (starts_[at - first] != cluster) ++at;
            } else {
                at = first + static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), cluster) -
                                                      starts_.begin());
            }
            slots_[g] = at;
            ++clusters_[slots_[g]].glyphCount;
        }
        auto glyphAt = static_cast<uint32_t>(glyphs_.size());
        for (std::size_t i = first; i < clusters_.size(); ++i) {
            clusters_[i].glyphFirst = glyphAt;
            glyphAt += clusters_[i].glyphCount;
            clusters_[i].glyphCount = 0;
        }
        glyphs_.resize(glyphAt);
        for (unsigned g = 0; g < count; ++g) {
            Cluster& c = clusters_[slots_[g]];
            glyphs_[c.glyphFirst + c.glyphCount++] = {fonts_[from], infos[g].codepoint, positions[g].x_advance * scale,
                                                      positions[g].x_offset * scale, positions[g].y_offset * scale};
            c.advance += positions[g].x_advance * scale;
        }
        std::size_t k = from;
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            Cluster& c = clusters_[first + i];
            c.start = starts_[i];
            c.end = i + 1 < starts_.size() ? starts_[i + 1] : chars_[to - 1].end;
            c.level = levels_[from];
            while (k < to && chars_[k].start < c.start) ++k;
            c.breakBefore = k < to && chars_[k].start == c.start && BreakBefore(k);
            c.textFirst = static_cast<uint32_t>(text_.size());
            for (; k < to && chars_[k].start < c.end; ++k) {
                text_.push_back(chars_[k].c);
                c.lastCharStart = chars_[k].start;
                if (!IsBlank(chars_[k].c)) c.blank = false;
            }
            c.textCount = static_cast<uint32_t>(text_.size()) - c.textFirst;
        }
    }

    void Shape(hb_font_t* font, hb_language_t language, hb_script_t script, bool rtl, std::size_t from, std::size_t to,
               const hb_glyph_info_t*& infos, const hb_glyph_position_t*& positions, unsigned& count) const {
        hb_buffer_t* buffer = ShapingBuffer();
        hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        for (std::size_t k = from; k < to; ++k)
            hb_buffer_add(buffer, chars_[k].c, static_cast<unsigned>(chars_[k].start));
        hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        if (script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer, script);
        hb_buffer_set_language(buffer, language);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        infos = hb_buffer_get_glyph_infos(buffer, &count);
        positions = hb_buffer_get_glyph_positions(buffer, &count);
    }

    // Whether each character of the run is a cluster of one glyph, in
    // logical order (most left-to-right text).
    bool OneGlyphPerChar(const hb_glyph_info_t* infos, unsigned count, std::size_t from, std::size_t to) const {
        if (count != to - from) return false;
        for (unsigned g = 0; g < count; ++g)
            if (static_cast<int>(infos[g].cluster) != chars_[from + g].start) return false;
        return true;
    }

    // The clusters and glyphs of such a run in one pass, as the general
    // way below gives them.
    void PlaceOneGlyphPerChar(const hb_glyph_info_t* infos, const hb_glyph_position_t* positions, std::size_t from,
                              std::size_t to, double scale) {
        PlaceRun<true>(from, to, scale,
                       [&](std::size_t r, uint32_t& glyph, int32_t& advance, int32_t& dx, int32_t& dy) {
                           glyph = infos[r].codepoint;
                           advance = positions[r].x_advance;
                           dx = positions[r].x_offset;
                           dy = positions[r].y_offset;
                           return true;
                       });
    }

    // Appends a run of one glyph per character, each its own cluster, with
    // what `glyphAt(r, glyph, advance, dx, dy)` says of the run's r-th
    // (font units; the offsets only read with kOffsets); when it says
    // false, nothing of the run stays and this gives false. The room is
    // made at once and filled in place.
    template <bool kOffsets, typename GlyphAt>
    bool PlaceRun(std::size_t from, std::size_t to, double scale, GlyphAt&& glyphAt) {
        const int level = levels_[from];
        const int font = fonts_[from];
        const std::size_t n = to - from;
        const std::size_t clusters = clusters_.size(), glyphs = glyphs_.size(), texts = text_.size();
        clusters_.resize(clusters + n);
        glyphs_.resize(glyphs + n);
        text_.resize(texts + n);
        Cluster* c = clusters_.data() + clusters;
        ShapedGlyph* shaped = glyphs_.data() + glyphs;
        char32_t* text = text_.data() + texts;
        const Char* const chars = chars_.data();
        for (std::size_t k = from; k < to; ++k, ++c, ++shaped, ++text) {
            const std::size_t r = k - from;
            uint32_t glyph = 0;
            int32_t advance = 0, dx = 0, dy = 0;
            if (!glyphAt(r, glyph, advance, dx, dy)) {
                clusters_.resize(clusters);
                glyphs_.resize(glyphs);
                text_.resize(texts);
                return false;
            }
            const double points = advance * scale;
            const Char& ch = chars[k];
            *c = {ch.start,
                  k + 1 < to ? chars[k + 1].start : ch.end,
                  ch.start,
                  level,
                  points,
                  IsBlank(ch.c),
                  BreakBefore(chars, k),
                  static_cast<uint32_t>(glyphs + r),
                  1,
                  static_cast<uint32_t>(texts + r),
                  1};
            if constexpr (kOffsets) *shaped = {font, glyph, points, dx * scale, dy * scale};
            else *shaped = {font, glyph, points, 0, 0};
            *text = ch.c;
        }
        return true;
    }

    // The same from the face's Latin runs, for runs with characters beyond
    // ASCII.
    bool LatinRun(LatinRuns* latin, std::size_t from, std::size_t to, double scale) {
        if (latin == nullptr) return false;
        std::vector<char32_t>& runChars = scratch_.runChars;
        std::vector<int>& advances = scratch_.runStarts;
        runChars.clear();
        for (std::size_t k = from; k < to; ++k) runChars.push_back(chars_[k].c);
        advances.resize(to - from);
        glyphIds_.resize(to - from);
        if (!latin->Run(runChars.data(), runChars.size(), glyphIds_.data(), advances.data())) return false;
        return PlaceRun<false>(from, to, scale,
                               [&](std::size_t r, uint32_t& glyph, int32_t& advance, int32_t&, int32_t&) {
                                   glyph = glyphIds_[r];
                                   advance = advances[r];
                                   return true;
                               });
    }

    // What HarfBuzz would give the run, from the face's ASCII pairs; false
    // when the run has other characters or a pair HarfBuzz does more with.
    bool AsciiRun(const AsciiRuns* ascii, std::size_t from, std::size_t to, double scale) {
        if (ascii == nullptr) return false;
        const auto index = [](char32_t c) {
            return c >= AsciiRuns::kFirst && c < AsciiRuns::kFirst + AsciiRuns::kCount
                       ? static_cast<int>(c - AsciiRuns::kFirst)
                       : -1;
        };
        const Char* const chars = chars_.data();
        int a = index(chars[from].c);
        return PlaceRun<false>(from, to, scale,
                               [&](std::size_t r, uint32_t& glyph, int32_t& advance, int32_t&, int32_t&) {
                                   const std::size_t k = from + r;
                                   const int b = k + 1 < to ? index(chars[k + 1].c) : AsciiRuns::kEnd;
                                   if (a < 0 || b < 0 || ascii->advance[a][b] == AsciiRuns::kShaped) return false;
                                   glyph = ascii->glyph[a];
                                   advance = ascii->advance[a][b];
                                   a = b;
                                   return true;
                               });
    }

    FontMap& map_;
    int primary_;
    double size_;
    bool rightToLeft_;
    bool multiLine_;

    ShaperScratch& scratch_ = Scratch();
    // Decode's findings: all printable ASCII of Latin or common script,
    // with a letter among it.
    bool plainAscii_ = true;
    bool asciiLetter_ = false;
    bool levelsZero_ = false;  // known to be, without looking
    std::vector<Char, Uninitialised<Char>>& chars_ = scratch_.chars;
    std::vector<int>& levels_ = scratch_.levels;
    std::vector<int>& fonts_ = scratch_.fonts;
    Clusters clusters_;
    std::vector<ShapedGlyph, Uninitialised<ShapedGlyph>> glyphs_;
    std::vector<char32_t, Uninitialised<char32_t>> text_;
    std::vector<int>& starts_ = scratch_.starts;                // of one run's clusters, ascending
    std::vector<std::size_t>& slots_ = scratch_.slots;          // of one run's glyphs: their clusters
    std::vector<hb_glyph_info_t>& memoInfos_ = scratch_.infos;  // a remembered run's, moved to its offset
    std::vector<uint32_t>& glyphIds_ = scratch_.glyphIds;
};

// A shaped paragraph broken into lines and placed in a plate.
class LineBreaker {
public:
    // Keeps references only, so the paragraph, the geometry and the line list must outlive it. All
    // paragraphs of a text append to the same list, whose size sets the next baseline.
    LineBreaker(const ShapedParagraph& p, const Geometry& g, std::vector<LaidLine>& lines)
        : p_(p), clusters_(p.clusters), g_(g), lines_(lines) {}

    void Build(const ShapedParagraph& p) {
        if (!p.shown) EmitLine(p.from, p.endIndex, std::views::iota(0, 0), 0, false);
        else Break(p.endIndex);
    }

private:
    void Break(int endIndex) {
        const std::size_t n = clusters_.size();
        std::size_t i = 0;
        while (i < n) {
            const std::size_t lineStart = i;
            double width = 0;           // content so far, blanks included
            std::size_t lastBreak = 0;  // 0: none yet
            bool content = false;       // blanks alone do not make a line worth breaking after
            std::size_t j = i;
            for (; j < n; ++j) {
                const Cluster& c = clusters_[j];
                if (content && c.breakBefore) lastBreak = j;
                if (c.blank) {
                    width += c.advance;  // hangs at a line end
                    continue;
                }
                if (width + c.advance > g_.width + kEpsilon) {
                    if (lastBreak > lineStart) j = lastBreak;
                    else if (j == lineStart) ++j;  // a single cluster wider than the line still goes somewhere
                    break;
                }
                width += c.advance;
                content = true;
            }
            std::size_t contentEnd = j;
            while (contentEnd > lineStart && clusters_[contentEnd - 1].blank) --contentEnd;
            int end;
            if (j >= n) end = endIndex;
            else if (clusters_[j - 1].blank) end = clusters_[j - 1].lastCharStart;
            else end = clusters_[j].start;
            // Lines all at level 0 are in logical order already.
            int levels = 0, odd = 0;  // levels are never negative
            if (!p_.levelZero)
                for (std::size_t k = lineStart; k < contentEnd; ++k) {
                    levels |= clusters_[k].level;
                    odd |= clusters_[k].level & 1;
                }
            // The clusters' glyphs follow one another in the paragraph's.
            const std::size_t glyphCount = contentEnd > lineStart ? clusters_[contentEnd - 1].glyphFirst +
                                                                        clusters_[contentEnd - 1].glyphCount -
                                                                        clusters_[lineStart].glyphFirst
                                                                  : 0;
            const bool rightToLeft = odd != 0;
            if (levels != 0)
                EmitLine(clusters_[lineStart].start, end,
                         VisualOrder(clusters_, static_cast<int>(lineStart), static_cast<int>(contentEnd)), glyphCount,
                         rightToLeft);
            else
                EmitLine(clusters_[lineStart].start, end,
                         std::views::iota(static_cast<int>(lineStart), static_cast<int>(contentEnd)), glyphCount,
                         rightToLeft);
            i = j;
        }
    }

    // Copying and searching take a line's text from its glyphs, one glyph's
    // text at a time. Right-to-left runs are written in reading order (each
    // glyph placed where it is drawn), so that readers that follow the content
    // and readers that sort by position and reorder right-to-left text both
    // give the words as written. Clusters of several glyphs (vowel signs drawn
    // before their consonant, marks that share a glyph with another text) and
    // characters no installed font has (all drawn as the missing glyph) cannot
    // be told by their glyphs: a line of them is marked with its text. Not a
    // line with right-to-left text: readers reorder marked text once more.
    // `order`: the line's clusters, left to right.
    template <typename Order>
    void EmitLine(int start, int end, const Order& order, std::size_t glyphCount, bool rightToLeft) {
        LaidLine line;
        line.start = start;
        line.end = end;
        line.rightToLeft = rightToLeft;
        line.baseline = g_.top - g_.ascent - static_cast<double>(lines_.size()) * g_.lineHeight;
        double x = g_.left;
        if (g_.alignment == 1 || g_.alignment == 2) {
            double width = 0;
            for (int i : order) width += clusters_[static_cast<std::size_t>(i)].advance;
            if (g_.alignment == 2) x = g_.right - width;
            else x = (g_.left + g_.right - width) / 2;
        }
        line.left = x;
        // Sized once and written in place: lines are made for every text.
        line.clusters.resize(order.size());
        line.glyphs.resize(glyphCount);
        PlacedCluster* placed = line.clusters.data();
        PlacedGlyph* glyph = line.glyphs.data();
        const std::u32string_view text(p_.text.data(), p_.text.size());
        // Kept apart: stores into the glyphs could be the line's baseline.
        const double baseline = line.baseline;
        int clusterIndex = 0;
        bool missing = false, shared = false;
        for (int i : order) {
            const Cluster& c = clusters_[static_cast<std::size_t>(i)];
            placed->start = c.start;
            placed->end = c.end;
            placed->left = x;
            placed->rightToLeft = (c.level & 1) != 0;
            placed->text = std::u32string_view(text.data() + c.textFirst, c.textCount);
            // Most clusters are one glyph.
            if (c.glyphCount == 1) {
                const ShapedGlyph& g = p_.glyphs[c.glyphFirst];
                missing |= g.glyph == 0;
                *glyph++ = {g.font, g.glyph, x + g.xOffset, baseline + g.yOffset, g.advance, clusterIndex};
                x += g.advance;
            } else {
                shared |= c.glyphCount > 1;
                for (uint32_t k = c.glyphFirst; k < c.glyphFirst + c.glyphCount; ++k) {
                    const ShapedGlyph& g = p_.glyphs[k];
                    missing |= g.glyph == 0;
                    *glyph++ = {g.font, g.glyph, x + g.xOffset, baseline + g.yOffset, g.advance, clusterIndex};
                    x += g.advance;
                }
            }
            placed->right = x;
            ++placed;
            ++clusterIndex;
        }
        line.right = order.empty() ? line.left : x;
        line.marked = !line.rightToLeft && (missing || shared);
        line.missing = missing;
        lines_.push_back(std::move(line));
    }

    const ShapedParagraph& p_;
    const Clusters& clusters_;
    const Geometry& g_;
    std::vector<LaidLine>& lines_;
};

}  // namespace

namespace {

// Shaped texts by everything shaping depends on. The plate is not part of
// it: breaking and placing are redone for each layout, which keeps every
// coordinate computed the way a fresh layout computes it. A key refers to
// its text: the cache keeps each text once, in its entry, and a look-up
// refers to the layout's own.
struct ShapeKey {
    uint64_t map = 0;  // FontMap::Serial
    uint64_t generation = 0;
    int font = 0;
    double size = 0;
    bool multiLine = false;
    bool rightToLeft = false;
    std::u16string_view text;
    std::size_t hash = 0;  // of all the above, made once per key

    bool operator==(const ShapeKey& k) const {
        return hash == k.hash && map == k.map && generation == k.generation && font == k.font && size == k.size &&
               multiLine == k.multiLine && rightToLeft == k.rightToLeft && text.size() == k.text.size() &&
               // The traits of char16_t compare unit by unit.
               std::memcmp(text.data(), k.text.data(), text.size() * sizeof(char16_t)) == 0;
    }
    void Hash() {
        std::size_t h = std::hash<std::u16string_view>{}(text);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<uint64_t>{}(map));
        mix(std::hash<uint64_t>{}(generation));
        mix(std::hash<int>{}(font));
        mix(std::hash<double>{}(size));
        mix(static_cast<std::size_t>(multiLine) | static_cast<std::size_t>(rightToLeft) << 1);
        hash = h;
    }
};

struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const { return k.hash; }
};

// Least recently used first out, bounded in entries and in text: the
// summary measures and then draws each piece, a few pieces apart.
class ShapeCache {
public:
    // At most 256 texts and 65536 units in all, with 8192 units for a single text, so one long
    // text cannot push out everything else.
    static constexpr std::size_t kMaxEntries = 256;
    static constexpr std::size_t kMaxUnits = 1 << 16;
    static constexpr std::size_t kMaxEntryUnits = 1 << 13;

    std::shared_ptr<const ShapedText> Find(const ShapeKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->shaped;
    }

    void Add(const ShapeKey& key, std::shared_ptr<const ShapedText> shaped) {
        if (shaped->units > kMaxEntryUnits || index_.count(key) != 0) return;
        units_ += shaped->units;
        order_.push_front(Entry{std::u16string(key.text), key, std::move(shaped)});
        Entry& entry = order_.front();
        entry.key.text = entry.text;
        index_.emplace(entry.key, order_.begin());
        while (order_.size() > kMaxEntries || units_ > kMaxUnits) {
            units_ -= order_.back().shaped->units;
            index_.erase(order_.back().key);
            order_.pop_back();
        }
    }

    void Clear() {
        index_.clear();
        order_.clear();
        units_ = 0;
    }

private:
    struct Entry {
        std::u16string text;
        ShapeKey key;  // its text is the entry's
        std::shared_ptr<const ShapedText> shaped;
    };
    std::list<Entry> order_;
    std::unordered_map<ShapeKey, std::list<Entry>::iterator, ShapeKeyHash> index_;
    std::size_t units_ = 0;
};

// Never deleted, so that it still works for a layout made while static objects are being
// destroyed.
ShapeCache& Shapes() {
    static auto* cache = new ShapeCache;
    return *cache;
}

// Lines of recent layouts, by the shaped text (kept alive by the entry, so
// its address names it) and what breaking and aligning depend on.
class PlacementCache {
public:
    // Font, size and text need no fields, since one ShapedText has just one of each. The right
    // edge is separate from the width because alignment uses it even when wrapping is off and the
    // width is infinite.
    struct Key {
        const ShapedText* shaped = nullptr;
        double width = 0, right = 0;
        int alignment = 0;
        bool operator==(const Key&) const = default;
    };

    std::shared_ptr<const std::vector<LaidLine>> Find(const Key& key) const {
        // Slots not yet filled have no lines and are passed over.
        for (const Entry& e : entries_)
            if (e.lines && e.key == key) return e.lines;
        return nullptr;
    }

    // Bounded in text as well: the lines of a long text weigh about a
    // hundred bytes per character, and sixteen of a megabyte each held
    // gigabytes. The newest entry stays whatever its size.
    static constexpr std::size_t kMaxUnits = std::size_t{1} << 20;

    void Add(const Key& key, std::shared_ptr<const ShapedText> shaped,
             std::shared_ptr<const std::vector<LaidLine>> lines) {
        const std::size_t newest = next_;
        entries_[newest] = Entry{key, std::move(shaped), std::move(lines)};
        next_ = (next_ + 1) % entries_.size();
        std::size_t units = 0;
        for (const Entry& e : entries_)
            if (e.shaped) units += e.shaped->units;
        for (std::size_t k = next_; units > kMaxUnits && k != newest; k = (k + 1) % entries_.size()) {
            if (!entries_[k].shaped) continue;
            units -= entries_[k].shaped->units;
            entries_[k] = Entry{};
        }
    }

    void Clear() {
        for (Entry& e : entries_) e = Entry{};
    }

private:
    struct Entry {
        Key key;
        std::shared_ptr<const ShapedText> shaped;
        std::shared_ptr<const std::vector<LaidLine>> lines;
    };
    std::array<Entry, 16> entries_{};
    std::size_t next_ = 0;
};

PlacementCache& Placements() {
    static auto* cache = new PlacementCache;
    return *cache;
}

}  // namespace

void ForgetShapedTexts() {
    Placements().Clear();
    Shapes().Clear();
    Runs().Clear();
}

void Layout::Relayout() {
    dirty_ = false;
    generated_.valid = false;
    linesMade_ = false;
    lines_.clear();
    placed_.reset();
    // What this layout shaped last serves again while nothing shaping
    // depends on has changed: the same look-up would find it.
    std::shared_ptr<const void> kept = std::move(shaped_);
    const bool reshape = reshape_;
    reshape_ = true;
    lineHeight_ = 0;
    FontMap* map = Map();
    const MapFont* primary = map != nullptr ? map->Font(fontIndex_) : nullptr;
    const double top = std::isfinite(plate_.top) ? plate_.top : 0;
    const double left = std::isfinite(plate_.left) ? plate_.left : 0;
    const double right = std::isfinite(plate_.right) ? plate_.right : 0;
    originX_ = left;
    originY_ = top;
    if (primary == nullptr) {
        auto empty = std::make_shared<std::vector<LaidLine>>(1);
        empty->front().end = static_cast<int>(text_.size());
        placed_ = std::move(empty);
        return;
    }
    const FontFace& face = *primary->face;
    const double scale = size_ / face.Upem();
    Geometry g;
    g.top = 0;
    g.left = 0;
    g.right = right - left;
    g.width = autoWrap_ && multiLine_ && right - left > 0 ? right - left : kUnbounded;
    g.ascent = face.Ascender() * scale;
    g.lineHeight = (face.Ascender() - face.Descender() + face.LineGap()) * scale;
    g.alignment = alignment_;
    lineHeight_ = g.lineHeight;

    // The key is taken before shaping: shaping may add fallback faces,
    // and what it gave is then remembered under the generation before.
    std::shared_ptr<const ShapedText> shaped;
    if (!reshape && kept && shapedMap_ == map->Serial() && shapedGeneration_ == map->Generation())
        shaped = std::static_pointer_cast<const ShapedText>(kept);
    shapedMap_ = map->Serial();
    shapedGeneration_ = map->Generation();
    ShapeKey key;
    if (!shaped) {
        key = ShapeKey{shapedMap_, shapedGeneration_, fontIndex_, size_, multiLine_, rightToLeft_, text_};
        key.Hash();
        shaped = Shapes().Find(key);
    }
    if (!shaped) {
        auto fresh = std::make_shared<ShapedText>();
        fresh->units = text_.size();
        const int n = static_cast<int>(text_.size());
        int from = 0;
        while (true) {
            int to = n;
            ShapedParagraph paragraph =
                ParagraphShaper(*map, fontIndex_, size_, rightToLeft_, multiLine_).Build(text_, from, n, to);
            int next = to + 1;
            int endIndex = to;
            if (to < n && text_[static_cast<std::size_t>(to)] == u'\r' && to + 1 < n &&
                text_[static_cast<std::size_t>(to + 1)] == u'\n') {
                endIndex = to + 1;
                next = to + 2;
            }
            paragraph.endIndex = endIndex;
            fresh->paragraphs.push_back(std::move(paragraph));
            if (to >= n) break;
            from = next;
        }
        shaped = fresh;
        Shapes().Add(key, std::move(fresh));
    }
    const PlacementCache::Key placement{shaped.get(), g.width, g.right, alignment_};
    placed_ = Placements().Find(placement);
    if (!placed_) {
        auto lines = std::make_shared<std::vector<LaidLine>>();
        for (const ShapedParagraph& p : shaped->paragraphs) LineBreaker(p, g, *lines).Build(p);
        Placements().Add(placement, shaped, lines);
        placed_ = std::move(lines);
    }
    shaped_ = std::move(shaped);
    reshape_ = false;
}

// Coordinates are relative to the origin, so callers add originX_ and originY_. The reference
// holds until the next Relayout.
const std::vector<LaidLine>& Layout::Placed() {
    if (dirty_) Relayout();
    return *placed_;
}

FloatRect Layout::ContentRect() {
    const std::vector<LaidLine>& lines = Placed();
    const double top = originY_;
    double left = kUnbounded, right = -kUnbounded;
    for (const LaidLine& line : lines)
        if (!line.clusters.empty()) {
            left = std::min(left, line.left + originX_);
            right = std::max(right, line.right + originX_);
        }
    // The limits start out crossed and stay so if no line has clusters; the rectangle then has no
    // width and sits at the plate's left edge.
    if (left > right) left = right = std::isfinite(plate_.left) ? plate_.left : 0;
    // Empty lines count too: three lines of 12 under a top of 700 reach down to 664.
    const double bottom = top - static_cast<double>(lines.size()) * lineHeight_;
    return FloatRect{static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right),
                     static_cast<float>(top)};
}

TextPlace Layout::HitTest(double x, double y) {
    const std::vector<LaidLine>& lines = Placed();
    const double top = originY_;
    int found = -1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double bottom = top - static_cast<double>(k + 1) * lineHeight_;
        if (bottom >= y - kEpsilon) found = static_cast<int>(k);
        else break;
    }
    if (found < 0 || !std::isfinite(x)) return TextPlace{0, 0, 0};
    const LaidLine& line = lines[static_cast<std::size_t>(found)];
    const bool wraps = autoWrap_ && multiLine_ && plate_.right - plate_.left > 0;
    if (x >= line.right + originX_ - kEpsilon || (wraps && x >= plate_.right - kEpsilon))
        return TextPlace{line.end, found, 0};
    if (x < line.left + originX_) return TextPlace{line.start, found, 0};
    for (const PlacedCluster& c : line.clusters)
        if (x < c.right + originX_) return TextPlace{c.rightToLeft ? c.end : c.start, found, 0};
    return TextPlace{line.end, found, 0};
}

int Layout::PlaceToIndex(const TextPlace& place) const {
    // Only the index counts, not the line. It is held between 0 and the text length, as the text
    // may have changed since the place was made.
    if (place.index < 0) return 0;
    return std::min(place.index, static_cast<int>(text_.size()));
}

std::string Layout::Content(double dx, double dy, std::vector<int>& fonts, bool record) {
    const std::vector<LaidLine>& lines = Placed();
    fonts.clear();
    std::string out;
    FontMap* map = Map();
    if (map == nullptr || size_ <= 0) return out;
    // The module asks twice in a row, to count the fonts and to get them:
    // the second time only the glyph records are new.
    if (generated_.valid && generated_.map == map->Serial() && generated_.dx == dx && generated_.dy == dy) {
        fonts = generated_.fonts;
        if (record) Record(*map);
        return generated_.text;
    }
    const std::string size = Operand(size_);
    int current = -1;
    std::vector<char> array;  // one segment's glyph codes, reused
    std::vector<char> named;  // per line: the clusters whose text went with a glyph
    std::vector<char> alone;  // per line: the clusters marked with their text (FindClustersAlone)
    ClusterTexts scratch;     // the parts of a cluster's text its glyphs stand for
    std::vector<std::pair<uint32_t, uint32_t>> unnamed;
    for (const LaidLine& line : lines) {
        const auto lineIndex = static_cast<uint32_t>(&line - lines.data());
        named.assign(line.clusters.size(), 0);
        const bool rightToLeft = line.rightToLeft;
        const bool marked = !line.glyphs.empty() && line.marked;
        // The largest a segment of the line can write, but for shifts.
        array.resize(8 * line.glyphs.size() + 2);
        if (marked) BeginActualText(out, line, text_);
        FindClustersAlone(line, alone);
        const auto spansAlone = [&](std::size_t k) {
            const int c = line.glyphs[k].cluster;
            return !alone.empty() && c >= 0 && static_cast<std::size_t>(c) < alone.size() &&
                   alone[static_cast<std::size_t>(c)] != 0;
        };
        std::size_t g = 0;
        while (g < line.glyphs.size()) {
            if (rightToLeft && InRightToLeft(line, line.glyphs[g])) {
                // A right-to-left run, in whatever fonts: recorded in
                // drawing order, as Record does, and written from its
                // right end, in reading order, each glyph where it is drawn.
                std::size_t e = g + 1;
                while (e < line.glyphs.size() && InRightToLeft(line, line.glyphs[e])) ++e;
                for (std::size_t k = g; k < e; ++k) {
                    const PlacedGlyph& glyph = line.glyphs[k];
                    MapFont* font = map->Font(glyph.font);
                    if (font == nullptr) continue;
                    if (record && !font->Named(glyph.glyph))
                        font->Use(glyph.glyph, GlyphText(line, k, *map, named, scratch));
                    if (!font->Named(glyph.glyph)) unnamed.emplace_back(lineIndex, static_cast<uint32_t>(k));
                }
                for (std::size_t k = e; k-- > g;) {
                    const PlacedGlyph& glyph = line.glyphs[k];
                    MapFont* font = map->Font(glyph.font);
                    if (font == nullptr) continue;
                    if (std::find(fonts.begin(), fonts.end(), font->index) == fonts.end()) fonts.push_back(font->index);
                    if (current != font->index) {
                        out.append("/").append(font->resourceName).append(" ").append(size).append(" Tf ");
                        current = font->index;
                    }
                    // The cluster's glyphs are written last to first.
                    const bool spans = spansAlone(k);
                    if (spans && (k + 1 == e || line.glyphs[k + 1].cluster != glyph.cluster))
                        BeginClusterText(out, line.clusters[static_cast<std::size_t>(glyph.cluster)], text_);
                    AppendTextMatrix(out, glyph.x + originX_ + dx, glyph.y + originY_ + dy);
                    out += '<';
                    Hex4(out, font->face->Code(glyph.glyph));
                    out.append("> Tj\n");
                    if (spans && (k == g || line.glyphs[k - 1].cluster != glyph.cluster)) out.append("EMC\n");
                }
                g = e;
                continue;
            }
            // One positioned segment: one font, one baseline offset.
            const PlacedGlyph* const glyphs = line.glyphs.data();
            const std::size_t count = line.glyphs.size();
            const double y = glyphs[g].y;
            const int fontIndex = glyphs[g].font;
            // A cluster with a missing glyph is a segment of its own there.
            const bool spans = spansAlone(g);
            const int cluster = glyphs[g].cluster;
            const bool anyAlone = !alone.empty();
            const auto continues = [&](std::size_t k) {
                const PlacedGlyph& next = glyphs[k];
                if (next.font != fontIndex || next.y != y) return false;
                if (rightToLeft && InRightToLeft(line, next)) return false;
                return !anyAlone || (spans ? next.cluster == cluster : !spansAlone(k));
            };
            MapFont* font = map->Font(fontIndex);
            if (font == nullptr) {
                ++g;
                while (g < count && continues(g)) ++g;
                continue;
            }
            if (std::find(fonts.begin(), fonts.end(), font->index) == fonts.end()) fonts.push_back(font->index);
            if (current != font->index) {
                out.append("/").append(font->resourceName).append(" ").append(size).append(" Tf ");
                current = font->index;
            }
            if (spans) BeginClusterText(out, line.clusters[static_cast<std::size_t>(cluster)], text_);
            AppendTextMatrix(out, glyphs[g].x + originX_ + dx, y + originY_ + dy);
            // The glyph codes go straight into a buffer of the segment's
            // largest size; a shift is rare.
            const FontFace& face = *font->face;
            char* at = array.data();
            bool adjusted = false, open = false;
            double pen = glyphs[g].x;  // where the reader's text position is
            // Apart from the members: every code written could be any of them.
            const double size = size_;
            std::size_t k = g;
            do {
                const PlacedGlyph& glyph = glyphs[k];
                // Widths go into the font to three decimals, so the reader's
                // pen drifts from the shaped positions by up to half a unit
                // of the last place per glyph: it is set right once the
                // drift reaches a twentieth of a thousandth of an em, not
                // after every glyph.
                // Below 0.049 the rounded drift stays below 0.05: most
                // glyphs need no rounding.
                const double drift = (pen - glyph.x) * 1000.0 / size;
                const double shift = std::fabs(drift) < 0.049 ? 0 : Rounded(drift);
                if (std::fabs(shift) >= 0.05) {
                    if (open) *at++ = '>';
                    open = false;
                    const std::size_t used = static_cast<std::size_t>(at - array.data());
                    array.resize(array.size() + kMaxOperand + 2);
                    at = array.data() + used;
                    *at++ = ' ';
                    at = WriteOperand(at, shift);
                    *at++ = ' ';
                    pen -= shift * size / 1000.0;
                    adjusted = true;
                }
                if (!open) *at++ = '<';
                open = true;
                const uint32_t code = face.Code(glyph.glyph);
                pen += face.Width1000(glyph.glyph) * size / 1000.0;
                at = Hex4(at, code);
                if (!font->NamedCode(code)) {
                    if (record) font->Use(glyph.glyph, GlyphText(line, k, *map, named, scratch));
                    if (!font->Named(glyph.glyph)) unnamed.emplace_back(lineIndex, static_cast<uint32_t>(k));
                }
                ++k;
            } while (k < count && continues(k));
            if (open) *at++ = '>';
            const std::string_view codes(array.data(), static_cast<std::size_t>(at - array.data()));
            if (adjusted) out.append("[").append(codes).append("] TJ\n");
            else out.append(codes).append(" Tj\n");
            if (spans) out.append("EMC\n");
            g = k;
        }
        if (marked) out.append("EMC\n");
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    generated_ = Generated{true, map->Serial(), dx, dy, out, fonts, std::move(unnamed)};
    return out;
}

// What Content records, in the order it records it, of the glyphs that
// were not named when the content was made.
void Layout::Record(FontMap& map) {
    std::vector<char> named;
    ClusterTexts scratch;
    uint32_t current = UINT32_MAX;
    bool cleared = false;
    for (const auto& [lineIndex, k] : generated_.unnamed) {
        const LaidLine& line = (*placed_)[lineIndex];
        if (lineIndex != current) current = lineIndex, cleared = false;
        const PlacedGlyph& glyph = line.glyphs[k];
        MapFont* font = map.Font(glyph.font);
        if (font == nullptr || font->Named(glyph.glyph)) continue;
        // Which clusters gave their text is kept from the line's first
        // glyph that needs it on.
        if (!cleared) named.assign(line.clusters.size(), 0), cleared = true;
        font->Use(glyph.glyph, GlyphText(line, k, map, named, scratch));
    }
}

}  // namespace editor::text
