/*
 * Gives out a stream's stored bytes, decodes them up to a size limit, and replaces them. Each
 * operation takes one of two paths: compact records keep their data in a body of their own or in a
 * spill file, the others wrap a qpdf stream. Decoding first drops filter entries that are not
 * names, then lets qpdf run what remains into a sink that throws at its limit. Raw bytes go
 * through a single cache entry shared by all streams, so replacing a qpdf stream's data has to
 * empty that entry if it holds the same stream.
 */
#include "pdf/stream_data.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include "pdf/object_table.h"
#include "pdf/pdf_values.h"

namespace editor::streams {
namespace {

struct Ceiling : std::length_error {
    Ceiling() : std::length_error("stream data over the ceiling") {}
};

// Collects at most `ceiling` bytes, then stops qpdf by throwing.
class CappedSink : public Pipeline {
public:
    explicit CappedSink(std::size_t ceiling) : Pipeline("capped sink", nullptr), ceiling_(ceiling) {}
    void write(unsigned char const* data, size_t length) override {
        // Cannot wrap, as data_ never grows past ceiling_. With a ceiling of 10 and 8 bytes held,
        // a write of 5 keeps 2 and throws; a write of exactly 2 fits and does not.
        const std::size_t room = ceiling_ - data_.size();
        data_.append(reinterpret_cast<const char*>(data), std::min(room, length));
        if (length > room) {
            // Set before the throw, so the caller can still tell an overrun from a decoding error
            // when the exception does not reach it.
            over_ = true;
            throw Ceiling();
        }
    }
    void finish() override {}
    std::string& Data() { return data_; }
    bool Over() const { return over_; }

private:
    std::size_t ceiling_;
    std::string data_;
    bool over_ = false;
};

// The raw bytes of one stream. An uninitialized `stream` means the entry matches no qpdf stream,
// even if `data` holds bytes read back from a spill file.
struct RawCache {
    QPDFObjectHandle stream;  // keeps the key's object alive
    std::string data;
};

// Allocated on first use and never freed, so no destructor drops a qpdf handle while the process
// exits.
RawCache& Cache() {
    static auto* cache = new RawCache;
    return *cache;
}

// An empty filter array counts as no filter. When the lookup throws the answer is yes, so
// undecoded bytes are not passed off as plain data.
bool HasFilter(QPDFObjectHandle dict) {
    QPDFObjectHandle filter = ValueOf(dict, "/Filter");
    try {
        if (!filter.isInitialized()) return false;
        if (filter.isArray()) return filter.getArrayNItems() > 0;
        return !filter.isNull();
    } catch (...) {
        return true;
    }
}

// The stream's /Filter and /DecodeParms as a qpdf dictionary of their own.
QPDFObjectHandle FiltersOf(const PdfObject* stream) {
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    PdfObject* dict = objects::DictRecord(const_cast<PdfObject*>(stream));
    for (const char* key : {"/Filter", "/DecodeParms"}) {
        if (compact::DictBody* d = objects::CompactDict(dict)) {
            uint32_t atom = 0;
            if (!compact::Find(key, atom)) continue;
            if (const compact::Value* v = d->Get(atom)) out.replaceKey(key, compact::Snapshot(*v));
        } else if (QPDFObjectHandle q = ValueOf(DictOf(dict), key); q.isInitialized()) {
            out.replaceKey(key, q);
        }
    }
    return out;
}

// qpdf decodes only streams of a QPDF: a pending stream with filters is
// decoded as a stream of a throwaway one.
bool DecodePending(QPDFObjectHandle dict, std::string_view data, CappedSink& sink) {
    QPDF scratch;
    scratch.setSuppressWarnings(true);
    scratch.emptyPDF();
    QPDFObjectHandle filter = ValueOf(dict, "/Filter");
    QPDFObjectHandle parms = ValueOf(dict, "/DecodeParms");
    // Only direct values go into the scratch document: an indirect handle is tied to the QPDF it
    // came from, so it is passed as null, like an unset one.
    const auto local = [](QPDFObjectHandle v) {
        return v.isInitialized() && !v.isIndirect() ? v.shallowCopy() : QPDFObjectHandle::newNull();
    };
    QPDFObjectHandle stream = scratch.newStream();
    stream.replaceStreamData(std::string(data), local(filter), local(parms));
    bool filtered = false;
    // A true result alone only says the bytes were piped; without `filtered` they may have come
    // through still encoded.
    return stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_all, true, false) && filtered;
}

}  // namespace

