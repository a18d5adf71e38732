// Real windows for the commands that show a dialog to a person: the
// window system's desktop back end, loaded from the plug-in folder only
// when it is needed, so that the command line runs where no desktop is.
#pragma once

#include <optional>

#include "winsys/winsys.h"

namespace cli {

class DesktopWindows {
public:
    DesktopWindows() = default;
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;

    // Shows windows from now on. Without a display (or without the back
    // end's library) it says so in one line and gives the exit status.
    std::optional<int> Open(const char* command);
    winsys::Backend* Backend() const { return backend_; }

private:
    void* library_ = nullptr;
    winsys::Backend* backend_ = nullptr;
};

}  // namespace cli
