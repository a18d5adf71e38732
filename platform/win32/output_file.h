// Writing an output file so that its target is never damaged: every file the
// programs of this tree write (documents, CSV files, settings) goes through
// here.
//
// - A target that exists and is not a regular file (a device, a FIFO, a
//   socket) is opened and written in place; nothing is renamed or removed.
// - A symlink is followed: the file it points at is replaced, the link stays.
// - Otherwise the bytes go to a temporary file made with O_EXCL in the
//   target's folder, which Commit syncs and renames over the target. An
//   existing file keeps its mode (and its owner where the process may set
//   it); a new file gets what the umask allows (0600 for private files).
// - Every write, sync, close and rename is checked; on a failure, or when
//   the object goes away without Commit, the temporary file is removed and
//   the old file stays as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace win32 {

class OutputFile {
public:
    struct Options {
        bool privateFile = false;  // a new file gets 0600 instead of the umask's mode
    };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open(const std::filesystem::path& target, Options options);
    bool Open(const std::filesystem::path& target) { return Open(target, Options{}); }
    // A descriptor the caller keeps open (standard output): written, not closed.
    void Adopt(int fd);

    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Makes the bytes written the target's content; false when that failed.
    bool Commit();
    // Makes a finished file (one another writer saved) the target's content
    // instead of what was written: renamed into place when it lies on the
    // target's file system, else copied; it is gone afterwards on success.
    bool CommitFile(const std::filesystem::path& finished);
    // Drops what was written to a temporary file; in-place targets keep it.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // True when the target is written in place (a device, a FIFO, a descriptor).
    bool InPlace() const { return inPlace_; }
    // The file the bytes are for, after links were followed.
    const std::filesystem::path& Target() const { return target_; }
    std::uint64_t BytesWritten() const { return written_; }
    // The first failure: errno and what was being done ("cannot write: ...").
    int ErrorNumber() const { return errno_; }
    const std::string& Error() const { return error_; }

private:
    bool Fail(const char* what, int err);

    int fd_ = -1;
    bool inPlace_ = false;
    bool adopted_ = false;
    bool keepOwner_ = false;
    mode_t mode_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::filesystem::path target_;
    std::string temp_;  // the temporary file's path; empty once renamed or removed
    std::uint64_t written_ = 0;
    int errno_ = 0;
    std::string error_;
};

// The path a chain of symlinks leads to (the path itself when it is none);
// a dangling link gives the missing file it names. Empty on a loop.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// For a process that is ending on a signal, from any thread: removes every
// temporary file not renamed yet and makes every later Commit fail, so
// that nothing more is written. A Commit under way finishes first.
void AbandonPendingOutputs();

// True once bytes began to go to an output written in place (standard
// output, a device, a FIFO): those cannot be taken back, so a run ended
// early says its output is incomplete instead of that nothing was written.
// Safe from any thread.
bool WroteInPlace();

// The first failure of the last output that failed in this process, as
// "PATH: what went wrong", for callers that hear only that a write failed.
std::string LastOutputFailure();

// A FIFO opened only to see whether it can be written is not closed but
// kept here (closing it would end its reader's input); an output to the
// same FIFO takes the descriptor back. -1 when none is kept.
void KeepFifoWriter(int fd);
int TakeFifoWriter(dev_t device, ino_t inode);

// The process's umask, read without changing it.
mode_t CurrentUmask();

// The whole of `bytes` as the target's new content; false with *error set
// ("cannot write: No space left on device") when that failed.
bool WriteOutputFile(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr,
                     OutputFile::Options options = {});

// A file of the user's own configuration (settings, the registry): the
// missing folders on the way are made with mode 0700 and a new file gets
// 0600. False with *error (an errno value) set when that failed.
bool WritePrivateFile(const std::filesystem::path& target, std::string_view bytes, int* error = nullptr);

}  // namespace win32
