// Writing the documents the editor makes (PdfDocument::CreateEmpty).
//
// Such a document holds only objects made in this process: no encryption,
// no object streams, no cross-reference sections or file behind it. Its
// objects are written as they are numbered, each once, followed by a
// classic cross-reference table; numbers without an object are free
// entries. qpdf's general writer renumbers, walks the object graph and
// passes every token through a chain of pipelines, which for a summary of
// a thousand pages was a quarter of the whole run.
//
// Streams without a filter are compressed as they are written (when that
// makes them smaller); the document itself is left as it is. The /ID is
// an MD5 digest of the CRC-32s of everything before the cross-reference
// table, so the same document gives the same bytes and another one
// another /ID.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

class Pipeline;
class QPDF;

namespace editor {

class PdfDocument;

// Flate compression of stream data with a window (and hash table) fitted
// to its size: the summary holds thousands of small streams, for which
// setting up the full window costs more than compressing. One compressor
// per window size, reset between streams (a reset compressor gives the
// bytes a fresh one gives).
class StreamCompressor {
public:
    // Data shorter than this stays as it is.
    static constexpr std::size_t kSmallest = 512;

    StreamCompressor() = default;
    StreamCompressor(const StreamCompressor&) = delete;
    StreamCompressor& operator=(const StreamCompressor&) = delete;
    ~StreamCompressor();

    // The compressed bytes into `out`; false when the data is too short,
    // compression fails or gives nothing smaller.
    bool Compress(const unsigned char* data, std::size_t size, std::string& out);

private:
    z_stream* For(int windowBits);
    std::map<int, z_stream> streams_;
};

// Writes the document to `out` (write, then finish): its compact records
// (compact_objects.h) and what qpdf holds of it. Throws std::runtime_error
// when an object cannot be written (a reference into another document,
// stream data that cannot be read) and whatever `out` throws.
void WriteMadeDocument(PdfDocument& doc, Pipeline& out);

}  // namespace editor
