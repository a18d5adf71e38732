/*
 * Checks folder searches through CFileFind and file writing through CFile against files in a
 * temporary folder. A search runs FindFile once and then FindNextFile before an entry is read,
 * since the first match isn't current until that step. The paths handed over are UTF-16, mostly
 * with backslashes, while results are checked through std::filesystem, so path translation is
 * covered too. The writing tests look at the folder between Open, Write, Flush, Close and Abort to
 * pin the moment at which new content becomes visible.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "mfc/afx.h"
#include "temp_dir.h"

namespace {

struct Entry {
    std::string path;
    bool directory;
    bool dots;
    bool moreAfter;  // what FindNextFile returned when stepping onto it
};

// FindNextFile returns FALSE while stepping onto the last entry, so the loop stores the entry
// before it looks at the result again. With a.pdf and b.pdf, FindFile gives TRUE, the first step
// TRUE and the second FALSE, which makes two entries; testing first would lose b.pdf.
std::vector<Entry> FindAllWithCFileFind(const std::u16string& pattern) {
    std::vector<Entry> entries;
    CFileFind finder;
    BOOL more = finder.FindFile(pattern.c_str());
    while (more) {
        more = finder.FindNextFile();
        entries.push_back({win32::ToUtf8(finder.GetFilePath()), finder.IsDirectory() != FALSE, finder.IsDots() != FALSE,
                           more != FALSE});
    }
    return entries;
}

class FileFindTest : public testing::Test {
protected:
    void SetUp() override {
        // Written out of alphabetical order, so the sorted results come from the search. The file
        // in sub also creates that folder, and a search that went into subfolders would show it.
        dir.Write("b.pdf", "12");
        dir.Write("a.pdf", "1");
        dir.Write("other.txt", "");
        dir.Write("sub/inner.pdf", "");
    }
    std::u16string Pattern(const std::string& spec) const { return win32::FromUtf8(dir.str() + "\\" + spec); }
    TempDir dir;
};

TEST_F(FileFindTest, FindNextFileStepsOntoEachEntryAndTellsWhetherMoreFollow) {
    const std::vector<Entry> entries = FindAllWithCFileFind(Pattern("*.pdf"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, dir.str() + "\\a.pdf") << "the root keeps the pattern's separator";
    EXPECT_TRUE(entries[0].moreAfter);
    EXPECT_EQ(entries[1].path, dir.str() + "\\b.pdf");
    EXPECT_FALSE(entries[1].moreAfter) << "the last entry is still valid";
}

TEST_F(FileFindTest, DirectoriesAndDots) {
    std::map<std::string, Entry> byName;
    // Cuts after the last separator of either kind; the map then makes the checks independent of
    // the order found.
    for (const Entry& e : FindAllWithCFileFind(Pattern("*"))) byName[e.path.substr(e.path.find_last_of("\\/") + 1)] = e;
    // These are ".", "..", a.pdf, b.pdf, other.txt and sub.
    ASSERT_EQ(byName.size(), 6u);
    EXPECT_TRUE(byName["."].dots && byName["."].directory);
    EXPECT_TRUE(byName[".."].dots);
    EXPECT_TRUE(byName["sub"].directory);
    EXPECT_FALSE(byName["sub"].dots);
    EXPECT_FALSE(byName["a.pdf"].directory);
}

TEST_F(FileFindTest, NamesTitleLengthAndState) {
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(Pattern("b.pdf").c_str()));
    EXPECT_EQ(finder.GetFileName(), u"") << "nothing before the first FindNextFile";
    // b.pdf is the single match, so the step that makes it current already returns FALSE.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), u"b.pdf");
    EXPECT_EQ(finder.GetFileTitle(), u"b");
    EXPECT_EQ(finder.GetLength(), 2u);
    EXPECT_EQ(finder.GetRoot(), win32::FromUtf8(dir.str() + "\\"));
    EXPECT_FALSE(finder.FindNextFile()) << "stays finished";
    finder.Close();
    EXPECT_EQ(finder.GetFileName(), u"");
}

TEST_F(FileFindTest, NoMatchFindsNothing) {
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(Pattern("*.doc").c_str()));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_FALSE(finder.FindFile(win32::FromUtf8(dir.str() + "/missing/*.pdf").c_str()));
}

TEST_F(FileFindTest, NullPatternSearchesTheCurrentFolder) {
    const std::string previous = std::filesystem::current_path().string();
    // The working folder belongs to the whole process, so it is put back before the paths are
    // compared.
    ASSERT_EQ(chdir(dir.str().c_str()), 0);
    std::vector<std::string> paths;
    CFileFind finder;
    for (BOOL more = finder.FindFile(); more;) {
        more = finder.FindNextFile();
        if (!finder.IsDots()) paths.push_back(win32::ToUtf8(finder.GetFilePath()));
    }
    ASSERT_EQ(chdir(previous.c_str()), 0);
    // The search reports the current folder with symbolic links resolved, so the expected paths
    // need the canonical form of the temporary folder.
    const std::string cwd = std::filesystem::canonical(dir.path()).string();
    EXPECT_EQ(paths, (std::vector<std::string>{cwd + "/a.pdf", cwd + "/b.pdf", cwd + "/other.txt", cwd + "/sub"}));
}

TEST(File, WritesFlushesAndCloses) {
    TempDir dir;
    const std::u16string path = win32::FromUtf8(dir.str() + "\\out.csv");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
    file.Write("a;b\r\n", 5);
    file.Write("1;2\r\n", 5);
    file.Flush();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.csv")) << "a new file appears whole, at Close";
    EXPECT_EQ(file.GetLength(), 10u);
    file.Close();
    EXPECT_EQ(ReadWholeFile(dir.path() / "out.csv"), "a;b\r\n1;2\r\n");
    EXPECT_EQ(file.m_hFile, INVALID_HANDLE_VALUE);
    file.Close();  // closing twice is harmless

    // modeNoTruncate keeps the old content and writing starts at offset 0, so "A" replaces just
    // the first of the ten bytes.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    file.Write("A", 1);
    file.Close();
    EXPECT_EQ(ReadWholeFile(dir.path() / "out.csv"), "A;b\r\n1;2\r\n");

    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    file.Write("new", 3);
    EXPECT_EQ(ReadWholeFile(dir.path() / "out.csv"), "A;b\r\n1;2\r\n") << "the old file stays until Close";
    file.Abort();
    EXPECT_EQ(ReadWholeFile(dir.path() / "out.csv"), "A;b\r\n1;2\r\n") << "Abort keeps the old file";
    {
        CFile dropped;
        ASSERT_TRUE(dropped.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        dropped.Write("new", 3);
    }
    EXPECT_EQ(ReadWholeFile(dir.path() / "out.csv"), "A;b\r\n1;2\r\n") << "destruction without Close keeps it too";
    // No bytes are written here, so Close puts an empty file in place of the old one.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    file.Close();
    EXPECT_EQ(ReadWholeFile(dir.path() / "out.csv"), "") << "modeCreate alone replaces";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"out.csv"}) << "no temporary file is left";
}

TEST(File, OpenFailuresAreReported) {
    TempDir dir;
    CFile file;
    CFileException error;
    const std::u16string missingFolder = win32::FromUtf8(dir.str() + "\\no\\out.csv");
    // The folder "no" is missing, which gives badPath; below, the folder exists and just the file
    // is absent, which gives fileNotFound.
    EXPECT_FALSE(file.Open(missingFolder.c_str(), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_EQ(DWORD(error.m_lOsError), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(error.m_strFileName, missingFolder);

    const std::u16string missingFile = win32::FromUtf8(dir.str() + "/absent.csv");
    EXPECT_FALSE(file.Open(missingFile.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    try {
        // A constructor has no return value to report failure with, so it throws a pointer, and
        // the catcher frees it with Delete.
        CFile thrower(missingFile.c_str(), CFile::modeRead);
        ADD_FAILURE() << "expected an exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST(File, WritingAClosedFileThrows) {
    CFile file;
    try {
        file.Write("x", 1);
        ADD_FAILURE() << "expected an exception";
    } catch (CException* e) {
        // Caught through the base class, so the cast is what proves the concrete type.
        EXPECT_NE(dynamic_cast<CFileException*>(e), nullptr);
        e->Delete();
    }
}

}  // namespace
