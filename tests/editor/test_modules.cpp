// Loading modules: the handshake in the host's order, and failures that
// leave nothing behind.
#include "editor_test.h"

#include "annotix/version.h"

namespace editor_test {
namespace {

using editor::ModuleLoadError;
namespace names = editor::ribbon::names;

// Loads fake modules into the host and checks the order of the handshake, what a loaded module
// leaves in the host, and that unloading or a failed load takes it all away again. The fake shared
// libraries publish a table whose entries return a log of their calls and a click count, so the
// fixture reads their state through the same host operations a module uses. Modules linked into
// the program keep their log in a global instead. The application outlives each load within a
// test, so whatever one load left behind would show in the next check.
class ModuleTest : public HostTest {
protected:
    HFT FakeTable() const { return HOST(HftFindByName)("fake HFT", 1); }
    std::string FakeLog() const {
        // The cast must match the signature the fake module gave entry 0. Without a published
        // table the log reads as empty.
        auto log = reinterpret_cast<const char* (*)()>(HOST(HftGetEntry)(FakeTable(), 0));
        return log != nullptr ? log() : "";
    }
    int FakeClicks() const {
        auto clicks = reinterpret_cast<int32_t (*)()>(HOST(HftGetEntry)(FakeTable(), 1));
        // Minus one means there is no counter to ask, which differs from a module that has seen no
        // clicks.
        return clicks != nullptr ? clicks() : -1;
    }
    // The ribbon has this button with or without a module; only its execute callback comes and
    // goes.
    bool ButtonBound() const { return App().Ribbon()->FindElement(names::kSummarizePdf)->Execute() != nullptr; }
};

TEST_F(ModuleTest, LoadsInTheHostsOrderAndUnloadsCleanly) {
    editor::ModuleLoadResult r = App().LoadModule(FAKE_MODULE_OK);
    ASSERT_TRUE(r) << r.message;
    // A reference into the loaded module, good only until it is unloaded.
    const editor::LoadedModule& m = *r.module;
    EXPECT_EQ(m.InternalName(), "FakeModule");
    EXPECT_EQ(m.DisplayName(), u"Fake");
    EXPECT_EQ(m.SdkVersion(), annotix_sdk::kSdkVersion);
    EXPECT_EQ(m.SdkVersionText(), ANNOTIX_VERSION_TEXT);
    EXPECT_EQ(m.ExportedSdkVersion(), ANNOTIX_VERSION_TEXT);
    EXPECT_TRUE(m.HasUiCallbacks());
    EXPECT_EQ(m.UiCallbacks().size, 80u);
    EXPECT_NE(m.InitProc(), nullptr);
    EXPECT_TRUE(App().Manager().IsIssued(m.PluginId()));
    EXPECT_EQ(App().FindModule("FakeModule"), r.module);

    // Exports run before init for every module, so the table is already published when init is
    // called.
    EXPECT_EQ(FakeLog(), "connect,handshake,export,init");
    ASSERT_TRUE(ButtonBound());
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    // One click on the ribbon reaches the module exactly once.
    EXPECT_EQ(FakeClicks(), 1);
    EXPECT_TRUE(r.module->RebuildRibbon());
    EXPECT_EQ(FakeLog(), "connect,handshake,export,init,rebuild");
    EXPECT_FALSE(r.module->UiIdle());  // the module left that slot empty

    // The same library again is refused before any of its code runs.
    editor::ModuleLoadResult again = App().LoadModule(FAKE_MODULE_OK);
    EXPECT_EQ(again.error, ModuleLoadError::AlreadyLoaded);
    // The log has not grown, which shows that the second attempt called nothing in the library.
    EXPECT_EQ(FakeLog(), "connect,handshake,export,init,rebuild");
    EXPECT_EQ(App().Modules().size(), 1u);

    // Copied now because the module it is read from is gone by the time the id is checked again.
    const uint64_t id = m.PluginId();
    ASSERT_TRUE(App().UnloadModule(r.module));
    // UnloadPlugin ran (it wrote into the temporary folder), then the
    // module's table and callbacks went with it.
    EXPECT_EQ(ReadFile(App().TempFolder() / "unloaded"), "connect,handshake,export,init,rebuild");
    EXPECT_EQ(FakeTable(), nullptr);
    EXPECT_FALSE(ButtonBound());
    // Unloading withdraws the id too, so a pointer lookup with it would be refused from now on.
    EXPECT_FALSE(App().Manager().IsIssued(id));
    EXPECT_TRUE(App().Modules().empty());
    // Unloading a module that is no longer loaded is reported as false.
    EXPECT_FALSE(App().UnloadModule(r.module));

    // And it can be loaded afresh.
    ASSERT_TRUE(App().LoadModule(FAKE_MODULE_OK));
    EXPECT_NE(FakeTable(), nullptr);
}

TEST_F(ModuleTest, FailuresRegisterNothing) {
    // A file that exists but is no library, to tell a failed open from a missing file.
    const auto text = scratch_.Path() / "libtext.so";
    WriteFile(text, "not a shared library\n");
    struct Case {
        std::filesystem::path path;
        ModuleLoadError error;
    };
    // Roughly in the order a load proceeds: first the path, then the entry point, the version, the
    // connection, the handshake and the callbacks. The scratch folder itself exists, so it counts
    // as a failed open and not as a missing file.
    const Case cases[] = {
        {scratch_.Path() / "libmissing.so", ModuleLoadError::FileNotFound},
        {scratch_.Path(), ModuleLoadError::OpenFailed},
        {text, ModuleLoadError::OpenFailed},
        {FAKE_MODULE_NO_ENTRY, ModuleLoadError::MissingEntryPoint},
        {FAKE_MODULE_WRONG_VERSION, ModuleLoadError::WrongHandshakeVersion},
        {FAKE_MODULE_CONNECT_FALSE, ModuleLoadError::ConnectRefused},
        {FAKE_MODULE_HANDSHAKE_FALSE, ModuleLoadError::HandshakeRefused},
        {FAKE_MODULE_BAD_UI, ModuleLoadError::BadUiCallbacks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // All cases share one application, so the checks at the end of each round also make sure
        // the next one starts from a clean host.
        editor::ModuleLoadResult r = App().LoadModule(c.path);
        EXPECT_EQ(r.error, c.error) << r.message;
        EXPECT_FALSE(r);
        EXPECT_EQ(r.module, nullptr);
        // The message must name the file and the reason and stay on one line.
        EXPECT_NE(r.message.find(c.path.filename().string()), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(editor::Describe(c.error)), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
        // The failing variants tried to publish a table or bind a button first.
        EXPECT_EQ(FakeTable(), nullptr);
        EXPECT_FALSE(ButtonBound());
        EXPECT_TRUE(App().Modules().empty());
    }
}

// Modules linked into the program go through the same handshake.
namespace linked {

// Each callback appends its name and a comma, so the string records both which callbacks ran and
// in what order. It outlives a test, so it is cleared before use.
std::string gLog;
// What PlugInMain reports as its version; the test changes it to provoke a refusal and then puts
// it back.
uint32_t gVersion = annotix_sdk::kHandshakeVersion;
bool gInitResult = true;

bool Export() { return gLog += "export,", true; }
// The comma operator appends to the log first and then returns the flag, so a refused init is
// still logged.
bool Init() { return gLog += "init,", gInitResult; }
bool Unload() { return gLog += "unload,", true; }

// Registers unload, init and export in the reverse of the order the host calls them, so a host
// that simply followed registration order would fail the test.
bool Handshake(uint32_t version, PluginHandshakeData* data) {
    gLog += "handshake,";
    data->RegisterNames(data->hostContext, "Linked", u"Linked module");
    data->RegisterUnloadProc(data->hostContext, &Unload);
    data->RegisterInitProc(data->hostContext, &Init);
    data->RegisterExportHftsProc(data->hostContext, &Export);
    return version == annotix_sdk::kHandshakeVersion;
}

// Only hands over the handshake callback. The names and procs are registered later, when the host
// calls that callback.
bool Connect(uint32_t, HostHandshakeData* data) {
    gLog += "connect,";
    data->SetHandshakeCallback(data->hostContext, &Handshake);
    return true;
}

// Gives the host a version and an untyped pointer to Connect, which the host has to cast back to
// the right signature before calling it.
bool PlugInMain(uint32_t* version, void** function) {
    *version = gVersion;
    *function = reinterpret_cast<void*>(&Connect);
    return true;
}

const char* SdkVersion() { return ANNOTIX_VERSION_TEXT; }

}  // namespace linked

TEST_F(ModuleTest, LinkedModule) {
    linked::gLog.clear();
    editor::ModuleLoadResult r = App().LoadModule(&linked::PlugInMain, &linked::SdkVersion, "linked");
    ASSERT_TRUE(r) << r.message;
    // Registration order in the handshake does not matter; the host's does.
    EXPECT_EQ(linked::gLog, "connect,handshake,export,init,");
    EXPECT_EQ(r.module->InternalName(), "Linked");
    // No file stands behind a linked module, so its path is empty.
    EXPECT_TRUE(r.module->Path().empty());
    EXPECT_FALSE(r.module->HasUiCallbacks());
    // It registered no UI callbacks, so there is nothing to call and the answer is false.
    EXPECT_FALSE(r.module->RebuildRibbon());
    App().UnloadAllModules();
    // The unload entry comes last and appears once.
    EXPECT_EQ(linked::gLog, "connect,handshake,export,init,unload,");

    linked::gInitResult = false;
    r = App().LoadModule(&linked::PlugInMain, &linked::SdkVersion, "linked");
    // Restored straight after the load, before any check, so later loads see a working init again.
    linked::gInitResult = true;
    EXPECT_EQ(r.error, ModuleLoadError::InitFailed);
    // Init is the last step, so by then the module had connected and registered; a failure there
    // must still leave no module listed.
    EXPECT_TRUE(App().Modules().empty());

    linked::gVersion = 0x10001;
    linked::gLog.clear();
    r = App().LoadModule(&linked::PlugInMain, &linked::SdkVersion, "linked");
    linked::gVersion = annotix_sdk::kHandshakeVersion;
    EXPECT_EQ(r.error, ModuleLoadError::WrongHandshakeVersion);
    // The message gives the refused version in hexadecimal.
    EXPECT_NE(r.message.find("0x10001"), std::string::npos) << r.message;
    EXPECT_EQ(linked::gLog, "");  // ConnectToHost is never called
    // A null entry function is reported in the same way as a library without one.
    EXPECT_EQ(App().LoadModule(nullptr, &linked::SdkVersion, "linked").error, ModuleLoadError::MissingEntryPoint);
}

}  // namespace
}  // namespace editor_test
