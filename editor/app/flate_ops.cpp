// Table 10: Flate.
#include <zlib.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "hft/host_ops.h"

namespace editor::ops {

int32_t FlateEncode(const uint8_t* data, int32_t length, uint8_t** outData, int32_t* outLength) {
    if (outData == nullptr || outLength == nullptr) return 0;
    *outData = nullptr;
    *outLength = 0;
    if (length < 0 || (data == nullptr && length > 0)) return 0;
    // One buffer per thread: the result stays valid until this thread's
    // next call, as the contract promises.
    thread_local std::vector<uint8_t> buffer;
    uLongf size = compressBound(static_cast<uLong>(length));
    buffer.resize(size);
    static const uint8_t kNothing = 0;
    if (compress2(buffer.data(), &size, data != nullptr ? data : &kNothing, static_cast<uLong>(length), 9) != Z_OK)
        return 0;
    if (size > static_cast<uLongf>(std::numeric_limits<int32_t>::max())) return 0;
    *outData = buffer.data();
    *outLength = static_cast<int32_t>(size);
    return 1;
}

}  // namespace editor::ops
