// Memory that runs out ends a command at once with its own status and one
// line naming the input, whichever part of the program was allocating: a
// failed allocation that unwound through the layers would leave their
// caches half made and come out as "no comments", a summary that could not
// be built, a crash, or a success with something missing.
#pragma once

#include <string>

namespace cli {

// Installs the allocation and termination handlers; once, before a command runs.
void WatchMemory();

// The input the command works on, for the line that says memory ran out.
void NoteInput(const std::string& file);

// Says that memory ran out while reading the noted input, and gives the
// status for it.
int MemoryRanOutError();

}  // namespace cli
