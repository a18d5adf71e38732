// The user's desktop as the freedesktop conventions define it, and opening
// a file with the desktop's preferred program.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "winsys/winsys.h"

namespace editor {

// $XDG_DESKTOP_DIR; else XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config when unset); else ~/Desktop.
std::filesystem::path DesktopFolder();

// The value of `name` in user-dirs.dirs text: a double-quoted path that is
// absolute or starts with "$HOME/". Nothing when absent or malformed.
std::optional<std::filesystem::path> UserDirFromText(std::string_view text, std::string_view name,
                                                     const std::filesystem::path& home);

// Starts `xdg-open PATH` (found on $PATH, given the path as one argument;
// no shell is involved) and waits for it. Without xdg-open the path is
// printed on standard output instead. False when xdg-open failed.
bool OpenWithDesktop(const std::filesystem::path& path);

// Starts `xdg-open PATH` as OpenWithDesktop does, without waiting for it:
// where the desktop has no launcher of its own, xdg-open runs the viewer
// and ends only when the viewer is closed, and a window must not stop
// meanwhile. A thread of its own reaps it. False when it could not start.
bool StartWithDesktop(const std::filesystem::path& path);

// The two above as the window system's shell, for the platform's "open"
// verb and desktop folder; `waits` false opens with StartWithDesktop.
winsys::Shell& DesktopShell(bool waits = true);

}  // namespace editor
