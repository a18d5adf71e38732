// The registry under HKEY_CURRENT_USER: what is stored comes back from the
// file, as another binary or the next run reads it, and a file that cannot
// be trusted reads as first use.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "win32/config_folder.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts it back.
class EnvVar {
public:
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // no longer hold after setenv. A null value clears the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvVar() { Set(old_ ? old_->c_str() : nullptr); }
    // Can be called again during a test; the destructor still restores the value found at
    // construction.
    void Set(const char* value) {
        if (value) ::setenv(name_, value, 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object.
    const char* name_;
    // Empty means the variable was not set, which the destructor restores by clearing it, unlike a
    // variable that was set to an empty text.
    std::optional<std::string> old_;
};

// Gives each test a registry of its own by pointing the config folder variable into a fresh
// temporary folder, so no test touches the user's settings. The helpers report registry calls as
// plain values that a test can compare.
class RegistryTest : public testing::Test {
protected:
    // The "config" folder is only named here, not created; making it is left to the first write.
    RegistryTest() : folder_(win32::kConfigFolderVariable, (dir.path() / "config").c_str()) {}

    fs::path File() const { return dir.path() / "config" / "registry.ini"; }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the handle may be null. The caller closes the handle.
    HKEY Create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                  disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // The bytes go in exactly as given, without an added terminator; an empty string stores a
    // value of size 0.
    static LSTATUS Set(HKEY key, const char16_t* name, DWORD type, const std::string& bytes) {
        return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
    }

    // The value as a fresh open of the key finds it; nothing when it is not there.
    static std::optional<std::string> Read(const char16_t* path, const char16_t* name, DWORD* type = nullptr) {
        // Opening the key anew each time, rather than using a test's own handle, makes the lookup
        // go by path. A key that cannot be opened and a value that is not there both give nullopt.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
        DWORD size = 0;
        std::optional<std::string> result;
        // The first query passes no buffer and only asks for the size; the second one fetches the
        // data into a buffer of that size.
        if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            std::string bytes(size, '\0');
            if (RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
                ERROR_SUCCESS)
                result = bytes.substr(0, size);
        }
        RegCloseKey(key);
        return result;
    }

    // Must be declared before folder_: members are built in this order, and folder_ needs the
    // path. Destruction runs backwards, so the variable is restored before the folder object goes.
    TempDir dir;
    EnvVar folder_;
};

// Builds count 32-bit numbers, counting up from first, each with its lowest byte first. For
// 0x00FFFF00 the bytes are 00 FF FF 00, and for the next number 01 FF FF 00.
std::string Colours(uint32_t first, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = first + static_cast<uint32_t>(i);
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((c >> (8 * b)) & 0xFF);
    }
    return bytes;
}

