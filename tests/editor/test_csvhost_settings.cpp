// The settings files: what the module stores comes back, in this run and
// the next, and the file on disk is never left half written or damaged.
#include <algorithm>
#include <sys/stat.h>

#include "app/settings_store.h"
#include "editor_test.h"

namespace editor_test {
namespace {

// Checks the two settings stores, one for profile values and one for preferences, through host
// operations and through the files they write. A test usually stores values, calls `UseConfig` on
// the same folder to stand for a new run, and reads them back. Some tests also write the file
// directly, as a damaged file or as another process would, and expect the store to take in what it
// finds.
class SettingsTest : public HostTest {
protected:
    // Takes the place of the base class's set-up, since `UseConfig` resets the host itself. The
    // folder does not exist yet; the first write has to make it.
    void SetUp() override { UseConfig(scratch_.Path() / "config" / "annotix"); }

    // Resets the host even when the folder is unchanged. That is what drops the values held in
    // memory and forces a read from disk.
    void UseConfig(const std::filesystem::path& dir) {
        editor::HostOptions options;
        options.configDir = dir;
        ResetHost(options);
    }
    std::filesystem::path ConfigDir() const { return App().Options().configDir; }
    std::filesystem::path SettingsPath() const { return ConfigDir() / "settings.ini"; }