// Returns true only when it changed something, and then `dict` is a shallow copy, so the stream's
// own dictionary keeps its entries. A filter that is neither a name nor an array is removed along
// with its parameters.
bool MendFilters(QPDFObjectHandle& dict) {
    QPDFObjectHandle filter = ValueOf(dict, "/Filter");
    if (!filter.isInitialized() || filter.isNull() || filter.isName()) return false;
    if (!filter.isArray()) {
        dict = dict.shallowCopy();
        dict.removeKey("/Filter");
        dict.removeKey("/DecodeParms");
        return true;
    }
    std::vector<QPDFObjectHandle> names = filter.getArrayAsVector();
    // Also true for an empty array, which is left as it is.
    if (std::all_of(names.begin(), names.end(), [](QPDFObjectHandle& n) { return n.isName(); })) return false;
    QPDFObjectHandle parms = ValueOf(dict, "/DecodeParms");
    const bool parallel = parms.isInitialized() && parms.isArray();
    std::vector<QPDFObjectHandle> keptNames, keptParms;
    // Parameters pair with filters by position, so both lists lose the same places. Filters
    // [/FlateDecode 7 /ASCIIHexDecode] with parameters [A] become [/FlateDecode /ASCIIHexDecode]
    // and [A null]: index 1 is skipped, and index 2 lies past the one parameter.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].isName()) continue;
        keptNames.push_back(names[i]);
        if (parallel)
            keptParms.push_back(static_cast<int>(i) < parms.getArrayNItems() ? parms.getArrayItem(static_cast<int>(i))
                                                                             : QPDFObjectHandle::newNull());
    }
    dict = dict.shallowCopy();
    dict.replaceKey("/Filter", QPDFObjectHandle::newArray(keptNames));
    if (parallel) dict.replaceKey("/DecodeParms", QPDFObjectHandle::newArray(keptParms));
    return true;
}

bool IsStream(const PdfObject* object) {
    if (object == nullptr) return false;
    if (object->Compact()) return objects::CompactStream(object) != nullptr;
    return editor::IsStream(object->object);
}

// The pointer leads into the record itself or into the shared cache, so it is good only until that
// record changes or another call refills or clears the cache. Null means no stream, a failed read
// or data over kMaxRawSize.
const std::string* RawData(const PdfObject* stream) {
    if (!IsStream(stream)) return nullptr;
    RawCache& cache = Cache();
    if (const compact::StreamBody* s = objects::CompactStream(stream)) {
        if (!s->spilled) return &s->data;
        // Read back each time: nothing else knows when the record is reused.
        cache.stream = QPDFObjectHandle();
        std::string_view data;
        if (!objects::CompactData(*stream, cache.data, data)) {
            cache.data.clear();
            return nullptr;
        }
        // Data in the file is not copied into the scratch.
        if (data.data() != cache.data.data()) cache.data.assign(data);
        return &cache.data;
    }
    if (cache.stream.isInitialized() && cache.stream.getObjectPtr() == stream->object.getObjectPtr())
        return &cache.data;
    // Emptied before the read, so a failure below leaves no older stream's bytes to be found.
    cache.stream = QPDFObjectHandle();
    cache.data.clear();
    try {
        CappedSink sink(kMaxRawSize);
        QPDFObjectHandle h = stream->object;
        bool filtered = false;
        if (!h.pipeStreamData(&sink, &filtered, 0, qpdf_dl_none, true, false)) return nullptr;
        cache.data = std::move(sink.Data());
        // Set last: the key is in place only once its data is complete.
        cache.stream = h;
        return &cache.data;
    } catch (...) {
        return nullptr;
    }
}

// A limit above zero and below kMaxDecodedSize cuts the result and still succeeds: limit 100 on
// 250 decoded bytes gives the first 100 and true. Otherwise the ceiling is kMaxDecodedSize, and
// going over it is a failure. `out` is empty whenever this returns false.
bool DecodedData(const PdfObject* stream, std::size_t limit, std::string& out) {
    out.clear();
    if (!IsStream(stream)) return false;
    const bool truncate = limit > 0 && limit < kMaxDecodedSize;
    const std::size_t ceiling = truncate ? limit : kMaxDecodedSize;
    CappedSink sink(ceiling);
    bool ok = false;
    // Data whose (mended) filters are none is its own decoding.
    const auto plain = [&](std::string_view data) {
        if (data.size() > ceiling && !truncate) return false;
        out.assign(data.substr(0, std::min(data.size(), ceiling)));
        return true;
    };
    try {
        if (const compact::StreamBody* s = objects::CompactStream(stream)) {
            std::string spilled;
            std::string_view data;
            if (!objects::CompactData(*stream, spilled, data)) return false;
            QPDFObjectHandle dict = FiltersOf(stream);
            if (!s->encoded || !HasFilter(dict)) return plain(data);
            // Mended filters that leave none make the data its own decoding.
            if (MendFilters(dict) && !HasFilter(dict)) return plain(data);
            ok = DecodePending(dict, data, sink);
        } else {
            QPDFObjectHandle h = stream->object;
            QPDFObjectHandle dict = h.getDict();
            if (!MendFilters(dict)) {
                bool filtered = false;
                // Unfiltered output is accepted only when the dictionary names no filter;
                // otherwise it would be the encoded bytes.
                ok = h.pipeStreamData(&sink, &filtered, 0, qpdf_dl_all, true, false) && (filtered || !HasFilter(dict));
            } else {
                // The mended filters exist only in the copy, and the stream itself still carries
                // the bad ones, so its raw bytes are decoded separately with the copy.
                const std::string* raw = RawData(stream);
                if (raw == nullptr) return false;
                if (!HasFilter(dict)) return plain(*raw);
                ok = DecodePending(dict, *raw, sink);
            }
        }
    } catch (...) {
        ok = false;
    }
    // qpdf turns the sink's exception into a failure for streams read from
    // the file: the sink itself knows.
    if (sink.Over()) ok = truncate;
    if (!ok) return false;
    out = std::move(sink.Data());
    return true;
}

