// The command's windows in front of a real X server: the program runs as a
// person starts it, and the test clicks and types where the controls are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "x_display.h"

namespace gui_test {

namespace fs = std::filesystem;

// A control of a dialog template or layout file, in pixels from the
// dialog's top left.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};
// Template controls by id, at 96 pixels per inch in the template's font.
std::map<int, Place> TemplatePlaces(const fs::path& dlg, const fs::path& ids);
// Layout elements by name (pixels at scale 1).
std::map<std::string, Place> LayoutPlaces(const fs::path& ui);

std::string ReadText(const fs::path& path);
// Waits until the file holds exactly `text`; false when it did not in time.
bool WaitForText(const fs::path& path, const std::string& text, int timeoutMs = 60000);

// A started annotix and what it said.
class Program {
public:
    Program(const std::vector<std::string>& args, const fs::path& dir, const std::string& display,
            const std::vector<std::string>& environment = {});
    ~Program();
    // The exit status, or -1 when it did not end in time (it is killed then).
    int Wait(int timeoutMs = 60000);
    std::string Errors() const;

private:
    int pid_ = -1;
    fs::path err_;
    int status_ = -1;
};

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts annotix with the arguments, and NAME=VALUE settings of its environment.
    std::unique_ptr<Program> Start(const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment = {});
    void ClickAt(const Box& dialog, const Place& place, int dx = -1, int dy = -1);
    // Compares the screenshot with the reference of that name (tests/gui/reference),
    // or rewrites the reference with ANNOTIX_UPDATE_SCREENSHOTS=1.
    void ExpectLooksLike(const Picture& picture, const std::string& name);
    // With ANNOTIX_UPDATE_SCREENSHOTS=1, the screenshot for docs/desktop.md.
    void Document(const Picture& picture, const std::string& name);

    static XDisplay* display_;
    fs::path dir_;
};

}  // namespace gui_test
