#include "cli/batch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "cli/exit_status.h"
#include "cli/interrupts.h"
#include "cli/output_files.h"
#include "cli/session.h"

extern char** environ;

namespace cli {
namespace {

namespace fs = std::filesystem;

// The runs going on, for Ctrl-C or SIGTERM to end them too.
struct Running {
    std::mutex lock;
    std::set<pid_t> pids;
};
Running& RunningNow() {
    static Running* running = new Running;
    return *running;
}

bool IsPdfName(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".pdf";
}

const std::set<std::string> kBatchValued = {"--output-dir", "--jobs", "-j"};
const std::set<std::string> kBatchFlags = {"--recursive", "-r"};

bool IsBatchOption(const std::string& name) { return kBatchValued.count(name) || kBatchFlags.count(name); }

// The global options again, for each input's own run. A password given on
// the command line goes through the environment, out of the process list.
std::vector<std::string> GlobalWords(const Arguments& args) {
    std::vector<std::string> words;
    if (args.language) words.insert(words.end(), {"--lang", *args.language});
    if (args.configDir) words.insert(words.end(), {"--config-dir", fs::absolute(*args.configDir).string()});
    if (args.pluginsDir) words.insert(words.end(), {"--plugins", fs::absolute(*args.pluginsDir).string()});
    if (args.passwordFile && *args.passwordFile != "-")
        words.insert(words.end(), {"--password-file", fs::absolute(*args.passwordFile).string()});
    if (args.oldRibbon) words.push_back("--old-ribbon");
    if (args.rightToLeft) words.push_back("--rtl");
    if (args.quiet) words.push_back("--quiet");
    if (args.verbose) words.push_back("--verbose");
    return words;
}

// What a run said on standard error that names its failure: its last
// line that is no warning and no hint, without the program's name.
std::string FailureLine(const fs::path& errors, int status) {
    std::ifstream in(errors);
    std::string line, last;
    while (std::getline(in, line)) {
        if (line.rfind("annotix: ", 0) == 0) line.erase(0, 9);
        if (line.empty() || line.rfind("warning: ", 0) == 0 || line.rfind("Try 'annotix", 0) == 0) continue;
        last = line;
    }
    if (status == kExitNoComments && last.empty()) return "no comments";
    return last.empty() ? "failed with status " + std::to_string(status) : last;
}

struct Job {
    BatchInput input;
    std::vector<std::string> argv;
    fs::path workingFolder;  // empty: this one
    fs::path output;         // standard output goes here (and is renamed to `final` on success)
    fs::path final;          // empty: printed to our standard output in order
    fs::path errors;
    pid_t pid = -1;
    int status = -1;
    bool done = false;
    std::string refused;  // why it was not run; empty when it was to run
};

// The environment of every run: ours, with a password given on the
// command line (or read from standard input, which the runs do not share)
// in ANNOTIX_PASSWORD, where the process list does not show it.
std::vector<std::string> RunEnvironment(const std::optional<std::string>& password) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (!password || std::string_view(*e).rfind("ANNOTIX_PASSWORD=", 0) != 0) environment.push_back(*e);
    if (password) environment.push_back("ANNOTIX_PASSWORD=" + *password);
    return environment;
}

bool Start(Job& job, std::vector<std::string>& environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, job.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, job.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!job.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, job.workingFolder.c_str());
    // Ctrl-C reaches every run; each leaves no file behind, as alone.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (std::string& word : job.argv) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int failed = posix_spawn(&job.pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0;
}

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("annotix") : self.string();
}

