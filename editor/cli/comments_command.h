// annotix comments: every comment of a document through the module's own
// table (entries 1 and 2), one JSON object per top-level comment and line.
#pragma once

#include "cli/arguments.h"

namespace cli {

int RunComments(const Arguments& args);

}  // namespace cli
