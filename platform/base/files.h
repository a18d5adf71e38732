// Small POSIX file helpers the platform layer and the editor share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace base {

// Writes all `size` bytes, going on after interruptions and short writes.
// False with errno set on an error (EIO when nothing more would go);
// *written (when given) counts what went.
bool WriteAll(int fd, const void* data, std::size_t size, std::size_t* written = nullptr);
inline bool WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// All `size` bytes at `offset` of the file, written or read without moving
// its position, going on after interruptions and short transfers; false
// on an error or (reading) when the file ends first.
bool WriteAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset);
bool ReadAllAt(int fd, void* data, std::size_t size, std::uint64_t offset);

// Reads until `size` bytes came or the file ended, going on after
// interruptions; false with errno set on an error. *got counts what came.
bool ReadUpTo(int fd, void* data, std::size_t size, std::size_t* got);

// Makes the missing folders of the path with mode 0700; true when the path
// is a folder afterwards, else false with errno set (ENOTDIR when something
// else stands there).
bool MakePrivateFolders(const std::filesystem::path& folder);

// What tells that a file changed since it was last seen: another file in
// its place, another size or another modification time.
struct FileStamp {
    bool exists = false;
    bool regular = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// Follows links; an empty path or one that cannot be looked at gives a
// stamp that does not exist.
FileStamp StampOf(const std::filesystem::path& path);

}  // namespace base
