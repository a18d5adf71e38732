// annotix: the editor's command line. It opens a PDF as the active
// document, loads the comment module as the editor does at start-up, and
// runs one command with it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/memory.h"

namespace {

// A standard stream the caller closed (`>&-`, `2>&-`, `<&-`) would be
// taken by the next file opened: the signal pipe, the input, an output.
// What was meant for the stream would then go there, so each closed one
// is held by the null device, opened the other way round: writing to a
// closed output and reading a closed input still fail as they would have.
void HoldClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    // A file size limit (ulimit -f) would otherwise kill the run in the middle
    // of a write, leaving its temporary output behind: ignored, the write
    // fails as on a full disk, the temporary file is removed and the status says so.
    ::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> words(argv + 1, argv + argc);
    try {
        return cli::Run(words);
    } catch (const std::bad_alloc&) {
        // A size no allocation can have, asked for before any handler ran.
        return cli::MemoryRanOutError();
    } catch (const std::system_error& e) {
        // A thread or a mapping the system had no memory for.
        if (e.code() == std::errc::not_enough_memory || e.code() == std::errc::resource_unavailable_try_again)
            return cli::MemoryRanOutError();
        std::fprintf(stderr, "annotix: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "annotix: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "annotix: unexpected failure\n");
    }
    return cli::kExitFailure;
}
