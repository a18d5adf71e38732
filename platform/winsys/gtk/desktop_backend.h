// The desktop back end of the window system: every top-level window is a
// real window on the display, drawn with cairo and Pango from what the
// controls paint, and the person's mouse and keyboard become the window
// system's messages. The window system keeps every control's state; this
// library only shows it and forwards input.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "winsys/winsys.h"

#define WINSYS_DESKTOP_API __attribute__((visibility("default")))

namespace winsys::desktop {

class WINSYS_DESKTOP_API DesktopBackend : public Backend {
public:
    // Connects to the display ($DISPLAY, $WAYLAND_DISPLAY); null, with the
    // reason in error, when there is none. The display's scale factor becomes
    // the platform's pixels per inch and the UI library's scale unless they
    // are set already, so call this before any dialog is made.
    static std::unique_ptr<DesktopBackend> Open(std::string& error);
    ~DesktopBackend() override;

    bool NextInput(Window* dialog) override;
    int32_t ShowMessageBox(const MessageBoxRequest& request) override;
    std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) override;
    std::optional<uint32_t> ShowColourDialog(ColourDialogRequest& request) override;
    std::optional<int32_t> TextWidth(const std::u16string& text, const Font& font) override;
    void DialogEnded(Window* dialog) override;
    bool ShowsWindows() const override { return true; }
    void Refresh() override;

    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    // The shown windows and their handlers (named by the source's helpers).
    struct Impl;

private:
    DesktopBackend();
    std::unique_ptr<Impl> impl_;
};

}  // namespace winsys::desktop

// For programs that load the back end only when a person is to see windows:
// the same as DesktopBackend::Open, the caller owning the result.
extern "C" WINSYS_DESKTOP_API winsys::Backend* WinsysOpenDesktop(std::string* error);