TEST_F(RegistryTest, ValuesComeBackFromTheFile) {
    DWORD disposition = 0;
    HKEY key = Create(u"Software\\Annotix\\Editor\\GlobalData", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // 16 numbers of 4 bytes make 64 bytes, zeros among them, so data cut off at a zero byte would
    // be noticed.
    const std::string colours = Colours(0x00FFFF00, 16);
    const DWORD dword = 0x12345678;
    const char16_t text[] = u"grün";
    EXPECT_EQ(Set(key, u"ColorPanelCusSave", REG_BINARY, colours), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_SUCCESS);
    // A null name addresses the key's default value. sizeof takes in the terminator: five UTF-16
    // units, 10 bytes.
    EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    EXPECT_EQ(Set(key, u"Empty", REG_BINARY, ""), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Written for the user alone, the data in hex.
    struct stat st {};
    // The folder was made by the registry code and not by the test, so its mode is checked along
    // with the file's.
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(File().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string file = ReadWholeFile(File());
    EXPECT_NE(file.find("[Software\\Annotix\\Editor\\GlobalData]\n"), std::string::npos) << file;
    // The number before the colon is the value type, 3 for REG_BINARY, followed by the bytes in
    // hex: the first two colours are 00FFFF00 and 01FFFF00.
    EXPECT_NE(file.find("ColorPanelCusSave=3:00FFFF0001FFFF00"), std::string::npos) << file;
    // Type 4 is REG_DWORD, and 0x12345678 is stored with its lowest byte first, as 78 56 34 12.
    EXPECT_NE(file.find("Count=4:78563412\n"), std::string::npos) << file;

    // Another process (or the next run) reads the same file.
    const fs::path copy = dir.path() / "next-run";
    // A copy in a different folder makes the reads below depend on the file's content. The
    // variable is set directly here; the fixture still restores it at the end.
    fs::create_directories(copy);
    fs::copy_file(File(), copy / "registry.ini");
    ::setenv(win32::kConfigFolderVariable, copy.c_str(), 1);

    // Key paths and value names ignore case, as on Windows.
    DWORD type = 0;
    EXPECT_EQ(Read(u"SOFTWARE\\annotix\\EDITOR\\globaldata", u"colorpanelcussave", &type), colours);
    EXPECT_EQ(type, REG_BINARY);
    // A single backslash at the end of a key path is accepted. The length 4 is passed so that the
    // comparison covers exactly the four bytes.
    EXPECT_EQ(Read(u"Software\\Annotix\\Editor\\GlobalData\\", u"COUNT", &type), std::string("\x78\x56\x34\x12", 4));
    EXPECT_EQ(type, REG_DWORD);
    // The value was stored under a null name and is read here under an empty one; both mean the
    // default value.
    EXPECT_EQ(Read(u"Software\\Annotix\\Editor\\GlobalData", u"", &type),
              std::string(reinterpret_cast<const char*>(text), sizeof text));
    EXPECT_EQ(type, REG_SZ);
    // An empty value is found and has no bytes, which differs from nullopt for a value that does
    // not exist.
    EXPECT_EQ(Read(u"Software\\Annotix\\Editor\\GlobalData", u"Empty"), "");
    // The keys on the way exist too; reopening an existing key says so.
    HKEY parent = nullptr;
    // Only the full path was created, so this shows that the keys above it can be opened. The next
    // open starts from this handle instead of the root.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\annotix", 0, KEY_READ, &parent), ERROR_SUCCESS);
    HKEY child = nullptr;
    EXPECT_EQ(RegOpenKeyExW(parent, u"Editor\\GlobalData", 0, KEY_READ, &child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(Create(u"Software\\ANNOTIX\\Editor\\GlobalData", KEY_READ, &disposition)), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, QueryingTheSizeFirstThenTheData) {
    HKEY key = Create(u"K");
    ASSERT_EQ(Set(key, u"V", REG_BINARY, Colours(1, 16)), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(type, REG_BINARY);
    // 60 bytes are too few for 64. The 0xAA filling shows whether any part of the data was written
    // before the call gave up.
    std::vector<BYTE> small(60, 0xAA);
    size = 60;
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, small.data(), &size), ERROR_MORE_DATA);
    // On ERROR_MORE_DATA the size becomes the one needed, so the caller can try again with a
    // larger buffer.
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(small, std::vector<BYTE>(60, 0xAA));  // nothing copied
    std::vector<BYTE> big(80, 0);
    // The size goes in as the room available and comes back as the bytes used: 80 becomes 64.
    size = 80;
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, big.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(std::memcmp(big.data(), Colours(1, 16).data(), 64), 0);
    // With a buffer but no size the call cannot know how much room there is, so it is refused.
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, big.data(), nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ErrorsAsWindowsGivesThem) {
    HKEY writable = Create(u"Keys\\Here");
    HKEY readOnly = nullptr, writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Keys\\Here", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Keys\\Here", 0, KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
    // The handle value is kept after closing, to show that later calls recognize it as no longer
    // valid.
    HKEY closed = Create(u"Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    const DWORD one = 1;
    const BYTE* data = reinterpret_cast<const BYTE*>(&one);
    // Starts as a non-null marker that is not a real handle; otherwise the null check after the
    // table could pass without any call having written to it.
    HKEY out = reinterpret_cast<HKEY>(1);
    DWORD size = 4;

    struct Case {
        const char* what;
        LSTATUS got;
        LSTATUS expected;
    };
    // The calls run while the array is being filled, from top to bottom, and share out and size.
    // The order matters: both attempts to set V are refused, so the later rows can expect V not to
    // exist.
    const Case cases[] = {
        {"missing key", RegOpenKeyExW(HKEY_CURRENT_USER, u"Keys\\Nowhere", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND},
        {"other root, open", RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Keys\\Here", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND},
        {"other root, create",
         RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Keys", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
         ERROR_ACCESS_DENIED},
        {"other root, set", RegSetValueExW(HKEY_USERS, u"V", 0, REG_DWORD, data, 4), ERROR_ACCESS_DENIED},
        {"set through a read handle", RegSetValueExW(readOnly, u"V", 0, REG_DWORD, data, 4), ERROR_ACCESS_DENIED},
        {"delete through a read handle", RegDeleteValueW(readOnly, u"V"), ERROR_ACCESS_DENIED},
        {"create below a read handle",
         RegCreateKeyExW(readOnly, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr), ERROR_ACCESS_DENIED},
        {"query through a write-only handle", RegQueryValueExW(writeOnly, u"V", nullptr, nullptr, nullptr, &size),
         ERROR_ACCESS_DENIED},
        {"missing value", RegQueryValueExW(readOnly, u"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND},
        {"delete a missing value", RegDeleteValueW(writable, u"V"), ERROR_FILE_NOT_FOUND},
        {"closed handle", RegQueryValueExW(closed, u"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE},
        {"close twice", RegCloseKey(closed), ERROR_INVALID_HANDLE},
        {"leading backslash", RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Keys", 0, KEY_READ, &out), ERROR_BAD_PATHNAME},
        {"empty component", RegOpenKeyExW(HKEY_CURRENT_USER, u"Keys\\\\Here", 0, KEY_READ, &out), ERROR_BAD_PATHNAME},
        {"volatile key",
         RegCreateKeyExW(HKEY_CURRENT_USER, u"V", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &out,
                         nullptr),
         ERROR_INVALID_PARAMETER},
        {"data without a size", RegSetValueExW(writable, u"V", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER},
        {"closing a predefined root", RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(out, nullptr);  // a failed open leaves no handle behind
    // The root stays usable after being "closed".
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Keys", 0, KEY_READ, &out), ERROR_SUCCESS);
    // out holds a real handle again from the open just above. A handle that a refused call had
    // damaged would fail to close here.
    for (HKEY k : {out, writable, readOnly, writeOnly}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DeletingAValue) {
    HKEY key = Create(u"K");
    ASSERT_EQ(Set(key, u"A", REG_BINARY, "a"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"B", REG_BINARY, "b"), ERROR_SUCCESS);
    // The value was stored as "A" and is deleted as "a", so deleting ignores case as well.
    EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(Read(u"K", u"A"), std::nullopt);
    EXPECT_EQ(Read(u"K", u"B"), "b");
    // Looks at the file itself, so the value must be gone there and not only hidden from queries.
    // The data is in hex and cannot contain "A=" by chance.
    EXPECT_EQ(ReadWholeFile(File()).find("A="), std::string::npos);
}

TEST_F(RegistryTest, NamesThatLookLikeTheFilesSyntaxComeBack) {
    // Each name has something that could break a line-based file: the "=" separator, a key header,
    // comment signs, the "%" of escapes, a line break, a tab or letters outside ASCII.
    const std::u16string names[] = {u"a=b",  u"[x]",         u";comment",     u"#hash",    u"@",
                                    u"100%", u"line\nbreak", u"\u4e2d\u6587", u"tab\there"};
    // Two key names, of which the first contains "]" and the second is literally "%20". Were "%"
    // not escaped on writing, the second would come back as a space.
    HKEY key = Create(u"Odd]Key [\u00e9]\\%20");
    // Each value holds its own name as data, so two names mixed up by the escaping would show as
    // the wrong content.
    for (const std::u16string& name : names)
        ASSERT_EQ(Set(key, name.c_str(), REG_BINARY, win32::ToUtf8(name)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"", REG_BINARY, "default"), ERROR_SUCCESS);
    RegCloseKey(key);
    for (const std::u16string& name : names)
        EXPECT_EQ(Read(u"odd]key [\u00e9]\\%20", name.c_str()), win32::ToUtf8(name)) << win32::ToUtf8(name);
    // The key path here and the one in the loop above differ only in case, and the null name finds
    // what was stored under the empty one.
    EXPECT_EQ(Read(u"Odd]Key [\u00e9]\\%20", nullptr), "default");
}

TEST_F(RegistryTest, ADamagedLineIsSkippedAndTheRestOfTheFileKept) {
    // Each entry is put between two sound keys. The last one needs its length of 11 given, since
    // it contains a zero byte at which an ordinary literal would end.
    const std::string damaged[] = {
        "V=3:00\n",                 // a value before any key
        "[K]\nV=3:ABC\n",           // odd number of hex digits
        "[K]\nV=3:zz\n",            // no hex
        "[K]\nV=x:00\n",            // no type
        "[K]\nV=99999999999:00\n",  // type out of range
        "[K]\nV 3:00\n",            // no "="
        "[K]\nV=300\n",             // no ":"
        "[K\nV=3:00\n",             // key line not closed: its values have no key
        "[K\\\\L]\nV=3:00\n",       // empty component
        "[K]\n%4=3:00\n",           // escape cut short
        "[K]\n\xff\xfe=3:00\n",     // no UTF-8
        std::string("[K]\nV=3:0\0\n", 11),
    };
    for (const std::string& bytes : damaged) {
        fs::create_directories(File().parent_path());
        // The stream is a temporary, so it is closed and its bytes are in the file by the end of
        // this statement, before the first read.
        std::ofstream(File(), std::ios::binary) << "[Before]\nY=3:02\n" << bytes << "[Other]\nX=3:01\n";
        EXPECT_EQ(Read(u"K", u"V"), std::nullopt) << bytes;
        EXPECT_EQ(Read(u"Before", u"Y"), "\x02") << bytes;
        EXPECT_EQ(Read(u"Other", u"X"), "\x01") << bytes;

        // Storing a value writes the file again, so entries after the damaged line would be lost
        // for good if reading had stopped there.
        HKEY key = Create(u"New");
        EXPECT_EQ(Set(key, u"V", REG_BINARY, "\x01"), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(Read(u"New", u"V"), "\x01");
        EXPECT_EQ(Read(u"Other", u"X"), "\x01") << bytes;  // the write kept it
        EXPECT_NE(ReadWholeFile(File()).find("[Other]"), std::string::npos) << bytes;
    }
    // Comments, blank lines, CR LF and keys whose parents are left out are fine.
    std::ofstream(File(), std::ios::binary) << "; note\r\n\r\n[A\\B]\r\nv=4:01000000\r\n";
    // The type 4 data 01000000 gives the bytes 01 00 00 00. The length is passed because the
    // literal would otherwise end at its first zero.
    EXPECT_EQ(Read(u"A\\B", u"V"), std::string("\x01\0\0\0", 4));
    HKEY parent = nullptr;
    // The file has only a line for A\B, yet A has to exist as a key of its own.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A", 0, KEY_READ, &parent), ERROR_SUCCESS);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, ChangesOnDiskAreSeenAndFailedWritesStoreNothing) {
    HKEY key = Create(u"K");
    ASSERT_EQ(Set(key, u"V", REG_BINARY, "old"), ERROR_SUCCESS);
    // Another binary's copy of the registry code replaces the file.
    std::ofstream(dir.path() / "other.ini", std::ios::binary) << "[K]\nV=3:6E6577\n";
    // The rename puts a different file under the same name while key is still open. 6E6577 is
    // "new" in hex, so the read must go to the disk and not return the remembered "old".
    fs::rename(dir.path() / "other.ini", File());
    EXPECT_EQ(Read(u"K", u"V"), "new");

    // A folder that cannot be made: the error comes back and nothing counts
    // as stored that is not in a file.
    const fs::path blocked = dir.Write("not-a-folder", "x");
    ::setenv(win32::kConfigFolderVariable, (blocked / "config").c_str(), 1);
    // The folder would have to be made below "not-a-folder", which is a regular file, so creating
    // it must fail whatever rights the test has.
    HKEY other = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
              ERROR_PATH_NOT_FOUND);
    // key was opened while the first folder was in use. Writes through it go to the folder named
    // now, so this one fails too.
    EXPECT_EQ(Set(key, u"V", REG_BINARY, "lost"), ERROR_PATH_NOT_FOUND);
    // The refused value must not be served from memory, and neither must the value from the first
    // folder.
    EXPECT_EQ(Read(u"K", u"V"), std::nullopt);
    ::setenv(win32::kConfigFolderVariable, File().parent_path().c_str(), 1);
    // Back at the first folder, its file is unchanged by the failed write.
    EXPECT_EQ(Read(u"K", u"V"), "new");
    RegCloseKey(key);
}

TEST_F(RegistryTest, WithoutAFolderTheRegistryLastsForTheRun) {
    folder_.Set("");
    // Handles and values work as usual here, but no file may appear in the folder the fixture
    // first named, as checked below.
    HKEY key = Create(u"K");
    ASSERT_EQ(Set(key, u"V", REG_BINARY, "kept"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(Read(u"K", u"V"), "kept");
    EXPECT_FALSE(fs::exists(File()));
    // Going back to a folder reads the file there, not the run's values.
    folder_.Set((dir.path() / "config").c_str());
    // The value kept for the run is neither written to the folder nor mixed into what is read from
    // there.
    EXPECT_EQ(Read(u"K", u"V"), std::nullopt);
}

TEST(ConfigFolderTest, FollowsTheEditorsRule) {
    // One combination of environment variables and the two folders it must give; a null pointer
    // means that the variable is not set.
    struct Case {
        const char* xdg;
        const char* home;
        const char* shared;
        const char* user;      // UserConfigFolder
        const char* registry;  // RegistryFolder
    };
    const Case cases[] = {
        {"/x/config", "/home/u", nullptr, "/x/config/annotix", "/x/config/annotix"},
        {"relative", "/home/u", nullptr, "/home/u/.config/annotix", "/home/u/.config/annotix"},
        {nullptr, "/home/u", nullptr, "/home/u/.config/annotix", "/home/u/.config/annotix"},
        {"", "", nullptr, "", ""},
        {nullptr, "/home/u", "/given", "/home/u/.config/annotix", "/given"},
        {nullptr, "/home/u", "", "/home/u/.config/annotix", ""},
    };
    // The relative XDG_CONFIG_HOME is ignored and HOME with .config is used instead. The shared
    // variable changes only the registry's folder: with "/given" the user's folder stays below
    // /home/u.
    for (const Case& c : cases) {
        // Declared inside the loop, so each round puts the real environment back before the next
        // one sets its own.
        EnvVar xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home), shared(win32::kConfigFolderVariable, c.shared);
        EXPECT_EQ(win32::UserConfigFolder(), fs::path(c.user)) << (c.xdg ? c.xdg : "-");
        EXPECT_EQ(win32::RegistryFolder(), fs::path(c.registry)) << (c.shared ? c.shared : "-");
    }
    // Clears the variable for the steps below and restores it at the end of the test, so a folder
    // shared here does not leak into later tests.
    EnvVar shared(win32::kConfigFolderVariable, nullptr);
    ASSERT_TRUE(win32::ShareConfigFolder("/handed/over"));
    EXPECT_EQ(win32::RegistryFolder(), fs::path("/handed/over"));
}

}  // namespace

// Configuration files are small regular files; whatever else a folder or an
// option names must neither block nor be read without end.
TEST(ConfigFileTest, OnlyRegularFilesAndOnlyTheirFirstLinesWithinTheLimit) {
    TempDir dir;
    std::string bytes;
    EXPECT_EQ(win32::ReadConfigFile(dir.path() / "missing", bytes), win32::ConfigFileRead::kMissing);
    // Reading this device never reaches an end, so it has to be turned away by its type and not by
    // its size.
    EXPECT_EQ(win32::ReadConfigFile("/dev/zero", bytes), win32::ConfigFileRead::kNotRegular);
    EXPECT_EQ(win32::ReadConfigFile(dir.path(), bytes), win32::ConfigFileRead::kNotRegular);
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(win32::ReadConfigFile(fifo, bytes), win32::ConfigFileRead::kNotRegular);  // no writer: must not wait

    const fs::path file = dir.path() / "settings.ini";
    std::ofstream(file, std::ios::binary) << "a=1\nb=2\nc=3";
    EXPECT_EQ(win32::ReadConfigFile(file, bytes), win32::ConfigFileRead::kRead);
    EXPECT_EQ(bytes, "a=1\nb=2\nc=3");
    // Beyond the limit: cut back to the last whole line within it.
    for (const auto& [limit, expected] : std::vector<std::pair<size_t, std::string>>{
             {11, "a=1\nb=2\nc=3"}, {10, "a=1\nb=2\n"}, {8, "a=1\nb=2\n"}, {7, "a=1\n"}, {3, ""}}) {
        // The file has 11 bytes and its lines end at 4 and 8. A limit of 10 falls inside "c=3" and
        // goes back to 8, a limit of 8 keeps both lines, 7 goes back to 4, and 3 contains no whole
        // line, which leaves nothing. Only the limit of 11 is not a cut.
        EXPECT_EQ(win32::ReadConfigFile(file, bytes, limit),
                  limit == 11 ? win32::ConfigFileRead::kRead : win32::ConfigFileRead::kCut);
        EXPECT_EQ(bytes, expected) << limit;
    }
    // 2 + 1000 + 1 = 1003 bytes a line.
    const std::string line = "k=" + std::string(1000, 'v') + "\n";
    std::ofstream big(file, std::ios::binary | std::ios::trunc);
    // The loop still writes a line when the total equals the limit, so the file always ends up
    // larger than kMaxConfigFileBytes.
    for (size_t written = 0; written <= win32::kMaxConfigFileBytes; written += line.size()) big << line;
    // Closed by hand, because the stream stays in scope and bytes still in its buffer would not be
    // seen by the read below.
    big.close();
    EXPECT_EQ(win32::ReadConfigFile(file, bytes), win32::ConfigFileRead::kCut);
    EXPECT_LE(bytes.size(), win32::kMaxConfigFileBytes);
    // A multiple of 1003 means that the cut fell on a line end, also with the default limit.
    EXPECT_EQ(bytes.size() % line.size(), 0u);
}
