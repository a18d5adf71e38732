/*
 * Checks resource lookup and string loading through the Windows calls, run against the resources
 * of the test program's own module. The FindResource tests take a handle from a lookup and mostly
 * pass it to Bytes, which turns it into a string to compare; the LoadString tests go through
 * LoadString16 or bring their own buffer when sizes matter. The expected values must match the
 * program's resource script, so the two change together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win32/windows.h"

namespace {

// The low ten bits of a LANGID are the primary language and the rest the sublanguage: 0x0407,
// 0x0807 and 0x0C07 are all language 7, with sublanguages 1, 2 and 3.
constexpr LANGID kEnglishUS = 0x0409;
constexpr LANGID kGerman = 0x0407;
constexpr LANGID kSwissGerman = 0x0807;
constexpr LANGID kAustrianGerman = 0x0C07;
constexpr LANGID kJapanese = 0x0411;

// Copies by the reported size, so zero bytes inside a resource are kept. A null data pointer
// becomes the text "<null>", which fails the caller's comparison readably.
std::string Bytes(HMODULE module, HRSRC resource) {
    const void* data = LockResource(LoadResource(module, resource));
    if (!data) return "<null>";
    return std::string(static_cast<const char*>(data), SizeofResource(module, resource));
}

std::u16string LoadString16(UINT id, LANGID lang) {
    WCHAR buffer[128];
    // The returned count leaves out the terminator, and 0 gives an empty string. The terminator
    // takes one of the 128 units, so texts beyond 127 units would arrive cut.
    const int n = LoadStringExW(win32::GetImageInstance(), id, lang, buffer, 128);
    return std::u16string(buffer, size_t(n));
}

TEST(ImageInstance, IsThisBinarysRegisteredModule) {
    const HINSTANCE self = win32::GetImageInstance();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"Win32Test"), self);
    EXPECT_EQ(GetModuleHandleW(u"WIN32TEST"), self);
    EXPECT_EQ(GetModuleHandleW(u"Win32Test.dll"), self);
    EXPECT_EQ(GetModuleHandleW(nullptr), self);
    EXPECT_EQ(winsys::FindModule(u"win32test"), self);

    // Cleared first, so that the code read below must come from the failed lookup.
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"NoSuchModule"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(FindResource, IntegerTypeAndName) {
    const HRSRC bitmap = FindResourceW(nullptr, MAKEINTRESOURCEW(8010), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Bytes(nullptr, bitmap), "BM-en") << "a neutral lookup prefers English";

    // Looked up with the explicit instance but read through a null module: both stand for this
    // program, so the handle works with either.
    const HRSRC dialog = FindResourceW(win32::GetImageInstance(), MAKEINTRESOURCEW(8006), RT_DIALOG);
    EXPECT_EQ(Bytes(nullptr, dialog), "DIALOG settings\n");
}

TEST(FindResource, StringTypeMatchesIgnoringCaseAndKeepsEveryByte) {
    const HRSRC png = FindResourceW(nullptr, MAKEINTRESOURCEW(8016), u"png");
    ASSERT_NE(png, nullptr);
    const std::string bytes = Bytes(nullptr, png);
    ASSERT_EQ(bytes.size(), 256u);
    // The resource holds the values 0 to 255 in order, so a stop at a zero byte or a changed line
    // ending shows at its exact position. Without the unsigned cast, byte 0x80 would read as -128
    // where char is signed.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[size_t(i)]), i) << "byte " << i;
}

TEST(FindResource, StringNamesAndNumberStrings) {
    EXPECT_EQ(Bytes(nullptr, FindResourceW(nullptr, u"sample.UI.KZ", u"WEXELUI")), "<ui name=\"Sample\"/>\n");
    // A name or type of the form "#digits" is read as a decimal id, and equal handles show that
    // both spellings reach the same entry. RT_BITMAP is 2, hence "#2" below.
    EXPECT_EQ(FindResourceW(nullptr, u"#8016", u"PNG"), FindResourceW(nullptr, MAKEINTRESOURCEW(8016), u"PNG"));
    EXPECT_EQ(FindResourceW(nullptr, u"#8010", u"#2"), FindResourceW(nullptr, MAKEINTRESOURCEW(8010), RT_BITMAP));
}

TEST(FindResource, EmptyResourceHasDataButNoSize) {
    const HRSRC empty = FindResourceW(nullptr, u"Empty", u"PNG");
    ASSERT_NE(empty, nullptr);
    // Size 0 alone does not mean missing: an empty resource still has a handle and a data pointer.
    EXPECT_EQ(SizeofResource(nullptr, empty), 0u);
    EXPECT_NE(LockResource(LoadResource(nullptr, empty)), nullptr);
}

TEST(FindResource, LanguageChoice) {
    struct Case {
        LANGID asked;
        const char* expected;
    };
    // Swiss German gets the German bitmap through the shared primary language 7. Japanese has no
    // bitmap of its own and falls back to English.
    for (const Case& c : {Case{kGerman, "BM-de"}, Case{kSwissGerman, "BM-de"}, Case{kEnglishUS, "BM-en"},
                          Case{kJapanese, "BM-en"}, Case{0x0809 /* English UK */, "BM-en"}}) {
        const HRSRC r = FindResourceExW(nullptr, RT_BITMAP, MAKEINTRESOURCEW(8010), c.asked);
        EXPECT_EQ(Bytes(nullptr, r), c.expected) << "language " << std::hex << c.asked;
    }
}

