/*
 * Implements the Win32 file calls on top of POSIX ones. A UTF-16 path is turned into a POSIX path,
 * the system call does the work, and a failing errno is stored as a last-error code. Open files
 * and searches share one table behind a mutex; callers hold keys into it, and a lookup names the
 * type it expects, so ReadFile rejects a search handle. A search reads its whole folder at the
 * start, and FindNextFileW then walks that sorted list without seeing later changes. File handles
 * end in CloseHandle, searches in FindClose.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/files.h"
#include "win32/fileapi.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"
#include "win32/winerror.h"
#include "winsys/winsys.h"

namespace {

std::string ToPosixPath(LPCWSTR path) { return win32::PosixPath(path); }

// ENOENT means a missing file unless the folder it should be in is missing too.
DWORD ErrorForPath(int err, const std::string& path) {
    // err is passed by value because the stat below may change errno. For /a/b.txt, a missing /a
    // gives ERROR_PATH_NOT_FOUND and an existing one ERROR_FILE_NOT_FOUND. A name in the root or
    // without a slash skips the check.
    if (err == ENOENT) {
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash != 0) {
            struct stat st;
            if (::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
        }
    }
    return win32::ErrorFromErrno(err);
}

DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // The owner's write bit alone decides, not whether this process may write.
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME ToFileTime(const struct timespec& ts) {
    // 100-nanosecond ticks since 1601-01-01.
    constexpr uint64_t kEpochDifference = 116444736000000000ULL;
    // One second and 500 ns after the start of 1970 adds 10000005 ticks. A time before 1970 has a
    // negative tv_sec, which wraps in the unsigned arithmetic and still comes out right: -1 gives
    // 116444735990000000.
    const uint64_t ticks = kEpochDifference + uint64_t(ts.tv_sec) * 10000000ULL + uint64_t(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// ---- Wildcards -------------------------------------------------------------

char32_t FoldAscii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }

// Joins surrogate pairs, so that '?' stands for one whole character, and folds ASCII case, so that
// Glob can compare directly. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone
// surrogate is kept as it is.
std::u32string ToCodePoints(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        out.push_back(FoldAscii(c));
    }
    return out;
}

bool Glob(std::u32string_view pattern, std::u32string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::u32string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes after it.
            // For "a*c" and "abcc", the star first takes nothing, then "b"; the first 'c' matches
            // but the name goes on, so the star takes "bc" and the last 'c' completes the match.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

bool MatchesSpec(const std::u32string& spec, const std::u32string& name) {
    if (Glob(spec, name)) return true;
    // As on Windows, "name.*" also finds "name" and "*.*" finds everything.
    if (spec.size() >= 2 && spec.ends_with(U".*") && name.find(U'.') == std::u32string::npos)
        return Glob(std::u32string_view(spec).substr(0, spec.size() - 2), name);
    return false;
}

// ---- Handles ---------------------------------------------------------------

struct OpenFile {
    int fd;
};

// The matches of one search, in the order they are handed out; next is the index FindNextFileW
// returns from.
struct FindSearch {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// Handles are keys into this table rather than pointers, so a stale or foreign
// handle is rejected instead of dereferenced.
class HandleTable {
public:
    HANDLE Add(std::variant<OpenFile, FindSearch> object) {
        std::lock_guard lock(mutex_);
        // Keys go up and are not reused after a close, so an old handle does not come to mean a
        // newer object. They are multiples of 4, which keeps them apart from INVALID_HANDLE_VALUE.
        last_ += 4;
        objects_.emplace(last_, std::make_shared<std::variant<OpenFile, FindSearch>>(std::move(object)));
        return reinterpret_cast<HANDLE>(last_);
    }

    // A handle of the other type is treated like an unknown one. The shared pointer keeps a
    // search's entries alive if another thread calls FindClose meanwhile; the lock covers the
    // lookup, not the later use of the object.
    template <typename T>
    std::shared_ptr<std::variant<OpenFile, FindSearch>> Get(HANDLE h) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
        if (it == objects_.end() || !std::holds_alternative<T>(*it->second)) return nullptr;
        return it->second;
    }

    // Takes the object out of the table under the lock, so of two calls closing the same handle
    // just one receives it.
    template <typename T>
    std::shared_ptr<std::variant<OpenFile, FindSearch>> Remove(HANDLE h) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
        if (it == objects_.end() || !std::holds_alternative<T>(*it->second)) return nullptr;
        auto object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

private:
    std::mutex mutex_;
    uintptr_t last_ = 0x1000;
    std::unordered_map<uintptr_t, std::shared_ptr<std::variant<OpenFile, FindSearch>>> objects_;
};

// Destroyed with the binary: the module that links this is unloaded and
// loaded again, and must not leave a table behind each time.
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

// Sets the last error itself on failure, so callers simply return when they get -1.
int FileDescriptor(HANDLE h) {
    auto object = Handles().Get<OpenFile>(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return std::get<OpenFile>(*object).fd;
}

bool FillFindData(int dirFd, const std::string& name, WIN32_FIND_DATAW& data) {
    const std::u16string wide = win32::FromUtf8(name);
    // Names that are not UTF-8 could not be opened again from the UTF-16 form.
    if (win32::ToUtf8(wide) != name || wide.size() >= MAX_PATH) return false;
    struct stat st;
    // The first call follows links; the second describes the link itself, so one with a missing
    // target is still listed.
    if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // The zeros also terminate cFileName: the copy below adds no terminator, and the length check
    // above leaves room for one.
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesOf(st);
    data.ftCreationTime = ToFileTime(st.st_ctim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::copy(wide.begin(), wide.end(), data.cFileName);
    return true;
}

bool IsDots(const WCHAR* name) { return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)); }

// Names that differ in ASCII case alone are ordered by their raw text, "A.txt" before "a.txt", so
// the result does not depend on the order readdir delivers.
bool FindOrder(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    const bool aDots = IsDots(a.cFileName), bDots = IsDots(b.cFileName);
    if (aDots != bDots) return aDots;
    const std::u32string fa = ToCodePoints(a.cFileName), fb = ToCodePoints(b.cFileName);
    if (fa != fb) return fa < fb;
    return std::u16string_view(a.cFileName) < std::u16string_view(b.cFileName);
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string p = ToPosixPath(path);
    struct stat st;
    // A link that leads nowhere still takes the name, as Windows reports a
    // link itself: a proposed name is never one that would follow it.
    if (::stat(p.c_str(), &st) != 0 && ::lstat(p.c_str(), &st) != 0) {
        // errno is from lstat here, the last of the two calls to fail.
        SetLastError(ErrorForPath(errno, p));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string p = ToPosixPath(path);
    // unlink() never removes a folder and never follows a link, so there is no
    // window between a check and the removal.
    if (::unlink(p.c_str()) != 0) {
        // For a folder, unlink fails with EISDIR or EPERM, and both become ERROR_ACCESS_DENIED.
        SetLastError(ErrorForPath(errno, p));
        return FALSE;
    }
    return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = ToPosixPath(pattern);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const size_t slash = path.find_last_of('/');
    // "x*" searches ".", "/x*" searches "/" and "/a/x*" searches "/a". Wildcards in the folder
    // part are taken literally.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::u32string spec =
        ToCodePoints(win32::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1)));

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32::ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    FindSearch search;
    // A pattern ending in a slash leaves spec empty, matches nothing and ends in
    // ERROR_FILE_NOT_FOUND.
    if (!spec.empty()) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (!MatchesSpec(spec, ToCodePoints(win32::FromUtf8(name)))) continue;
            WIN32_FIND_DATAW found;
            if (FillFindData(::dirfd(dir), name, found)) search.entries.push_back(found);
        }
    }
    ::closedir(dir);
    if (search.entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search.entries.begin(), search.entries.end(), FindOrder);
    *data = search.entries[0];
    // Entry 0 has just been handed out, so FindNextFileW continues with entry 1.
    search.next = 1;
    return Handles().Add(std::move(search));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    auto object = Handles().Get<FindSearch>(find);
    if (!object || !data) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FindSearch& search = std::get<FindSearch>(*object);
    // The end of the list leaves the handle open: further calls fail the same way until FindClose.
    if (search.next >= search.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search.entries[search.next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!Handles().Remove<FindSearch>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC;
    // Access without either generic bit opens the file for reading.
    const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    bool mayCreate = true;
    int existingFlags = 0;  // for a file that already exists; -1: must not exist
    switch (disposition) {
        case CREATE_NEW: existingFlags = -1; break;
        case CREATE_ALWAYS: existingFlags = O_TRUNC; break;
        case OPEN_EXISTING: mayCreate = false; break;
        case OPEN_ALWAYS: break;
        case TRUNCATE_EXISTING:
            mayCreate = false;
            existingFlags = O_TRUNC;
            break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if (disposition == TRUNCATE_EXISTING && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string p = ToPosixPath(path);
    // The mode applies to a newly created file and is reduced by the umask. 0444 does not stop
    // this handle from writing, since the mode is checked when a file is opened later.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // A document the editor has open shares its file for reading only.
    if (struct stat held{}; write && ::stat(p.c_str(), &held) == 0 && S_ISREG(held.st_mode) &&
                            winsys::IsFileHeld(held.st_dev, held.st_ino)) {
        // Refused before the file is opened, because O_TRUNC would already have emptied it.
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }

    // Creating exclusively first tells whether the file existed, which Windows
    // reports through ERROR_ALREADY_EXISTS.
    int fd;
    bool existed = false;
    if (!mayCreate) {
        fd = ::open(p.c_str(), flags | existingFlags);
    } else {
        fd = ::open(p.c_str(), flags | O_CREAT | O_EXCL, mode);
        // For OPEN_ALWAYS on an existing file, the exclusive open fails with EEXIST, the plain one
        // succeeds and existed becomes true. CREATE_NEW stops at the first failure, which is
        // reported as ERROR_FILE_EXISTS.
        if (fd < 0 && errno == EEXIST && existingFlags != -1) {
            fd = ::open(p.c_str(), flags | existingFlags);
            existed = fd >= 0;
            // Removed in between, or a link whose target does not exist yet.
            if (fd < 0 && errno == ENOENT) fd = ::open(p.c_str(), flags | O_CREAT | existingFlags, mode);
        }
    }
    if (fd < 0) {
        SetLastError(ErrorForPath(errno, p));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // open accepts a folder for reading, so the type is checked on the descriptor, which must be
    // closed before returning.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Set on success too: the caller gets a valid handle either way and learns from the last error
    // whether the file was there before.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Handles().Add(OpenFile{fd});
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
    if (bytesWritten) *bytesWritten = 0;
    const int fd = FileDescriptor(file);
    if (fd < 0) return FALSE;
    if (overlapped || (!buffer && bytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t done = 0;
    const bool ok = base::WriteAll(fd, buffer, bytesToWrite, &done);
    // Stored on failure as well, so the caller sees how much WriteAll reported as done before the
    // error.
    if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
    if (!ok) SetLastError(win32::ErrorFromErrno(errno));
    return ok ? TRUE : FALSE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
    if (bytesRead) *bytesRead = 0;
    const int fd = FileDescriptor(file);
    if (fd < 0) return FALSE;
    if (overlapped || (!buffer && bytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t done = 0;
    const bool ok = base::ReadUpTo(fd, buffer, bytesToRead, &done);
    if (bytesRead) *bytesRead = static_cast<DWORD>(done);
    if (!ok) SetLastError(win32::ErrorFromErrno(errno));
    return ok ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE file) {
    const int fd = FileDescriptor(file);
    if (fd < 0) return FALSE;
    if (::fsync(fd) != 0) {
        SetLastError(win32::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    const int fd = FileDescriptor(file);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // For a bad handle FileDescriptor has already set the error.
        if (fd >= 0) SetLastError(win32::ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE, so the cleared last error
    // tells the two apart. A file of 5368709120 bytes gives a high half of 1 and returns
    // 1073741824.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL CloseHandle(HANDLE object) {
    // The key leaves the table before the descriptor is closed, so no later lookup can return a
    // number the system may give to another file.
    auto file = Handles().Remove<OpenFile>(object);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int fd = std::get<OpenFile>(*file).fd;
    struct stat st {};
    // A FIFO opened for writing is handed to KeepFifoWriter instead of being closed here. Its read
    // end, and a descriptor fstat cannot describe, take the normal close below.
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) {
        win32::KeepFifoWriter(fd);
        return TRUE;
    }
    // EINTR counts as closed: Linux has released the descriptor by then, and a second close could
    // hit a file another thread has just opened.
    if (::close(fd) != 0 && errno != EINTR) {
        SetLastError(win32::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
