// annotix summarize: the module's comment summary, with the command line's
// flags played as a person's choices in its "PDF Summary" dialog.
#pragma once

#include "cli/arguments.h"

namespace cli {

int RunSummarize(const Arguments& args);

}  // namespace cli
