// annotix open: the editor's window for a document, in front of a person.
#pragma once

#include "cli/arguments.h"

namespace cli {

int RunOpen(const Arguments& args);

}  // namespace cli
