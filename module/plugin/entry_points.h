// The module's entry points and the callbacks it registers with the host.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/handshake.h"
#include "annotix/version.h"

#define ANNOTIX_EXPORT extern "C" __attribute__((visibility("default")))

// Every function the host calls is noexcept: see host/barrier.h.
ANNOTIX_EXPORT bool PlugInMain(uint32_t* handshakeVersion, void** handshakeFunction) noexcept;
ANNOTIX_EXPORT const char* VeltoGetPluginSDKVersion(void) noexcept;

namespace annotix {

inline constexpr const char* kSdkVersionText = ANNOTIX_VERSION_TEXT;
inline constexpr const char* kInternalName = "VeltoInnerPluginAnnotix";
inline constexpr const char16_t* kDisplayName = u"Annotix";

bool ConnectToHost(uint32_t version, HostHandshakeData* data) noexcept;
bool RegisterPlugin(uint32_t version, PluginHandshakeData* data) noexcept;
bool ExportHFTs() noexcept;
bool InitPlugin() noexcept;
bool UnloadPlugin() noexcept;
void RebuildRibbon() noexcept;

}  // namespace annotix
