/*
 * Writes output through a temporary file beside the target and renames it into place, or writes
 * straight to targets that are not regular files. Open resolves links and picks one of the two
 * ways, Write appends, and Commit or CommitFile finishes; Discard, also run by the destructor,
 * drops whatever is pending. Failures go through Fail, which keeps the first one, so later steps
 * can report again without hiding the cause. Temporary files are registered with winsys, so a
 * process that is ending can remove them from outside the object.
 */
#include "win32/output_file.h"

#include "base/files.h"
#include "winsys/winsys.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

namespace fs = std::filesystem;

// Fail compares its text with these two constants to choose the wording, so callers must pass the
// constants themselves rather than similar text.
constexpr const char* kCreateInFolder = "cannot create a file in its folder";
constexpr const char* kOpenDocument = "cannot be written: it is open as a document";

// Syncing the folder makes a rename in it durable. Failure is ignored because the new content is
// already in place by then.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value is octal: a line ending in 0022 gives 022. Reading it here leaves the process-wide
    // mask untouched.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    // Without /proc: the set-and-restore dance.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Gives up with an empty path after 40 links, which Open reports as ELOOP. A path that lstat
// cannot examine is returned as it stands, so a missing file can still be created.
fs::path FollowLinks(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // One byte more than the reported length: a completely filled buffer means the link may
        // have been cut short, and is refused below.
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
        const fs::path next(std::string(buffer.data(), static_cast<std::size_t>(n)));
        // A relative link counts from the folder holding the link: /a/b pointing to c leads to
        // /a/c.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return {};
}

std::mutex g_fifoLock;
std::vector<int> g_fifoWriters;

void KeepFifoWriter(int fd) {
    std::lock_guard guard(g_fifoLock);
    g_fifoWriters.push_back(fd);
}

