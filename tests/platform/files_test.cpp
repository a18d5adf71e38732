/*
 * Checks the Win32 file calls for searching, attributes, deleting, creating, reading and writing
 * against a temporary folder on a POSIX file system. Paths go in as UTF-16 with backslashes, and
 * the effect is then looked up through std::filesystem or stat. Failures are told apart by the
 * last-error value, which later calls may overwrite, so it is read directly after the call under
 * test. Handles from FindFirstFileW are closed with FindClose and those from CreateFileW with
 * CloseHandle.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

// Windows-style path: the folder, a backslash, then the rest.
std::u16string WinPath(const TempDir& dir, const std::string& rest) { return win32::FromUtf8(dir.str() + "\\" + rest); }

// Three parallel lists: the same index in each describes the same entry.
struct Found {
    std::vector<std::string> names;
    std::vector<DWORD> attributes;
    std::vector<uint64_t> sizes;
};

// All entries FindFirstFileW/FindNextFileW report, in their order.
Found FindAll(const std::u16string& pattern) {
    Found found;
    WIN32_FIND_DATAW data;
    // This call already fills data with the first match, hence the do/while: asking for the next
    // one first would skip it.
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    // Without a match there is no search to close, so an empty result goes back before FindClose.
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        found.names.push_back(win32::ToUtf8(data.cFileName));
        found.attributes.push_back(data.dwFileAttributes);
        // The size comes in two 32-bit halves. The high one is widened before the shift, as
        // shifting a 32-bit value by 32 is undefined.
        found.sizes.push_back((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    } while (FindNextFileW(h, &data));
    // Read before FindClose, which could change the value. It tells a search that ran out of
    // entries from one that broke off.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return found;
}

using Names = std::vector<std::string>;

class FindFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // Upper and lower case are mixed on purpose, and a folder carries a .pdf name so that
        // patterns are seen to match folders as well.
        dir.Write("Report.PDF", "12345");
        dir.Write("notes.pdf", "");
        dir.Write("a.txt", "a");
        dir.Write("b.TXT", "b");
        dir.Write("noext", "");
        dir.Write("Sub.pdf/inner.pdf", "");
    }
    TempDir dir;
};

TEST_F(FindFilesTest, WildcardsMatchIgnoringCase) {
    struct Case {
        const char* pattern;
        Names expected;
    };
    // The expected lists are also in the expected order, sorted without regard to case: notes.pdf
    // comes before Report.PDF, though 'R' sorts before 'n' by byte value. "*.*" and "noext.*"
    // match a name without a dot, while "*.pd" must not match the start of ".pdf".
    const Case cases[] = {
        {"*.pdf", {"notes.pdf", "Report.PDF", "Sub.pdf"}},
        {"*.PDF", {"notes.pdf", "Report.PDF", "Sub.pdf"}},
        {"?.txt", {"a.txt", "b.TXT"}},
        {"*", {".", "..", "a.txt", "b.TXT", "noext", "notes.pdf", "Report.PDF", "Sub.pdf"}},
        {"*.*", {".", "..", "a.txt", "b.TXT", "noext", "notes.pdf", "Report.PDF", "Sub.pdf"}},
        {"noext.*", {"noext"}},
        {"NOTES.PDF", {"notes.pdf"}},
        {"r*t.p?f", {"Report.PDF"}},
        {"*.pd", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindAll(WinPath(dir, c.pattern)).names, c.expected) << c.pattern;
}

TEST_F(FindFilesTest, ReportsAttributesAndSizes) {
    const Found found = FindAll(WinPath(dir, "*.pdf"));
    ASSERT_EQ(found.names, (Names{"notes.pdf", "Report.PDF", "Sub.pdf"}));
    // Index 0 is the empty notes.pdf, 1 is Report.PDF with its five bytes, and 2 is the folder.
    EXPECT_EQ(found.attributes[0], FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(found.sizes[1], 5u);
    EXPECT_TRUE(found.attributes[2] & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FindFilesTest, SearchesInsideASubfolderGivenWithBackslashes) {
    EXPECT_EQ(FindAll(WinPath(dir, "Sub.pdf\\*.pdf")).names, Names{"inner.pdf"});
}

TEST_F(FindFilesTest, WildcardsInFolderNamesAreLiteral) {
    // If the star in the folder name were expanded, "wild" would match too and y.txt would turn up
    // beside x.txt.
    dir.Write("w*d/x.txt", "");
    dir.Write("wild/y.txt", "");
    EXPECT_EQ(FindAll(WinPath(dir, "w*d\\*.txt")).names, Names{"x.txt"});

    WIN32_FIND_DATAW data;
    // Cleared first, so that the code checked below must come from the failing call.
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(WinPath(dir, "wi*\\*.txt").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FindFilesTest, FailuresAndHandleMisuse) {
    WIN32_FIND_DATAW data;
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(WinPath(dir, "*.doc").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A pattern without wildcards is a search for that one name.
    HANDLE h = FindFirstFileW(WinPath(dir, "a.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The refused CloseHandle must leave the search open, or the FindClose after it would fail.
    EXPECT_FALSE(CloseHandle(h)) << "a search is closed with FindClose";
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileAttributes, BackslashPathsAndMissingFiles) {
    TempDir dir;
    dir.Write("folder/file.txt", "x");
    dir.Write("locked.txt", "x");
    // Only read permissions are left; the missing write permission is what shows as
    // FILE_ATTRIBUTE_READONLY below.
    fs::permissions(dir.path() / "locked.txt", fs::perms::owner_read | fs::perms::group_read);

    EXPECT_EQ(GetFileAttributesW(WinPath(dir, "folder").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(WinPath(dir, "folder\\file.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(WinPath(dir, "locked.txt").c_str()), FILE_ATTRIBUTE_READONLY);

    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(WinPath(dir, "missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Here the folder itself is missing, which gives a different error from a missing file in an
    // existing folder.
    EXPECT_EQ(GetFileAttributesW(WinPath(dir, "nofolder\\missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(DeleteFile, RemovesFilesAndLinksButNeverFolders) {
    TempDir dir;
    dir.Write("doomed.txt", "x");
    dir.Write("folder/keep.txt", "x");
    fs::create_directory_symlink(dir.path() / "folder", dir.path() / "link");

    EXPECT_TRUE(DeleteFileW(WinPath(dir, "doomed.txt").c_str()));
    EXPECT_FALSE(fs::exists(dir.path() / "doomed.txt"));

    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(WinPath(dir, "folder").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(dir.path() / "folder/keep.txt"));

    // The link points to a folder, yet it is removed like a file, where the folder itself was
    // refused above.
    EXPECT_TRUE(DeleteFileW(WinPath(dir, "link").c_str()));
    // symlink_status looks at the link itself; a plain exists would follow it to the folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
    EXPECT_TRUE(fs::exists(dir.path() / "folder/keep.txt")) << "the link's target is untouched";

    EXPECT_FALSE(DeleteFileW(WinPath(dir, "doomed.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Opens path with the given disposition, writes text from the start and closes. Returns an empty
// string on success and "<failed>" if the file can't be opened.
std::string WriteThrough(const std::u16string& path, DWORD disposition, const std::string& text,
                         DWORD* lastError = nullptr) {
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Taken on success too: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and still report
    // ERROR_ALREADY_EXISTS this way.
    if (lastError) *lastError = GetLastError();
    if (h == INVALID_HANDLE_VALUE) return "<failed>";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr));
    EXPECT_EQ(written, text.size());
    EXPECT_TRUE(CloseHandle(h));
    return "";
}

TEST(CreateFile, Dispositions) {
    TempDir dir;
    const std::u16string path = WinPath(dir, "out.csv");
    const fs::path file = dir.path() / "out.csv";
    DWORD error = 0;

    WriteThrough(path, CREATE_ALWAYS, "first,longer", &error);
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(file), "first,longer");

    // "second" is shorter than the 12 bytes already there, so a missing truncation would leave a
    // tail behind.
    WriteThrough(path, CREATE_ALWAYS, "second", &error);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadWholeFile(file), "second") << "CREATE_ALWAYS truncates";

    // One byte goes over the first of six, turning "second" into "Second".
    WriteThrough(path, OPEN_ALWAYS, "S", &error);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadWholeFile(file), "Second") << "OPEN_ALWAYS keeps the content";

    EXPECT_EQ(WriteThrough(path, CREATE_NEW, "x", &error), "<failed>");
    EXPECT_EQ(error, ERROR_FILE_EXISTS);
    EXPECT_EQ(WriteThrough(WinPath(dir, "absent.csv"), OPEN_EXISTING, "x", &error), "<failed>");
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WriteThrough(WinPath(dir, "no\\such\\dir.csv"), CREATE_ALWAYS, "x", &error), "<failed>");
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(WriteThrough(win32::FromUtf8(dir.str()), CREATE_ALWAYS, "x", &error), "<failed>");
    EXPECT_EQ(error, ERROR_ACCESS_DENIED) << "a folder cannot be opened as a file";
}

TEST(CreateFile, NewFilesGetTheUsualModeAndUtf8Names) {
    TempDir dir;
    // The mode of a new file depends on the process's umask, so it is fixed here and put back
    // right after the write. With 022, the usual 0666 becomes 0644.
    const mode_t old = umask(022);
    // The literal is split before the "e" because a hex escape takes as many hex digits as follow,
    // and "e" is one.
    WriteThrough(WinPath(dir,
                         "Gr\xC3\xBC\xC3\x9F"
                         "e.csv"),
                 CREATE_ALWAYS, "x");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat((dir.path() / "Gr\xC3\xBC\xC3\x9F"
                                 "e.csv")
                       .c_str(),
                   &st),
              0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(CreateFile, ReadBackAndSize) {
    TempDir dir;
    dir.Write("in.txt", "hello world");
    HANDLE h = CreateFileW(WinPath(dir, "in.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at 1, so the zero checked below shows that the call wrote the high half.
    DWORD high = 1;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    char buffer[32];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "hello world");
    // At the end of the file a read still succeeds; a count of zero is the sign to stop.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u) << "end of file";
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(h, "x", 1, nullptr, nullptr));
}

}  // namespace
