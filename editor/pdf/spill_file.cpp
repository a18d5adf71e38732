#include "pdf/spill_file.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "base/files.h"

namespace editor {
namespace {

constexpr std::size_t kTailBytes = std::size_t{1} << 16;
constexpr std::size_t kWindowBytes = std::size_t{1} << 18;
// Data sizes travel as int32 through the host's interface.
constexpr std::size_t kLargest = 0x7FFFFFFF;

std::function<std::filesystem::path()>& Folder() {
    static auto* folder = new std::function<std::filesystem::path()>;
    return *folder;
}

// An unnamed file in the folder; where the file system cannot make one, a
// new file under a random name, unlinked at once.
int OpenUnnamed(const std::filesystem::path& folder) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path path = folder / (".annotix-spill-" + std::to_string(random()));
        fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::unlink(path.c_str());
            return fd;
        }
        if (errno != EEXIST && errno != EINTR) return -1;
    }
    return -1;
}

}  // namespace

void SetSpillFolder(std::function<std::filesystem::path()> folder) { Folder() = std::move(folder); }

SpillFile::~SpillFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool SpillFile::Open() {
    if (fd_ >= 0) return true;
    if (failed_) return false;
    failed_ = true;
    if (!Folder()) return false;
    const std::filesystem::path folder = Folder()();
    if (folder.empty()) return false;
    fd_ = OpenUnnamed(folder);
    if (fd_ < 0) return false;
    failed_ = false;
    return true;
}

bool SpillFile::Flush() {
    if (tail_.empty()) return true;
    if (!base::WriteAllAt(fd_, tail_.data(), tail_.size(), flushed_)) return false;
    flushed_ += tail_.size();
    tail_.clear();
    return true;
}

bool SpillFile::Put(std::string_view data, uint64_t& offset) {
    if (data.size() < kSmallest || data.size() > kLargest || failed_ || !Open()) return false;
    if (tail_.size() + data.size() > kTailBytes) {
        // A file that cannot be written takes nothing more; what it holds in
        // its tail stays readable there.
        if (!Flush()) {
            failed_ = true;
            return false;
        }
        if (data.size() >= kTailBytes) {
            if (!base::WriteAllAt(fd_, data.data(), data.size(), flushed_)) {
                failed_ = true;
                return false;
            }
            offset = flushed_;
            flushed_ += data.size();
            written_ = flushed_;
            return true;
        }
    }
    offset = written_;
    tail_.append(data);
    written_ += data.size();
    return true;
}

bool SpillFile::Get(uint64_t offset, std::size_t size, std::string& out) {
    if (fd_ < 0 || offset + size > written_) return false;
    // Pieces are copied with assign: a resize first would also clear every
    // byte that the copy then writes.
    if (offset >= flushed_) {
        out.assign(tail_.data() + (offset - flushed_), size);
        return true;
    }
    // A piece lies wholly in the file or wholly in the tail.
    if (offset + size > flushed_) return false;
    if (size > kWindowBytes / 4) {
        out.resize(size);
        return base::ReadAllAt(fd_, out.data(), size, offset);
    }
    if (offset < windowAt_ || offset + size > windowAt_ + windowSize_) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kWindowBytes, flushed_ - offset));
        // Read into as it stands: clearing it first would cost as much again.
        if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kWindowBytes);
        windowSize_ = 0;
        if (!base::ReadAllAt(fd_, window_.get(), want, offset)) return false;
        windowAt_ = offset;
        windowSize_ = want;
    }
    out.assign(window_.get() + (offset - windowAt_), size);
    return true;
}

}  // namespace editor
