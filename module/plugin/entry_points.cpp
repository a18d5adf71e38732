/*
 * Performs the first steps of the handshake with the host. PlugInMain hands out a version and the
 * address of ConnectToHost; the host's call to that connects the host layer and names
 * RegisterPlugin as the next callback.
 */
#include "plugin/entry_points.h"

#include "host/barrier.h"
#include "host/hft_access.h"

ANNOTIX_EXPORT bool PlugInMain(uint32_t* handshakeVersion, void** handshakeFunction) noexcept {
    if (!handshakeVersion || !handshakeFunction) return false;
    *handshakeVersion = annotix_sdk::kHandshakeVersion;
    *handshakeFunction = reinterpret_cast<void*>(&annotix::ConnectToHost);
    return true;
}

ANNOTIX_EXPORT const char* VeltoGetPluginSDKVersion(void) noexcept { return annotix::kSdkVersionText; }

namespace annotix {

bool ConnectToHost(uint32_t version, HostHandshakeData* data) noexcept {
    return Guarded(false, [&] {
        // A wrong version or missing data is refused before anything is connected.
        if (version != annotix_sdk::kHandshakeVersion || !data) return false;
        host::Connect(data->hftManager, data->pluginId);
        // Each setter is optional: one left null is skipped and the connection still succeeds.
        if (data->SetHandshakeCallback) data->SetHandshakeCallback(data->hostContext, &RegisterPlugin);
        if (data->SetSdkVersion) data->SetSdkVersion(data->hostContext, annotix_sdk::kSdkVersion);
        if (data->SetSdkVersionText) data->SetSdkVersionText(data->hostContext, kSdkVersionText);
        return true;
    });
}

}  // namespace annotix
