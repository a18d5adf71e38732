// The editor with the module linked into the test program, loaded the way
// the editor loads libannotix.so: PlugInMain, the handshake, ExportHFTs and
// InitPlugin. Each test gets its own temporary and configuration folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/application.h"

namespace module_test {

class ModuleHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options for Load(); change them before calling it.
    editor::HostOptions options;

    // Loads the module; fails the test when the editor refuses it.
    editor::LoadedModule* Load();

    editor::Application& App() { return editor::Application::Instance(); }
    const std::filesystem::path& TempDir() const { return temp_; }

private:
    std::filesystem::path root_;
    std::filesystem::path temp_;
};

}  // namespace module_test
