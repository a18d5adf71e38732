/*
 * Replaces a file by first making its missing parent folders and then handing the bytes to
 * win32::WriteOutputFile; a failed folder stops it before any write. WriteAll is a separate loop
 * for callers that hold a descriptor.
 */
#include "app/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/output_file.h"

namespace editor {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // After a short write the loop resumes at the offset: 4 of 10 bytes written leaves 6 to
        // ask for.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakePrivateFolders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, const std::string& bytes) {
    return MakePrivateFolders(target.parent_path()) &&
           win32::WriteOutputFile(target, bytes, nullptr, {.privateFile = true});
}

}  // namespace editor
