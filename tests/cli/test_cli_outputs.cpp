// What every command does with its outputs and its failures: targets that
// are devices, FIFOs, links or full; one line naming the file and a status
// of its own for each cause; interrupts; standard input and output.
#include "cli_test.h"

#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

using namespace clitest;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The commands that write a file, with what their output starts with.
struct Writer {
    const char* command;
    const char* starts;
};
constexpr Writer kWriters[] = {{"summarize", "%PDF-"}, {"print-summary", "%PDF-"}, {"csv", "\xEF\xBB\xBF"}};

// Reads a FIFO in a thread until the test is done with it. The test holds
// a writer of its own meanwhile, so that a command that replaced the FIFO
// instead of writing it gives an empty read rather than a reader waiting
// for ever.
class FifoReader {
public:
    FifoReader(const fs::path& fifo, std::string& received) {
        read_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        hold_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (read_ >= 0) ::fcntl(read_, F_SETFL, ::fcntl(read_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this, &received] { received = Drain(read_); });
    }
    ~FifoReader() {
        if (hold_ >= 0) ::close(hold_);
        thread_.join();
        if (read_ >= 0) ::close(read_);
    }
    // Everything until the end of input or an error (a terminal's EIO).
    static std::string Drain(int fd) {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

private:
    int read_ = -1, hold_ = -1;
    std::thread thread_;
};

// A file size limit for the programs started in one scope, with the signal
// it sends at its default, as a shell's ulimit leaves it: a program that
// does not ignore it is killed by its first write beyond the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &before_), 0);
        struct rlimit small = before_;
        small.rlim_cur = bytes;
        struct sigaction fatal {};
        fatal.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &fatal, &old_);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        sigaction(SIGXFSZ, &old_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit before_ {};
    struct sigaction old_ {};
};

class Outputs : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        sample_ = dir_ / "review.pdf";
        fs::copy_file(ANNOTIX_SAMPLE, sample_);
        // Nothing is opened on a desktop unless a test asks for it.
        env_.push_back("PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin");
    }
    Outcome Write(const char* command, const fs::path& output, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {command, sample_.string(), "-o", output.string()};
        args.insert(args.end(), more.begin(), more.end());
        return Annotix(args);
    }
    // Private nodes of the null and full devices, never the system's.
    bool MakeDevice(const fs::path& path, unsigned minor) {
        return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, minor)) == 0;
    }
    fs::path sample_;
};

TEST_F(Outputs, DevicesFifosLinksAndModesAreKept) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.command);
        const fs::path null = dir_ / "null";
        if (!MakeDevice(null, 3)) GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
        Outcome run = Write(w.command, null);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(S_ISCHR(ModeOf(null))) << "the device became something else";
        fs::remove(null);

        const fs::path fifo = dir_ / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string received;
        {
            FifoReader reader(fifo, received);
            run = Write(w.command, fifo);
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(received.substr(0, std::string(w.starts).size()), w.starts);
        EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
        fs::remove(fifo);

        // A link's target is replaced; an existing file keeps its mode.
        fs::create_directories(dir_ / "kept");
        const fs::path real = Cli::Write("kept/real.out", "old");
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink("kept/real.out", dir_ / "link.out");
        run = Write(w.command, dir_ / "link.out");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(S_ISLNK(ModeOf(dir_ / "link.out")));
        EXPECT_EQ(ReadFile(real).substr(0, std::string(w.starts).size()), w.starts);
        EXPECT_EQ(ModeOf(real) & 0777, 0600u);
        fs::remove_all(dir_ / "kept");
        fs::remove(dir_ / "link.out");
    }
    // Nothing else is left beside the outputs.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string()[0] == '.') left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(Outputs, AFailedWriteIsAnErrorAndLeavesWhatWasThere) {
    const fs::path full = dir_ / "full";
    if (!MakeDevice(full, 7)) GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
    for (const Writer& w : kWriters) {
        Outcome run = Write(w.command, full);
        EXPECT_EQ(run.status, 9) << w.command << ": " << run.err;
        EXPECT_EQ(run.err, "annotix: " + full.string() + ": cannot write: No space left on device\n") << w.command;
        EXPECT_TRUE(S_ISCHR(ModeOf(full)));
    }
    // Standard output full or closed: comments, the writers to "-" and
    // whatever else prints alike.
    stdout_ = full;
    const std::vector<std::vector<std::string>> printing = {{"comments", sample_.string()},
                                                            {"summarize", sample_.string(), "-o", "-"},
                                                            {"csv", sample_.string(), "-o", "-"},
                                                            {"commands", sample_.string()},
                                                            {"--help"},
                                                            {"help", "csv"},
                                                            {"--version"},
                                                            {"settings", "show"}};
    for (const std::vector<std::string>& args : printing) {
        Outcome run = Annotix(args);
        EXPECT_EQ(run.status, 9) << args[0] << ": " << run.err;
        EXPECT_EQ(run.err, "annotix: standard output: cannot write: No space left on device\n") << args[0];
    }
    stdout_.clear();
    closeStdout_ = true;
    Outcome run = Annotix({"comments", sample_.string()});
    EXPECT_EQ(run.status, 9) << run.err;
    EXPECT_NE(run.err.find("standard output"), std::string::npos) << run.err;
    closeStdout_ = false;
}

