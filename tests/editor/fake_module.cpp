// A small module for the loader's tests, built once per FAKE_* variant. The
// good variant does what a real module does at each step and records the
// order; the others fail at one step after trying to register something,
// which the host must then take back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "annotix/handshake.h"
#include "annotix/host_catalog.h"
#include "annotix/version.h"

namespace {

namespace cat = annotix_sdk::catalog;

HFTManager* gManager = nullptr;
uint64_t gPluginId = 0;
std::string gLog;
int gClicks = 0;

// Each operation is looked up anew with the manager and id that ConnectToHost keeps, so no host
// call can be made before that step.
template <typename Op>
typename Op::Fn Host() {
    return reinterpret_cast<typename Op::Fn>(gManager->GetEntry(gManager, Op::table, Op::entry, gPluginId));
}

// Events are joined by commas in the order they happen, for example "connect,handshake".
void Note(const char* event) {
    if (!gLog.empty()) gLog += ",";
    gLog += event;
}

// The pointer is good until the next Note() changes the string, and no longer than the library
// stays loaded.
const char* Log() { return gLog.c_str(); }
int32_t Clicks() { return gClicks; }

void OnClick() { ++gClicks; }
bool Enabled() { return true; }

// Called from Init and again from Rebuild, so that the button of a rebuilt ribbon gets its procs
// too. Without the button nothing is bound, and the module still loads.
void BindButton() {
    RibbonBar bar = Host<cat::AppGetRibbonBar>()(0);
    RibbonCategory category = Host<cat::RibbonBarGetCategory>()(bar, "Ribbon_Category_Review");
    RibbonPanel panel = Host<cat::RibbonCategoryGetPanel>()(category, "Comment_Panel_Data");
    RibbonElement button = Host<cat::RibbonPanelGetElement>()(panel, "Comment_Panel_Summarize_PDF");
    if (button == nullptr) return;
    Host<cat::RibbonElementSetExecuteProc>()(button, &OnClick);
    Host<cat::RibbonElementSetEnabledProc>()(button, &Enabled);
}

void PublishTable() {
    HFT table = Host<cat::HftNew>()(2);
    Host<cat::HftRegister>()("fake HFT", 1, table);
    // Entry 0 is the log and entry 1 the click count. Both are stored as plain HostProc, so a
    // reader has to cast each back to its own signature.
    Host<cat::HftSetEntry>()(table, 0, reinterpret_cast<HostProc>(&Log));
    Host<cat::HftSetEntry>()(table, 1, reinterpret_cast<HostProc>(&Clicks));
}

bool ExportHfts() {
    Note("export");
    PublishTable();
    return true;
}

bool Init() {
    Note("init");
    BindButton();
    return true;
}

// Leaves a trace the test can see after the library is gone.
bool Unload() {
    WStr folder = Host<cat::WStrNew>()();
    Host<cat::AppGetTempFolder>()(&folder);
    BStr bytes = Host<cat::BStrNew>()();
    Host<cat::WStrToBStr>()(folder, &bytes);
    // The text is copied into the path before the handle it came from is freed below.
    const std::string path = std::string(Host<cat::BStrGetText>()(bytes)) + "/unloaded";
    Host<cat::BStrFree>()(bytes);
    Host<cat::WStrFree>()(folder);
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(gLog.c_str(), f);
        std::fclose(f);
    }
    return true;
}

void Rebuild() {
    Note("rebuild");
    BindButton();
}

bool RegisterPlugin(uint32_t version, PluginHandshakeData* data) {
    if (version != annotix_sdk::kHandshakeVersion) return false;
    Note("handshake");
    data->RegisterNames(data->hostContext, "FakeModule", u"Fake");
#ifdef FAKE_HANDSHAKE_FALSE
    BindButton();
    return false;
#endif
    data->RegisterExportHftsProc(data->hostContext, &ExportHfts);
    // Zeroed first, so that the callbacks not set here are null.
    UICallbacks ui{};
    ui.size = sizeof ui;
#ifdef FAKE_BAD_UI
    ui.size = 64;
#endif
    ui.rebuildRibbon = &Rebuild;
    data->RegisterUiCallbacks(data->hostContext, &ui);
    data->RegisterInitProc(data->hostContext, &Init);
    data->RegisterUnloadProc(data->hostContext, &Unload);
    return true;
}

bool ConnectToHost(uint32_t version, HostHandshakeData* data) {
    if (version != annotix_sdk::kHandshakeVersion) return false;
    gManager = data->hftManager;
    gPluginId = data->pluginId;
    Note("connect");
#ifdef FAKE_CONNECT_FALSE
    PublishTable();
    return false;
#endif
    data->SetHandshakeCallback(data->hostContext, &RegisterPlugin);
    data->SetSdkVersion(data->hostContext, annotix_sdk::kSdkVersion);
    data->SetSdkVersionText(data->hostContext, ANNOTIX_VERSION_TEXT);
    return true;
}

}  // namespace

// The C linkage keeps the name unmangled and the visibility keeps it exported, so that it can be
// looked up by name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// The no-entry variant misspells the entry point.
#ifdef FAKE_NO_ENTRY
#define FAKE_ENTRY PluginMain
#else
#define FAKE_ENTRY PlugInMain
#endif

// Only hands out a version and a function. No host operation can be used here, as gManager is
// still null.
FAKE_EXPORT bool FAKE_ENTRY(uint32_t* handshakeVersion, void** handshakeFunction) {
#ifdef FAKE_WRONG_VERSION
    *handshakeVersion = 0x20000;
#else
    *handshakeVersion = annotix_sdk::kHandshakeVersion;
#endif
    *handshakeFunction = reinterpret_cast<void*>(&ConnectToHost);
    return true;
}

FAKE_EXPORT const char* VeltoGetPluginSDKVersion() { return ANNOTIX_VERSION_TEXT; }
