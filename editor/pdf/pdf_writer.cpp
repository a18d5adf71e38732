/*
 * Serialises a document held as qpdf objects, compact records or both into a new PDF with a
 * classic cross-reference table. Write numbers the catalog, then works through a queue: emitting
 * an object numbers the ones it refers to and appends them, until nothing reachable is left. Text
 * gathers in buffer_, which Flush hands to the pipeline; offset_ plus the buffer's size is the
 * current file position. The order of this walk fixes the object numbers and the /ID, so it must
 * not depend on addresses or timing.
 */
#include "pdf/pdf_writer.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoProvider.hh>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pdf/document_state.h"
#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_values.h"
#include "pdf/stream_data.h"

namespace editor {

// For erases an entry whose deflateInit2 failed, so the streams left here own zlib memory that
// deflateEnd must release.
StreamCompressor::~StreamCompressor() {
    for (auto& [bits, z] : streams_) deflateEnd(&z);
}

// Keeps one zlib stream per window size and resets it for reuse, which spares allocating a new
// state; null means zlib refused.
z_stream* StreamCompressor::For(int windowBits) {
    auto found = streams_.find(windowBits);
    if (found != streams_.end()) {
        if (deflateReset(&found->second) != Z_OK) return nullptr;
        return &found->second;
    }
    // The stream is set up at its place in streams_, because zlib's state keeps a pointer back to
    // its z_stream and rejects one that has been moved.
    z_stream& z = streams_[windowBits];
    z = z_stream{};
    // The hash table too is fitted to the window: a reset clears it, and
    // clearing the full-size table for every small stream cost more than
    // compressing the stream.
    const int memLevel = std::clamp(windowBits - 6, 1, 8);
    // A 9-bit window gets memLevel 3, a 15-bit one 8, clamped from 9.
    if (deflateInit2(&z, 6, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        // Left in place, the entry would be found by the next call and reset although its setup
        // had failed.
        streams_.erase(windowBits);
        return nullptr;
    }
    return &z;
}

// Packs the data in a single deflate call. False tells the caller to write the bytes as they are,
// and out may then hold leftovers. The upper limit is what zlib's 32-bit avail_in can take.
bool StreamCompressor::Compress(const unsigned char* data, std::size_t size, std::string& out) {
    if (size < kSmallest || size > 0xFFFFFFFFu) return false;
    // The smallest window that covers the data is enough: 1000 bytes take 10 bits (1024), 512 or
    // fewer take 9, and more than 16384 take 15.
    int windowBits = 9;
    while (windowBits < 15 && (std::size_t{1} << windowBits) < size) ++windowBits;
    z_stream* z = For(windowBits);
    if (z == nullptr) return false;
    // deflateBound is the worst case for this stream's settings, so Z_FINISH can end in one call
    // with no loop for more output.
    out.resize(deflateBound(z, static_cast<uLong>(size)));
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(size);
    z->next_out = reinterpret_cast<Bytef*>(out.data());
    z->avail_out = static_cast<uInt>(out.size());
    const int result = deflate(z, Z_FINISH);
    const std::size_t written = out.size() - z->avail_out;
    if (result != Z_STREAM_END || written >= size) return false;
    out.resize(written);
    return true;
}

namespace {

// Containers nested deeper than this are refused rather than written: as
// deep as qpdf reads (500), and shallow enough that the recursion stays
// well within the stack, also in the sanitizers' larger frames.
constexpr int kMaxDepth = 500;

// Whether a byte may stand in a name as it is. Space and control characters, bytes above 0x7E, the
// delimiters and #, which starts an escape, need the #xx form.
bool IsRegular(unsigned char c) {
    if (c < 0x21 || c > 0x7E) return false;
    switch (c) {
        case '#':
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
        case '%': return false;
        default: return true;
    }
}

constexpr char kHex[] = "0123456789abcdef";

using compact::Value;

// An object to write: one qpdf holds, or a compact record.
struct Node {
    mutable QPDFObjectHandle q;  // qpdf reads through non-const calls
    const PdfObject* c = nullptr;
};

// A dictionary entry as written: qpdf's value or a compact one.
struct Ent {
    // A view, so the map or name it was taken from must outlive the entry.
    std::string_view key;
    mutable QPDFObjectHandle q;  // qpdf reads through non-const calls
    const Value* c = nullptr;
};

// Numbers, offsets, pending text and digest build up over one run and are not reset, so a Writer
// serves for a single call of Write.
class Writer {
public:
    Writer(PdfDocument& doc, Pipeline& out)
        : doc_(doc), qpdf_(doc.Qpdf()), out_(out), md5_(QPDFCryptoProvider::getImpl()) {
        md5_->MD5_init();
        buffer_.reserve(kFlushAt + 4096);
    }

    // Emits header, objects, cross-reference table and trailer in file order. The trailer's text
    // is made first, though, because that numbers the objects it refers to and puts them in the
    // queue.
    void Write() {
        Append("%PDF-");
        Append(Version());
        Append("\n%\xbf\xf7\xa2\xfe\n");

        QPDFObjectHandle trailer = qpdf_.getTrailer();
        // The catalog comes first, then what it leads to; the trailer's
        // other entries after.
        const PdfObject* compactRoot = doc_.State().compact ? doc_.State().catalog : nullptr;
        if (compactRoot != nullptr) {
            NumberOf(compactRoot);
        } else {
            QPDFObjectHandle root = trailer.getKey("/Root");
            if (!root.isIndirect()) throw std::runtime_error("the document has no catalog");
            NumberOf(root);
        }
        // EmitTrailerEntries writes to buffer_, so the header is set aside meanwhile and then put
        // back. A moved-from string has unspecified content, hence the clear.
        const std::string header = std::move(buffer_);
        buffer_.clear();
        EmitTrailerEntries(trailer, compactRoot);
        const std::string trailerText = std::move(buffer_);
        buffer_ = header;

        // Emitting an object can append to queue_, so the loop goes by index and tests the size
        // anew in each round. The node is copied because growth of the vector would leave a
        // reference dangling.
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            Node node = queue_[next];
            // The object starts after what has been flushed and what is still waiting: 262200
            // bytes out and 90 pending give offset 262290.
            offsets_.push_back(offset_ + buffer_.size());
            Number(static_cast<long long>(next) + 1);
            Append(" 0 obj\n");
            // Joined contents are tested first, since their node is an empty placeholder with
            // neither a record nor a qpdf handle.
            if (auto join = joinAt_.find(next); join != joinAt_.end()) EmitJoined(joins_[join->second]);
            else if (node.c != nullptr) EmitCompact(*node.c, 0, true);
            else if (node.q.isStream()) EmitStream(node.q);
            else EmitValue(node.q, 0, true);
            Append("\nendobj\n");
            if (buffer_.size() >= kFlushAt) Flush();
        }

        const std::size_t xref = offset_ + buffer_.size();
        // This sends the last hashed piece. After MD5_finalize the digest takes no more input, so
        // the later flushes pass false.
        Flush();
        md5_->MD5_finalize();
        QPDFCryptoImpl::MD5_Digest digest;
        md5_->MD5_digest(digest);
        std::string id;
        for (unsigned char b : digest) {
            id += kHex[b >> 4];
            id += kHex[b & 15];
        }

        // One more than the objects written, for the free entry 0 that heads the table.
        const std::size_t size = queue_.size() + 1;
        Append("xref\n0 ");
        Number(static_cast<long long>(size));
        Append("\n0000000000 65535 f \n");
        for (std::size_t at : offsets_) {
            // Readers find an entry by multiplying, so its length must be exactly 20 bytes: offset
            // 15 becomes 0000000015 00000 n, a space and a line feed. The 21st byte holds
            // snprintf's terminator.
            char entry[21];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
            Append(std::string_view(entry, 20));
            if (buffer_.size() >= kFlushAt) Flush(false);
        }
        Append("trailer << ");
        Append(trailerText);
        Append("/Size ");
        Number(static_cast<long long>(size));
        Append(" /ID [<");
        Append(id);
        Append("><");
        Append(id);
        Append(">] >>\nstartxref\n");
        Number(static_cast<long long>(xref));
        Append("\n%%EOF\n");
        Flush(false);
        out_.finish();
    }

private:
    // 256 KiB. The value decides where pieces end and so enters the /ID: changing it can give the
    // same document another one.
    static constexpr std::size_t kFlushAt = 1 << 18;

    std::string Version() {
        // At least 1.4: the summary uses transparency and soft masks.
        std::string version = qpdf_.getPDFVersion();
        int major = 0, minor = 0;
        // Version 1.3 and unreadable text become 1.4, while 1.7 and 2.0 stay.
        if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2 || major < 1 || (major == 1 && minor < 4))
            return "1.4";
        return std::to_string(major) + "." + std::to_string(minor);
    }

    // The number an indirect object is written under; the first time it
    // is met, it joins the queue of objects to write.
    long long NumberOf(const QPDFObjectHandle& object) {
        // Object numbers have a meaning within one document alone; a foreign 12 0 would silently
        // point at an unrelated object here.
        if (object.getOwningQPDF() != &qpdf_)
            throw std::runtime_error("an object refers to an object of another document");
        const QPDFObjGen og = object.getObjGen();
        const auto at = static_cast<std::size_t>(og.getObj());
        // Generation 0 gets a flat table indexed by object number. The rest go to a map keyed by
        // number and generation, so 5 0 and 5 1 stay apart.
        if (og.getGen() != 0) {
            auto found = otherGenerations_.find(og);
            if (found != otherGenerations_.end()) return found->second;
            queue_.push_back({object});
            return otherGenerations_[og] = static_cast<long long>(queue_.size());
        }
        // Growth at least doubles the table, so rising numbers do not resize it one by one. Zero
        // marks an object not met yet, as written numbers start at 1: the queue's size after the
        // push is the number, 3 for the third object.
        if (at >= numbers_.size()) numbers_.resize(std::max(at + 1, numbers_.size() * 2), 0);
        if (numbers_[at] == 0) {
            queue_.push_back({object});
            numbers_[at] = static_cast<long long>(queue_.size());
        }
        return numbers_[at];
    }

    // Compact records count from kFirstNumber, so their table is indexed from there. The record
    // must have a number; EmitCompact tests this before it calls.
    long long NumberOf(const PdfObject* object) {
        if (object->owner != &doc_) throw std::runtime_error("an object refers to an object of another document");
        const std::size_t at = object->body->number - compact::kFirstNumber;
        if (at >= compactNumbers_.size()) compactNumbers_.resize(std::max(at + 1, compactNumbers_.size() * 2), 0);
        if (compactNumbers_[at] == 0) {
            queue_.push_back({QPDFObjectHandle(), object});
            compactNumbers_[at] = static_cast<long long>(queue_.size());
        }
        return compactNumbers_[at];
    }

    // The entries view the map's keys, so the map must stay alive and unchanged while they are
    // used. Its sorted order carries over, which MendFilters relies on.
    static std::vector<Ent> EntsOf(std::map<std::string, QPDFObjectHandle>& entries) {
        std::vector<Ent> out;
        out.reserve(entries.size());
        for (auto& [key, value] : entries) out.push_back({key, value, nullptr});
        return out;
    }

    static std::vector<Ent> EntsOf(const compact::DictBody& dict) {
        std::vector<Ent> out;
        out.reserve(dict.entries.size());
        for (const compact::Entry* e : dict.Ordered()) out.push_back({compact::NameOf(e->key), {}, &e->value});
        return out;
    }

    // Sees through an object value: one with no record behind it, a qpdf null and a scalar record
    // holding Null count as null too.
    static bool IsNull(const Value& v) {
        if (v.tag() == Value::Tag::Null) return true;
        if (v.tag() != Value::Tag::Object) return false;
        const PdfObject* r = objects::Named(v);
        if (r == nullptr) return true;
        if (!r->Compact()) return QPDFObjectHandle(r->object).isNull();
        return r->body->kind == compact::Kind::Scalar &&
               static_cast<const compact::ScalarBody*>(r->body)->value.tag() == Value::Tag::Null;
    }
    static bool IsNull(const Ent& e) { return e.c != nullptr ? IsNull(*e.c) : e.q.isNull(); }

    static bool IsName(const Ent& e, std::string_view name = {}) {
        if (e.c == nullptr) return name.empty() ? e.q.isName() : e.q.isNameAndEquals(std::string(name));
        compact::Resolved r = compact::Resolve(e.c);
        if (r.qpdf.isInitialized()) return name.empty() ? r.qpdf.isName() : r.qpdf.isNameAndEquals(std::string(name));
        if (r.scalar == nullptr || r.scalar->tag() != Value::Tag::Name) return false;
        return name.empty() || compact::NameOf(r.scalar->AsAtom()) == name;
    }

    // A dictionary's entries, leaving out null values and the keys `skip`
    // names; the caller writes the brackets.
    template <typename Skip>
    void EmitEntries(const std::vector<Ent>& entries, int depth, Skip skip) {
        for (const Ent& e : entries) {
            // A null entry means the same as a missing one in PDF, so dropping it loses nothing
            // and saves numbering an object for it.
            if (IsNull(e) || skip(e.key)) continue;
            EmitName(e.key);
            Append(" ");
            if (e.c != nullptr) EmitCompactValue(*e.c, depth);
            else EmitValue(e.q, depth, false);
            Append(" ");
        }
    }

    // The trailer's own entries; the cross-reference ones are written anew.
    void EmitTrailerEntries(QPDFObjectHandle trailer, const PdfObject* compactRoot) {
        std::map<std::string, QPDFObjectHandle> entries = trailer.getDictAsMap();
        std::vector<Ent> ents = EntsOf(entries);
        const Value root = Value::Object(const_cast<PdfObject*>(compactRoot));
        // The qpdf trailer's /Root is replaced by the compact catalog. The entry holds a pointer
        // to the local root, so it must be emitted before this method returns.
        if (compactRoot != nullptr)
            for (Ent& e : ents)
                if (e.key == "/Root") e = {e.key, {}, &root};
        // A trailer read from a cross-reference stream also carries that stream's keys, such as /W
        // and /Filter, which do not belong in a plain trailer. /Encrypt goes because nothing here
        // encrypts.
        EmitEntries(ents, 1, [](std::string_view key) {
            return key == "/Size" || key == "/ID" || key == "/Prev" || key == "/XRefStm" || key == "/Encrypt" ||
                   key == "/Type" || key == "/W" || key == "/Index" || key == "/Length" || key == "/Filter" ||
                   key == "/DecodeParms";
        });
    }

    // Valid until the next call.
    std::string_view CompactData(const PdfObject& stream) {
        std::string_view data;
        // A failed read ends the whole write, since an empty stream in its place would lose
        // content unnoticed.
        if (!objects::CompactData(stream, spilled_, data))
            throw std::runtime_error("stream data kept on disk could not be read back");
        return data;
    }

    // Filters no reader takes are written as readers read them (a copy of a
    // damaged source stream); qpdf would refuse the document.
    static void MendFilters(std::vector<Ent>& entries, std::vector<QPDFObjectHandle>& keep) {
        QPDFObjectHandle parts = QPDFObjectHandle::newDictionary();
        for (const Ent& e : entries)
            if (e.key == "/Filter" || e.key == "/DecodeParms")
                parts.replaceKey(std::string(e.key), e.c != nullptr ? compact::Snapshot(*e.c) : e.q);
        if (!streams::MendFilters(parts)) return;
        std::erase_if(entries, [](const Ent& e) { return e.key == "/Filter" || e.key == "/DecodeParms"; });
        for (const char* key : {"/DecodeParms", "/Filter"}) {
            if (!parts.hasKey(key)) continue;
            keep.push_back(parts.getKey(key));
            Ent ent{key, keep.back(), nullptr};
            // The search keeps the list sorted: into /Length, /Type the two go in as /DecodeParms,
            // /Filter, /Length, /Type.
            entries.insert(std::lower_bound(entries.begin(), entries.end(), ent,
                                            [](const Ent& a, const Ent& b) { return a.key < b.key; }),
                           ent);
        }
    }

    void EmitStream(QPDFObjectHandle& stream) {
        std::map<std::string, QPDFObjectHandle> entries = stream.getDict().getDictAsMap();
        // The raw data is still encoded as the /Filter entry says, so data and entries fit
        // together. Buffer and map are held to the end of the call because the parts point into
        // them.
        std::shared_ptr<Buffer> data = stream.getRawStreamData();
        std::vector<Ent> ents = EntsOf(entries);
        EmitStreamParts(ents, data ? data->getBuffer() : nullptr, data ? data->getSize() : 0);
    }

    void EmitCompactStream(const PdfObject& stream) {
        const PdfObject* dict = objects::Live(stream.body->link);
        // Declared outside the branch because ents views its keys when the dictionary is one qpdf
        // holds.
        std::map<std::string, QPDFObjectHandle> entries;
        std::vector<Ent> ents;
        if (const compact::DictBody* d = objects::CompactDict(dict)) {
            ents = EntsOf(*d);
        } else if (QPDFObjectHandle q = DictOf(dict); q.isInitialized()) {
            entries = q.getDictAsMap();
            ents = EntsOf(entries);
        }
        const std::string_view data = CompactData(stream);
        EmitStreamParts(ents, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    }

    void EmitStreamParts(std::vector<Ent>& entries, const unsigned char* bytes, std::size_t size) {
        std::vector<QPDFObjectHandle> keep;
        const auto findFilter = [&] {
            return std::find_if(entries.begin(), entries.end(), [](const Ent& e) { return e.key == "/Filter"; });
        };
        auto filter = findFilter();
        if (filter != entries.end() && !IsName(*filter) && !IsNull(*filter)) {
            MendFilters(entries, keep);
            // Mending inserts and removes entries, which invalidates the iterator, and the filter
            // may be gone.
            filter = findFilter();
        }
        const bool filtered = filter != entries.end() && !IsNull(*filter);
        const bool compressed = !filtered && compressor_.Compress(bytes, size, packed_);
        if (compressed) {
            bytes = reinterpret_cast<const unsigned char*>(packed_.data());
            size = packed_.size();
        }
        Append("<< ");
        // A /DecodeParms left from a stream without a filter would, once compressed, be read as
        // settings for the new /FlateDecode.
        EmitEntries(entries, 1,
                    [&](std::string_view key) { return key == "/Length" || (compressed && key == "/DecodeParms"); });
        if (compressed) Append("/Filter /FlateDecode ");
        Append("/Length ");
        Number(static_cast<long long>(size));
        Append(" >>\nstream\n");
        if (size > 0) {
            // Data of kFlushAt or more skips the buffer. The pending dictionary text pushes the
            // sum over the mark, so the buffer is flushed first and the bytes stay in order. With
            // 100000 bytes pending, 200000 more cause a flush and are then buffered.
            if (buffer_.size() + size > kFlushAt) Flush();
            if (size >= kFlushAt) {
                Hash(bytes, size);
                out_.write(bytes, size);
                offset_ += size;
            } else {
                Append(std::string_view(reinterpret_cast<const char*>(bytes), size));
            }
        }
        // This line break is not part of the data and is not counted in /Length.
        Append("\nendstream");
    }

    // The data of a content stream that can be joined with others: a stream
    // of this document with no filter and no entry but /Length. False for
    // any other object. Without `data` it only tells.
    bool PlainData(const Node& part, std::string_view* data, std::shared_ptr<Buffer>& holder) {
        if (part.c != nullptr) {
            const PdfObject& s = *part.c;
            // Encoded data would have to be unpacked before it could be joined, so such a stream
            // is turned down.
            if (s.owner != &doc_ || s.body->kind != compact::Kind::Stream || s.body->number == 0 || s.body->encoded)
                return false;
            const PdfObject* dict = objects::Live(s.body->link);
            if (const compact::DictBody* d = objects::CompactDict(dict)) {
                for (const compact::Entry& e : d->entries)
                    if (compact::NameOf(e.key) != "/Length" && !IsNull(e.value)) return false;
            } else if (QPDFObjectHandle q = DictOf(dict); q.isInitialized()) {
                for (const std::string& key : q.getKeys())
                    if (key != "/Length" && !q.getKey(key).isNull()) return false;
            }
            // The view can lie in spilled_, so it must be used up before the next part is read.
            if (data != nullptr) *data = CompactData(s);
            return true;
        }
        QPDFObjectHandle ref = part.q;
        if (!ref.isIndirect() || ref.getOwningQPDF() != &qpdf_) return false;
        if (!ref.isStream()) return false;
        QPDFObjectHandle dict = ref.getDict();
        for (const std::string& key : dict.getKeys())
            if (key != "/Length" && !dict.getKey(key).isNull()) return false;
        if (data == nullptr) return true;
        // The holder keeps qpdf's buffer alive for as long as the caller uses the view.
        holder = ref.getRawStreamData();
        *data = holder ? std::string_view(reinterpret_cast<const char*>(holder->getBuffer()), holder->getSize())
                       : std::string_view();
        return true;
    }

    // A page's /Contents array of plain streams is written as one stream
    // (compressed as a whole): the summary appends a stream for every text
    // run, rule and icon, and thousands of small objects cost viewers and
    // the file more than the drawing. The number of the joined stream, or 0
    // when the array is written as it stands.
    long long JoinContents(const Ent& contents) {
        std::vector<Node> parts;
        // Collects the parts and stops at the first unfit one. The array is then written as it
        // stands, and as nothing has been queued yet, no number is wasted.
        const auto add = [&](Node part) {
            std::shared_ptr<Buffer> holder;
            if (!PlainData(part, nullptr, holder)) return false;
            parts.push_back(std::move(part));
            return true;
        };
        if (contents.c != nullptr) {
            compact::Resolved r = compact::Resolve(contents.c);
            if (const compact::ArrayBody* a = objects::CompactArray(r.record)) {
                if (a->items.size() < 2) return 0;
                for (const Value& item : a->items) {
                    const PdfObject* o = item.tag() == Value::Tag::Object ? objects::Live(item.AsObject()) : nullptr;
                    if (o == nullptr || !add(o->Compact() ? Node{{}, o} : Node{o->object})) return 0;
                }
            } else if (!r.qpdf.isInitialized() || !JoinQpdf(r.qpdf, add)) {
                return 0;
            }
        } else if (!JoinQpdf(contents.q, add)) {
            return 0;
        }
        // An empty node reserves the number, and joinAt_ leads from its position to the parts:
        // with 7 objects queued it takes position 7 and number 8. The parts are not queued here,
        // so they become objects of their own only if something else refers to them.
        queue_.push_back({});
        joinAt_.emplace(queue_.size() - 1, joins_.size());
        joins_.push_back(std::move(parts));
        return static_cast<long long>(queue_.size());
    }

    template <typename Add>
    static bool JoinQpdf(QPDFObjectHandle contents, Add& add) {
        if (!contents.isArray()) return false;
        const int n = contents.getArrayNItems();
        if (n < 2) return false;
        for (int i = 0; i < n; ++i)
            if (!add(Node{contents.getArrayItem(i)})) return false;
        return true;
    }

    // Streams in an array may only divide between tokens, so each part ends
    // with a line break before the next begins.
    void EmitJoined(const std::vector<Node>& parts) {
        joined_.clear();
        for (const Node& part : parts) {
            std::string_view data;
            std::shared_ptr<Buffer> holder;
            // The test made when the page was emitted is repeated, as the parts are read later,
            // when the queue reaches the joined stream.
            if (!PlainData(part, &data, holder)) throw std::runtime_error("a content stream changed while written");
            joined_.append(data);
            // Without the break the parts "0 0 m" and "S" would run together as the unknown
            // operator mS.
            if (!data.empty() && data.back() != '\n') joined_ += '\n';
        }
        std::vector<Ent> none;
        EmitStreamParts(none, reinterpret_cast<const unsigned char*>(joined_.data()), joined_.size());
    }

    // A dictionary's entries with a page's /Contents joined (`top`: the
    // dictionary is an indirect object of its own).
    void EmitDictionary(std::vector<Ent>& entries, int depth, bool top) {
        Append("<< ");
        long long joined = 0;
        if (top) {
            const Ent* type = nullptr;
            const Ent* contents = nullptr;
            for (const Ent& e : entries) {
                if (e.key == "/Type") type = &e;
                else if (e.key == "/Contents") contents = &e;
            }
            if (type != nullptr && contents != nullptr && IsName(*type, "/Page")) joined = JoinContents(*contents);
        }
        // With the array left out its references are not followed either, which keeps the small
        // streams from being numbered here.
        EmitEntries(entries, depth + 1, [&](std::string_view key) { return joined && key == "/Contents"; });
        if (joined) {
            Append("/Contents ");
            Number(joined);
            Append(" 0 R ");
        }
        Append(">>");
    }

    // A value as written inside an object; `top` for the object itself,
    // where an indirect object is its contents rather than a reference.
    void EmitValue(QPDFObjectHandle value, int depth, bool top) {
        // Recursion stops at a reference, which is queued instead of entered. Loops between
        // objects, such as a page and its /Parent, therefore end, and depth counts direct nesting
        // alone.
        if (!top && value.isIndirect()) {
            Number(NumberOf(value));
            Append(" 0 R");
            return;
        }
        if (depth > kMaxDepth) throw std::runtime_error("objects are nested too deeply to be written");
        switch (value.getTypeCode()) {
            case ::ot_boolean: Append(value.getBoolValue() ? "true" : "false"); break;
            case ::ot_integer: Number(value.getIntValue()); break;
            case ::ot_real: Append(value.getRealValue()); break;
            case ::ot_name: EmitName(value.getName()); break;
            case ::ot_string: EmitString(value.getStringValue()); break;
            case ::ot_array: {
                Append("[");
                const int n = value.getArrayNItems();
                for (int i = 0; i < n; ++i) {
                    Append(" ");
                    EmitValue(value.getArrayItem(i), depth + 1, false);
                }
                Append(" ]");
                break;
            }
            case ::ot_dictionary: {
                std::map<std::string, QPDFObjectHandle> entries = value.getDictAsMap();
                std::vector<Ent> ents = EntsOf(entries);
                EmitDictionary(ents, depth, top);
                break;
            }
            // A stream must be an indirect object in PDF; Write sends those to EmitStream before
            // coming here.
            case ::ot_stream: throw std::runtime_error("a stream is stored as a direct object");
            default: Append("null"); break;
        }
    }

    // The compact counterpart of EmitValue. An object value passes its depth on unchanged, as it
    // adds no nesting of its own.
    void EmitCompactValue(const Value& value, int depth) {
        switch (value.tag()) {
            case Value::Tag::Null: Append("null"); break;
            case Value::Tag::False: Append("false"); break;
            case Value::Tag::True: Append("true"); break;
            case Value::Tag::Integer: Number(value.AsInteger()); break;
            case Value::Tag::Real: Append(value.AsText()); break;
            case Value::Tag::Name: EmitName(compact::NameOf(value.AsAtom())); break;
            case Value::Tag::String: EmitString(value.AsText()); break;
            case Value::Tag::Object: {
                const PdfObject* r = objects::Live(value.AsObject());
                if (r == nullptr) Append("null");
                else if (r->Compact()) EmitCompact(*r, depth, false);
                else EmitValue(r->object, depth, false);
                break;
            }
        }
    }

    void EmitCompact(const PdfObject& object, int depth, bool top) {
        const compact::Body* b = object.body;
        // A reference is looked through before the number is tested, so its target is written as a
        // reference or in place, whichever suits it, also at the top.
        if (b->kind == compact::Kind::Reference) {
            const PdfObject* target = objects::Live(b->link);
            if (target == nullptr) Append("null");
            else EmitCompact(*target, depth, false);
            return;
        }
        if (!top && b->number != 0) {
            Number(NumberOf(&object));
            Append(" 0 R");
            return;
        }
        if (depth > kMaxDepth) throw std::runtime_error("objects are nested too deeply to be written");
        switch (b->kind) {
            case compact::Kind::Scalar:
                EmitCompactValue(static_cast<const compact::ScalarBody*>(b)->value, depth);
                break;
            case compact::Kind::Array:
                Append("[");
                for (const Value& v : static_cast<const compact::ArrayBody*>(b)->items) {
                    Append(" ");
                    EmitCompactValue(v, depth + 1);
                }
                Append(" ]");
                break;
            case compact::Kind::Dictionary: {
                std::vector<Ent> ents = EntsOf(*static_cast<const compact::DictBody*>(b));
                EmitDictionary(ents, depth, top);
                break;
            }
            case compact::Kind::Stream:
                if (!top) throw std::runtime_error("a stream is stored as a direct object");
                EmitCompactStream(object);
                break;
            case compact::Kind::Reference: break;
        }
    }

    // qpdf keeps names with their # escapes resolved.
    void EmitName(std::string_view name) {
        buffer_ += '/';
        // The name may come with or without its slash, and one is written either way: /A B comes
        // out as /A#20B.
        for (std::size_t i = name.empty() || name[0] != '/' ? 0 : 1; i < name.size(); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            // A name may not hold a NUL, not even escaped (readers drop the
            // entry); qpdf makes one of a damaged escape in the source.
            if (c == 0) continue;
            if (IsRegular(c)) {
                buffer_ += static_cast<char>(c);
            } else {
                buffer_ += '#';
                buffer_ += kHex[c >> 4];
                buffer_ += kHex[c & 15];
            }
        }
    }

    // Printable text as a literal string, anything else in hexadecimal.
    void EmitString(std::string_view s) {
        bool literal = true;
        // One byte outside the set sends the whole string to hexadecimal: the bytes 41 E9 are
        // written as <41e9>.
        for (unsigned char c : s)
            if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c > 0x7E) {
                literal = false;
                break;
            }
        if (!literal) {
            buffer_ += '<';
            for (unsigned char c : s) {
                buffer_ += kHex[c >> 4];
                buffer_ += kHex[c & 15];
            }
            buffer_ += '>';
            return;
        }
        buffer_ += '(';
        for (char c : s) {
            // Parentheses are escaped even when balanced, which spares counting them. A bare
            // carriage return in a literal string is read back as a line feed, so it needs its
            // escape too.
            switch (c) {
                case '(':
                case ')':
                case '\\':
                    buffer_ += '\\';
                    buffer_ += c;
                    break;
                case '\n': buffer_ += "\\n"; break;
                case '\r': buffer_ += "\\r"; break;
                case '\t': buffer_ += "\\t"; break;
                default: buffer_ += c;
            }
        }
        buffer_ += ')';
    }

    void Number(long long n) {
        char text[24];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, n);
        buffer_.append(text, end);
    }