// `encoded` says the data is already in the form the dictionary's /Filter describes; without it
// the filter entries are dropped. A null `dictRecord` keeps the stream's present dictionary.
bool SetData(PdfObject* stream, std::string data, bool encoded, PdfObject* dictRecord) {
    if (!IsStream(stream)) return false;
    objects::BeforeChange(stream);
    // From here on the changes go to the record Target gives, which need not be the one passed in.
    stream = objects::Target(stream);
    if (compact::StreamBody* s = objects::CompactStream(stream)) {
        if (dictRecord != nullptr) {
            // An indirect dictionary is copied: a stream's is direct.
            if (dictRecord->Compact() && dictRecord->body->number != 0)
                dictRecord = objects::CloneCompact(dictRecord, true);
            else if (!dictRecord->Compact() && dictRecord->object.isIndirect())
                dictRecord = objects::NewUnattached(dictRecord->object.shallowCopy());
            s->link = dictRecord;
        }
        PdfObject* dict = objects::Live(s->link);
        // The length is written with the data (and given to qpdf with it);
        // one kept here would only go stale, and cost as much as a small
        // content stream's own dictionary.
        const std::initializer_list<const char*> drop = {"/Length", "/Filter", "/DecodeParms"};
        // Relies on /Length standing first in the list: encoded data loses only that key, plain
        // data loses all three.
        const std::size_t dropped = encoded ? 1 : drop.size();
        if (compact::DictBody* d = objects::CompactDict(dict)) {
            // Most streams the module makes come with a new, empty dictionary.
            for (std::size_t i = 0; i < dropped && !d->entries.empty(); ++i)
                if (uint32_t atom = 0; compact::Find(drop.begin()[i], atom)) d->Erase(atom);
        } else if (QPDFObjectHandle q = DictOf(dict); q.isInitialized()) {
            for (std::size_t i = 0; i < dropped; ++i) q.removeKey(drop.begin()[i]);
        }
        s->data = std::move(data);
        s->spilled = false;
        s->encoded = encoded;
        // Bytes the spill file held before stay there unused.
        objects::Spill(stream);
        return true;
    }
    QPDFObjectHandle dict;
    if (dictRecord != nullptr) {
        dict = dictRecord->Compact() ? objects::ToQpdf(dictRecord, stream->owner) : dictRecord->object;
        if (dict.isInitialized() && dict.isIndirect()) dict = dict.shallowCopy();
    }
    QPDFObjectHandle h = stream->object;
    // The stream keeps its object pointer when its data is replaced, so the cache would go on
    // matching and return the old bytes.
    if (Cache().stream.isInitialized() && Cache().stream.getObjectPtr() == h.getObjectPtr()) {
        Cache().stream = QPDFObjectHandle();
        Cache().data.clear();
    }
    // Has to come before the filters are read below, which are taken from the new dictionary.
    if (dict.isInitialized()) h.replaceDict(dict);
    QPDFObjectHandle filter = QPDFObjectHandle::newNull();
    QPDFObjectHandle parms = QPDFObjectHandle::newNull();
    if (encoded) {
        QPDFObjectHandle d = h.getDict();
        if (d.hasKey("/Filter")) filter = d.getKey("/Filter");
        if (d.hasKey("/DecodeParms")) parms = d.getKey("/DecodeParms");
    }
    // Null filter and parameters make qpdf remove those keys, which is what plain data needs;
    // uninitialized handles would leave the old ones standing.
    h.replaceStreamData(data, filter, parms);
    return true;
}

// Lets go of the stream handle as well as the bytes, so the cache no longer keeps a qpdf object
// alive.
void ForgetCache() {
    Cache().stream = QPDFObjectHandle();
    Cache().data.clear();
}

}  // namespace editor::streams
