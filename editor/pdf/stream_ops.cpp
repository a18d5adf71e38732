// Tables 68 and 69: streams and stream readers.
#include <algorithm>
#include <cstring>
#include <limits>

#include <qpdf/QPDF.hh>

#include "hft/host_ops.h"
#include "pdf/host_memory.h"
#include "pdf/host_objects.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"
#include "pdf/stream_data.h"

namespace editor::ops {
namespace {

// Folds a dead handle and a live record of another type into one null, so each entry point has a
// single failure to test and none passes a non-stream on to the streams functions.
PdfObject* LiveStream(PDObj stream) {
    PdfObject* o = objects::Live(stream);
    return streams::IsStream(o) ? o : nullptr;
}

// Sizes past int32 saturate instead of turning negative: 3000000000 comes back as 2147483647.
int32_t ClampSize(std::size_t n) {
    return static_cast<int32_t>(std::min<std::size_t>(n, std::numeric_limits<int32_t>::max()));
}

}  // namespace

PDObj StreamNew() { return ToHandle(objects::NewCompactStream({}, false)); }

void StreamSetData(PDObj stream, const uint8_t* data, int32_t length, PDObj dict) {
    PdfObject* s = LiveStream(stream);
    if (s == nullptr) return;
    PdfObject* d = objects::Target(objects::Live(dict));
    // A record is either compact, with its kind in the body, or backed by a qpdf handle, so the
    // type test has two forms. Anything but a dictionary is dropped and the data is still set.
    if (d != nullptr && !(d->Compact() ? d->body->kind == compact::Kind::Dictionary : IsDictionary(d->object)))
        d = nullptr;
    std::string bytes;
    if (data != nullptr && length > 0)
        bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    if (!streams::SetData(s, std::move(bytes), false, d)) return;
    // The dictionary's handle now belongs with the stream.
    const bool direct = d != nullptr && (d->Compact() ? d->body->number == 0 : !d->object.isIndirect());
    // An indirect dictionary is left alone, because SetData gave the stream a copy of it.
    if (direct && s->owner != nullptr) objects::Attach(d, s->owner);
}

PDObj StreamGetDict(PDObj stream) {
    PdfObject* s = LiveStream(stream);
    if (s == nullptr) return nullptr;
    if (PdfObject* d = objects::DictRecord(s); d != nullptr && d->Compact()) {
        // A dictionary still without an owner joins its stream's before the handle goes out, so
        // the two records agree.
        if (d->owner == nullptr && s->owner != nullptr) objects::MoveTo(d, s->owner);
        return ToHandle(d);
    }
    return ToHandle(objects::Wrap(DictOf(s), false, s->owner));
}

void StreamSetDataEx(PDObj stream, uint8_t* data, int32_t length, int32_t encoded, int32_t takeOwnership) {
    std::size_t n = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    // Never read past a block we handed out, whatever length comes with it.
    const bool ours = takeOwnership != 0 && host_memory::SizeOf(data) > 0;
    // With a 200-byte block, a length of 500 reads 200 bytes; a shorter length is kept.
    if (ours) n = std::min(n, host_memory::SizeOf(data));
    std::string bytes;
    try {
        if (n > 0) bytes.assign(reinterpret_cast<const char*>(data), n);
    } catch (...) {
        // A block handed over is the host's to free, copied or not.
        if (ours) host_memory::Free(data);
        throw;
    }
    // Comes after the copy and before the stream is looked up, so the block is released even when
    // the handle names no stream.
    if (ours) host_memory::Free(data);
    if (PdfObject* s = LiveStream(stream)) streams::SetData(s, std::move(bytes), encoded != 0, {});
}

int32_t StreamGetRawSize(PDObj stream) {
    const std::string* raw = streams::RawData(LiveStream(stream));
    return raw != nullptr ? ClampSize(raw->size()) : 0;
}

int32_t StreamGetRawData(PDObj stream, int32_t offset, uint8_t* buffer, int32_t size) {
    if (buffer == nullptr || offset < 0 || size <= 0) return 0;
    const std::string* raw = streams::RawData(LiveStream(stream));
    // An offset at the end counts as past it. With 10 bytes, offset 8 and size 5 copy 2 bytes, and
    // offset 10 returns 0.
    if (raw == nullptr || static_cast<std::size_t>(offset) >= raw->size()) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(size), raw->size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, raw->data() + offset, n);
    return static_cast<int32_t>(n);
}

StreamAcc StreamAccNew() { return ToHandle(StreamReaders().Add(std::make_unique<StreamReader>())); }

void StreamAccDestroy(StreamAcc reader) { StreamReaders().Destroy(reader); }

int32_t StreamAccLoad(StreamAcc reader, PDObj stream, int32_t raw, int32_t limit) {
    StreamReader* r = StreamReaders().Find(reader);
    if (r == nullptr) return 0;
    // Emptied before the stream is looked up, so a bad handle leaves no bytes of the previous load
    // behind.
    r->data.clear();
    r->data.shrink_to_fit();
    PdfObject* s = LiveStream(stream);
    if (s == nullptr) return 0;
    // A positive limit keeps only that many bytes.
    const std::size_t keep = limit > 0 ? static_cast<std::size_t>(limit) : 0;
    if (raw != 0) {
        const std::string* bytes = streams::RawData(s);
        if (bytes == nullptr) return 0;
        r->data.assign(*bytes, 0, keep > 0 ? std::min(keep, bytes->size()) : bytes->size());
        return 1;
    }
    return streams::DecodedData(s, keep, r->data) ? 1 : 0;
}

// The pointer reaches into the reader's own string, so the next load or the reader's destruction
// ends it.
const uint8_t* StreamAccGetData(StreamAcc reader) {
    StreamReader* r = StreamReaders().Find(reader);
    return r != nullptr ? reinterpret_cast<const uint8_t*>(r->data.data()) : nullptr;
}

int32_t StreamAccGetSize(StreamAcc reader) {
    StreamReader* r = StreamReaders().Find(reader);
    return r != nullptr ? ClampSize(r->data.size()) : 0;
}

void* MemAlloc(uint64_t size, int32_t flags) { return host_memory::Allocate(size, (flags & 1) != 0); }

}  // namespace editor::ops
