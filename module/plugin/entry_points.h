// The module's entry points and the callbacks it registers with the host.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/handshake.h"
#include "annotix/version.h"

#define ANNOTIX_EXPORT extern "C" __attribute__((visibility("default")))

ANNOTIX_EXPORT bool PlugInMain(uint32_t* handshakeVersion, void** handshakeFunction);
ANNOTIX_EXPORT const char* VeltoGetPluginSDKVersion(void);

namespace annotix {

inline constexpr const char* kSdkVersionText = ANNOTIX_VERSION_TEXT;
inline constexpr const char* kInternalName = "VeltoInnerPluginAnnotix";
inline constexpr const char16_t* kDisplayName = u"Annotix";

bool ConnectToHost(uint32_t version, HostHandshakeData* data);
bool RegisterPlugin(uint32_t version, PluginHandshakeData* data);
bool ExportHFTs();
bool InitPlugin();
bool UnloadPlugin();
void RebuildRibbon();

// A text of the module's string table in the host's interface language;
// empty for an id the table does not hold.
std::u16string LoadModuleString(int id);

}  // namespace annotix
