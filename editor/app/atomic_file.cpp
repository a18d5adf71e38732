/*
 * Writes a file by filling a temporary one and renaming it over the target. ReplaceFileAtomically
 * first makes the missing folders, then writes, flushes and closes the temporary file, and renames
 * it only if all of that worked.
 */
#include "app/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace editor {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the next one starts after those already
        // written.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Parents are made first, since mkdir creates only the last folder of a path.
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakePrivateFolders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, const std::string& bytes) {
    const std::filesystem::path folder = target.parent_path();
    if (!MakePrivateFolders(folder)) return false;

    // The temporary file sits beside the target because a rename can't cross file systems.
    std::string pattern = target.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.data(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(name.data());
        return false;
    }
    // The rename itself must reach the disk too.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace editor
