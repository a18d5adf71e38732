/*
 * Gives a test a fresh folder tree and a reset editor, and loads the linked-in module into it on
 * request.
 */
#include "module_host.h"

#include <stdlib.h>

#include "plugin/entry_points.h"

namespace module_test {

namespace fs = std::filesystem;

void ModuleHost::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "annotix-module-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern names the real folder only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    temp_ = root_ / "tmp";
    fs::create_directory(temp_);
    fs::permissions(temp_, fs::perms::owner_all);
    options = editor::HostOptions{};
    options.language = "en";
    options.configDir = root_ / "config";
    options.tempDir = temp_;
    App().Reset(options);
}

void ModuleHost::TearDown() {
    App().Reset(editor::HostOptions{});
    std::error_code ec;
    fs::remove_all(root_, ec);
}

editor::LoadedModule* ModuleHost::Load() {
    // Resets again so that changes made to options since SetUp take effect.
    App().Reset(options);
    editor::ModuleLoadResult loaded = App().LoadModule(&PlugInMain, &VeltoGetPluginSDKVersion, "annotix");
    EXPECT_TRUE(loaded) << loaded.message;
    return loaded.module;
}

}  // namespace module_test
