// annotix print-summary: the comment summary that the module's table
// (entry 0) builds for printing, copied out of the module's temporary folder.
#pragma once

#include "cli/arguments.h"

namespace cli {

int RunPrintSummary(const Arguments& args);

}  // namespace cli