// A standard stream closed by the caller must not be taken by a file the
// run opens: its warnings went into the signal pipe (an "interrupt" with
// nothing written), and "-" read whatever file came to stand there.
TEST_F(Outputs, ClosedStandardStreamsAreTakenByNoFile) {
    // The sample with its cross-reference table lost: opening it warns.
    std::string bytes = ReadFile(sample_);
    const std::size_t at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    const fs::path damaged = Cli::Write("damaged.pdf", bytes.substr(0, at) + "startxref\n9\n%%EOF\n");
    env_ = {"SOURCE_DATE_EPOCH=1700000000"};
    Outcome open = Annotix({"summarize", damaged.string(), "-o", (dir_ / "open.pdf").string(), "--defaults", "--layout",
                            "numbers-single"});
    ASSERT_EQ(open.status, 0) << open.err;
    ASSERT_NE(open.err.find("warning"), std::string::npos) << "the input must warn: " << open.err;
    closeStdout_ = closeStderr_ = true;
    Outcome closed = Annotix({"summarize", damaged.string(), "-o", (dir_ / "closed.pdf").string(), "--defaults",
                              "--layout", "numbers-single"});
    EXPECT_EQ(closed.status, 0);
    EXPECT_TRUE(ReadFile(dir_ / "closed.pdf") == ReadFile(dir_ / "open.pdf")) << "the summary differs or is missing";
    closeStdout_ = closeStderr_ = false;

    closeStdin_ = true;
    Outcome run = Annotix({"comments", "-"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "annotix: standard input: cannot be read: Bad file descriptor\n");
    closeStdin_ = false;
    // A folder on standard input cannot be read either; it is no empty file.
    stdin_ = dir_;
    run = Annotix({"comments", "-"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "annotix: standard input: cannot be read: Is a directory\n");
    stdin_.clear();
}

TEST_F(Outputs, AFailedCsvThroughADanglingLinkKeepsTheLink) {
    // The CSV dialog's check makes the file the link names; a write that
    // then fails must not take the link with it. A file size limit makes
    // the write fail on any file system.
    fs::create_symlink("missing.csv", dir_ / "link.csv");
    // Less than any settings file the run writes after the export.
    constexpr rlim_t kLimit = 64;
    const Outcome run = [&] {
        FileSizeLimit limit(kLimit);
        return Write("csv", dir_ / "link.csv");
    }();
    EXPECT_EQ(run.status, 9) << run.err;
    // Standard error is under the limit too: its first bytes are what there is.
    const std::string said =
        "annotix: " + (dir_ / "link.csv").string() + ": cannot write: " + std::strerror(EFBIG) + "\n";
    EXPECT_EQ(run.err, said.substr(0, kLimit));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir_ / "link.csv"))) << "the link was removed";
}

