// ViewDoc handles are the addresses of the editor's ViewDocument objects.
#pragma once

#include "annotix/host_types.h"
#include "app/view_document.h"

namespace editor {

inline ViewDoc ToHandle(ViewDocument* doc) { return reinterpret_cast<ViewDoc>(doc); }
inline ViewDocument* FromHandle(ViewDoc handle) { return reinterpret_cast<ViewDocument*>(handle); }

}  // namespace editor
