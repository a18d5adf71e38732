// Stream data of a document the editor makes, kept on disk instead of in
// memory once it is complete: a summary holds hundreds of thousands of
// streams, read back once when it is saved. The file has no name (it is
// gone with the process however that ends, a kill or a failed allocation
// too), lives in the editor's private temporary folder and is readable by
// its owner alone. When no such file can be made the data stays in memory.
//
// One thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace editor {

// Where spill files are made: the folder the function gives at the time a
// document first spills (empty: nowhere, the data stays in memory). Unset
// by default.
void SetSpillFolder(std::function<std::filesystem::path()> folder);

class SpillFile {
public:
    // Data smaller than this costs less in memory than its place in the file.
    static constexpr std::size_t kSmallest = 16;

    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    ~SpillFile();

    // Appends the bytes and gives where they are. False (nothing kept) when
    // the data is too small or too large, or the file cannot be made or
    // written: the caller keeps the data.
    bool Put(std::string_view data, uint64_t& offset);
    // The bytes at `offset` into `out`; false when they cannot be read back.
    bool Get(uint64_t offset, std::size_t size, std::string& out);

    // Bytes written so far, for tests and diagnostics.
    uint64_t Size() const { return written_; }

private:
    bool Open();
    bool Flush();

    int fd_ = -1;
    bool failed_ = false;   // no file could be made: never tried again
    uint64_t written_ = 0;  // offset of the next byte put
    uint64_t flushed_ = 0;  // bytes before this offset are in the file
    std::string tail_;      // bytes from flushed_ on, not yet in the file
    // A window of the file read ahead: the writer reads the streams back
    // in about the order they were put.
    uint64_t windowAt_ = 0;
    std::size_t windowSize_ = 0;
    std::unique_ptr<char[]> window_;
};

}  // namespace editor
