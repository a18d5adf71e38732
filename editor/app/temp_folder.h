// The module's private temporary folder: never a shared path, never one
// another user prepared.
#pragma once

#include <filesystem>
#include <sys/types.h>

namespace editor {

// A real directory (not a symlink) owned by `uid` with rwx for the owner and
// nothing for group and others.
bool IsPrivateDirectory(const std::filesystem::path& path, uid_t uid);

// `runtimeDir` ($XDG_RUNTIME_DIR) counts only when it is a directory of `uid`
// with mode 0700; then the folder is <runtimeDir>/annotix, else
// <tmpDir or /tmp>/annotix-<uid>. It is made with mode 0700; one that exists
// but is not private is refused, and a fresh folder made by mkdtemp beside it
// is used instead. Empty when no folder can be made. No trailing separator.
std::filesystem::path ResolvePrivateTempFolder(const char* runtimeDir, const char* tmpDir, uid_t uid);

// The same from the environment, for the current user.
std::filesystem::path PrivateTempFolder();

}  // namespace editor
