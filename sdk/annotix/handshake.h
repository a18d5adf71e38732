// The two-stage connection between the host and a module, and the records
// exchanged on the way. Layouts are fixed: both sides are built separately.
#pragma once

#include <cstddef>
#include <cstdint>

#include "annotix/host_types.h"

extern "C" {

struct HFTManager;
struct PluginHandshakeData;

// The only door to the host: the address of operation (table, entry) for
// the calling module, or null when the host does not serve it.
typedef HostProc (*HFTManagerGetEntryProc)(const HFTManager* manager, int32_t table, int32_t entry, uint64_t pluginId);

struct HFTManager {
    uint32_t size;  // sizeof(HFTManager)
    uint32_t reserved;
    void* context;  // the host's
    HFTManagerGetEntryProc GetEntry;
};

typedef bool (*PluginHandshakeProc)(uint32_t version, PluginHandshakeData* data);
typedef bool (*PluginBoolProc)(void);

// Handed to the module's ConnectToHost. The callbacks are the host's and
// take its context as first argument.
struct HostHandshakeData {
    uint32_t size;  // sizeof(HostHandshakeData)
    uint32_t reserved;
    void* hostContext;
    HFTManager* hftManager;
    uint64_t pluginId;
    void (*SetHandshakeCallback)(void* hostContext, PluginHandshakeProc proc);
    void (*SetSdkVersion)(void* hostContext, uint32_t version);
    void (*SetSdkVersionText)(void* hostContext, const char* text);
};

// The user-interface callbacks a module hands over: 80 bytes, the size at
// byte 0; slots the module leaves zero are not called.
struct UICallbacks {
    uint32_t size;                // 0: 80
    uint32_t reserved0;           // 4
    void* reserved1[4];           // 8 .. 39
    void (*rebuildRibbon)(void);  // 40: make the module's ribbon elements again
    void (*uiIdle)(void);         // 48: the host's interface is idle
    void* reserved2[3];           // 56 .. 79
};

// Handed to the module's handshake callback. Registration calls, all
// taking the host's context first; the host copies what it needs.
struct PluginHandshakeData {
    uint32_t size;  // sizeof(PluginHandshakeData)
    uint32_t reserved;
    void* hostContext;
    void (*RegisterNames)(void* hostContext, const char* internalName, const char16_t* displayName);
    void (*RegisterExportHftsProc)(void* hostContext, PluginBoolProc proc);
    void (*RegisterUiCallbacks)(void* hostContext, const UICallbacks* callbacks);
    void (*RegisterInitProc)(void* hostContext, PluginBoolProc proc);
    void (*RegisterUnloadProc)(void* hostContext, PluginBoolProc proc);
};

// The module's exported entry points (C linkage).
typedef bool (*ConnectToHostProc)(uint32_t version, HostHandshakeData* data);
typedef bool (*PlugInMainProc)(uint32_t* handshakeVersion, void** handshakeFunction);
typedef const char* (*GetPluginSdkVersionProc)(void);

}  // extern "C"

static_assert(sizeof(UICallbacks) == 80, "the callbacks block is 80 bytes");
static_assert(offsetof(UICallbacks, rebuildRibbon) == 40, "rebuild slot at byte 40");
static_assert(offsetof(UICallbacks, uiIdle) == 48, "idle slot at byte 48");

namespace annotix_sdk {

inline constexpr uint32_t kHandshakeVersion = 0x10000;
inline constexpr uint32_t kSdkVersion = 0xB000000;
inline constexpr const char* kPlugInMainSymbol = "PlugInMain";
inline constexpr const char* kSdkVersionSymbol = "VeltoGetPluginSDKVersion";

}  // namespace annotix_sdk
