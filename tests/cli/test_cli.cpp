// The annotix command as people run it: real files, real exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "annotix-cli-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs annotix with the arguments, a private configuration folder, and
    // standard output and error captured.
    Outcome Annotix(std::vector<std::string> args) {
        std::vector<std::string> words = {ANNOTIX_BIN, "--config-dir", (dir_ / "config").string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);

        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Outcome run;
        if (posix_spawn(&pid, ANNOTIX_BIN, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = ReadFile(out);
        run.err = ReadFile(err);
        return run;
    }

    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The sample, encrypted with qpdf: user "user", owner "owner", extraction denied.
    fs::path EncryptedSample() {
        const fs::path path = dir_ / "locked.pdf";
        const std::string command = "qpdf --encrypt user owner 256 --extract=n -- '" + std::string(ANNOTIX_SAMPLE) +
                                    "' '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    fs::path dir_;
};

TEST_F(Cli, VersionNamesTheModulesSdkVersion) {
    Outcome run = Annotix({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("2026.2.0"), std::string::npos) << run.out;
}

TEST_F(Cli, HelpDocumentsCommandsOptionsAndStatuses) {
    Outcome run = Annotix({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"commands", "--lang", "--config-dir", "--old-ribbon", "--rtl", "--password",
                             "--plugins", "Exit statuses"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST_F(Cli, CommandsListsTheBoundButtonsOfEitherLayout) {
    Outcome run = Annotix({"commands", ANNOTIX_SAMPLE});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize_PDF\tenabled\nComment_Panel_Summarize_CSV\tenabled\n");

    run = Annotix({"commands", ANNOTIX_SAMPLE, "--old-ribbon"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize\tenabled\n");
}

TEST_F(Cli, EncryptedInputFollowsThePassword) {
    const fs::path locked = EncryptedSample();
    const std::string before = ReadFile(locked);

    Outcome run = Annotix({"commands", locked.string()});
    EXPECT_EQ(run.status, 6) << run.err;
    run = Annotix({"commands", locked.string(), "--password", "wrong"});
    EXPECT_EQ(run.status, 6) << run.err;

    // The user may not extract, so the commands are off; the owner may.
    run = Annotix({"--password", "user", "commands", locked.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize_PDF\tdisabled\nComment_Panel_Summarize_CSV\tdisabled\n");
    const fs::path passwordFile = Write("pw.txt", "owner\n");
    run = Annotix({"commands", locked.string(), "--password-file", passwordFile.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize_PDF\tenabled\nComment_Panel_Summarize_CSV\tenabled\n");

    EXPECT_EQ(ReadFile(locked), before) << "the input was written";
}

TEST_F(Cli, BadInputGivesOneLineAndItsOwnStatus) {
    std::string damaged = ReadFile(ANNOTIX_SAMPLE);
    damaged = damaged.substr(0, 40);  // the header and nothing else
    struct Case {
        std::string name;
        fs::path file;
        int status;
    };
    const Case cases[] = {
        {"missing", dir_ / "nothing-here.pdf", 3},
        {"folder", dir_, 3},
        {"empty", Write("empty.pdf", ""), 4},
        {"not a pdf", Write("notes.pdf", "just some text\nnot a document\n"), 4},
        {"damaged", Write("damaged.pdf", damaged), 5},
    };
    for (const Case& c : cases) {
        Outcome run = Annotix({"commands", c.file.string()});
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
        ASSERT_FALSE(run.err.empty()) << c.name;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
    }
}

TEST_F(Cli, UsageErrorsAndAMissingModule) {
    EXPECT_EQ(Annotix({}).status, 2);
    EXPECT_EQ(Annotix({"frobnicate"}).status, 2);
    EXPECT_EQ(Annotix({"commands"}).status, 2);
    EXPECT_EQ(Annotix({"--lang"}).status, 2);
    EXPECT_EQ(Annotix({"commands", ANNOTIX_SAMPLE, "--no-such-flag"}).status, 2);

    fs::create_directory(dir_ / "plugins");
    Outcome run = Annotix({"--plugins", (dir_ / "plugins").string(), "commands", ANNOTIX_SAMPLE});
    EXPECT_EQ(run.status, 7);
    EXPECT_FALSE(run.err.empty());
    Write("plugins/libannotix.so", "not a library");
    EXPECT_EQ(Annotix({"--plugins", (dir_ / "plugins").string(), "commands", ANNOTIX_SAMPLE}).status, 7);
}

}  // namespace

namespace {

int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST_F(Cli, CommentsListsEveryTopLevelCommentWithItsThread) {
    Outcome run = Annotix({"comments", ANNOTIX_SAMPLE});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out), 17);
    const std::string first = run.out.substr(0, run.out.find('\n'));
    // The note, its reply, the reply to that reply, and its review state.
    for (const char* part : {R"("kind":"Text")", R"("author":"Ann Lee")", R"("checked":true)",
                             R"("replies":[{)", "Acme Castings. I will add it.", "Thanks, that settles it.",
                             R"("reviewStates":[{)", "Accepted set by Carla Diaz", R"("rect":[430,690,450,710])"})
        EXPECT_NE(first.find(part), std::string::npos) << part;
    EXPECT_NE(run.out.find(R"("label":"Length","layer":"")"), std::string::npos);
    EXPECT_NE(run.out.find(R"("slope":"0.25/12 Pitch")"), std::string::npos);

    run = Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "2-2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out), 6);
    EXPECT_EQ(run.out.find(R"("page":1,)"), std::string::npos);
    for (const char* bad : {"0", "2-1", "x", "3-", "-2"})
        EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--pages", bad}).status, 2) << bad;
}

TEST_F(Cli, CommentsOfADamagedFileAreReadWithRecovery) {
    std::string bytes = ReadFile(ANNOTIX_SAMPLE);
    bytes = bytes.substr(0, bytes.rfind("xref"));  // no cross-reference table, no trailer
    const fs::path damaged = Write("damaged.pdf", bytes);
    Outcome run = Annotix({"comments", damaged.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out), 17);
    EXPECT_NE(run.err.find("warning"), std::string::npos);
}

}  // namespace
