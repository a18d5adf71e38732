// Shared pieces of the editor's tests: a scratch folder, a host reset for
// each test, and host operations fetched the way a module fetches them.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "annotix/handshake.h"
#include "annotix/host_catalog.h"
#include "app/application.h"

namespace editor_test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost({}); }
    void TearDown() override { editor::Application::Instance().Reset(editor::HostOptions{}); }

    // Resets the application with the options (the temporary folder in the
    // scratch folder unless given) and takes a plug-in id for the test.
    void ResetHost(editor::HostOptions options);

    static editor::Application& App() { return editor::Application::Instance(); }

    template <typename Op>
    typename Op::Fn Host() const {
        HFTManager* manager = editor::Application::Instance().Manager().Record();
        HostProc proc = manager->GetEntry(manager, Op::table, Op::entry, pluginId_);
        if (proc == nullptr) throw std::runtime_error(std::string("host does not serve ") + Op::name);
        return reinterpret_cast<typename Op::Fn>(proc);
    }

    // Host strings as C++ values; the handle is freed.
    std::string TakeText(BStr s) const;
    std::u16string TakeText(WStr s) const;

    ScratchDir scratch_;
    uint64_t pluginId_ = 0;
};

#define HOST(Name) Host<annotix_sdk::catalog::Name>()

}  // namespace editor_test
