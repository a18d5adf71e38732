// Host byte and wide strings: conversions, ownership and the formatter.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor_test.h"
#include "text/host_strings.h"
#include "text/pointer_set.h"

namespace editor_test {
namespace {

// Runs the host's byte and wide string functions, the registry that knows which handles are live,
// and the pointer set in text/pointer_set.h. The fixture's helpers carry plain std strings into
// the host and back through TakeText, so tests compare values instead of handles. Tests about
// ownership take a StringStats snapshot first and check differences from it, so strings already
// alive do not matter. The formatter tests go through Format and FormatW with the expected output
// written out.
class StringsTest : public HostTest {
protected:
    // The byte count is passed explicitly, so zero bytes inside the text survive, as the UTF-16
    // cases need. The source is freed before the result is read: the wide string must not depend
    // on it.
    std::u16string Wide(const std::string& bytes) const {
        BStr b = HOST(BStrNewFromBuffer)(bytes.data(), static_cast<int32_t>(bytes.size()));
        WStr w = nullptr;
        HOST(WStrFromBStr)(b, &w);
        HOST(BStrFree)(b);
        return TakeText(w);
    }
    // The count here is in UTF-16 units, so a surrogate pair counts as two.
    std::string Bytes(const std::u16string& units) const {
        WStr w = HOST(WStrNewFromBuffer)(units.data(), static_cast<int32_t>(units.size()));
        BStr b = nullptr;
        HOST(WStrToBStr)(w, &b);
        HOST(WStrFree)(w);
        return TakeText(b);
    }
    template <typename... Args>
    std::string Format(const char* format, Args... args) const {
        // Starting from null makes the formatter create the string; a non-null variable would be
        // taken as an existing string to fill.
        BStr out = nullptr;
        HOST(BStrFormat)(&out, format, args...);
        return TakeText(out);
    }
    template <typename... Args>
    std::u16string FormatW(const char16_t* format, Args... args) const {
        WStr out = nullptr;
        HOST(WStrFormat)(&out, format, args...);
        return TakeText(out);
    }
};

TEST_F(StringsTest, Utf8AndUtf16RoundTrip) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // U+1F600 shows the pair arithmetic: less 0x10000 it is 0xF600, whose upper bits 0x3D give
    // 0xD83D and whose low ten bits 0x200 give 0xDE00.
    const Case cases[] = {
        {"", u""},
        {"Annotix", u"Annotix"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x98\x80!", std::u16string{0xD83D, 0xDE00, u'!'}},  // surrogate pair
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wide(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Bytes(c.utf16), c.utf8) << c.utf8;
    }
}

TEST_F(StringsTest, ByteTextsInOtherEncodings) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    // A leading mark selects the encoding and is dropped: FE FF big-endian, FF FE little-endian,
    // EF BB BF UTF-8. The first two need explicit lengths, since a literal holding zero bytes
    // would otherwise be cut at the first one. E9 at the end of a text opens a UTF-8 sequence that
    // never continues, hence the fallback.
    const Case cases[] = {
        {std::string("\xFE\xFF\x00\x41\xD8\x3D\xDE\x00", 8), std::u16string{u'A', 0xD83D, 0xDE00}},
        {std::string("\xFF\xFE\x41\x00", 4), u"A"},
        {"\xEF\xBB\xBFok", u"ok"},
        {"caf\xE9", u"caf\u00E9"},                    // not UTF-8: PDFDocEncoding
        {"\x80 \x92 \xA0", u"\u2022 \u2122 \u20AC"},  // where it differs from Latin-1
    };
    for (const Case& c : cases) EXPECT_EQ(Wide(c.bytes), c.expected);
    // A lone surrogate cannot be written in UTF-8.
    EXPECT_EQ(Bytes(std::u16string{u'a', 0xD800, u'b'}),
              "a\xEF\xBF\xBD"
              "b");
}

TEST_F(StringsTest, LengthsAndBuffers) {
    BStr counted = HOST(BStrNewFromBuffer)("ab\0cd", 5);
    EXPECT_EQ(HOST(BStrGetLength)(counted), 5);
    // Six bytes are compared for a length of five: the terminating zero after the content is
    // checked too.
    EXPECT_EQ(std::memcmp(HOST(BStrGetChars)(counted), "ab\0cd", 6), 0);
    // A length of -1 means measure up to the terminating zero.
    BStr terminated = HOST(BStrNewFromBuffer)("abc", -1);
    EXPECT_EQ(HOST(BStrGetLength)(terminated), 3);
    EXPECT_NE(HOST(BStrEqual)(terminated, "abc"), 0);
    EXPECT_EQ(HOST(BStrEqual)(terminated, "ab"), 0);
    EXPECT_EQ(HOST(BStrEqualBStr)(counted, terminated), 0);
    BStr copy = HOST(BStrNewFromBuffer)("abc", 3);
    // Two separate handles are equal when their contents are; the result is a truth value, not an
    // ordering.
    EXPECT_NE(HOST(BStrEqualBStr)(copy, terminated), 0);
    HOST(BStrFree)(counted);
    HOST(BStrFree)(terminated);
    HOST(BStrFree)(copy);

    WStr w = HOST(WStrNewFromBuffer)(u"hello", -1);
    EXPECT_EQ(HOST(WStrCompare)(w, u"hello"), 0);
    // The texts first differ at the fourth unit, where l sorts before p. Below, the longer text
    // sorts after its own prefix.
    EXPECT_LT(HOST(WStrCompare)(w, u"help"), 0);
    EXPECT_GT(HOST(WStrCompare)(w, u"hell"), 0);
    HOST(WStrSetFromBuffer)(w, u"wxyz", 2);
    EXPECT_EQ(std::u16string(HOST(WStrGetChars)(w)), u"wx");
    EXPECT_EQ(HOST(WStrIsEmpty)(w), 0);
    HOST(WStrClear)(w);
    EXPECT_NE(HOST(WStrIsEmpty)(w), 0);
    HOST(WStrFree)(w);

    // A null handle reads as an empty string in both families.
    EXPECT_STREQ(HOST(BStrGetText)(nullptr), "");
    EXPECT_EQ(HOST(BStrGetLength)(nullptr), 0);
    EXPECT_EQ(std::u16string(HOST(WStrGetChars)(nullptr)), u"");
    EXPECT_NE(HOST(WStrIsEmpty)(nullptr), 0);
}

TEST_F(StringsTest, OutStringsAreFilledInPlaceOrCreated) {
    WStr existing = HOST(WStrNewFromBuffer)(u"old", -1);
    // Keeps the handle's value to prove that filling leaves it unchanged, so the caller still has
    // just one string to free.
    WStr kept = existing;
    HOST(AppGetAppName)(&existing);
    EXPECT_EQ(existing, kept);
    EXPECT_EQ(std::u16string(HOST(WStrGetChars)(existing)), u"Annotix Editor");
    HOST(WStrFree)(existing);

    WStr created = nullptr;
    HOST(AppGetAppName)(&created);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(TakeText(created), u"Annotix Editor");
}

TEST_F(StringsTest, FreesAreCountedAndBadOnesHarmless) {
    const editor::StringCounters before = editor::StringStats();
    BStr b = HOST(BStrNew)();
    WStr w = HOST(WStrNew)();
    EXPECT_EQ(editor::StringStats().liveByteStrings, before.liveByteStrings + 1);
    EXPECT_EQ(editor::StringStats().liveWideStrings, before.liveWideStrings + 1);

    HOST(BStrFree)(b);
    HOST(WStrFree)(w);
    HOST(BStrFree)(nullptr);
    EXPECT_EQ(editor::StringStats().badFrees, before.badFrees);

    // The variables still hold the old addresses. No string is created between the first and
    // second free, because a new one at the same address would make the stale handle valid again.
    HOST(BStrFree)(b);  // twice
    HOST(WStrFree)(w);
    int foreign = 0;
    HOST(WStrFree)(reinterpret_cast<WStr>(&foreign));
    // A byte string handed to the wide family is not one of its strings.
    BStr other = HOST(BStrNew)();
    HOST(WStrFree)(reinterpret_cast<WStr>(other));
    EXPECT_STREQ(HOST(BStrGetText)(reinterpret_cast<BStr>(&foreign)), "");
    HOST(BStrFree)(other);

    const editor::StringCounters after = editor::StringStats();
    // The four are the second free of b, the second free of w, the address of an int, and the byte
    // string given to WStrFree. Freeing null is not counted.
    EXPECT_EQ(after.badFrees, before.badFrees + 4);
    EXPECT_EQ(after.liveByteStrings, before.liveByteStrings);
    EXPECT_EQ(after.liveWideStrings, before.liveWideStrings);
}

TEST_F(StringsTest, ManyStringsAreKnownUntilFreedInAnyOrder) {
    // As many as a listing keeps, freed in a shuffled order so that blocks
    // empty and leave the set while their neighbours stay.
    const editor::StringCounters before = editor::StringStats();
    constexpr int kCount = 200000;
    std::vector<WStr> handles;
    // Text i is i % 23 copies of one letter, so it can be rebuilt later for comparison: i = 30
    // gives seven times "e". Lengths of zero occur too, and an empty string still needs its own
    // handle.
    for (int i = 0; i < kCount; ++i) handles.push_back(editor::NewWideString(std::u16string(i % 23, u'a' + i % 26)));
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i) order[i] = i;
    // A shuffle with a fixed formula, so each run frees in the same order. The largest product,
    // 199999 * 7919, is about 1.58 billion and still fits an int.
    for (int i = kCount - 1; i > 0; --i) std::swap(order[i], order[(i * 7919 + 13) % (i + 1)]);
    std::vector<bool> freed(kCount, false);
    for (int k = 0; k < kCount / 2; ++k) {
        EXPECT_TRUE(editor::FreeWideString(handles[order[k]]));
        freed[order[k]] = true;
    }
    EXPECT_EQ(editor::StringStats().liveWideStrings, before.liveWideStrings + kCount / 2);
    int known = 0, gone = 0, inside = 0;
    for (int i = 0; i < kCount; ++i) {
        // Looked up for freed handles as well, which must give null; each such lookup adds one to
        // badHandles.
        const std::u16string* text = editor::WideStringOf(handles[i]);
        if (freed[i]) {
            gone += text == nullptr;
            continue;
        }
        known += text != nullptr && *text == std::u16string(i % 23, u'a' + i % 26);
        // A pointer into a live string is no handle.
        inside +=
            editor::WideStringOf(reinterpret_cast<WStr>(reinterpret_cast<char*>(handles[i]) + 1 + i % 7)) == nullptr;
    }
    EXPECT_EQ(known, kCount / 2);
    EXPECT_EQ(gone, kCount / 2);
    EXPECT_EQ(inside, kCount / 2);
    // Half of these come from looking up freed handles and half from the pointers into live
    // strings: 100000 + 100000.
    EXPECT_EQ(editor::StringStats().badHandles, before.badHandles + kCount);
    for (int k = kCount / 2; k < kCount; ++k) EXPECT_TRUE(editor::FreeWideString(handles[order[k]]));
    EXPECT_EQ(editor::StringStats().liveWideStrings, before.liveWideStrings);
    EXPECT_EQ(editor::StringStats().badFrees, before.badFrees);
}

