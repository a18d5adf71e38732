#include "cli/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "cli/exit_status.h"
#include "win32/output_file.h"

namespace cli {
namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a handler: the watcher thread does the rest.
void OnSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

struct CleanUps {
    // Recursive: memory can run out while a clean-up is being added.
    std::recursive_mutex lock;
    std::map<int, std::function<void()>> work;
    int next = 0;
};
CleanUps& Pending() {
    static CleanUps* cleanUps = new CleanUps;
    return *cleanUps;
}

void Watch() {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) < 0 && errno == EINTR) {}
    static const char kNothing[] = "annotix: interrupted; nothing was written\n";
    static const char kIncomplete[] = "annotix: interrupted; the output is incomplete\n";
    EndAtOnce(kExitInterrupted, win32::WroteInPlace() ? kIncomplete : kNothing);
}

}  // namespace

void EndAtOnce(int status, const char* line) {
    win32::AbandonPendingOutputs();
    {
        CleanUps& pending = Pending();
        std::lock_guard guard(pending.lock);
        for (auto it = pending.work.rbegin(); it != pending.work.rend(); ++it) {
            // One clean-up that fails keeps none of the others from running.
            try {
                it->second();
            } catch (...) {}
        }
    }
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, std::strlen(line));
    ::_exit(status);
}

void EndOnInterrupt() {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC) != 0) return;
    Pending();  // made now: ending at once must not need to allocate it
    std::thread(Watch).detach();
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int OnInterrupt(std::function<void()> cleanUp) {
    CleanUps& pending = Pending();
    std::lock_guard guard(pending.lock);
    pending.work.emplace(++pending.next, std::move(cleanUp));
    return pending.next;
}

void ForgetInterruptCleanUp(int token) {
    CleanUps& pending = Pending();
    std::lock_guard guard(pending.lock);
    pending.work.erase(token);
}

}  // namespace cli
