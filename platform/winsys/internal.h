// What the parts of the window system share among themselves.
#pragma once

#include "winsys/winsys.h"

namespace winsys::internal {

// The script of the innermost modal dialog, for the system's own dialogs
// that open while it runs; see headless.cpp.
Window* InnermostModal();

}  // namespace winsys::internal
