/*
 * Checks the helpers for UTF-8, INI text, line escapes and files directly, without loading the
 * editor. The text tests mostly run tables of inputs with their expected results. The file tests
 * work on real files, a pipe and /dev/full, which bring about the short transfers and errors an
 * ordinary file seldom gives. Those that need a folder keep it in a ScratchFolder, whose
 * destructor clears it away even when an ASSERT leaves the test early. Where a cause is read from
 * errno, it is set to 0 first, so a value from an earlier call cannot pass for it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/escapes.h"
#include "base/files.h"
#include "base/ini.h"
#include "base/utf8.h"

namespace fs = std::filesystem;

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "base-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of pattern
        // and not a constant string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        // The form of remove_all that takes an error code reports failures there, so cleaning up
        // throws nothing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(BaseUtf8, ValidityFollowsTheWellFormedTable) {
    const std::pair<const char*, bool> cases[] = {
        {"plain", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},  // two, three and four bytes
        {"\xF4\x8F\xBF\xBF", true},                      // U+10FFFF
        {"a\x80", false},                                // stray continuation
        {"\xC0\xAF", false},                             // overlong
        {"\xE0\x80\xAF", false},                         // overlong three bytes
        {"\xED\xA0\x80", false},                         // encoded surrogate
        {"\xF4\x90\x80\x80", false},                     // beyond U+10FFFF
        {"\xE2\x82", false},                             // cut short
        {"\xF5", false},                                 // no lead byte
    };
    // The check and the decoder must agree on every input. What was decoded is not compared here;
    // the round trip in the next test does that.
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(base::IsValidUtf8(text), valid) << text;
        std::u16string decoded;
        EXPECT_EQ(base::DecodeUtf8(text, decoded), valid) << text;
    }
}

TEST(BaseUtf8, RoundTripsEveryPlaneAndReplacesLoneSurrogates) {
    const std::u16string text = u"A\u00E9\u20AC\U0001F600\U0010FFFF";
    EXPECT_EQ(base::Utf8ToUtf16(base::Utf16ToUtf8(text)), text);
    // Each lone surrogate becomes EF BF BD, which is U+FFFD. The expected text is split because
    // "b" is a hex digit and would otherwise be read as part of \xBD.
    EXPECT_EQ(base::Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    std::string out;
    // False says something had to be replaced, but the output is still filled, here with the
    // replacement passed in.
    EXPECT_FALSE(base::EncodeUtf8(std::u16string(1, char16_t(0xDBFF)), out, "?"));
    EXPECT_EQ(out, "?");
}

TEST(BaseIni, DamagedLinesAreSkippedAndTheRestStands) {
    const std::string text =
        "orphan=before any section\n"
        "; comment\r\n"
        "# comment\n"
        "[one]\r\n"
        "a=1\r\n"
        "no equals sign\n"
        "b=x=y\n"
        "[broken\n"
        "lost=1\n"
        "[refused]\n"
        "lost=2\n"
        "\n"
        "[two]\n"
        "=empty key\n"
        "c=";  // no final line feed
    std::vector<std::string> seen;
    base::ParseIniLines(
        text,
        [&](std::optional<std::string_view> name) {
            seen.push_back(name ? "[" + std::string(*name) + "]" : "[?]");
            // An empty name stands for a damaged section line. Returning false, for that or for
            // "refused", drops the keys that follow until the next section, so neither "lost" line
            // is seen.
            return name && *name != "refused";
        },
        [&](std::string_view key, std::string_view value) {
            seen.push_back(std::string(key) + "|" + std::string(value));
        });
    // "b=x=y" is split at its first equals sign, an empty key is passed on as it is, and "c="
    // counts although no line feed ends it. The orphan line is missing because no section was
    // open.
    const std::vector<std::string> expected = {"[one]",     "a|1",   "b|x=y",      "[?]",
                                               "[refused]", "[two]", "|empty key", "c|"};
    EXPECT_EQ(seen, expected);
}

TEST(BaseEscapes, LineTextHasThreeEscapesAndNamesTheBadOne) {
    const struct {
        const char* text;
        std::optional<std::string> expected;
        std::size_t bad;
    } cases[] = {
        {"plain", "plain", 0},
        {"a\\nb\\tc\\\\d", "a\nb\tc\\d", 0},
        {"\\\\n", "\\n", 0},  // an escaped backslash before an n
        {"", "", 0},
        {"end\\", std::nullopt, 3},
        {"ab\\x", std::nullopt, 2},
        {"\\r", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a position that was never written shows up. It is compared only
        // for refused texts and is that of the backslash: 3 in "end\".
        std::size_t bad = 99;
        EXPECT_EQ(base::UnescapeLineText(c.text, &bad), c.expected) << c.text;
        if (!c.expected) {
            EXPECT_EQ(bad, c.bad) << c.text;
        }
    }
}

TEST(BaseFiles, PrivateFoldersAreMadeOnTheWayAndRefusedOverAFile) {
    ScratchFolder scratch;
    const fs::path deep = scratch.path() / "a" / "b" / "c";
    ASSERT_TRUE(base::MakePrivateFolders(deep));
    for (const fs::path& folder : {scratch.path() / "a", scratch.path() / "a" / "b", deep}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The folders made on the way must be as private as the last one, not just the one asked
        // for.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(base::MakePrivateFolders(deep));  // already there
    std::ofstream(scratch.path() / "file") << "x";
    errno = 0;
    EXPECT_FALSE(base::MakePrivateFolders(scratch.path() / "file" / "sub"));
    EXPECT_EQ(errno, ENOTDIR);
}

TEST(BaseFiles, StampsTellEveryChange) {
    ScratchFolder scratch;
    const fs::path file = scratch.path() / "settings.ini";
    EXPECT_FALSE(base::StampOf(file).exists);
    EXPECT_FALSE(base::StampOf({}).exists);
    std::ofstream(file) << "one";
    const base::FileStamp first = base::StampOf(file);
    EXPECT_TRUE(first.exists && first.regular);
    EXPECT_EQ(first.size, 3u);
    EXPECT_EQ(base::StampOf(file), first);
    // Another file renamed into place with the same size and time.
    const fs::path other = scratch.path() / "other";
    std::ofstream(other) << "two";
    // The first time is for access, the second for modification. With equal times and three bytes
    // in both files, the stamp has to hold something more to tell them apart.
    const struct timespec times[2] = {{first.seconds, first.nanoseconds}, {first.seconds, first.nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    fs::rename(other, file);
    EXPECT_NE(base::StampOf(file), first);
    EXPECT_FALSE(base::StampOf(scratch.path()).regular);
}

TEST(BaseFiles, WholeReadsAndWritesGoOnAfterShortOnesAndReportErrors) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string bytes(1 << 20, 'x');  // far more than a pipe holds
    // Room for more than comes: the read ends with the writer's end.
    std::string received(bytes.size() + 10, '\0');
    std::size_t got = 0;
    bool readOk = false;
    // Reading needs its own thread: once the pipe is full, the writer waits until someone takes
    // bytes out, and a single thread would wait forever.
    std::thread reader([&] { readOk = base::ReadUpTo(fds[0], received.data(), received.size(), &got); });
    std::size_t written = 0;
    EXPECT_TRUE(base::WriteAll(fds[1], bytes.data(), bytes.size(), &written));
    ::close(fds[1]);
    // The write end has to be closed before this. The reader asks for 10 bytes more than come and
    // stops only at the end of the stream.
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(written, bytes.size());
    // Reaching the end early is a success; got tells how much came.
    EXPECT_TRUE(readOk);
    received.resize(got);
    EXPECT_EQ(received, bytes);

    ScratchFolder scratch;
    const int fd = ::open((scratch.path() / "data").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The second half is written first, at offset 6, which shows that the offset given counts and
    // not the file's current position.
    ASSERT_TRUE(base::WriteAllAt(fd, "world", 5, 6));
    ASSERT_TRUE(base::WriteAllAt(fd, "hello ", 6, 0));
    char back[11] = {};
    EXPECT_TRUE(base::ReadAllAt(fd, back, sizeof back, 0));
    EXPECT_EQ(std::string(back, sizeof back), "hello world");
    // The file has 11 bytes, so from offset 10 there is one left of the two asked for, and a
    // partial read counts as failure.
    EXPECT_FALSE(base::ReadAllAt(fd, back, 2, 10));  // the file ends first
    ::close(fd);

    errno = 0;
    EXPECT_FALSE(base::ReadUpTo(-1, received.data(), 1, &got));
    EXPECT_EQ(errno, EBADF);
    // got still held the count from the pipe, so 0 shows that a failed call sets it too.
    EXPECT_EQ(got, 0u);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    // The whole test is then reported as skipped, though the checks above have already run.
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    errno = 0;
    EXPECT_FALSE(base::WriteAll(full, "abc"));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);
}

}  // namespace
