/*
 * Exercises Wexel's translated strings, its UI file reader, the folder it looks in and two
 * settings it takes from the environment. The fixture points the UI folder at an empty temporary
 * one, so a lookup reaches the built-in resources unless a test has written a file there first.
 * Most string tests go through Load, which picks a language, loads one context's table and hands
 * back its greeting. Language, tables and environment belong to the whole process, so tests must
 * set what they rely on and put it back.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scoped_env.h"
#include "temp_dir.h"
#include "wexel/wexel.h"
#include "win32/windows.h"
#include "winsys/winsys.h"

namespace {

// The context also names a folder under the UI folder, so files the tests write must start with
// "WexelTest/" to be found.
const std::u16string kContext = u"WexelTest";

class WexelTest : public testing::Test {
protected:
    void SetUp() override {
        uiDir.Set(ui.str());  // an empty folder: everything comes from resources
        Wexel::SetCurrentLanguage(u"en_US", false);
    }
    // The language outlives the fixture, so it is put back for tests that come later in the same
    // process.
    void TearDown() override { Wexel::SetCurrentLanguage(u"en_US", false); }

    // Passing false only records the language; the table changes with the explicit LoadStrings.
    // "<default>" comes back if the key is absent, which keeps a missing greeting apart from an
    // empty one.
    std::u16string Load(const std::u16string& language) {
        Wexel::SetCurrentLanguage(language, false);
        EXPECT_TRUE(Wexel::Translator::GetInstance().LoadStrings(kContext)) << win32::ToUtf8(language);
        return Wexel::TrString(kContext, u"GREETING", u"<default>");
    }

    ScopedEnv uiDir{"WEXEL_UI_DIR"};
    TempDir ui;
};

TEST_F(WexelTest, LanguageFallsBackToItsLanguageThenToEnglish) {
    struct Case {
        std::u16string language;
        std::u16string greeting;
    };
    const Case cases[] = {
        {u"de_CH", u"Grüezi"},                                                 // full name
        {u"de_DE", u"Hallo"},                                                  // language part
        {u"de", u"Hallo"},     {u"en_US", u"Hello"},    {u"ja_JP", u"Hello"},  // no translation: English, not blank
        {u"", u"Hello"},       {u"../../de", u"Hello"},                        // never used as a path
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.language), c.greeting) << win32::ToUtf8(c.language);
}

TEST_F(WexelTest, MissingKeysAndContextsGiveTheDefault) {
    Load(u"en_US");
    EXPECT_EQ(Wexel::TrString(kContext, u"NO_SUCH_KEY", u"Fallback"), u"Fallback");
    // This context was not loaded, unlike the next one, whose load is tried and fails. Both must
    // end in the caller's default.
    EXPECT_EQ(Wexel::TrString(u"NeverLoaded", u"GREETING", u"Fallback"), u"Fallback");
    EXPECT_FALSE(Wexel::Translator::GetInstance().LoadStrings(u"NoSuchContext"));
    EXPECT_EQ(Wexel::TrString(u"NoSuchContext", u"GREETING", u"Fallback"), u"Fallback");
}

TEST_F(WexelTest, FileFormatEscapesAndMalformedLines) {
    Load(u"en_US");
    // The C++ literal holds a real line feed, a real tab and one backslash, so the escapes in the
    // file must already be decoded.
    EXPECT_EQ(Wexel::TrString(kContext, u"MULTI", u""), u"one\ntwo\tthree \\ four");
    EXPECT_EQ(Wexel::TrString(kContext, u"AFTER", u""), u"still loaded after bad lines");
    EXPECT_EQ(Wexel::TrString(kContext, u"BAD", u"<default>"), u"<default>");
    EXPECT_EQ(Wexel::TrString(kContext, u"this line has no tab and is skipped", u"<default>"), u"<default>");
    Load(u"de_CH");
    // A carriage return left on the line would make the value "Grüezi\r" and fail the comparison.
    EXPECT_EQ(Wexel::TrString(kContext, u"GREETING", u""), u"Grüezi") << "CRLF line ends";
}

TEST_F(WexelTest, LoadingAgainReplacesTheContextsTableAndEnglishFillsGaps) {
    Load(u"de_CH");
    EXPECT_EQ(Wexel::TrString(kContext, u"OK", u"<default>"), u"OK") << "Swiss German has no OK: English";
    Load(u"en_US");
    EXPECT_EQ(Wexel::TrString(kContext, u"GREETING", u"<default>"), u"Hello") << "no leftovers";
}

TEST_F(WexelTest, ChangingLanguageReloadsOnlyWhenAsked) {
    Load(u"en_US");
    Wexel::SetCurrentLanguage(u"de_DE", false);
    EXPECT_EQ(Wexel::GetCurrentLanguage(), u"de_DE");
    EXPECT_EQ(Wexel::TrString(kContext, u"GREETING", u""), u"Hello");
    // The language is already de_DE here, so passing true must reload even when the name does not
    // change.
    Wexel::SetCurrentLanguage(u"de_DE", true);
    EXPECT_EQ(Wexel::TrString(kContext, u"GREETING", u""), u"Hallo");
}

TEST_F(WexelTest, FileOnDiskOverridesTheResource) {
    // ja_JP has no table of its own and falls back to English, so this also shows that the
    // fallback looks on disk first.
    ui.Write("WexelTest/translations/en.tr", "GREETING\tFrom disk\n");
    EXPECT_EQ(Load(u"ja_JP"), u"From disk");

    std::string bytes;
    // The context folder now exists on disk but has no dialog file, so the override is decided
    // file by file, not folder by folder.
    ASSERT_TRUE(Wexel::ReadUiFile(kContext, u"Dialog.ui.kz", bytes));
    EXPECT_EQ(bytes, "<dialog from=\"resource\"/>\n");
    ui.Write("WexelTest/Dialog.ui.kz", "<dialog from=\"disk\"/>");
    ASSERT_TRUE(Wexel::ReadUiFile(kContext, u"Dialog.ui.kz", bytes));
    EXPECT_EQ(bytes, "<dialog from=\"disk\"/>");
}

TEST_F(WexelTest, ReadUiFileByFullPath) {
    std::string bytes;
    const std::u16string dir = Wexel::GetUiDirPath(kContext);
    // Nothing is on disk here, so a full path under the UI folder must be mapped back to its
    // resource, with either kind of slash.
    ASSERT_TRUE(Wexel::ReadUiFile(dir + u"translations\\de.tr", bytes));
    EXPECT_EQ(bytes, "GREETING\tHallo\n");
    EXPECT_FALSE(Wexel::ReadUiFile(dir + u"translations/xx.tr", bytes));
    EXPECT_FALSE(Wexel::ReadUiFile(u"/elsewhere/WexelTest/Dialog.ui.kz", bytes)) << "not under the UI folder";
}

TEST_F(WexelTest, PathsThatLeaveTheContextFolderAreRefused) {
    // These targets really exist, so the refusals below cannot be explained by a missing file.
    ui.Write("secret.txt", "secret");
    ui.Write("Other/file.txt", "other");
    ui.Write("WexelTest/ok.txt", "ok");
    std::string bytes;
    ASSERT_TRUE(Wexel::ReadUiFile(kContext, u"./ok.txt", bytes));
    EXPECT_EQ(bytes, "ok");

    // "sub/../../secret.txt" climbs from sub to the context folder and then to the UI folder,
    // where secret.txt lies. The empty name and "." stand for the folder itself, not a file.
    for (const char16_t* relative : {u"../secret.txt", u"..\\secret.txt", u"../Other/file.txt", u"sub/../../secret.txt",
                                     u"/etc/passwd", u"", u"."}) {
        EXPECT_FALSE(Wexel::ReadUiFile(kContext, relative, bytes)) << win32::ToUtf8(relative);
    }
    EXPECT_FALSE(Wexel::ReadUiFile(u"..", u"secret.txt", bytes));
    EXPECT_FALSE(Wexel::ReadUiFile(u"", u"secret.txt", bytes));
    EXPECT_FALSE(Wexel::ReadUiFile(Wexel::GetUiDirPath(kContext) + u"../secret.txt", bytes));
    EXPECT_FALSE(Wexel::ReadUiFile(Wexel::GetUiDirPath(u"..") + u"secret.txt", bytes));
}

TEST(UiDirPath, FromTheEnvironmentOrBesideTheLibrary) {
    ScopedEnv uiDir("WEXEL_UI_DIR");
    uiDir.Set("/opt/ui/");
    EXPECT_EQ(Wexel::GetUiDirPath(u"Annotix"), u"/opt/ui/Annotix/");
    uiDir.Set("/opt/ui");
    EXPECT_EQ(Wexel::GetUiDirPath(u"Annotix"), u"/opt/ui/Annotix/");

    uiDir.Unset();
    Dl_info info;
    // Asks the loader which file holds the function; it must be the shared library, not the test
    // program.
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&Wexel::GetUiDirPath), &info));
    const std::string library = std::filesystem::canonical(info.dli_fname).string();
    EXPECT_NE(library.find("libwexel.so"), std::string::npos) << library;
    const std::string folder = library.substr(0, library.find_last_of('/'));
    EXPECT_EQ(win32::ToUtf8(Wexel::GetUiDirPath(u"Annotix")), folder + "/ui/Annotix/");
}

TEST(WexelUtils, ScaleFactorFromTheEnvironment) {
    ScopedEnv scale("WEXEL_SCALE_FACTOR");
    scale.Unset();
    EXPECT_EQ(Wexel::WexelUtils::GetScaleFactor(), 1.0);
    struct Case {
        const char* value;
        double expected;
    };
    // The whole value must be a finite number above zero: "1.5x" is refused rather than read as
    // 1.5.
    for (const Case& c : {Case{"1.5", 1.5}, Case{"2", 2.0}, Case{"0.75", 0.75}, Case{"0", 1.0}, Case{"-2", 1.0},
                          Case{"abc", 1.0}, Case{"1.5x", 1.0}, Case{"", 1.0}, Case{"inf", 1.0}, Case{"nan", 1.0}}) {
        scale.Set(c.value);
        EXPECT_EQ(Wexel::WexelUtils::GetScaleFactor(), c.expected) << "'" << c.value << "'";
    }
    // A desktop scaled twice: its scale, unless a valid setting says otherwise.
    winsys::SetDisplayScale(2);
    scale.Unset();
    EXPECT_EQ(Wexel::WexelUtils::GetScaleFactor(), 2.0);
    scale.Set("1.5");
    EXPECT_EQ(Wexel::WexelUtils::GetScaleFactor(), 1.5);
    scale.Set("abc");
    EXPECT_EQ(Wexel::WexelUtils::GetScaleFactor(), 2.0);
    // The display scale is shared state; left at 2, it would change what later tests see.
    winsys::SetDisplayScale(1);
}

// The match is exact, so "11" and "true" count as off.
TEST(WexelUtils, HighContrastOnlyForOne) {
    ScopedEnv contrast("WEXEL_HIGH_CONTRAST");
    contrast.Unset();
    EXPECT_FALSE(Wexel::WexelUtils::IsSystemHighContrastMode());
    contrast.Set("1");
    EXPECT_TRUE(Wexel::WexelUtils::IsSystemHighContrastMode());
    for (const char* value : {"0", "true", "yes", "", "11"}) {
        contrast.Set(value);
        EXPECT_FALSE(Wexel::WexelUtils::IsSystemHighContrastMode()) << value;
    }
}

}  // namespace
