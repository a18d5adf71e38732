#include "summary/text_parts.h"

#include <algorithm>
#include <cstddef>

namespace annotix {

namespace {

bool In(char16_t c, char16_t from, char16_t to) { return c >= from && c <= to; }

// The explicit embeddings, overrides and isolates: they set the levels of
// what follows up to a terminator that may come much later.
bool IsExplicitControl(char16_t c) { return In(c, 0x202A, 0x202E) || In(c, 0x2066, 0x2069); }

// Letters whose direction is strong, in the scripts reviewers write most;
// any other character counts as neutral here, which only moves a cut back.
bool IsStrongLetter(char16_t c) {
    return In(c, u'A', u'Z') || In(c, u'a', u'z') || In(c, 0xC0, 0xD6) || In(c, 0xD8, 0xF6) || In(c, 0xF8, 0xFF) ||
           In(c, 0x391, 0x3A1) || In(c, 0x3A3, 0x3A9) || In(c, 0x3B1, 0x3C9) || In(c, 0x410, 0x44F) ||
           In(c, 0x5D0, 0x5EA) || In(c, 0x620, 0x63F) || In(c, 0x641, 0x64A) || In(c, 0x3041, 0x3096) ||
           In(c, 0x30A1, 0x30FA) || In(c, 0x4E00, 0x9FFF) || In(c, 0xAC00, 0xD7A3);
}

// Paired brackets as the editor's layout pairs them (a bracket pairs with
// the closing one of its compatibility equivalent, so that a full-width
// parenthesis closes a plain one): +1 for an opening, -1 for a closing
// one, 0 for any other character, 2 for brackets of recent Unicode
// versions that layouts may or may not pair; `pair` names the pair.
int Bracket(char16_t c, char16_t& pair) {
    struct Special {
        char16_t c, pair;
        int kind;
    };
    static constexpr Special kSpecial[] = {
        {u'(', u'(', 1},      {u')', u'(', -1},     {u'[', u'[', 1},     {u']', u'[', -1},     {u'{', u'{', 1},
        {u'}', u'{', -1},     {0x207D, u'(', 1},    {0x207E, u'(', -1},  {0x208D, u'(', 1},    {0x208E, u'(', -1},
        {0x2329, 0x3008, 1},  {0x232A, 0x3008, -1}, {0x298D, 0x298D, 1}, {0x298E, 0x298F, -1}, {0x298F, 0x298F, 1},
        {0x2990, 0x298D, -1}, {0xFE59, u'(', 1},    {0xFE5A, u'(', -1},  {0xFE5B, u'{', 1},    {0xFE5C, u'{', -1},
        {0xFE5D, 0x3014, 1},  {0xFE5E, 0x3014, -1}, {0xFF08, u'(', 1},   {0xFF09, u'(', -1},   {0xFF3B, u'[', 1},
        {0xFF3D, u'[', -1},   {0xFF5B, u'{', 1},    {0xFF5D, u'{', -1},  {0xFF5F, 0x2985, 1},  {0xFF60, 0x2985, -1},
        {0xFF62, 0x300C, 1},  {0xFF63, 0x300C, -1},
    };
    if (c < 0x0F3A) {
        if (c != u'(' && c != u')' && c != u'[' && c != u']' && c != u'{' && c != u'}') return 0;
    }
    for (const Special& s : kSpecial)
        if (s.c == c) {
            pair = s.pair;
            return s.kind;
        }
    if (In(c, 0x2E55, 0x2E5C)) return 2;
    // Ranges of pairs, each opening bracket followed by its closing one.
    static constexpr char16_t kRanges[][2] = {
        {0x0F3A, 0x0F3D}, {0x169B, 0x169C}, {0x2045, 0x2046}, {0x2308, 0x230B}, {0x2768, 0x2775},
        {0x27C5, 0x27C6}, {0x27E6, 0x27EF}, {0x2983, 0x298C}, {0x2991, 0x2998}, {0x29D8, 0x29DB},
        {0x29FC, 0x29FD}, {0x2E22, 0x2E29}, {0x3008, 0x3011}, {0x3014, 0x301B},
    };
    for (const auto& range : kRanges) {
        if (!In(c, range[0], range[1])) continue;
        const bool opening = (c - range[0]) % 2 == 0;
        pair = static_cast<char16_t>(opening ? c : c - 1);
        return opening ? 1 : -1;
    }
    return 0;
}

}  // namespace

bool MayBeRightToLeft(char16_t unit) {
    // Hebrew to Arabic Extended, the marks and controls, the presentation
    // forms, and the high surrogates of U+10800-10FFF and U+1E800-1EFFF.
    return In(unit, 0x0590, 0x08FF) || unit == 0x200F || IsExplicitControl(unit) || In(unit, 0xFB1D, 0xFDFF) ||
           In(unit, 0xFE70, 0xFEFF) || In(unit, 0xD802, 0xD803) || In(unit, 0xD83A, 0xD83B);
}

int32_t LastMayBeRightToLeft(const std::u16string& text) {
    // Every range above starts at U+0590: the Latin text of most comments
    // is passed over with one comparison per unit.
    for (std::size_t i = text.size(); i-- > 0;)
        if (text[i] >= 0x0590 && MayBeRightToLeft(text[i])) return static_cast<int32_t>(i);
    return -1;
}

int32_t LastStableCut(const std::u16string& text, int32_t start, int32_t end) {
    // The brackets still open, as the pairing keeps them: at most 63, and
    // pairing stops for the rest of the paragraph when one more opens.
    constexpr std::size_t kMaxOpen = 63;
    char16_t open[kMaxOpen];
    std::size_t depth = 0;
    int32_t cut = start;
    const auto last = static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(end), text.size()));
    for (int32_t i = start; i < last; ++i) {
        const char16_t c = text[static_cast<std::size_t>(i)];
        if (IsExplicitControl(c)) break;
        char16_t pair = 0;
        const int kind = Bracket(c, pair);
        if (kind == 2) break;
        if (kind > 0) {
            if (depth == kMaxOpen) break;
            open[depth++] = pair;
        } else if (kind < 0) {
            for (std::size_t k = depth; k-- > 0;)
                if (open[k] == pair) {
                    depth = k;
                    break;
                }
        } else if (depth == 0 && IsStrongLetter(c)) {
            cut = i + 1;
        }
    }
    return cut;
}

}  // namespace annotix