TEST(FindResource, ReportsWhatIsMissing) {
    SetLastError(0);
    // The id exists but the type does not, so the type is what gets reported; the next lookup has
    // a known type and an unknown id.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(8010), u"NOTATYPE"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceW(nullptr, u"8010", RT_BITMAP), nullptr) << "a string name is not an id";
}

TEST(FindResource, StringTableEntriesAreUtf16) {
    const HRSRC hello = FindResourceW(nullptr, MAKEINTRESOURCEW(100), RT_STRING);
    ASSERT_NE(hello, nullptr);
    // Five UTF-16 units of two bytes each, with no terminator or length in front. The string id is
    // itself the resource name here, whereas Windows files group sixteen strings into a block.
    ASSERT_EQ(SizeofResource(nullptr, hello), 10u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, hello)), u"Hello", 10), 0);
}

TEST(LoadString, LanguageFallback) {
    struct Case {
        UINT id;
        LANGID asked;
        std::u16string expected;
    };
    // The rows step down the fallback order. Austrian German is the telling one: taking the first
    // German entry in the script would give the Swiss text instead of "Hallo".
    const Case cases[] = {
        {100, kEnglishUS, u"Hello"},                  // exact
        {100, kGerman, u"Hallo"},                     // exact
        {100, kSwissGerman, u"Grüezi"},               // exact, listed first in the script
        {100, kAustrianGerman, u"Hallo"},             // same primary language: default sublanguage
        {102, kGerman, u"Only in English"},           // English
        {100, kJapanese, u"Hello"},                   // English
        {105, kEnglishUS, u"Seulement en français"},  // any language
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadString16(c.id, c.asked), c.expected) << c.id << "/" << std::hex << c.asked;
}

TEST(LoadString, TextIsDecodedFromTheTable) {
    EXPECT_EQ(LoadString16(101, kEnglishUS), u"Line one\nLine two\tTabbed \\ backslash");
    EXPECT_EQ(LoadString16(103, kEnglishUS), u"Grüße \U0001F600");
    EXPECT_EQ(LoadString16(104, kEnglishUS), u"");
}

TEST(LoadString, LengthQueryCopyAndTruncation) {
    const HINSTANCE self = win32::GetImageInstance();
    // A null buffer of size 0 asks for the length, without the terminator.
    EXPECT_EQ(LoadStringExW(self, 100, kEnglishUS, nullptr, 0), 5);
    EXPECT_EQ(LoadStringExW(self, 103, kEnglishUS, nullptr, 0), 8) << "the emoji takes two UTF-16 units";

    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringExW(self, 100, kEnglishUS, buffer, 6), 5);
    EXPECT_EQ(std::u16string(buffer), u"Hello");

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The size includes the terminator: of 4 units, three take "Hel" and buffer[3] ends it, so
    // buffer[4] must still hold the fill character.
    EXPECT_EQ(LoadStringExW(self, 100, kEnglishUS, buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"Hel");
    EXPECT_EQ(buffer[4], u'#') << "nothing written past the buffer size";

    // One unit has room for the terminator alone, giving an empty string. With size 0 even that is
    // not written.
    EXPECT_EQ(LoadStringExW(self, 100, kEnglishUS, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    buffer[0] = u'#';
    EXPECT_EQ(LoadStringExW(self, 100, kEnglishUS, buffer, 0), 0);
    EXPECT_EQ(buffer[0], u'#');
}

TEST(LoadString, UnknownIdGivesZero) {
    WCHAR buffer[8] = u"keep";
    EXPECT_EQ(LoadStringExW(win32::GetImageInstance(), 999, kEnglishUS, buffer, 8), 0);
    EXPECT_EQ(LoadStringExW(win32::GetImageInstance(), 999, kEnglishUS, nullptr, 0), 0);
    EXPECT_EQ(LoadStringExW(win32::GetImageInstance(), 0x10064, kEnglishUS, nullptr, 0), 0)
        << "ids are 16 bits; 0x10064 must not alias 100";
}

TEST(LoadString, PlainLoadStringUsesEnglish) {
    WCHAR buffer[16];
    // Must stop the test on failure, because the next line reads the buffer up to its terminator.
    ASSERT_EQ(LoadStringW(nullptr, 100, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"Hello");
}

TEST(ResourceIds, IntegerResourcesAreRecognised) {
    // An id is carried in the pointer value itself, which then fits in 16 bits; a real string's
    // address does not.
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEW(8016)));
    EXPECT_TRUE(IS_INTRESOURCE(RT_STRING));
    EXPECT_FALSE(IS_INTRESOURCE(u"PNG"));
    EXPECT_EQ(MAKEINTRESOURCEW(0x18010), MAKEINTRESOURCEW(0x8010)) << "only the low word counts";
}

}  // namespace
