/*
 * Wraps POSIX calls so that callers see one result for a whole transfer, folder chain or file
 * look-up. The transfer loops share a pattern: EINTR repeats the call, a short count moves the
 * pointer on, and anything else ends the loop. No descriptor is opened or closed here.
 */
#include "base/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace base {

bool WriteAll(int fd, const void* data, std::size_t size, std::size_t* written) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 leaves errno alone, so an older value would otherwise be
            // reported.
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written != nullptr) *written = done;
    return ok;
}

namespace {

// pread or pwrite until all is done.
template <typename Byte, typename Transfer>
bool AllAt(Transfer transfer, int fd, Byte* bytes, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = transfer(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // End of file (0) also fails here, and then errno is not set.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

bool WriteAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    return AllAt(::pwrite, fd, static_cast<const char*>(data), size, offset);
}

bool ReadAllAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
    return AllAt(::pread, fd, static_cast<char*>(data), size, offset);
}

bool ReadUpTo(int fd, void* data, std::size_t size, std::size_t* got) {
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        // End of file leaves ok true, so a caller finds a short read by comparing *got with size.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    *got = done;
    return ok;
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // Parents come first: "a/b/c" makes "a", then "a/b". Comparing with the parent stops the
    // recursion at the root, which is its own parent.
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakePrivateFolders(folder.parent_path()))
        return false;
    // For "a/b/" the parent is "a/b", already made by the recursion, so mkdir answers EEXIST.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

FileStamp StampOf(const std::filesystem::path& path) {
    FileStamp stamp;
    struct stat st {};
    // Two failed look-ups give equal stamps, so a file that stays missing counts as unchanged.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace base
