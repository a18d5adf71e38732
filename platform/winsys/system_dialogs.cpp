/*
 * Holds the current back end and shell, and opens the system's dialogs through that back end. Each
 * dialog call runs inside WithOwnerDisabled, which blocks the owner's top-level window for as long
 * as the back end takes to answer and then puts its state and the focus back. The two pointers are
 * atomic and not owned here.
 */
#include <atomic>

#include "winsys/internal.h"

namespace winsys {
namespace {
std::atomic<Backend*> g_backend{nullptr};
std::atomic<Shell*> g_shell{nullptr};
}  // namespace

Backend::~Backend() = default;
Shell::~Shell() = default;
Painter::~Painter() = default;

// The defaults suit a back end that shows nothing; one that draws windows overrides them.
std::optional<int32_t> Backend::TextWidth(const std::u16string&, const Font&) { return std::nullopt; }
void Backend::DialogEnded(Window*) {}
bool Backend::ShowsWindows() const { return false; }
void Backend::Refresh() {}

std::optional<int32_t> MeasureText(const std::u16string& text, const Font& font) {
    return CurrentBackend().TextWidth(text, font);
}

Backend& CurrentBackend() {
    Backend* b = g_backend.load(std::memory_order_acquire);
    return b ? *b : HeadlessBackend::Instance();
}

void SetBackend(Backend* backend) { g_backend.store(backend, std::memory_order_release); }

Shell* CurrentShell() { return g_shell.load(std::memory_order_acquire); }
void SetShell(Shell* shell) { g_shell.store(shell, std::memory_order_release); }

// The owner cannot be used while a system dialog is up, as with any modal window.
namespace {
template <typename Show>
auto WithOwnerDisabled(Window* owner, Show show) {
    Window* top = owner ? GetTopLevel(owner) : nullptr;
    // Only a window disabled here is enabled again, so a box opened from an already blocked window
    // leaves it blocked.
    const bool disable = top != nullptr && IsWindowEnabled(top);
    Window* focus = GetFocus();
    if (disable) EnableWindow(top, false);
    auto result = show();
    if (disable && IsWindow(top)) EnableWindow(top, true);
    // Disabling the window may have taken the focus away. It is given back only if nothing else
    // has taken it meanwhile.
    if (focus && IsWindow(focus) && GetFocus() == nullptr) SetFocus(focus);
    return result;
}
}  // namespace

int32_t MessageBox(const MessageBoxRequest& request) {
    return WithOwnerDisabled(request.owner, [&] { return CurrentBackend().ShowMessageBox(request); });
}

std::optional<std::u16string> FileDialog(const FileDialogRequest& request) {
    return WithOwnerDisabled(request.owner, [&] { return CurrentBackend().ShowFileDialog(request); });
}

std::optional<uint32_t> ColourDialog(ColourDialogRequest& request) {
    // The back end gets exactly 16 values: missing ones are filled with white, and surplus ones
    // are cut off.
    request.customColours.resize(16, 0xFFFFFF);
    return WithOwnerDisabled(request.owner, [&] { return CurrentBackend().ShowColourDialog(request); });
}

}  // namespace winsys