// A file its user may not write stays as it is, though its folder would
// let the command replace it; a file they may write is replaced. Root may
// write any file, so as root the commands run as nobody.
TEST_F(Outputs, AReadOnlyFileIsRefusedByEveryWriter) {
    const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const auto quoted = [](const fs::path& path) { return "'" + path.string() + "'"; };
    fs::permissions(dir_, fs::perms::all);
    if (std::system((as + "test -x " + quoted(ANNOTIX_BIN) + " -a -r " + quoted(sample_)).c_str()) != 0)
        GTEST_SKIP() << "the other user cannot run the command here";
    const auto run = [&](const char* command, const fs::path& output) {
        const std::string line = as + "env HOME=" + quoted(dir_) + " " + quoted(ANNOTIX_BIN) + " --config-dir " +
                                 quoted(dir_ / "config") + " " + command + " " + quoted(sample_) + " -o " +
                                 quoted(output) + " >/dev/null 2>" + quoted(dir_ / "stderr");
        const int status = std::system(line.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ReadFile(dir_ / "stderr")};
    };
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.command);
        const fs::path kept = Cli::Write("kept.out", "old");
        fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_symlink("kept.out", dir_ / "link.out");
        for (const fs::path& output : {kept, dir_ / "link.out"}) {
            const Outcome refused = run(w.command, output);
            EXPECT_EQ(refused.status, 9) << refused.err;
            EXPECT_EQ(refused.err, "annotix: " + output.string() + ": cannot be written: it is read-only\n");
            EXPECT_TRUE(ReadFile(kept) == "old") << "the file was replaced";
            EXPECT_EQ(ModeOf(kept) & 0777, 0444u);
        }
        fs::remove(kept);
        fs::remove(dir_ / "link.out");

        // Writable for everyone: the other user replaces it.
        const fs::path open = Cli::Write("open.out", "old");
        fs::permissions(open,
                        fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
        const Outcome replaced = run(w.command, open);
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(ReadFile(open).substr(0, std::string(w.starts).size()), w.starts);
        fs::remove(open);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string()[0] == '.') left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(Outputs, AFileSizeLimitIsAWriteFailureThatLeavesWhatWasThere) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.command);
        const fs::path kept = Cli::Write("kept.out", "old");
        const Outcome run = [&] {
            FileSizeLimit limit(1024);  // below every output of the sample
            return Write(w.command, kept);
        }();
        EXPECT_EQ(run.status, 9) << run.err;
        EXPECT_NE(run.err.find(": cannot write: " + std::string(std::strerror(EFBIG))), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(kept), "old");
        fs::remove(kept);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string()[0] == '.') left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(Outputs, AFullTemporaryFolderIsAWriteFailure) {
    // print-summary has the module save into the temporary folder first; a
    // file size limit stands for a full one (a device output is not limited).
    const fs::path null = dir_ / "null";
    if (!MakeDevice(null, 3)) GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
    const Outcome run = [&] {
        FileSizeLimit limit(4096);
        return Write("print-summary", null);
    }();
    EXPECT_EQ(run.status, 9) << run.err;
    EXPECT_NE(run.err.find(": cannot write: " + std::string(std::strerror(EFBIG))), std::string::npos) << run.err;
}

