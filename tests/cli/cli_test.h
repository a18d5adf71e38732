// Running the built annotix command on real files, with a private
// configuration folder, and reading what it gave.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Gives each test a fresh temporary folder, runs the annotix binary as a child process and returns
// its exit status with both output streams. The configuration folder, the captured streams and the
// files a test writes all live under dir_, so choices saved by one run reach the next run of the
// same test but no other test. SetUp has to succeed before the helpers are used, because they
// build their paths from dir_. ANNOTIX_BIN and ANNOTIX_SAMPLE must be defined by the build.
extern char** environ;

namespace clitest {

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 when the process could not be started, a value no finished run gives.
    int status = -1;
    std::string out;
    std::string err;
};

// A missing file reads as an empty string and raises no failure of its own.
inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "annotix-cli-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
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
        if (closeStdin_) posix_spawn_file_actions_addclose(&actions, 0);
        else if (!stdin_.empty()) posix_spawn_file_actions_addopen(&actions, 0, stdin_.c_str(), O_RDONLY, 0);
        if (closeStdout_) posix_spawn_file_actions_addclose(&actions, 1);
        else if (!stdout_.empty()) posix_spawn_file_actions_addopen(&actions, 1, stdout_.c_str(), O_WRONLY, 0);
        else posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (closeStderr_) posix_spawn_file_actions_addclose(&actions, 2);
        else if (!stderr_.empty()) posix_spawn_file_actions_addopen(&actions, 2, stderr_.c_str(), O_WRONLY, 0);
        else posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The environment, with env_'s "NAME=value" entries in place of their names.
        std::vector<std::string> environment = env_;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& mine : env_) replaced = replaced || mine.substr(0, mine.find('=')) == name;
            if (!replaced) environment.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        Outcome run;
        if (posix_spawn(&pid, ANNOTIX_BIN, &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = stdout_.empty() && !closeStdout_ ? ReadFile(out) : std::string();
        run.err = stderr_.empty() && !closeStderr_ ? ReadFile(err) : std::string();
        return run;
    }

    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a command reads it. A folder within name must already exist.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The sample, encrypted with qpdf: user "user", owner "owner", extraction denied.
    fs::path EncryptedSample() {
        const fs::path path = dir_ / "locked.pdf";
        const std::string command = "qpdf --encrypt user owner 256 --extract=n -- '" + std::string(ANNOTIX_SAMPLE) +
                                    "' '" + path.string() + "'";
        // EXPECT, because gtest's ASSERT macros work only in functions that return void.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    fs::path dir_;
    std::vector<std::string> env_;  // "NAME=value" for the command's environment
    fs::path stdin_;                // the command's standard input when set
    fs::path stdout_;               // its standard output when set (opened for writing, not made)
    fs::path stderr_;               // its standard error when set (opened for writing, not made)
    bool closeStdin_ = false;       // it starts with standard input closed
    bool closeStdout_ = false;      // it starts with standard output closed
    bool closeStderr_ = false;      // it starts with standard error closed
};

}  // namespace clitest
