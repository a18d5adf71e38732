// Where the user's configuration lives. The editor keeps its settings
// files there and the registry stand-in its registry.ini, by one rule.
//
// The editor may be told to use another folder (a command-line option, a
// test's scratch folder), while the registry code runs in several binaries,
// each with its own copy of this library. The editor therefore hands its
// folder to all of them through the process environment
// (ShareConfigFolder); the registry reads it from there at each use.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

namespace win32 {

inline constexpr char kConfigFolderVariable[] = "ANNOTIX_CONFIG_DIR";

// $XDG_CONFIG_HOME/annotix, else $HOME/.config/annotix; only absolute
// values count, as the XDG rules say. Empty when neither is usable.
std::filesystem::path UserConfigFolder();

// The folder of the registry file: $ANNOTIX_CONFIG_DIR when it is set,
// else UserConfigFolder(). Empty means no file: the registry is then kept
// in memory for the run.
std::filesystem::path RegistryFolder();

// Sets $ANNOTIX_CONFIG_DIR for this process (and the programs it starts);
// empty keeps the registry in memory. False when the environment refused it.
bool ShareConfigFolder(const std::filesystem::path& folder);

// Settings, registry and password files are small; whatever a configuration
// folder or an option names is read only as far as this.
inline constexpr std::size_t kMaxConfigFileBytes = std::size_t{1} << 20;

enum class ConfigFileRead { kRead, kCut, kMissing, kNotRegular, kFailed };

// Reads a configuration file into `bytes`: only a regular file (a FIFO or a
// device such as /dev/zero would block or never end), and at most `limit`
// bytes of it. A longer file is read as far as the end of the last whole
// line within them (kCut), so that no line reads half; whoever rewrites
// such a file would lose the rest, and must leave it. errno tells why on
// kFailed.
ConfigFileRead ReadConfigFile(const std::filesystem::path& path, std::string& bytes,
                              std::size_t limit = kMaxConfigFileBytes);

}  // namespace win32

WIN32_HIDDEN_END