    void Append(std::string_view text) { buffer_.append(text); }

    // The digest is taken over the CRC-32 and length of each piece handed
    // to the output (the pieces fall at the same places for the same
    // document): any change of a byte changes it, at a fraction of the cost
    // of digesting every byte.
    void Hash(const unsigned char* data, std::size_t size) {
        // Shifting lays the bytes out low end first, so the /ID does not depend on the machine's
        // byte order: a size of 300 gives 2c 01 and six zeros.
        unsigned char piece[12];
        const uLong crc = crc32_z(0L, data, size);
        for (int i = 0; i < 4; ++i) piece[i] = static_cast<unsigned char>(crc >> (8 * i));
        for (int i = 0; i < 8; ++i) piece[4 + i] = static_cast<unsigned char>(static_cast<uint64_t>(size) >> (8 * i));
        md5_->MD5_update(piece, sizeof piece);
    }

    // `hash`: the bytes count towards the /ID (everything before the
    // cross-reference table).
    void Flush(bool hash = true) {
        // An empty buffer is skipped, so no zero-length piece enters the digest.
        if (buffer_.empty()) return;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
        if (hash) Hash(bytes, buffer_.size());
        out_.write(bytes, buffer_.size());
        offset_ += buffer_.size();
        buffer_.clear();
    }

    PdfDocument& doc_;
    QPDF& qpdf_;
    Pipeline& out_;
    std::shared_ptr<QPDFCryptoImpl> md5_;
    std::string buffer_;
    std::size_t offset_ = 0;  // bytes handed to out_

    std::vector<Node> queue_;                // objects in the order they are numbered
    std::vector<long long> numbers_;         // by object number (generation 0)
    std::vector<long long> compactNumbers_;  // by compact number
    std::map<QPDFObjGen, long long> otherGenerations_;
    // Filled in queue order by Write: offsets_[i] is where object i + 1 begins.
    std::vector<std::size_t> offsets_;

    // Joined page contents: queue positions to their parts.
    std::map<std::size_t, std::size_t> joinAt_;
    std::vector<std::vector<Node>> joins_;
    std::string joined_;
    std::string spilled_;  // a compact stream's data read back

    StreamCompressor compressor_;
    // Output of compressor_, overwritten by the next stream, so it must be written out before
    // then.
    std::string packed_;
};

}  // namespace

// Errors come out as exceptions, possibly after part of the file has gone to out, so the caller
// has to discard what was written.
void WriteMadeDocument(PdfDocument& doc, Pipeline& out) { Writer(doc, out).Write(); }

}  // namespace editor
