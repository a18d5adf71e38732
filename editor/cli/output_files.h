// Writing what a command made: to standard output, or to a file that is
// either the old one or the whole new one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cli {

bool ReadAll(const std::filesystem::path& path, std::string& bytes);
bool WriteAllToFd(int fd, std::string_view bytes);
// Streams the file, a piece at a time.
bool CopyToStdout(const std::filesystem::path& file);

// Written beside the target and renamed into place. On failure, error says
// what went wrong and nothing is left behind.
bool WriteReplacing(const std::filesystem::path& target, const std::string& bytes, std::string& error);

// A finished file put in place of the target: renamed when both are on one
// file system, else copied beside the target and renamed, and then removed.
// The target is the old file or the whole new one; on failure, error says
// what went wrong and the file is still where it was.
bool MoveReplacing(const std::filesystem::path& file, const std::filesystem::path& target, std::string& error);

}  // namespace cli
