// HostWindow handles are the window system's own window handles.
#pragma once

#include "annotix/host_types.h"
#include "winsys/winsys.h"

namespace editor {

inline HostWindow ToHandle(winsys::Window* w) { return reinterpret_cast<HostWindow>(w); }
inline winsys::Window* FromHandle(HostWindow h) { return reinterpret_cast<winsys::Window*>(h); }

}  // namespace editor
