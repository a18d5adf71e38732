// Writing what a command made: to standard output, or to a file that is
// either the old one or the whole new one.
#pragma once

#include <filesystem>
#include <string>

namespace cli {

bool ReadAll(const std::filesystem::path& path, std::string& bytes);
bool WriteAllToFd(int fd, const std::string& bytes);
bool CopyToStdout(const std::filesystem::path& file);

// Written beside the target and renamed into place. On failure, error says
// what went wrong and nothing is left behind.
bool WriteReplacing(const std::filesystem::path& target, const std::string& bytes, std::string& error);

}  // namespace cli