// A private folder for the runs' captured output, removed at the end.
class Scratch {
public:
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (fs::path(base && *base ? base : "/tmp") / "annotix-batch-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

std::set<std::string> WithBatchValued(std::set<std::string> valued) {
    valued.insert(kBatchValued.begin(), kBatchValued.end());
    return valued;
}

std::set<std::string> WithBatchFlags(std::set<std::string> flags) {
    flags.insert(kBatchFlags.begin(), kBatchFlags.end());
    return flags;
}

int StatusSeverity(int status) {
    if (status == kExitOk) return 0;
    if (status == kExitNoComments) return 1;
    return 2 + status;
}

std::vector<BatchInput> ExpandInputs(const std::vector<std::string>& operands, bool recursive, std::string& error) {
    std::vector<BatchInput> inputs;
    for (const std::string& operand : operands) {
        std::error_code ec;
        if (!fs::is_directory(operand, ec)) {
            inputs.push_back({operand, ""});
            continue;
        }
        std::vector<BatchInput> found;
        const auto add = [&](const fs::directory_entry& entry) {
            std::error_code ec2;
            if (!entry.is_regular_file(ec2) || !IsPdfName(entry.path())) return;
            const fs::path relative = entry.path().lexically_relative(operand).parent_path();
            found.push_back({entry.path().string(), relative.string()});
        };
        // Unreadable subfolders are skipped; symbolic links to folders are
        // not followed, so no loop of links goes on for ever.
        if (recursive) {
            fs::recursive_directory_iterator it(operand, fs::directory_options::skip_permission_denied, ec), end;
            for (; !ec && it != end; it.increment(ec)) add(*it);
        } else {
            fs::directory_iterator it(operand, fs::directory_options::skip_permission_denied, ec), end;
            for (; !ec && it != end; it.increment(ec)) add(*it);
        }
        if (ec) {
            error = "cannot read the folder " + operand + ": " + ec.message();
            return {};
        }
        std::sort(found.begin(), found.end(), [](const BatchInput& a, const BatchInput& b) { return a.path < b.path; });
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    return inputs;
}

std::optional<int> RunBatchIfMany(const Arguments& args, const CommandOperands& operands,
                                  const std::set<std::string>& flags, const BatchCommand& command) {
    const std::optional<std::string> outputDir = OptionValue(operands, "--output-dir");
    const std::optional<std::string> jobsText = OptionValue(operands, "--jobs", "-j");
    const bool recursive = operands.options.count("--recursive") || operands.options.count("-r");
    std::error_code ec;
    const bool anyFolder = std::any_of(operands.files.begin(), operands.files.end(),
                                       [&](const std::string& f) { return fs::is_directory(f, ec); });
    if (operands.files.size() <= 1 && !anyFolder && !outputDir && !jobsText && !recursive) return std::nullopt;

    const std::string name = args.command;
    if (operands.files.empty()) return UsageError(name + " needs a PDF file or a folder");
    if (std::find(operands.files.begin(), operands.files.end(), "-") != operands.files.end())
        return UsageError(name + ": standard input is one file; it cannot be read among others");
    if (operands.options.count("--gui")) return UsageError(name + ": --gui shows the dialog for one file; give it one");
    if (OptionValue(operands, "-o", "--output"))
        return UsageError(name + ": -o names the output of one input; give several an --output-dir");
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (jobsText) {
        const char* end = jobsText->data() + jobsText->size();
        auto [ptr, parse] = std::from_chars(jobsText->data(), end, jobs);
        if (parse != std::errc() || ptr != end || jobs < 1 || jobs > 1024)
            return UsageError(name + ": --jobs takes a number from 1 to 1024");
    }
    if (outputDir) {
        fs::create_directories(*outputDir, ec);
        if (!fs::is_directory(*outputDir, ec)) {
            FileError(*outputDir, "the output folder cannot be made");
            return kExitCannotWrite;
        }
    }

    std::string error;
    const std::vector<BatchInput> inputs = ExpandInputs(operands.files, recursive, error);
    if (!error.empty()) {
        Error(error);
        return kExitInputMissing;
    }
    if (inputs.empty()) {
        FileError(operands.files.front(), "no PDF file in it",
                  recursive ? "" : "--recursive looks into its folders too");
        return kExitInputMissing;
    }
    Scratch scratch;
    if (scratch.Path().empty()) {
        Error("a temporary folder cannot be made");
        return kExitFailure;
    }

    // The command's own options, the same for each input.
    std::vector<std::string> options;
    for (const auto& [option, value] : operands.options) {
        if (IsBatchOption(option)) continue;
        options.push_back(flags.count(option) ? option : option + "=" + value);
    }
    const std::vector<std::string> globals = GlobalWords(args);
    std::optional<std::string> password = args.password;
    if (args.passwordFile && *args.passwordFile == "-") {
        std::string line;
        if (!std::getline(std::cin, line) && !std::cin.eof()) {
            FileError("standard input", "the password file cannot be read");
            return kExitUsage;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        password = line;
    }
    std::vector<std::string> environment = RunEnvironment(password);
    const std::string self = SelfPath();

    std::vector<Job> jobsToRun;
    std::map<fs::path, std::size_t> claimed;  // output files taken, by the input that took them
    int worst = kExitOk;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Job job;
        job.input = inputs[i];
        const fs::path input = fs::absolute(inputs[i].path, ec);
        const fs::path folder = outputDir ? fs::path(*outputDir) / inputs[i].outputSubfolder : fs::path();
        job.argv = {self};
        job.argv.insert(job.argv.end(), globals.begin(), globals.end());
        job.argv.push_back(name);
        job.argv.insert(job.argv.end(), options.begin(), options.end());
        job.errors = scratch.Path() / (std::to_string(i) + ".err");
        job.output = scratch.Path() / (std::to_string(i) + ".out");
        fs::path claim;
        if (outputDir) {
            fs::create_directories(folder, ec);
            const std::string stem = input.stem().string();
            if (command.output == BatchOutput::NamedFile) {
                claim = fs::absolute(folder / (stem + command.extension), ec);
                job.argv.insert(job.argv.end(), {"-o", claim.string()});
            } else if (command.output == BatchOutput::DefaultName) {
                job.workingFolder = fs::absolute(folder, ec);
                claim = job.workingFolder / input.filename();  // the names the command gives follow the input's
            } else {
                claim = fs::absolute(folder / (stem + command.extension), ec);
                job.final = claim;
            }
        } else if (command.output == BatchOutput::DefaultName) {
            claim = fs::current_path(ec) / input.filename();
        }
        // An input path starting with "/" is never taken for an option.
        job.argv.push_back(input.string());
        if (!claim.empty()) {
            auto [at, fresh] = claimed.emplace(claim, i);
            if (!fresh) {
                job.refused = "its output would replace that of " + inputs[at->second].path;
                job.status = kExitCannotWrite;
                job.done = true;
            }
        }
        jobsToRun.push_back(std::move(job));
    }

    // An interrupt ends the runs as well; each leaves nothing behind.
    const int cleanUp = OnInterrupt([folder = scratch.Path()] {
        {
            Running& now = RunningNow();
            std::lock_guard guard(now.lock);
            for (pid_t pid : now.pids) ::kill(pid, SIGTERM);
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });

    std::size_t next = 0, running = 0, printed = 0, succeeded = 0;
    bool usageError = false, usageSaid = false, outputGone = false;
    const bool inOrder = command.output == BatchOutput::StandardOutput && !outputDir;
    std::map<pid_t, std::size_t> byPid;
    // What a run's end says, in the inputs' order (whichever ends first).
    const auto report = [&](Job& job) {
        if (!job.refused.empty()) {
            FileError(job.input.path, job.refused, "give the two different names or folders");
            if (StatusSeverity(job.status) > StatusSeverity(worst)) worst = job.status;
            ++failed;
            return;
        }
        if (job.status == kExitOk && !job.final.empty() && !MoveOutput(job.output, job.final.string())) {
            ++failed;  // said by MoveOutput
            if (StatusSeverity(kExitCannotWrite) > StatusSeverity(worst)) worst = kExitCannotWrite;
            return;
        }
        if (job.status == kExitOk) {
            ++succeeded;
            return;
        }
        if (job.status == kExitUsage) {
            // The options are wrong for every input alike: said once.
            if (!usageSaid) Error(FailureLine(job.errors, job.status));
            usageSaid = true;
            return;
        }
        ++failed;
        if (StatusSeverity(job.status) > StatusSeverity(worst)) worst = job.status;
        // The run names its input as it was given it; this names it as the user did.
        std::string line = FailureLine(job.errors, job.status);
        const std::string given = job.argv.back() + ": ";
        if (line.rfind(given, 0) == 0) line.erase(0, given.size());
        FileError(job.input.path, line);
    };
    // Standard output and what each run's end says in the inputs' order,
    // each as soon as those before it are done.
    const auto print = [&] {
        for (; printed < next && jobsToRun[printed].done; ++printed) {
            Job& job = jobsToRun[printed];
            if (inOrder && job.refused.empty() && !MoveOutput(job.output, "-")) outputGone = true;
            report(job);
        }
    };
    while (true) {
        while (!outputGone && !usageError && running < jobs && next < jobsToRun.size()) {
            Job& job = jobsToRun[next++];
            if (job.done) continue;
            std::lock_guard guard(RunningNow().lock);
            if (Start(job, environment)) {
                byPid[job.pid] = next - 1;
                RunningNow().pids.insert(job.pid);
                ++running;
            } else {
                job.status = kExitFailure;
                std::ofstream(job.errors) << "cannot start a run for it\n";
                job.done = true;
            }
        }
        print();
        if (running == 0) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) continue;  // a signal came; the loop looks at the flag
        auto found = byPid.find(pid);
        if (found == byPid.end()) continue;
        --running;
        {
            std::lock_guard guard(RunningNow().lock);
            RunningNow().pids.erase(pid);
        }
        Job& job = jobsToRun[found->second];
        job.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        job.done = true;
        // Options wrong for one input are wrong for all: no more runs.
        usageError = usageError || job.status == kExitUsage;
    }
    ForgetInterruptCleanUp(cleanUp);

    if (usageError) return kExitUsage;
    const std::string summary = std::to_string(succeeded) + " of " + std::to_string(inputs.size()) + " files done, " +
                                std::to_string(failed) + " failed" + (outputGone ? ", the rest not run" : "");
    // Like the line after a success, unless some file failed: then always.
    if (failed > 0 || outputGone) Error(summary);
    else Done(summary);
    if (outputGone && StatusSeverity(kExitCannotWrite) > StatusSeverity(worst)) worst = kExitCannotWrite;
    return worst;
}

}  // namespace cli