    std::u16string GetString(const char* section, const char* key, const char16_t* fallback) const {
        WStr out = nullptr;
        HOST(ProfileGetString)(section, key, &out, fallback);
        return TakeText(out);
    }
};

TEST_F(SettingsTest, ValuesSurviveTheNextRun) {
    // Mixes line breaks, a backslash, non-ASCII text and the characters that structure the file,
    // all of which must come back unchanged from a single line.
    const std::u16string text = u"line one\nline two\r\\ tab\t \u00e9\u4e2d \"q\" =;[]#";
    HOST(ProfileSetInt)("Annotix\\CSV", "CommentSort", -3);
    HOST(ProfileSetString)("Annotix\\CSV", "ExportItems", text.c_str());
    HOST(ProfileSetString)("Annotix\\CSV", "odd=key;[#", u"x");
    HOST(ProfileSetString)("Annotix\\CSV", "Empty", u"");
    HOST(AppSetPrefInt)("Annotix\\Summary", "Lines", 7);

    // The folder was made for the user alone; one line per entry.
    struct stat st {};
    ASSERT_EQ(::stat(ConfigDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string bytes = ReadFile(SettingsPath());
    // One backslash in the section name is written as two, since the backslash starts an escape in
    // the file. The C++ literal doubles each of them again.
    EXPECT_NE(bytes.find("[Annotix\\\\CSV]\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("CommentSort=-3\n"), std::string::npos) << bytes;

    UseConfig(ConfigDir());  // a new run reads the files afresh
    EXPECT_EQ(HOST(ProfileGetInt)("Annotix\\CSV", "CommentSort", 9), -3);
    EXPECT_EQ(GetString("Annotix\\CSV", "ExportItems", u"fallback"), text);
    EXPECT_EQ(GetString("Annotix\\CSV", "odd=key;[#", u"fallback"), u"x");
    // A stored empty string is a value, so the fallback is not used.
    EXPECT_EQ(GetString("Annotix\\CSV", "Empty", u"fallback"), u"");
    EXPECT_EQ(HOST(AppGetPrefInt)("Annotix\\Summary", "Lines"), 7);
    EXPECT_GT(HOST(AppPrefSectionExists)("Annotix\\Summary"), 0);

    // Names are compared exactly: the backslash belongs to the section.
    struct Miss {
        const char* section;
        const char* key;
    };
    for (const Miss& m :
         {Miss{"Annotix/CSV", "CommentSort"}, Miss{"annotix\\csv", "CommentSort"}, Miss{"Annotix", "CommentSort"},
          Miss{"CSV", "CommentSort"}, Miss{"Annotix\\CSV", "commentsort"}, Miss{"Annotix\\CSV", "CommentSort "}}) {
        EXPECT_EQ(HOST(ProfileGetInt)(m.section, m.key, 42), 42) << m.section << " " << m.key;
        EXPECT_EQ(GetString(m.section, m.key, u"fb"), u"fb") << m.section << " " << m.key;
    }
    // Profile settings and preferences are separate stores.
    EXPECT_EQ(HOST(AppPrefSectionExists)("Annotix\\CSV"), 0);
    // Preferences have no fallback argument, so a missing one reads as 0 and cannot be told from a
    // stored 0 by this call.
    EXPECT_EQ(HOST(AppGetPrefInt)("Annotix\\CSV", "CommentSort"), 0);
    EXPECT_EQ(HOST(ProfileGetInt)("Annotix\\Summary", "Lines", 5), 5);
}

TEST_F(SettingsTest, IntegersAreReadStrictly) {
    struct Case {
        const char16_t* stored;
        int32_t expected;
    };
    // The text has to be a whole decimal number with at most one sign. Values outside 32 bits are
    // not clamped: 2147483647 is read, while 2147483648 gives the fallback of 99.
    const Case cases[] = {
        {u"12", 12},         {u"-7", -7},          {u"+4", 4},     {u"2147483647", 2147483647},
        {u"2147483648", 99}, {u"-2147483649", 99}, {u"12abc", 99}, {u" 12", 99},
        {u"", 99},           {u"1.5", 99},         {u"+-1", 99},   {u"0x10", 99},
    };
    for (const Case& c : cases) {
        HOST(ProfileSetString)("S", "K", c.stored);
        // Reports the position in the table by subtracting pointers, which works because `c` is a
        // reference into the array and not a copy.
        EXPECT_EQ(HOST(ProfileGetInt)("S", "K", 99), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(SettingsTest, ADamagedLineIsSkippedAndTheRestOfTheFileKept) {
    const std::string damaged[] = {
        "key=before any section\n",
        "[S]\nno equals sign\n",
        "[S]\nK=bad escape \\q\n",
        "[S]\nK=cut escape \\x4\n",
        "[S\nK=1\n",  // its entries have no section to go to
        "[S]\nK=\xff\xfe not UTF-8\n",
        std::string("[S]\nK=a\0b\n", 10),
    };
    for (const std::string& bytes : damaged) {
        std::filesystem::create_directories(ConfigDir());
        // The damage sits between two good sections, so the checks show that reading neither gave
        // up at it nor lost what came before.
        WriteFile(SettingsPath(), "[Before]\nY=4\n" + bytes + "[Other]\nX=1\n");
        UseConfig(ConfigDir());
        EXPECT_EQ(HOST(ProfileGetInt)("S", "K", 5), 5) << bytes;
        EXPECT_EQ(HOST(ProfileGetInt)("Before", "Y", 5), 4) << bytes;
        EXPECT_EQ(HOST(ProfileGetInt)("Other", "X", 5), 1) << bytes;

        // A write keeps every entry that was read.
        HOST(ProfileSetInt)("S", "New", 3);
        // Reads the file again, so the checks below see what the write put on disk and not what
        // was in memory.
        UseConfig(ConfigDir());
        EXPECT_EQ(HOST(ProfileGetInt)("S", "New", 0), 3) << bytes;
        EXPECT_EQ(HOST(ProfileGetInt)("Before", "Y", 5), 4) << bytes;
        EXPECT_EQ(HOST(ProfileGetInt)("Other", "X", 5), 1) << bytes;
    }
}

TEST_F(SettingsTest, WritesAreAtomicAndChangesOnDiskAreSeen) {
    HOST(ProfileSetInt)("A", "one", 1);
    HOST(ProfileSetInt)("A", "two", 2);
    HOST(AppSetPrefInt)("P", "x", 1);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ConfigDir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly these two names: a temporary file left behind by a write would show up here. They
    // are sorted first because a directory is listed in no fixed order.
    EXPECT_EQ(names, (std::vector<std::string>{"preferences.ini", "settings.ini"}));
    struct stat st {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another process replacing the file is noticed without a restart.
    WriteFile(SettingsPath(), "[A]\none=10\n");
    EXPECT_EQ(HOST(ProfileGetInt)("A", "one", 0), 10);
    // The new file replaces what was known, so an entry missing from it is gone, even though this
    // run stored it.
    EXPECT_EQ(HOST(ProfileGetInt)("A", "two", 0), 0);
}

TEST_F(SettingsTest, ABatchWritesEachChangedFileOnceWhenTheOutermostCloses) {
    HOST(ProfileSetInt)("A", "kept", 1);
    // The counts are taken as a starting point, since writes made before the batch are already in
    // them.
    const std::size_t preferenceWrites = editor::Preferences().Writes();
    const std::size_t settingWrites = editor::ProfileSettings().Writes();
    {
        const editor::SettingsBatch outer;
        {
            const editor::SettingsBatch inner;
            for (int i = 0; i < 9; ++i) HOST(AppSetPrefInt)("P", ("k" + std::to_string(i)).c_str(), i);
        }
        // The inner batch has closed by now and nothing is on disk, as only the outermost one
        // writes. The values can be read already all the same.
        EXPECT_FALSE(std::filesystem::exists(ConfigDir() / "preferences.ini"));
        EXPECT_EQ(HOST(AppGetPrefInt)("P", "k8"), 8);
        HOST(ProfileSetInt)("A", "mine", 3);
        // Another run writes the file before the batch closes: both changes stay.
        WriteFile(SettingsPath(), "[A]\nkept=1\nother=2\n");
    }
    // Nine changes to the preferences make one write.
    EXPECT_EQ(editor::Preferences().Writes() - preferenceWrites, 1u);
    EXPECT_EQ(editor::ProfileSettings().Writes() - settingWrites, 1u);
    UseConfig(ConfigDir());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(HOST(AppGetPrefInt)("P", ("k" + std::to_string(i)).c_str()), i);
    // The value from the other run survives because the pending change is merged into the file as
    // it is at closing time, not written over it from memory.
    EXPECT_EQ(HOST(ProfileGetInt)("A", "other", 0), 2);
    EXPECT_EQ(HOST(ProfileGetInt)("A", "mine", 0), 3);
}

TEST_F(SettingsTest, AnUnwritableFolderKeepsValuesForTheRun) {
    const auto blocked = scratch_.Path() / "file-not-folder";
    // Read before `UseConfig` below, which changes the folder this returns.
    const auto usable = ConfigDir();
    WriteFile(blocked, "x");
    // A regular file stands where a folder is needed, so creating one below it fails whatever the
    // user's permissions are.
    UseConfig(blocked / "annotix");
    HOST(ProfileSetInt)("A", "one", 1);
    EXPECT_EQ(HOST(ProfileGetInt)("A", "one", 0), 1);
    EXPECT_EQ(ReadFile(blocked), "x");
    // The failure is told, for the command line to say so.
    EXPECT_EQ(editor::ProfileSettings().WriteFailure(), "cannot write: Not a directory");
    UseConfig(usable);
    HOST(ProfileSetInt)("A", "one", 1);
    // A write that succeeds leaves no failure message behind.
    EXPECT_EQ(editor::ProfileSettings().WriteFailure(), "");
}

}  // namespace
}  // namespace editor_test
