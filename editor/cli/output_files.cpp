/*
 * Moves whole files through memory: bytes are read from a path, then written to an open descriptor
 * or put in place of a target file. A replacement is first written to a temporary neighbour, and
 * the target's name passes to it only once its bytes are synced and it is closed.
 */
#include "cli/output_files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace cli {

namespace fs = std::filesystem;

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAllToFd(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so each round goes on from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteReplacing(const fs::path& target, const std::string& bytes, std::string& error) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A rename cannot cross file systems, so the temporary file sits in the target's own folder.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder.string();
        return false;
    }
    // mkstemp makes the file private; a new file gets what the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool written = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAllToFd(fd, bytes) && ::fsync(fd) == 0;
    // Closed even after a failed write; a failing close also stops the rename.
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written && closed) {
        fs::rename(pattern, target, ec);
        if (!ec) return true;
    }
    error = "cannot write " + target.string();
    fs::remove(pattern, ec);
    return false;
}

bool CopyToStdout(const fs::path& file) {
    std::string bytes;
    return ReadAll(file, bytes) && WriteAllToFd(STDOUT_FILENO, bytes);
}

}  // namespace cli
