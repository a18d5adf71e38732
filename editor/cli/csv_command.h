// annotix csv: the module's CSV export, with the command line's flags
// played as a person's choices in its settings dialog.
#pragma once

#include "cli/arguments.h"

namespace cli {

int RunCsv(const Arguments& args);

}  // namespace cli