TEST_F(Outputs, EachFailureCauseGivesItsStatusAndNamesTheFile) {
    std::string damaged = ReadFile(ANNOTIX_SAMPLE).substr(0, 40);
    const fs::path locked = EncryptedSample();
    const fs::path noComments = dir_ / "blank.pdf";
    ASSERT_EQ(
        std::system(("qpdf --empty --pages '" + sample_.string() + "' 4 -- '" + noComments.string() + "'").c_str()), 0);
    struct Cause {
        const char* name;
        fs::path input;
        std::vector<std::string> options;
        int status;
        std::string named;  // what the message must name
    };
    const fs::path missingFolder = dir_ / "no-such-folder" / "out";
    const fs::path folderTarget = dir_ / "a-folder";
    fs::create_directory(folderTarget);
    // Caught by the CSV dialog's own check before any output is begun.
    const fs::path loop = dir_ / "loop.out";
    fs::create_symlink("loop.out", loop);
    const std::vector<Cause> causes = {
        {"missing input", dir_ / "absent.pdf", {}, 3, "absent.pdf"},
        {"not a pdf", Cli::Write("notes.pdf", "just text\n"), {}, 4, "notes.pdf"},
        {"damaged", Cli::Write("damaged.pdf", damaged), {}, 5, "damaged.pdf"},
        {"password missing",
         locked,
         {},
         6,
         "locked.pdf: the PDF file is encrypted and needs a password: give it with --password-file"},
        {"not permitted", locked, {"--password", "user"}, 11, "locked.pdf: the document's permissions forbid"},
        {"no comments", noComments, {}, 8, "blank.pdf: "},
        // The same cause is said in the same words by every command.
        {"output folder missing",
         sample_,
         {"-o", missingFolder.string()},
         9,
         missingFolder.string() + ": cannot be written: its folder does not exist"},
        {"output is a folder",
         sample_,
         {"-o", folderTarget.string()},
         9,
         folderTarget.string() + ": cannot be written: it is a folder"},
        {"output is a link loop",
         sample_,
         {"-o", loop.string()},
         9,
         loop.string() + ": cannot be written: " + std::strerror(ELOOP)},
    };
    for (const char* command : {"comments", "print-summary", "summarize", "csv"}) {
        for (const Cause& cause : causes) {
            const std::string what = std::string(command) + ", " + cause.name;
            const bool writes = std::string(command) != "comments";
            if (!writes && (cause.status == 8 || cause.status == 9)) continue;  // comments of none is no failure
            std::vector<std::string> args = {command, cause.input.string()};
            args.insert(args.end(), cause.options.begin(), cause.options.end());
            if (writes && cause.status != 9) args.insert(args.end(), {"-o", (dir_ / "out").string()});
            Outcome run = Annotix(args);
            EXPECT_EQ(run.status, cause.status) << what << ": " << run.err;
            EXPECT_NE(run.err.find(cause.named), std::string::npos) << what << ": " << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": one line: " << run.err;
            EXPECT_EQ(run.err.rfind("annotix: ", 0), 0u) << what << ": " << run.err;
            EXPECT_FALSE(fs::exists(dir_ / "out")) << what;
        }
    }
    // Listing no comments is no failure: nothing is printed (the report says
    // so) and the status is 0, as documented.
    const Outcome none = Annotix({"comments", noComments.string()});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    const Outcome report = Annotix({"comments", noComments.string(), "--format", "md"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("No comments."), std::string::npos) << report.out;
    // The owner may do everything.
    EXPECT_EQ(Annotix({"comments", locked.string(), "--password", "owner"}).status, 0);
}

TEST_F(Outputs, DefaultNamesAreNumberedAndStayBesideTheInput) {
    // Taken names are numbered, never replaced or followed: a file, and a
    // dangling link planted where the CSV would go.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    ASSERT_EQ(Annotix({"print-summary", sample_.string()}).status, 0);
    Outcome again = Annotix({"print-summary", sample_.string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(fs::exists(dir_ / "review comments.pdf"));
    EXPECT_TRUE(fs::exists(dir_ / "review comments(1).pdf"));
    ASSERT_EQ(Annotix({"summarize", sample_.string()}).status, 0);
    ASSERT_EQ(Annotix({"summarize", sample_.string()}).status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "Summary of Comments on review(1).pdf"));
    fs::current_path(before);

    fs::create_symlink(dir_ / "elsewhere" / "planted.csv", dir_ / "review.csv");
    fs::create_directory(dir_ / "elsewhere");
    Outcome run = Annotix({"csv", sample_.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "planted.csv")) << "the planted link was followed";
    EXPECT_TRUE(fs::is_regular_file(dir_ / "review(1).csv"));

    // Backslashes are characters of a name here, not separators.
    fs::create_directories(dir_ / "d" / "sub");
    const fs::path odd = dir_ / "d" / "sub" / "..\\..\\escaped.pdf";
    fs::copy_file(sample_, odd);
    run = Annotix({"csv", odd.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "d" / "sub" / "..\\..\\escaped.csv"));
    EXPECT_FALSE(fs::exists(dir_ / "escaped.csv"));
    // A 250-character name is a name like any other.
    const fs::path longName = dir_ / (std::string(246, 'n') + ".pdf");
    run = Annotix({"print-summary", sample_.string(), "-o", longName.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(longName));
}

TEST_F(Outputs, InterruptsEndWithNothingWrittenAndNoFolderLeft) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    fs::permissions(tmp, fs::perms::owner_all);
    for (int signal : {SIGTERM, SIGINT}) {
        for (const char* command : {"summarize", "csv"}) {
            SCOPED_TRACE(std::string(command) + " " + strsignal(signal));
            // A FIFO nobody reads holds the command at its output.
            const fs::path fifo = dir_ / "held";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            std::vector<std::string> words = {ANNOTIX_BIN,   "--config-dir",   (dir_ / "config").string(),
                                              command,       sample_.string(), "-o",
                                              fifo.string(), "--defaults"};
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            std::vector<std::string> environment = {"TMPDIR=" + tmp.string(), "XDG_RUNTIME_DIR=" + tmp.string(),
                                                    "PATH=/usr/bin:/bin"};
            std::vector<char*> envp;
            for (auto& e : environment) envp.push_back(e.data());
            envp.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, ANNOTIX_BIN, &actions, nullptr, argv.data(), envp.data()), 0);
            posix_spawn_file_actions_destroy(&actions);
            // Wait until the command sits in open() on the FIFO.
            for (int i = 0; i < 500; ++i) {
                std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
                std::string where;
                wchan >> where;
                if (where.find("partner") != std::string::npos || where.find("fifo") != std::string::npos) break;
                usleep(10000);
            }
            kill(pid, signal);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status << ": " << ReadFile(dir_ / "err");
            EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
            fs::remove(fifo);
            std::vector<std::string> left;
            for (const auto& entry : fs::recursive_directory_iterator(tmp))
                if (entry.path().filename() != "annotix") left.push_back(entry.path().string());
            EXPECT_TRUE(left.empty()) << left.front();
        }
    }
}

