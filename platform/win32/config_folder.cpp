/*
 * Finds the configuration folder from environment variables and reads small files from it under a
 * size cap. ShareConfigFolder sets the variable that RegistryFolder looks at before anything else,
 * so it has to run before the first lookup that should see the new folder.
 */
#include "win32/config_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/files.h"

namespace win32 {

std::filesystem::path UserConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "annotix";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "annotix";
    return {};
}

std::filesystem::path RegistryFolder() {
    // An empty value counts as set and comes back as an empty path instead of falling through to
    // the user's folder.
    if (const char* shared = std::getenv(kConfigFolderVariable); shared != nullptr)
        return std::filesystem::path(shared);
    return UserConfigFolder();
}

bool ShareConfigFolder(const std::filesystem::path& folder) {
    return ::setenv(kConfigFolderVariable, folder.c_str(), 1) == 0;
}

ConfigFileRead ReadConfigFile(const std::filesystem::path& path, std::string& bytes, std::size_t limit) {
    bytes.clear();
    // Not blocking: opening a FIFO for reading waits for a writer otherwise.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ConfigFileRead::kMissing : ConfigFileRead::kFailed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, which callers read after kFailed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return ConfigFileRead::kFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ConfigFileRead::kNotRegular;
    }
    // One byte more than the limit tells whether the file goes on.
    bytes.resize(limit + 1);
    std::size_t done = 0;
    if (!base::ReadUpTo(fd, bytes.data(), bytes.size(), &done)) {
        const int error = errno;
        ::close(fd);
        bytes.clear();
        errno = error;
        return ConfigFileRead::kFailed;
    }
    ::close(fd);
    bytes.resize(done);
    if (done > limit) {
        // With a limit of 8, "ab\ncd\nefgh" is read as 9 bytes; the search back from index 7 finds
        // the line end at 5, so 6 bytes stay. A limit of 0 is split off because limit - 1 would
        // wrap around.
        const std::size_t lastLine = limit == 0 ? std::string::npos : bytes.rfind('\n', limit - 1);
        bytes.resize(lastLine == std::string::npos ? 0 : lastLine + 1);
        return ConfigFileRead::kCut;
    }
    return ConfigFileRead::kRead;
}

}  // namespace win32
