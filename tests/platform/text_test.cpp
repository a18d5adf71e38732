/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, first through the Windows calls
 * and at the end through the win32 helpers. Wide and Narrow ask for the length, then convert into
 * a string of exactly that size and expect both counts to agree. Tests about terminators, short
 * buffers and error codes call the functions directly, since the wrappers hide those details.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32/windows.h"

namespace {

std::u16string Wide(const std::string& utf8, DWORD flags = 0) {
    const int n = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), int(utf8.size()), nullptr, 0);
    std::u16string out(size_t(n), u'\0');
    // An empty input has length 0, which the call refuses with 0, so there is nothing to convert.
    if (n) {
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, flags, utf8.data(), int(utf8.size()), out.data(), n), n);
    }
    return out;
}

std::string Narrow(const std::u16string& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    if (n) {
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr), n);
    }
    return out;
}

TEST(Utf8ToUtf16, ValidTextIncludingSurrogatePairs) {
    // For U+1F600, subtracting 0x10000 leaves 0xF600; its upper part 0x3D gives 0xD83D and its low
    // ten bits 0x200 give 0xDE00.
    EXPECT_EQ(Wide("A\xE2\x82\xAC\xF0\x9F\x98\x80"), std::u16string({u'A', 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Wide("\xF4\x8F\xBF\xBF"), std::u16string({0xDBFF, 0xDFFF})) << "U+10FFFF";
    EXPECT_EQ(Wide(std::string("a\0b", 3)), std::u16string(u"a\0b", 3)) << "explicit lengths keep NULs";
}

TEST(Utf8ToUtf16, EachMaximalInvalidSubpartBecomesOneReplacement) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    };
    // Bytes that begin a valid sequence are replaced together: E2 82 before "z" gives one U+FFFD.
    // E0 must be followed by A0 to BF, so in E0 80 AF no two bytes belong together and each is
    // replaced alone. ED A0 and F4 90 break the same kind of limit.
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "a\xC0\xAFz", u"a\uFFFD\uFFFDz"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"truncated three bytes", "a\xE2\x82z", u"a\uFFFDz"},
        {"truncated at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xF5\xFF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Wide(c.in), c.out) << c.name;
}

TEST(Utf8ToUtf16, StrictModeRefusesInvalidInput) {
    SetLastError(0);
    // The length query already validates the input, so strict mode fails before any buffer is
    // involved.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "ok", 2, nullptr, 0), 2);
}

TEST(Utf8ToUtf16, LengthConventions) {
    WCHAR buffer[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4) << "-1 counts the terminator";
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 8), 4);
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"abc\0", 4));

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, buffer, 8), 3);
    EXPECT_EQ(buffer[3], u'#') << "no terminator added for an explicit length";

    SetLastError(0);
    // The letters would fit but the terminator would not, and the call fails as a whole instead of
    // cutting the text as LoadStringExW does.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // C3 A9 carries the bits 3 and 0x29, which join to 0xE9, so two bytes become one unit.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9", 2, buffer, 8), 1) << "the ANSI code page is UTF-8";
    EXPECT_EQ(buffer[0], 0xE9);
}

TEST(Utf8ToUtf16, BadArguments) {
    WCHAR buffer[4];
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type. The calls try an unsupported code page, a zero length, a null source, a null
    // target with a nonzero size, and a negative length other than -1.
    for (auto call : {+[](WCHAR* b) { return MultiByteToWideChar(1252, 0, "a", 1, b, 4); },
                      +[](WCHAR* b) { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, b, 4); },
                      +[](WCHAR* b) { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, b, 4); },
                      +[](WCHAR*) { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4); },
                      +[](WCHAR* b) { return MultiByteToWideChar(CP_UTF8, 0, "a", -2, b, 4); }}) {
        SetLastError(0);
        EXPECT_EQ(call(buffer), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(Utf16ToUtf8, SurrogatePairsAndLoneSurrogates) {
    struct Case {
        const char* name;
        std::u16string in;
        std::string out;
    };
    // U+FFFD is EF BF BD in UTF-8. Some literals are split because "b" and "c" are hex digits and
    // would otherwise be read as part of the escape before them. A character after a lone
    // surrogate is kept.
    const Case cases[] = {
        {"pair", std::u16string({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"BMP", u"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
        {"lone high at the end", std::u16string({u'a', 0xD800}), "a\xEF\xBF\xBD"},
        {"lone low", std::u16string({0xDC00, u'b'}),
         "\xEF\xBF\xBD"
         "b"},
        {"high then a letter", std::u16string({0xD800, u'c'}),
         "\xEF\xBF\xBD"
         "c"},
        {"reversed pair", std::u16string({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Narrow(c.in), c.out) << c.name;
}

TEST(Utf16ToUtf8, LengthConventionsAndStrictness) {
    char buffer[8];
    // Two bytes for the letter and one for the terminator, which -1 includes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, buffer, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(buffer, 3), std::string("\xC3\xA9\0", 3));

    SetLastError(0);
    // The letter needs two bytes, and half of it is not written.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, buffer, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    const char16_t lone[] = {0xD800, 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 1, buffer, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    BOOL usedDefault = FALSE;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, buffer, 8, nullptr, &usedDefault), 0)
        << "UTF-8 takes no default character";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The same lone surrogate under CP_ACP takes the caller's one-byte default instead of the
    // three bytes of U+FFFD, and the flag reports it.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, 1, buffer, 8, "?", &usedDefault), 1);
    EXPECT_EQ(buffer[0], '?');
    EXPECT_TRUE(usedDefault);
}

TEST(Utf8Helpers, RoundTripAndReplacement) {
    const std::string text = "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 end";
    // Only well-formed text comes back unchanged; the replacements below cannot be undone.
    EXPECT_EQ(win32::ToUtf8(win32::FromUtf8(text)), text);
    EXPECT_EQ(win32::FromUtf8("x\xFFy"), u"x\uFFFDy");
    EXPECT_EQ(win32::ToUtf8(std::u16string({0xDC00})), "\xEF\xBF\xBD");
    EXPECT_EQ(win32::FromUtf8(""), u"");
}

}  // namespace
