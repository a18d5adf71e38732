// The editor's services to the summary: memory streams, progress bars and
// savers. What a module leaves of them goes at the editor's reset.
#pragma once

namespace editor {

// Releases streams never consumed (their release callbacks run, so this
// comes before the modules are unloaded), progress bars, savers and
// property sets, and forgets the modules' registered combo boxes.
void ReleaseServiceObjects();

}  // namespace editor