TEST(PointerSet, PointersOfManyBlocksErasedInAnyOrder) {
    // Blocks at random addresses meet in the table, so that erasing them
    // moves others of their runs; each block holds a few pointers.
    editor::PointerSet set;
    // State of an xorshift generator. The fixed seed makes a failure repeatable, and it must not
    // be zero, since zero would only ever yield zero.
    std::uint64_t x = 88172645463325252ull;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::vector<std::uintptr_t> pointers;
    for (int i = 0; i < 40000; ++i) {
        // Shifting by 12 gives a multiple of 4096. The offsets added below reach at most 8 * 511 =
        // 4088, so each pointer stays within its block.
        const std::uintptr_t block = static_cast<std::uintptr_t>(next() % (std::uint64_t{1} << 30)) << 12;
        for (int k = 0; k < 3; ++k) pointers.push_back(block + 8 * (next() % 512));
    }
    // Draws can repeat, and the size and erase checks need distinct pointers. Sorting brings equal
    // ones together for unique; the shuffle after it removes the order again.
    std::sort(pointers.begin(), pointers.end());
    pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());
    for (std::size_t i = pointers.size() - 1; i > 0; --i) std::swap(pointers[i], pointers[next() % (i + 1)]);
    // The addresses are made up and point to no memory, so the set may use them only as values.
    const auto at = [](std::uintptr_t p) { return reinterpret_cast<const void*>(p); };
    for (std::uintptr_t p : pointers) set.insert(at(p));
    set.insert(at(pointers[0]));  // twice
    ASSERT_EQ(set.size(), pointers.size());

    const std::size_t half = pointers.size() / 2;
    for (std::size_t i = 0; i < half; ++i) ASSERT_EQ(set.erase(at(pointers[i])), 1u);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        // Mismatches are summed and checked once, so a broken set gives one failure instead of
        // many thousands.
        wrong += set.count(at(pointers[i])) != (i < half ? 0u : 1u);
        // Members are multiples of 8, so adding 1 to 7 can never hit another member, whether or
        // not this one was erased.
        wrong += set.count(at(pointers[i] + 1 + i % 7)) != 0;  // inside, not at
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(set.erase(at(pointers[0])), 0u) << "erased twice";
    for (std::size_t i = half; i < pointers.size(); ++i) ASSERT_EQ(set.erase(at(pointers[i])), 1u) << i;
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.count(at(pointers[half])), 0u);
}

