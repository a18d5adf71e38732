#include "hft/op_faults.h"

namespace editor {

void OpFaultLog::Record(const char* op, const char* what) noexcept {
    if (count_ < kCapacity) {
        OpFault& fault = faults_[count_];
        fault.op = op;
        std::size_t n = 0;
        if (what != nullptr)
            for (; n + 1 < fault.what.size() && what[n] != 0; ++n) fault.what[n] = what[n];
        // A cut text ends before the character it would have split.
        if (what != nullptr && what[n] != 0)
            while (n > 0 && (static_cast<unsigned char>(what[n]) & 0xC0) == 0x80) --n;
        fault.what[n] = 0;
    }
    ++count_;
}

OpFaultLog& HostOpFaults() noexcept {
    static OpFaultLog log;
    return log;
}

}  // namespace editor
