// The output writer on the kinds of target a user names: new and existing
// files, links, FIFOs, private device nodes, a full file system.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "temp_dir.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"

namespace {

namespace fs = std::filesystem;
using win32::OutputFile;
using win32::WriteOutputFile;

// Uses lstat, so a symbolic link reports itself and not its target. A path that cannot be examined
// gives 0, which matches none of the S_IS type checks.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// directory_iterator gives entries in no fixed order, so the names are sorted before a test
// compares them. Comparing the whole list also catches a temporary file left behind, as it shows
// up as an extra name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, RegularFilesAreReplacedWholeWithTheirModeKept) {
    TempDir dir;
    const fs::path target = dir.path() / "out.pdf";
    // The umask belongs to the whole process, so it is put back before the rest of the test runs.
    // With 027 masked out, a creation mode of 0666 becomes the 0640 expected below.
    const mode_t mask = ::umask(027);
    EXPECT_TRUE(WriteOutputFile(target, "new file"));
    EXPECT_EQ(ModeOf(target) & 07777, 0640u) << "a new file gets what the umask allows";
    ::umask(mask);

    // 0600 differs from the 0640 the file was made with, so the check after the commit shows that
    // the mode is read from the file as it is now.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    OutputFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("second"));
    EXPECT_EQ(ReadWholeFile(target), "new file") << "the old bytes until the commit";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadWholeFile(target), "second");
    EXPECT_EQ(ModeOf(target) & 07777, 0600u) << "an existing file keeps its mode";

    // Dropped without a commit: the old file stays, nothing else is left.
    {
        // The inner scope matters: its end runs the destructor while bytes are written but not
        // committed, and the checks below look at what that leaves behind.
        OutputFile dropped;
        ASSERT_TRUE(dropped.Open(target));
        dropped.Write("half");
    }
    EXPECT_EQ(ReadWholeFile(target), "second");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.pdf"});

    // The test's umask is gone by now, so the cleared group and other bits have to hold under
    // whatever umask the test runner has.
    EXPECT_TRUE(WriteOutputFile(dir.path() / "private.ini", "x", nullptr, {.privateFile = true}));
    EXPECT_EQ(ModeOf(dir.path() / "private.ini") & 0077, 0u);
}

