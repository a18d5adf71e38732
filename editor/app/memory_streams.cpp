// Table 14: streams over memory, and table 2's decoder of them.
#include "app/memory_streams.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/app_handles.h"
#include "app/bitmaps.h"
#include "app/png_decode.h"
#include "hft/handle_table.h"
#include "hft/host_ops.h"

namespace editor {

struct MemoryStream {
    MemoryStreamDesc desc;
    // Releasing here ties the module's callback to ownership: whichever path drops the stream, be
    // it consumed, failed or cleared, runs it once.
    ~MemoryStream() { desc.release(desc.data); }
};

namespace {

HandleTable<MemoryStream>& Streams() { return LiveHandles<MemoryStream>(); }

}  // namespace

HostStream NewMemoryStream(const MemoryStreamDesc* desc) {
    // The size is a 32-bit value in an 8-byte slot: the upper half is not
    // the module's to fill.
    if (desc == nullptr || static_cast<uint32_t>(desc->size) != sizeof(MemoryStreamDesc)) return nullptr;
    // Must be checked before a stream exists, because its destructor calls release
    // unconditionally. A refused descriptor is not released, so its data stays with the module.
    if (desc->read == nullptr || desc->length == nullptr || desc->release == nullptr) return nullptr;
    auto stream = std::make_unique<MemoryStream>();
    stream->desc = *desc;
    // Only the low half was compared, so the stored copy gets the full clean value in place of
    // whatever the upper half held.
    stream->desc.size = sizeof(MemoryStreamDesc);
    return ToHandle(Streams().Add(std::move(stream)));
}

std::optional<std::string> ConsumeMemoryStream(HostStream handle) {
    // Taking the stream out of the table makes this function its owner: a second call with the
    // same handle finds nothing, and every return below releases the bytes.
    std::unique_ptr<MemoryStream> stream = Streams().Take(handle);
    if (!stream) return std::nullopt;
    const MemoryStreamDesc& d = stream->desc;
    const uint64_t length = d.length(d.data);
    // Checked before the allocation, since the length is whatever the module's callback answers.
    // Exactly the limit is still accepted.
    if (length > kMaxStreamBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    constexpr uint64_t kChunk = 1 << 16;
    // Reads in pieces of 65536 bytes: 150000 bytes take two full pieces and one of 18928. A length
    // of zero calls no read and yields an empty string, which is a success.
    for (uint64_t offset = 0; offset < length; offset += kChunk) {
        const uint64_t count = std::min(kChunk, length - offset);
        if (d.read(d.data, bytes.data() + offset, offset, count) == 0) return std::nullopt;
    }
    return bytes;
}

std::size_t LiveMemoryStreams() { return Streams().Size(); }

void ReleaseMemoryStreams() { Streams().Clear(); }

namespace ops {

HostStream StreamNewFromMemory(const MemoryStreamDesc* desc) { return NewMemoryStream(desc); }

// The stream is used up whether or not decoding works. The decoder calls back with the size, and
// only then is the bitmap made, its buffer being what the decoder fills. It is captured by
// reference so that a later failure can still destroy it.
Bitmap BitmapDecodeStream(HostStream stream) {
    Bitmap bitmap = nullptr;
    try {
        std::optional<std::string> bytes = ConsumeMemoryStream(stream);
        if (!bytes) return nullptr;
        const bool decoded =
            DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                      [&bitmap](int32_t width, int32_t height) -> uint8_t* {
                          bitmap = BitmapNew();
                          if (bitmap == nullptr) return nullptr;
                          if (BitmapCreate(bitmap, width, height, annotix_sdk::kBitmapRgba32, nullptr, 0) == 0)
                              return nullptr;
                          return BitmapGetBuffer(bitmap);
                      });
        if (decoded) return bitmap;
    } catch (...) {
        // An exception would otherwise leave the half-filled bitmap without an owner; it is
        // destroyed and the exception passed on.
        BitmapDestroy(bitmap);
        throw;
    }
    BitmapDestroy(bitmap);
    return nullptr;
}

}  // namespace ops

}  // namespace editor
