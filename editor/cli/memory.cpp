#include "cli/memory.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "cli/exit_status.h"
#include "cli/interrupts.h"
#include "win32/output_file.h"

namespace cli {
namespace {

// Room set aside for the clean-up after memory ran out: removing the run's
// folders and outputs under way allocates a little.
constexpr std::size_t kReserveBytes = 1 << 20;
void* g_reserve = nullptr;

// The whole line, made when the input is known: nothing is allocated to say it.
char g_line[4200] = "annotix: out of memory: the input needs more memory than this process may use\n";

void OnNoMemory() {
    static std::atomic<bool> ending{false};
    // The clean-up itself found no room: its step fails as an allocation does.
    if (ending.exchange(true)) throw std::bad_alloc();
    std::free(g_reserve);
    g_reserve = nullptr;
    EndAtOnce(kExitOutOfMemory, g_line);
}

// An exception that leaves a destructor or a noexcept frame ends the
// process: outputs under way are removed first.
[[noreturn]] void OnTerminate() {
    win32::AbandonPendingOutputs();
    std::abort();
}

}  // namespace

void WatchMemory() {
    if (g_reserve == nullptr) g_reserve = std::malloc(kReserveBytes);
    // The record of outputs under way is made now, not when memory has run out.
    win32::LastOutputFailure();
    std::set_new_handler(&OnNoMemory);
    std::set_terminate(&OnTerminate);
}

void NoteInput(const std::string& file) {
    static const char kPrefix[] = "annotix: ";
    static const char kWhat[] = ": out of memory: the input needs more memory than this process may use\n";
    const std::size_t room = sizeof g_line - sizeof kPrefix - sizeof kWhat;
    const std::size_t n = std::min(file.size(), room);
    char* end = std::copy_n(kPrefix, sizeof kPrefix - 1, g_line);
    end = std::copy_n(file.data(), n, end);
    std::copy_n(kWhat, sizeof kWhat, end);
}

int MemoryRanOutError() {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, g_line, std::strlen(g_line));
    return kExitOutOfMemory;
}

}  // namespace cli
