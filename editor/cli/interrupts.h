// Ctrl-C and SIGTERM end every command at once with status 130: temporary
// outputs are removed before they replace anything, and the run's
// temporary and scratch folders go with them.
#pragma once

#include <functional>

namespace cli {

// Installs the handlers; once, before a command runs.
void EndOnInterrupt();

// Work done on the way out after a signal, newest first; the token
// removes it again.
int OnInterrupt(std::function<void()> cleanUp);
void ForgetInterruptCleanUp(int token);

// Ends the process now, as an interrupt does: outputs under way are removed,
// the clean-ups run, LINE goes to standard error and STATUS is the exit status.
[[noreturn]] void EndAtOnce(int status, const char* line);

}  // namespace cli
