#include "cli/output_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

bool WriteAllToFd(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Copies what is left to read of `in` into `out`.
bool CopyFd(int in, int out) {
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAllToFd(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
}

// A file beside the target filled by `fill`, then renamed over the target.
template <typename Fill>
bool ReplaceWith(const fs::path& target, std::string& error, Fill fill) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder.string();
        return false;
    }
    // mkstemp makes the file private; a new file gets what the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool written = ::fchmod(fd, 0666 & ~mask) == 0 && fill(fd) && ::fsync(fd) == 0;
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

}  // namespace

bool WriteReplacing(const fs::path& target, const std::string& bytes, std::string& error) {
    return ReplaceWith(target, error, [&](int fd) { return WriteAllToFd(fd, bytes); });
}

bool MoveReplacing(const fs::path& file, const fs::path& target, std::string& error) {
    if (::rename(file.c_str(), target.c_str()) == 0) return true;
    if (errno != EXDEV) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = "cannot read " + file.string();
        return false;
    }
    const bool copied = ReplaceWith(target, error, [&](int fd) { return CopyFd(in, fd); });
    ::close(in);
    if (copied) ::unlink(file.c_str());
    return copied;
}

bool CopyToStdout(const fs::path& file) {
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool copied = CopyFd(in, STDOUT_FILENO);
    ::close(in);
    return copied;
}

}  // namespace cli