TEST(OutputFile, AnExistingFileKeepsItsOwnerWhereThatMayBeSet) {
    TempDir dir;
    const fs::path target = dir.Write("theirs.csv", "old");
    // Giving a file to another user normally takes root, so an ordinary run skips here, before
    // anything about ownership is checked.
    if (::chown(target.c_str(), 4321, 4321) != 0) GTEST_SKIP() << "files cannot be given away here (not root)";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(WriteOutputFile(target, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(OutputFile, LinksAreFollowedAndStay) {
    TempDir dir;
    dir.Write("real/target.csv", "old");
    const fs::path link = dir.path() / "link.csv";
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory, so the writer has to join the two itself or leave it to the system.
    fs::create_symlink("real/target.csv", link);
    ASSERT_TRUE(WriteOutputFile(link, "through the link"));
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    EXPECT_EQ(ReadWholeFile(dir.path() / "real/target.csv"), "through the link");
    // A link to a link, and one that names a file still to be made.
    fs::create_symlink("link.csv", dir.path() / "second.csv");
    // The path goes second.csv, link.csv, real/target.csv; the bytes must land in the last one.
    ASSERT_TRUE(WriteOutputFile(dir.path() / "second.csv", "twice"));
    EXPECT_EQ(ReadWholeFile(dir.path() / "real/target.csv"), "twice");
    fs::create_symlink("real/new.csv", dir.path() / "dangling.csv");
    ASSERT_TRUE(WriteOutputFile(dir.path() / "dangling.csv", "made"));
    EXPECT_EQ(ReadWholeFile(dir.path() / "real/new.csv"), "made");
    // A loop is refused.
    fs::create_symlink("loop-b", dir.path() / "loop-a");
    // loop-a names loop-b and loop-b names loop-a, so following them never reaches a file.
    fs::create_symlink("loop-a", dir.path() / "loop-b");
    std::string error;
    EXPECT_FALSE(WriteOutputFile(dir.path() / "loop-a", "x", &error));
    EXPECT_FALSE(error.empty());
}

TEST(OutputFile, FifosAndDevicesAreWrittenInPlace) {
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for reading waits for a writer and the other way round, so the reader needs
    // its own thread. The received string is looked at only after the join, which makes the access
    // ordered.
    std::thread reader([&] { received = ReadWholeFile(fifo); });
    EXPECT_TRUE(WriteOutputFile(fifo, "through the pipe"));
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));

    // Private nodes of the null and full devices, never the system's.
    const fs::path null = dir.path() / "null", full = dir.path() / "full";
    // On Linux, character device 1:3 is the null device and 1:7 the full one. The FIFO checks
    // above have already run when this skips.
    if (::mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
    EXPECT_TRUE(WriteOutputFile(null, "gone"));
    EXPECT_TRUE(S_ISCHR(ModeOf(null)));
    std::string error;
    // The full device fails each write with ENOSPC, so the error text has to carry the system's
    // reason.
    EXPECT_FALSE(WriteOutputFile(full, "no room", &error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_TRUE(S_ISCHR(ModeOf(full)));
    // The exact list shows that writing in place put no temporary file beside the nodes.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"full", "null", "pipe"}));
}

TEST(OutputFile, AFullFileSystemLeavesTheOldFile) {
    TempDir dir;
    const fs::path mountPoint = dir.path() / "small";
    fs::create_directory(mountPoint);
    // Mounting needs privileges. After it succeeds the test uses only EXPECT, because a failing
    // ASSERT would return at once and leave the tmpfs mounted inside the temporary folder.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here: " << std::strerror(errno);
    const fs::path target = mountPoint / "out.pdf";
    EXPECT_TRUE(WriteOutputFile(target, "the old file"));
    std::string error;
    // 200 KiB cannot fit into the 64 KiB file system, so the space runs out while the new content
    // is being written; the old file must still be whole after that.
    EXPECT_FALSE(WriteOutputFile(target, std::string(200 * 1024, 'x'), &error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(target), "the old file");
    EXPECT_EQ(Names(mountPoint), std::vector<std::string>{"out.pdf"});
    ::umount(mountPoint.c_str());
}

TEST(OutputFile, LongNamesAndFailuresThatNameTheirCause) {
    TempDir dir;
    // The temporary name stays short however long the target's name is.
    const fs::path longName = dir.path() / (std::string(246, 'n') + ".pdf");
    // The name is 246 + 4 = 250 bytes, close to the usual limit of 255. A temporary name made by
    // adding more than five bytes to it would be refused.
    EXPECT_TRUE(WriteOutputFile(longName, "fits"));
    EXPECT_EQ(ReadWholeFile(longName), "fits");

    std::string error;
    EXPECT_FALSE(WriteOutputFile(dir.path() / "missing" / "out.pdf", "x", &error));
    EXPECT_NE(error.find("its folder does not exist"), std::string::npos) << error;
    fs::create_directory(dir.path() / "folder.pdf");
    // The same error string is passed again, so the check below also needs the earlier message to
    // be replaced or added to.
    EXPECT_FALSE(WriteOutputFile(dir.path() / "folder.pdf", "x", &error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

TEST(OutputFile, AbandonedOutputsAreRemovedAndRefused) {
    TempDir dir;
    dir.Write("kept.pdf", "old");
    // Abandoning is for good, so it happens in a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed EXPECT in the child would not reach the parent's results, so the outcome
        // travels as the exit code. Leaving through _exit runs no destructors: the child neither
        // removes the shared temporary folder nor tidies up through OutputFile's destructor.
        OutputFile file;
        const bool opened = file.Open(dir.path() / "kept.pdf") && file.Write("new");
        // Called while an output is open with bytes written: its commit must then fail, and so
        // must opening a new one.
        win32::AbandonPendingOutputs();
        const bool committed = file.Commit();
        OutputFile later;
        const bool reopened = later.Open(dir.path() / "other.pdf");
        ::_exit(opened && !committed && !reopened ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadWholeFile(dir.path() / "kept.pdf"), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"kept.pdf"});
}

TEST(OutputFile, BackslashesOfNamesSurviveTheWindowsForm) {
    // On POSIX a backslash is an ordinary character in a name. If the round trip turned it into a
    // separator, this name would climb out of d/sub through its ".." parts.
    EXPECT_EQ(win32::PosixPath(win32::WindowsPath("d/sub/..\\..\\escaped.pdf")), "d/sub/..\\..\\escaped.pdf");
    // A path that starts out in Windows form does get its backslashes turned into slashes.
    EXPECT_EQ(win32::PosixPath(u"C:\\temp\\a.pdf"), "C:/temp/a.pdf");
}

}  // namespace
