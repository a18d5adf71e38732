// Stream data of qpdf streams and of pending (unattached) ones: encoded
// bytes as stored, decoded bytes through qpdf's filters with a ceiling, and
// replacing the data.
#pragma once

#include <cstddef>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace editor {

struct PdfObject;

// StreamAcc: what the last load read.
struct StreamReader {
    std::string data;
};

namespace streams {

// No stream decodes to more than this: a small compressed stream can
// expand without bound.
constexpr std::size_t kMaxDecodedSize = std::size_t{256} << 20;
// Encoded data is bounded by its file; this only keeps sizes in int32.
constexpr std::size_t kMaxRawSize = (std::size_t{1} << 31) - 1;

bool IsStream(const PdfObject* object);

// The encoded bytes, through a one-stream cache (callers ask for the size,
// then for the bytes); null for a non-stream or unreadable data. Valid
// until the next call or data change.
const std::string* RawData(const PdfObject* stream);

// The decoded bytes into `out`. limit > 0 keeps only the first `limit`
// bytes; without it, data beyond kMaxDecodedSize fails. False for a
// non-stream, filters qpdf cannot decode and damaged data.
bool DecodedData(const PdfObject* stream, std::size_t limit, std::string& out);

// Replaces the data. Encoded data keeps the dictionary's /Filter and
// /DecodeParms; decoded data drops them. A compact stream keeps no
// /Length: writing it gives the length. `dict`, when not null, becomes the
// stream's dictionary first (a copy of it when it is indirect). False for
// a non-stream.
bool SetData(PdfObject* stream, std::string data, bool encoded, PdfObject* dict);

// Readers take a /Filter that is neither a name nor an array for no filter
// and pass over entries of an array that are not names (with their
// /DecodeParms); qpdf refuses to decode or write such a stream. Makes
// `dict` (a direct dictionary) say what readers read; false when it already
// did.
bool MendFilters(QPDFObjectHandle& dict);

// Drops the cache (the editor's reset).
void ForgetCache();

}  // namespace streams
}  // namespace editor