TEST_F(StringsTest, ByteFormatter) {
    EXPECT_EQ(Format("%d|%i|%u", -5, 7, 4000000000u), "-5|7|4000000000");
    // The sign counts towards the width and the zeros follow it: -42 in five places is -0042.
    EXPECT_EQ(Format("[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 3, 3), "[   42][42   ][-0042][+3][ 3]");
    EXPECT_EQ(Format("%x %X %#x %.3d", 255, 255, 255, 7), "ff FF 0xff 007");
    // A star takes its width from the arguments ahead of the value: 4 then 7, and 3 then 1.
    EXPECT_EQ(Format("%*d|%-*d|", 4, 7, 3, 1), "   7|1  |");
    // The h modifier keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(Format("%ld %lld %hd", 1L << 40, -(1LL << 50), 70000), "1099511627776 -1125899906842624 4464");
    EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
    // A negative value that rounds to zero keeps its sign.
    EXPECT_EQ(Format("%.2f %.4f %f %.0f", 3.14159, -0.00001, 1.5, 612.0), "3.14 -0.0000 1.500000 612");
    EXPECT_EQ(Format("%8.3f|%-8.1f|%08.2f", 2.5, 2.5, -2.5), "   2.500|2.5     |-0002.50");
    EXPECT_EQ(Format("%s|%.3s|%6s|%-6s|", "abc", "abcdef", "ab", "ab"), "abc|abc|    ab|ab    |");
    EXPECT_EQ(Format("%hs %ls", "narrow", u"\u00E9"), "narrow \xC3\xA9");
    EXPECT_EQ(Format("100%% %s", static_cast<const char*>(nullptr)), "100% (null)");
    // Argument texts are copied, never read as formats.
    EXPECT_EQ(Format("%s/%d", "50% %s %n %d", 9), "50% %s %n %d/9");
    // Unknown conversions and %n stand for themselves and consume nothing.
    EXPECT_EQ(Format("%q %n %d", 5), "%q %n 5");
    EXPECT_EQ(Format("tail %"), "tail %");
}

TEST_F(StringsTest, WideFormatter) {
    // Plain %s means a wide text here, whereas in the byte formatter it means bytes.
    EXPECT_EQ(FormatW(u"%s %hs %ls %d %c", u"wide", "narrow \xE2\x82\xAC", u"ls", -3, u'x'),
              u"wide narrow \u20AC ls -3 x");
    EXPECT_EQ(FormatW(u"%04d-%02d-%02d %02d:%02d:%02d", 2024, 3, 5, 14, 7, 9), u"2024-03-05 14:07:09");
    EXPECT_EQ(FormatW(u"Summary of Comments on %s.pdf", u"100% %s"), u"Summary of Comments on 100% %s.pdf");
    // 0.25 is exactly halfway between 0.2 and 0.3 and goes to the even digit. Precision on %s
    // counts characters of the text, not UTF-8 bytes.
    EXPECT_EQ(FormatW(u"%.2s|%5.1f", u"\u4E2D\u6587\u5B57", 0.25), u"\u4E2D\u6587|  0.2");
}

TEST_F(StringsTest, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            found = true;
            break;
        }
    // Failed setlocale calls change nothing, so there is no locale to restore before skipping.
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::string text = Format("%.2f", 1.25);
    // The locale belongs to the whole process, so it is restored before the check, and later tests
    // do not inherit the decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.25");
}

}  // namespace
}  // namespace editor_test
