/*
 * Checks which module state, application object and resource handle are current, in the test
 * program and in a plug-in loaded with dlopen. AFX_MANAGE_STATE switches the state for the rest of
 * its scope and puts the former one back when the scope ends. The current state belongs to a
 * thread, while each binary has a static state of its own. The plug-in tests call exported
 * functions by name and compare their answers with what the program sees.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "mfc/afxwin.h"
#include "wexel/wexel.h"

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"Test App") {}
};

// Must be a global: its constructor registers it as the program's application before the tests
// run, and AfxGetApp then returns it.
CTestApp theApp;

std::u16string LoadString16(HINSTANCE instance, UINT id) {
    // Holds up to 63 characters and the closing null. The string is built from the returned
    // length, so a resource that isn't found gives an empty one.
    WCHAR buffer[64];
    const int n = LoadStringW(instance, id, buffer, 64);
    return std::u16string(buffer, size_t(n));
}

TEST(ModuleState, TheProgramsApplicationAndResourcesAreCurrent) {
    EXPECT_EQ(AfxGetApp(), &theApp);
    EXPECT_EQ(std::u16string(AfxGetAppName()), u"Test App");
    EXPECT_EQ(std::u16string(theApp.m_pszAppName), u"Test App");
    ASSERT_NE(win32::GetImageInstance(), nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), win32::GetImageInstance());
    EXPECT_EQ(AfxGetResourceHandle(), win32::GetImageInstance());
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
    EXPECT_EQ(LoadString16(AfxGetResourceHandle(), 1), u"From the test program");
}

// A made-up handle that the tests only compare.
HINSTANCE FakeInstance() { return reinterpret_cast<HINSTANCE>(0x1000); }

TEST(ModuleState, ManageStateSwitchesAndRestoresNested) {
    AFX_MODULE_STATE other(&FakeInstance);
    AFX_MODULE_STATE* const own = AfxGetModuleState();
    {
        // Declares a local object, so the braces around it decide how long the switch lasts.
        AFX_MANAGE_STATE(&other);
        EXPECT_EQ(AfxGetModuleState(), &other);
        EXPECT_EQ(AfxGetInstanceHandle(), FakeInstance());
        // No application object was created for this state.
        EXPECT_EQ(AfxGetApp(), nullptr);
        {
            AFX_MANAGE_STATE(own);
            EXPECT_EQ(AfxGetApp(), &theApp);
        }
        EXPECT_EQ(AfxGetModuleState(), &other);
    }
    EXPECT_EQ(AfxGetModuleState(), own);
    EXPECT_EQ(AfxGetInstanceHandle(), win32::GetImageInstance());
}

TEST(ModuleState, ManageStateRestoresWhenAnExceptionPasses) {
    AFX_MODULE_STATE other(&FakeInstance);
    AFX_MODULE_STATE* const own = AfxGetModuleState();
    // The throw leaves the lambda's scope, and unwinding it has to run the restoring destructor.
    auto throwing = [&] {
        AFX_MANAGE_STATE(&other);
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(throwing(), std::runtime_error);
    EXPECT_EQ(AfxGetModuleState(), own);
}

TEST(ModuleState, OtherThreadsStartWithTheProgramsState) {
    // Declared before the switch, so it is destroyed after the former state is back and is never
    // current once gone.
    AFX_MODULE_STATE other(&FakeInstance);
    AFX_MANAGE_STATE(&other);
    AFX_MODULE_STATE* seen = nullptr;
    // Joined at once, so the new thread has finished writing seen before it is read. The switch
    // made on this thread must not carry over.
    std::thread([&] { seen = AfxGetModuleState(); }).join();
    EXPECT_EQ(seen, AfxGetStaticModuleState());
}

TEST(ModuleState, ResourceHandleCanBeRedirected) {
    AFX_MODULE_STATE other(&FakeInstance);
    AFX_MANAGE_STATE(&other);
    const HINSTANCE redirected = reinterpret_cast<HINSTANCE>(0x2000);
    AfxSetResourceHandle(redirected);
    EXPECT_EQ(AfxGetResourceHandle(), redirected);
    EXPECT_EQ(AfxGetInstanceHandle(), FakeInstance()) << "the instance stays";
    EXPECT_EQ(other.m_hCurrentResourceHandle, redirected) << "only the current state changes";
    // Redirecting the other state leaves the program's own resource handle as it was.
    EXPECT_EQ(AfxGetStaticModuleState()->GetResourceHandle(), win32::GetImageInstance());
}

// ---- A second binary ------------------------------------------------------

class PluginTest : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the symbols at load time, so a missing one fails here and not in the
        // middle of a test. RTLD_LOCAL keeps the plug-in's symbols from being used by libraries
        // loaded later.
        handle_ = dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the handle is still null.
        if (handle_) dlclose(handle_);
    }
    template <typename F>
    F* Get(const char* name) {
        // F is a function type such as HINSTANCE(). The returned pointer is good only until
        // TearDown unloads the plug-in.
        void* symbol = dlsym(handle_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F*>(symbol);
    }
    void* handle_ = nullptr;
};

TEST_F(PluginTest, HasItsOwnInstanceThatAnyBinaryCanRead) {
    const HINSTANCE plugin = Get<HINSTANCE()>("PluginImageInstance")();
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(plugin, win32::GetImageInstance());
    EXPECT_EQ(GetModuleHandleW(u"PlatformPlugin"), plugin);
    EXPECT_EQ(LoadString16(plugin, 1), u"From the plug-in");
}

// libwexel.so carries a copy of win32 too, loaded ahead of the plug-in. Were
// that copy's symbols visible, the plug-in would bind to it and lose its
// own instance.
TEST_F(PluginTest, KeepsItsInstanceWhileAnotherCopyOfTheLibraryIsLoaded) {
    ASSERT_FALSE(Wexel::GetCurrentLanguage().empty());
    // RTLD_NOLOAD gives a handle only if the library is already in the process, which proves the
    // test's premise. It also adds a reference, which the dlclose below gives back.
    void* wexel = dlopen("libwexel.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(wexel, nullptr);
    dlclose(wexel);
    EXPECT_EQ(Get<HINSTANCE()>("PluginImageInstance")(), GetModuleHandleW(u"PlatformPlugin"));
    EXPECT_EQ(Get<HINSTANCE()>("PluginResourceHandleManaged")(), GetModuleHandleW(u"PlatformPlugin"));
}

TEST_F(PluginTest, CodeThatDoesNotSwitchSeesTheProgramsState) {
    // The function lives in the plug-in, but without a switch it sees the caller's state.
    EXPECT_EQ(Get<HINSTANCE()>("PluginResourceHandleUnmanaged")(), win32::GetImageInstance());
}

TEST_F(PluginTest, SwitchingGivesThePluginsOwnStateAndApplication) {
    const HINSTANCE plugin = Get<HINSTANCE()>("PluginImageInstance")();
    EXPECT_EQ(Get<HINSTANCE()>("PluginResourceHandleManaged")(), plugin);
    EXPECT_EQ(Get<CWinApp*()>("PluginAppManaged")(), Get<CWinApp*()>("PluginAppObject")());
    EXPECT_EQ(AfxGetApp(), &theApp) << "restored on return";
}

TEST_F(PluginTest, TheSwitchIsVisibleToCodeInOtherBinaries) {
    // Passed as the context pointer, since a lambda that captures could not become a plain
    // function pointer.
    struct Seen {
        HINSTANCE resources = nullptr;
        CWinApp* app = nullptr;
    } seen;
    Get<void(void (*)(void*), void*)>("PluginCallWithOwnState")(
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            // This code is in the test program but runs while the plug-in's state is current, so
            // both calls must answer for the plug-in.
            s->resources = AfxGetResourceHandle();
            s->app = AfxGetApp();
        },
        &seen);
    EXPECT_EQ(seen.resources, Get<HINSTANCE()>("PluginImageInstance")());
    EXPECT_EQ(seen.app, Get<CWinApp*()>("PluginAppObject")());
    EXPECT_EQ(AfxGetResourceHandle(), win32::GetImageInstance());
}

TEST(PluginUnload, UnregistersItsModule) {
    // Loaded here and not through the fixture, because the test has to unload it itself.
    void* handle = dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    ASSERT_NE(GetModuleHandleW(u"PlatformPlugin"), nullptr);
    ASSERT_EQ(dlclose(handle), 0);
    // A null result shows that the library has really left the process; otherwise the last check
    // would say nothing about unloading.
    ASSERT_EQ(dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the plug-in stayed loaded";
    EXPECT_EQ(GetModuleHandleW(u"PlatformPlugin"), nullptr);
}

}  // namespace
