// What the active document's window shows, as both settings dialogs offer it.
#pragma once

#include <cstdint>

#include "annotix/host_types.h"

namespace annotix {

// Finds the shown pages of the document's page view: first and last become
// their zero-based indices; both stay as they are without a view or pages.
void GetPageRangeOfView(ViewDoc view, int32_t* first, int32_t* last);

}  // namespace annotix