// Matches by device and inode, so the FIFO is found under whatever path it was opened. The
// descriptor leaves the list and the caller then owns it.
int TakeFifoWriter(dev_t device, ino_t inode) {
    std::lock_guard guard(g_fifoLock);
    for (auto it = g_fifoWriters.begin(); it != g_fifoWriters.end(); ++it) {
        struct stat st {};
        if (::fstat(*it, &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
        const int fd = *it;
        g_fifoWriters.erase(it);
        return fd;
    }
    return -1;
}

std::atomic<bool> g_wroteInPlace{false};

bool WroteInPlace() { return g_wroteInPlace.load(); }

void AbandonPendingOutputs() { winsys::AbandonPendingOutputs(); }

std::string LastOutputFailure() { return winsys::LastOutputFailure(); }

OutputFile::~OutputFile() { Discard(); }

// Always returns false, so callers can write "return Fail(...)" or chain it after ||. Only the
// first failure is recorded and passed to winsys.
bool OutputFile::Fail(const char* what, int err) {
    if (errno_ == 0) {
        errno_ = err;
        // The causes a person can act on are said in words every command shares.
        if (err == EISDIR) error_ = "cannot be written: it is a folder";
        else if (std::strcmp(what, kOpenDocument) == 0) error_ = what;
        else if ((err == ENOENT || err == ENOTDIR) && std::strcmp(what, kCreateInFolder) == 0)
            error_ = "cannot be written: its folder does not exist";
        else error_ = std::string(what) + ": " + std::strerror(err);
        winsys::NoteOutputFailure((adopted_ ? std::string("standard output") : target_.string()) + ": " + error_);
    }
    return false;
}

void OutputFile::Adopt(int fd) {
    Discard();
    fd_ = fd;
    inPlace_ = adopted_ = true;
}

bool OutputFile::Open(const fs::path& target, Options options) {
    Discard();
    errno_ = 0;
    error_.clear();
    written_ = 0;
    // Set before links are followed, so that an early failure names the path the caller gave.
    target_ = target;
    if (target.empty()) return Fail("cannot be written", ENOENT);
    const fs::path resolved = FollowLinks(target);
    if (resolved.empty()) return Fail("cannot be written", ELOOP);
    target_ = resolved;

    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    // A missing target is fine and will be created; any other stat error, such as a folder that
    // may not be searched, ends here.
    if (!exists && errno != ENOENT) return Fail("cannot be written", errno);
    if (exists && S_ISDIR(st.st_mode)) return Fail("cannot be written", EISDIR);
    if (exists && S_ISREG(st.st_mode) && winsys::IsFileHeld(st.st_dev, st.st_ino)) return Fail(kOpenDocument, EBUSY);
    if (exists && !S_ISREG(st.st_mode)) {
        // Devices, FIFOs and sockets take the bytes as they come, as a shell's
        // redirection writes them.
        fd_ = S_ISFIFO(st.st_mode) ? TakeFifoWriter(st.st_dev, st.st_ino) : -1;
        // O_NOCTTY keeps a terminal opened as the target from becoming the controlling terminal of
        // the process.
        if (fd_ < 0) fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return Fail("cannot be written", errno);
        inPlace_ = true;
        return true;
    }
    if (exists) {
        mode_ = st.st_mode & 07777;
        uid_ = st.st_uid;
        gid_ = st.st_gid;
        keepOwner_ = true;
    } else {
        // With a umask of 022 a new file gets 0644, or 0600 when private.
        mode_ = (options.privateFile ? 0600 : 0666) & ~CurrentUmask();
    }
    // A short name of its own: the target's name may already be as long as a
    // name can be.
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    // The same folder as the target, so the final rename stays within one file system. mkostemp
    // replaces the X characters in the string itself, which then holds the real name.
    std::string pattern = (folder / ".annotix-XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return Fail(kCreateInFolder, errno);
    if (!winsys::AddPendingOutput(pattern)) {
        ::close(fd_);
        fd_ = -1;
        return Fail("cannot be written", EINTR);
    }
    temp_ = pattern;
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return Fail("cannot write", errno_ ? errno_ : EBADF);
    if (errno_ != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    // Before the call: a write that blocks may already have passed on a part.
    if (inPlace_ && size > 0) g_wroteInPlace.store(true);
    std::size_t done = 0;
    const bool ok = base::WriteAll(fd_, bytes, size, &done);
    written_ += done;
    return ok || Fail("cannot write", errno);
}

bool OutputFile::Commit() {
    // EBADF is recorded only if nothing failed earlier; otherwise the first error stands.
    if (fd_ < 0 || errno_ != 0) {
        Discard();
        return Fail("cannot write", EBADF);
    }
    if (adopted_) {
        fd_ = -1;
        return true;
    }
    // The member is cleared before closing, so neither Discard nor the destructor closes the same
    // number again.
    const int fd = fd_;
    fd_ = -1;
    if (inPlace_) return ::close(fd) == 0 || errno == EINTR ? true : Fail("cannot write", errno);

    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content. The mode is set explicitly because mkostemp creates the file with 0600.
    bool ok = ::fsync(fd) == 0 || Fail("cannot write", errno);
    ok = ok && (::fchmod(fd, mode_) == 0 || Fail("cannot set its mode", errno));
    // The old owner where the process may give it; otherwise the file becomes ours.
    if (ok && keepOwner_) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_uid != uid_ || st.st_gid != gid_) && ::fchown(fd, uid_, gid_) == 0)
            ::fchmod(fd, mode_);  // fchown clears set-id bits
    }
    // The close comes first in the expression so that it runs even after an earlier step failed.
    ok = (::close(fd) == 0 || errno == EINTR || Fail("cannot write", errno)) && ok;
    if (ok) {
        const int err = winsys::CommitPendingOutput(temp_, target_.string());
        ok = err == 0 || Fail(err == EINTR ? "cannot be written" : "cannot replace the file", err);
    } else {
        winsys::RemovePendingOutput(temp_);
    }
    // Renamed or removed by now, so Discard must not remove it again.
    temp_.clear();
    if (ok) SyncFolder(target_.parent_path());
    return ok;
}

// Tries to rename the finished file into place and copies it through Write and Commit when the
// target is written in place or lies on another file system.
bool OutputFile::CommitFile(const fs::path& finished) {
    if (fd_ < 0 || errno_ != 0) {
        Discard();
        return Fail("cannot write", EBADF);
    }
    if (!inPlace_) {
        // The finished file takes the place with the mode the target would get.
        const int fd = ::open(finished.c_str(), O_RDONLY | O_CLOEXEC);
        bool ready = fd >= 0 && ::fsync(fd) == 0 && ::fchmod(fd, mode_) == 0;
        if (ready && keepOwner_) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && (st.st_uid != uid_ || st.st_gid != gid_) && ::fchown(fd, uid_, gid_) == 0)
                ::fchmod(fd, mode_);
        }
        if (fd >= 0) ::close(fd);
        const int err = ready ? winsys::CommitPendingOutput(finished.string(), target_.string(), true) : errno;
        if (err == 0) {
            // Removes the temporary file made by Open, which was not needed; target_ survives for
            // the sync below.
            Discard();
            SyncFolder(target_.parent_path());
            return true;
        }
        // Only EXDEV, a rename across file systems, falls through to the copy.
        if (err != EXDEV) {
            Discard();
            return Fail("cannot replace the file", err);
        }
    }
    const int in = ::open(finished.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        // Saved first, since the calls inside Discard may change errno.
        const int err = errno;
        Discard();
        return Fail("cannot read the finished file", err);
    }
    std::string buffer(1 << 16, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = Fail("cannot read the finished file", errno);
        if (n <= 0 || !ok) break;
        ok = Write(buffer.data(), static_cast<std::size_t>(n));
        if (!ok) break;
    }
    ::close(in);
    if (!ok) {
        Discard();
        return false;
    }
    // The finished file is unlinked only after Commit succeeds, so a failed copy leaves it for the
    // caller.
    if (!Commit()) return false;
    ::unlink(finished.c_str());
    return true;
}

// Can be called repeatedly and in any state. The error, target and byte count are kept, so callers
// can still report them; an adopted descriptor is let go without closing.
void OutputFile::Discard() {
    if (fd_ >= 0 && !adopted_) ::close(fd_);
    fd_ = -1;
    adopted_ = inPlace_ = keepOwner_ = false;
    if (temp_.empty()) return;
    winsys::RemovePendingOutput(temp_);
    temp_.clear();
}

bool WriteOutputFile(const fs::path& target, std::string_view bytes, std::string* error, OutputFile::Options options) {
    OutputFile file;
    // The chain stops at the first failure, and the destructor then removes any temporary file.
    const bool ok = file.Open(target, options) && file.Write(bytes) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

bool WritePrivateFile(const fs::path& target, std::string_view bytes, int* error) {
    if (!base::MakePrivateFolders(target.parent_path())) {
        if (error) *error = errno;
        return false;
    }
    OutputFile file;
    if (file.Open(target, {.privateFile = true}) && file.Write(bytes) && file.Commit()) return true;
    if (error) *error = file.ErrorNumber();
    return false;
}

}  // namespace win32
