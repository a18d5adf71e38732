// The command line's commands.
#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace cli {

// Runs the command the words name and returns the exit status.
int Run(const std::vector<std::string>& words);

}  // namespace cli
