/*
 * Works out the configuration folder from environment variables, read afresh on each call, so a
 * folder set through ShareConfigFolder counts from the next RegistryFolder call on.
 */
#include "win32/config_folder.h"

#include <cstdlib>

namespace win32 {

std::filesystem::path UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / "annotix";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".config" / "annotix";
  return {};
}

std::filesystem::path RegistryFolder() {
  // Only an unset variable falls through; one set to nothing gives an empty path.
  if (const char* shared = std::getenv(kConfigFolderVariable); shared != nullptr)
    return std::filesystem::path(shared);
  return UserConfigFolder();
}

bool ShareConfigFolder(const std::filesystem::path& folder) {
  return ::setenv(kConfigFolderVariable, folder.c_str(), 1) == 0;
}

}  // namespace win32
