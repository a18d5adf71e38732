#include "app/services.h"

#include "app/memory_streams.h"
#include "app/progress.h"
#include "pdf/saver_objects.h"

namespace editor {

void ReleaseServiceObjects() {
    ReleaseMemoryStreams();
    ReleaseProgressBars();
    ReleaseSavers();
}

}  // namespace editor
