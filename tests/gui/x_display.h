// A real X server for the window tests: an Xvfb of their own on a free
// display, input as a person gives it (XTest), and screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gui_test {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// Pixels 0x00RRGGBB, rows top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool Save(const std::filesystem::path& png) const;
    static std::optional<Picture> Load(const std::filesystem::path& png);
    // Share of pixels whose red, green or blue differ by more than a
    // little; 1 when the sizes differ.
    double Difference(const Picture& other) const;
};

class XDisplay {
public:
    // Starts Xvfb (1920 by 1080) on a display number it picks; Ok() tells.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Ok() const { return display_ != nullptr; }
    const std::string& Name() const { return name_; }  // ":N", for DISPLAY
    const std::string& Failure() const { return failure_; }

    // The shown top-level window whose title is that, and where it is.
    std::optional<Box> WaitForWindow(const std::string& title, int timeoutMs = 15000);
    bool WaitUntilGone(const std::string& title, int timeoutMs = 15000);
    // The newest shown pop-up window (a combo box's list).
    std::optional<Box> WaitForPopup(int timeoutMs = 5000);

    void Click(int x, int y);
    void DoubleClick(int x, int y);
    // X key names: "Tab", "Return", "Escape", "Down", "a", ...; modifiers held meanwhile.
    void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
    void Type(const std::string& ascii);
    Picture Capture(const Box& box);
    // Waits until nothing has changed on the screen for a moment.
    void Settle();

private:
    void* display_ = nullptr;  // Display*
    int pid_ = -1;
    std::string name_;
    std::string failure_;
};

}  // namespace gui_test
