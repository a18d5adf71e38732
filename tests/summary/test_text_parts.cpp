// Where a long comment may be cut for measuring: the cut must not change
// the directions of the text before it, checked against the bidi data of
// the library the editor lays text out with.
#include <fribidi.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "summary/text_parts.h"

namespace annotix {
namespace {

std::u16string Units(uint32_t cp) {
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    cp -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

int32_t Cut(const std::u16string& text) { return LastStableCut(text, 0, static_cast<int32_t>(text.size())); }

TEST(TextParts, AgreesWithTheBidiDataOnEveryCharacter) {
    constexpr FriBidiCharType kExplicit = FRIBIDI_MASK_EXPLICIT | FRIBIDI_MASK_ISOLATE;
    std::vector<char16_t> openings, closings;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const FriBidiCharType type = fribidi_get_bidi_type(cp);
        const std::u16string units = Units(cp);
        // Whatever can make text right-to-left is seen as such.
        if ((type & (FRIBIDI_MASK_RTL | FRIBIDI_MASK_ARABIC)) != 0 || (type & kExplicit) != 0) {
            ASSERT_TRUE(MayBeRightToLeft(units[0])) << std::hex << cp;
        }
        // Only letters of a strong direction end a part.
        if (Cut(units) != 0) {
            ASSERT_TRUE(FRIBIDI_IS_STRONG(type) && !FRIBIDI_IS_EXPLICIT(type)) << std::hex << cp;
        }
        // Every paired bracket is known, opening or closing.
        const FriBidiBracketType bracket = fribidi_get_bracket(cp);
        if (bracket == FRIBIDI_NO_BRACKET) {
            // Nothing else closes a bracket.
            if (cp < 0x10000) {
                ASSERT_EQ(Cut(u"a(" + units + u"b"), 1) << std::hex << cp;
            }
            continue;
        }
        const auto opening = static_cast<char16_t>(FRIBIDI_BRACKET_ID(bracket));
        if (FRIBIDI_IS_BRACKET_OPEN(bracket)) {
            ASSERT_EQ(Cut(u"a" + units + u"b"), 1) << "left open: " << std::hex << cp;
            openings.push_back(units[0]);
        } else {
            ASSERT_EQ(Cut(u"a" + std::u16string(1, opening) + units + u"b"), 4) << "closes: " << std::hex << cp;
            closings.push_back(units[0]);
        }
    }
    // No closing bracket closes an opening one of another pair.
    for (char16_t open : openings)
        for (char16_t close : closings) {
            const FriBidiBracketType a = fribidi_get_bracket(open), b = fribidi_get_bracket(close);
            if (FRIBIDI_BRACKET_ID(a) == FRIBIDI_BRACKET_ID(b)) continue;
            ASSERT_EQ(Cut(std::u16string{u'a', open, close, u'b'}), 1)
                << std::hex << unsigned{open} << " " << unsigned{close};
        }
}

TEST(TextParts, FindsTheLastUnitThatMayBeRightToLeft) {
    // Its quick test for plain text must agree with the full one on every unit.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string text = u"ab" + std::u16string(1, static_cast<char16_t>(unit)) + u"cd";
        ASSERT_EQ(LastMayBeRightToLeft(text), MayBeRightToLeft(static_cast<char16_t>(unit)) ? 2 : -1) << unit;
    }
    const std::pair<std::u16string, int32_t> cases[] = {
        {u"", -1},
        {u"\u05D0 first, then Latin", 0},
        {u"a\u05D0b\u0627c", 3},
        {u"\U00010900 at the end: \U00010900", 15},  // the high surrogate
    };
    for (const auto& [text, last] : cases) EXPECT_EQ(LastMayBeRightToLeft(text), last);
}

TEST(TextParts, CutsAfterTheLastLetterOutsideBracketsAndEmbeddings) {
    const struct {
        std::u16string text;
        int32_t cut;
    } cases[] = {
        {u"abc def", 7},
        {u"abc def 42.", 7},  // numbers and stops after the last letter wait for what follows
        {u"abc (de", 3},      // a bracket closed later pairs with this one
        {u"ab (c) d!", 8},
        {u"a(b[c)d", 7},              // a closing bracket closes those opened inside it
        {u"a)b", 3},                  // one that closes nothing is a neutral
        {u"\u05D0\u05D1 \u05D2", 4},  // Hebrew letters are strong
        {u"\u0627\u0644\u0639 12", 3},
        {u"ab \u202Bcd\u202C ef", 2},  // nothing after an embedding
        {u"ab \u2067cd\u2069 ef", 2},  // or an isolate
        {u"12 34 \u263A", 0},          // no letter: the paragraph's direction is open
        {u"\u4E2D\u300C\u6587\u300D\u5B57", 5},
        {u"a(b\uFF09c", 5},  // a full-width parenthesis closes a plain one
    };
    for (const auto& c : cases) EXPECT_EQ(Cut(c.text), c.cut) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(LastStableCut(u"abc def", 2, 5), 5) << "within the bounds given";
    EXPECT_EQ(LastStableCut(u"abc", 0, 10), 3) << "end beyond the text";
    // More brackets open than the pairing keeps: no cut after them.
    EXPECT_EQ(Cut(u"a" + std::u16string(64, u'(') + u"b"), 1);
}

}  // namespace
}  // namespace annotix