TEST_F(Outputs, AnInterruptAfterOutputBeganSaysItIsIncomplete) {
    // Enough comments to fill a pipe: the sample's pages forty times.
    std::string pages;
    for (int i = 0; i < 40; ++i) pages += " '" + sample_.string() + "'";
    const fs::path many = dir_ / "many.pdf";
    ASSERT_EQ(std::system(("qpdf --empty --pages" + pages + " -- '" + many.string() + "'").c_str()), 0);
    const fs::path fifo = dir_ / "unread";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and never read: the command's writes stop at a full pipe.
    const int unread = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(unread, 0);
    std::vector<std::string> words = {ANNOTIX_BIN, "--config-dir", (dir_ / "config").string(), "comments",
                                      many.string()};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, fifo.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ANNOTIX_BIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 1000; ++i) {
        std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
        std::string where;
        wchan >> where;
        if (where.find("pipe") != std::string::npos) break;
        usleep(10000);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(unread);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(ReadFile(dir_ / "err"), "annotix: interrupted; the output is incomplete\n");
}

TEST_F(Outputs, StandardInputAndTheEndOfOptions) {
    // "-" reads the PDF from standard input; "--" lets a name start with "-".
    stdin_ = sample_;
    Outcome fromStdin = Annotix({"comments", "-"});
    stdin_.clear();
    Outcome fromFile = Annotix({"comments", sample_.string()});
    ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, fromFile.out);
    const fs::path dashed = dir_ / "-x.pdf";
    fs::copy_file(sample_, dashed);
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    Outcome run = Annotix({"comments", "--", "-x.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fromFile.out);
    run = Annotix({"csv", "--no-open", "--", "-x.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "-x.csv"));
    fs::current_path(before);
    // A PDF from standard input has no name to derive an output from.
    stdin_ = sample_;
    EXPECT_EQ(Annotix({"print-summary", "-"}).status, 2);
    run = Annotix({"print-summary", "-", "-o", (dir_ / "in.pdf").string()});
    EXPECT_EQ(run.status, 0) << run.err;

    // The password from standard input.
    const fs::path locked = EncryptedSample();
    Cli::Write("pw", "owner\n");
    stdin_ = dir_ / "pw";
    run = Annotix({"comments", locked.string(), "--password-file", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Annotix({"comments", "-", "--password-file", "-"}).status, 2);
    stdin_.clear();
}

TEST_F(Outputs, NoBinaryOntoATerminal) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal here";
    const fs::path terminal = fs::read_symlink("/proc/self/fd/" + std::to_string(slave));
    // The terminal is read all along: a command that wrote onto it anyway
    // fails the test instead of waiting for room.
    std::string shown;
    std::thread reader([&] { shown = FifoReader::Drain(master); });
    stdout_ = terminal;
    for (const char* command : {"summarize", "print-summary"}) {
        Outcome run = Annotix({command, sample_.string(), "-o", "-"});
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
    }
    stdout_.clear();
    // A terminal, and only a terminal, is told what was written; -q silences it.
    stderr_ = terminal;
    for (const Writer& w : kWriters) {
        EXPECT_EQ(Write(w.command, dir_ / "shown.out").status, 0) << w.command;
        EXPECT_EQ(Annotix({"-q", w.command, sample_.string(), "-o", (dir_ / "quiet.out").string()}).status, 0);
    }
    stderr_.clear();
    close(slave);
    reader.join();
    close(master);
    EXPECT_EQ(shown.find("%PDF"), std::string::npos) << "a PDF went onto the terminal";
    std::size_t lines = 0;
    for (std::size_t at = 0;
         (at = shown.find("annotix: wrote " + (dir_ / "shown.out").string(), at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, std::size(kWriters)) << shown;
    EXPECT_EQ(shown.find("quiet.out"), std::string::npos) << shown;
}

TEST_F(Outputs, QuietSilencesWarningsButNotErrors) {
    std::string bytes = ReadFile(ANNOTIX_SAMPLE);
    bytes = bytes.substr(0, bytes.rfind("xref"));
    const fs::path damaged = Cli::Write("damaged.pdf", bytes);
    Outcome loud = Annotix({"comments", damaged.string()});
    ASSERT_EQ(loud.status, 0);
    EXPECT_NE(loud.err.find("warning"), std::string::npos);
    Outcome quiet = Annotix({"-q", "comments", damaged.string()});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, loud.out);
    Outcome error = Annotix({"--quiet", "comments", (dir_ / "absent.pdf").string()});
    EXPECT_EQ(error.status, 3);
    EXPECT_NE(error.err.find("absent.pdf"), std::string::npos);
    // The success line is for terminals only; a pipe gets none.
    Outcome wrote = Annotix({"print-summary", sample_.string(), "-o", (dir_ / "s.pdf").string()});
    EXPECT_EQ(wrote.status, 0);
    EXPECT_EQ(wrote.err, "");
}

}  // namespace
