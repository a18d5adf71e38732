/*
 * Lets go of everything modules left behind at a reset, in one fixed order with memory streams
 * first.
 */
#include "app/services.h"

#include "app/memory_streams.h"
#include "app/messages.h"
#include "app/progress.h"
#include "app/usage_events.h"
#include "pdf/saver_objects.h"

namespace editor {

void ReleaseServiceObjects() {
    ReleaseMemoryStreams();
    ReleaseProgressBars();
    ReleaseSavers();
    ReleasePropertySets();
    ClearRegisteredComboBoxes();
}

}  // namespace editor
