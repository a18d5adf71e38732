// The editor's page-label module. It is a module like any other: it
// connects through the handshake, reaches documents only through host
// operations and publishes "VeltoDocProcess extension HFT" version 1 with
// entries 1 (a page's label) and 7 (no page labels at all). It is linked
// into the editor, so its entry points carry names of their own.
#pragma once

#include <cstdint>

namespace editor::docprocess {

bool DocProcessPlugInMain(uint32_t* handshakeVersion, void** handshakeFunction);
const char* DocProcessSdkVersion();

}  // namespace editor::docprocess
