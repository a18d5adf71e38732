// What the trampolines caught: the host operations that failed with an
// exception, and why. The log keeps the first few (later faults usually
// follow from the first) and counts all of them. Recording allocates
// nothing, so that an exhausted heap is recorded too.
#pragma once

#include <array>
#include <cstddef>

namespace editor {

struct OpFault {
    const char* op;              // the catalogue's name, static
    std::array<char, 192> what;  // the exception's what(), cut; "" when it was no std::exception
};

class OpFaultLog {
public:
    static constexpr std::size_t kCapacity = 16;

    void Record(const char* op, const char* what) noexcept;
    void Clear() noexcept { count_ = 0; }

    // Every fault since the last Clear; the first kCapacity of them are kept.
    std::size_t Count() const noexcept { return count_; }
    std::size_t Kept() const noexcept { return count_ < kCapacity ? count_ : kCapacity; }
    const OpFault& operator[](std::size_t i) const noexcept { return faults_[i]; }

private:
    std::array<OpFault, kCapacity> faults_{};
    std::size_t count_ = 0;
};

// The process's log: modules call the host from one thread (editor/README.md).
OpFaultLog& HostOpFaults() noexcept;

}  // namespace editor
