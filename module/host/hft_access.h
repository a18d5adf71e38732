// The module's one door to the host: the HFT manager and plug-in id handed
// over at connection, and the lookup of an operation's address. Nothing is
// cached: every call asks the manager again.
#pragma once

#include <cstdint>

#include "annotix/handshake.h"

namespace host {

// Keeps the manager and the plug-in id for the rest of the run.
void Connect(HFTManager* manager, uint64_t pluginId);

// Forgets them, so that no further call reaches the host.
void Disconnect();

bool IsConnected();

// Address of operation (table, entry), or null when not connected or the
// host does not serve it.
HostProc GetEntry(int32_t table, int32_t entry);

}  // namespace host
