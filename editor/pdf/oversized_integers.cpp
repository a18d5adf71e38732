// qpdf stores integers in 64 bits and gives up on the object of one that
// does not fit. Such a number is found by a look at the file's bytes (and
// at the decoded text of each object stream) for runs of 19 digits or more,
// which is cheap; only an object holding one is tokenised, rewritten with
// its oversized integers as reals and parsed by qpdf's parser, so that all
// else in it reads exactly as qpdf reads it.
#include "pdf/oversized_integers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <qpdf/QUtil.hh>

namespace editor {
namespace {

// The shortest integers beyond 64 bits have 19 digits.
constexpr std::size_t kRun = 19;
// An object stream decoding to more than this is left to qpdf, as the
// stream reader caps what it decodes.
constexpr std::size_t kMaxObjectStreamSize = std::size_t{256} << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the offset (plus `base`) of each run of kRun digits or more in
// `text`. Every such run covers a position of kRun - 1 modulo kRun, so only
// those are looked at first, and a run found is stepped over whole: each
// byte is looked at a bounded number of times. `base` is a multiple of kRun.
void FindLongDigitRuns(std::string_view text, std::uint64_t base, std::vector<std::uint64_t>& hits) {
    std::size_t i = kRun - 1;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            i += kRun;
            continue;
        }
        std::size_t begin = i;
        while (begin > 0 && IsDigit(text[begin - 1])) --begin;
        std::size_t end = i + 1;
        while (end < text.size() && IsDigit(text[end])) ++end;
        if (end - begin >= kRun) hits.push_back(base + begin);
        i = end + (kRun - 1 - end % kRun);
    }
}

bool Oversized(const std::string& digits) {
    if (digits.size() < kRun) return false;
    try {
        QUtil::string_to_ll(digits.c_str());
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

struct Rewritten {
    std::string text;
    std::size_t integers = 0;  // how many were written as reals
    bool stream = false;       // the object is a stream
    bool ended = false;        // a keyword ended it before the text's end
};

// `text` with each integer token beyond 64 bits written as a real ("N.0"),
// as qpdf's tokenizer reads it; with `toEndobj`, up to the keyword that
// ends an object (the rest is not looked at).
Rewritten RewriteOversized(std::string_view text, bool toEndobj) {
    Rewritten out;
    auto input = std::make_shared<BufferInputSource>("object", std::string(text));
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    std::size_t copied = 0;
    std::size_t last = text.size();
    while (true) {
        // A bad token is passed over, as qpdf's parser passes over it.
        const qpdf_offset_t before = input->tell();
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "", true);
        const QPDFTokenizer::token_type_e type = token.getType();
        if (type == QPDFTokenizer::tt_eof || input->tell() == before) break;
        if (toEndobj && type == QPDFTokenizer::tt_word &&
            (token.getValue() == "endobj" || token.getValue() == "stream")) {
            out.stream = token.getValue() == "stream";
            out.ended = true;
            last = static_cast<std::size_t>(input->tell());
            break;
        }
        if (type != QPDFTokenizer::tt_integer || !Oversized(token.getValue())) continue;
        const std::size_t end = static_cast<std::size_t>(input->getLastOffset()) + token.getRawValue().size();
        out.text.append(text.substr(copied, end - copied));
        out.text += ".0";
        copied = end;
        ++out.integers;
    }
    if (out.integers != 0) out.text.append(text.substr(copied, last - copied));
    return out;
}

// One object parsed by qpdf from the input's position, as qpdf reads an
// object of a file; uninitialised when there is none.
QPDFObjectHandle ParseObject(QPDF& qpdf, const std::shared_ptr<InputSource>& input, QPDFTokenizer& tokenizer,
                             const std::string& description) {
    bool empty = false;
    QPDFObjectHandle value = QPDFObjectHandle::parse(input, description, tokenizer, empty, nullptr, &qpdf);
    if (empty || value.isIndirect()) return {};
    return value;
}

bool ReadsWord(QPDFTokenizer& tokenizer, const std::shared_ptr<InputSource>& input, const char* word) {
    const QPDFTokenizer::Token token = tokenizer.readToken(input, "", true);
    return token.getType() == QPDFTokenizer::tt_word && token.getValue() == word;
}

bool ReadsInteger(QPDFTokenizer& tokenizer, const std::shared_ptr<InputSource>& input, long long& value) {
    const QPDFTokenizer::Token token = tokenizer.readToken(input, "", true);
    if (token.getType() != QPDFTokenizer::tt_integer) return false;
    try {
        value = QUtil::string_to_ll(token.getValue().c_str());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The file as qpdf reads it: from memory or by positioned reads, its
// offsets counted from the header.
class FileBytes {
public:
    FileBytes(std::string_view bytes, int fd) : bytes_(bytes), fd_(fd), size_(bytes.size()) {
        struct stat st {};
        if (fd_ >= 0) size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        std::string head;
        if (!Read(0, 1024, head)) return;
        const std::size_t header = head.find("%PDF-");
        if (header == std::string::npos) return;
        offset_ = header;
        usable_ = true;
    }

    bool Usable() const { return usable_; }
    // The size from the header on.
    std::uint64_t Size() const { return size_ - offset_; }

    // Bytes [at, at + size) of the file from its header, fewer at its end.
    bool Read(std::uint64_t at, std::size_t size, std::string& out) const {
        out.clear();
        at += offset_;
        if (fd_ < 0) {
            if (at >= bytes_.size()) return true;
            out.assign(bytes_.substr(static_cast<std::size_t>(at), size));
            return true;
        }
        out.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd_, out.data() + done, size - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        out.resize(done);
        return true;
    }

    // Offsets (from the header) of runs of digits long enough to be an
    // integer beyond 64 bits.
    std::vector<std::uint64_t> LongDigitRuns() const {
        std::vector<std::uint64_t> hits;
        if (fd_ < 0) {
            FindLongDigitRuns(bytes_.substr(std::min(offset_, bytes_.size())), 0, hits);
            return hits;
        }
        // Chunks overlap by a run's length, so that each run lies whole in
        // one of them at least.
        constexpr std::size_t kChunk = kRun << 18;
        std::string chunk;
        for (std::uint64_t at = 0;; at += kChunk) {
            if (!Read(at, kChunk + kRun, chunk)) break;
            FindLongDigitRuns(chunk, at, hits);
            if (chunk.size() < kChunk + kRun) break;
        }
        return hits;
    }

private:
    std::string_view bytes_;
    int fd_;
    std::uint64_t size_;
    std::size_t offset_ = 0;
    bool usable_ = false;
};

// Objects outside object streams whose bytes hold a long run of digits.
std::size_t ReadPlainObjects(QPDF& qpdf, const FileBytes& file) {
    const std::vector<std::uint64_t> hits = file.LongDigitRuns();
    if (hits.empty()) return 0;
    std::vector<std::pair<std::uint64_t, QPDFObjGen>> objects;  // by offset
    for (const auto& [og, entry] : qpdf.getXRefTable())
        if (entry.getType() == 1 && entry.getOffset() >= 0)
            objects.emplace_back(static_cast<std::uint64_t>(entry.getOffset()), og);
    std::sort(objects.begin(), objects.end());
    // Each hit lies in the object that starts last before it.
    std::set<std::size_t> holding;
    for (std::uint64_t hit : hits) {
        auto after = std::upper_bound(objects.begin(), objects.end(), hit,
                                      [](std::uint64_t at, const auto& object) { return at < object.first; });
        if (after != objects.begin()) holding.insert(static_cast<std::size_t>(after - objects.begin() - 1));
    }
    std::size_t integers = 0;
    std::string text;
    for (std::size_t index : holding) {
        const auto [offset, og] = objects[index];
        // An object ends where the next one starts, or with the file.
        std::uint64_t end = file.Size();
        for (std::size_t next = index + 1; next < objects.size(); ++next)
            if (objects[next].first > offset) {
                end = objects[next].first;
                break;
            }
        if (end <= offset) continue;
        try {
            // Read in growing parts until the object's end, which is
            // usually far before the next object's start (or the file's end).
            Rewritten rewritten;
            for (std::size_t part = std::size_t{64} << 10;; part *= 2) {
                const std::uint64_t size = std::min<std::uint64_t>(part, end - offset);
                if (!file.Read(offset, static_cast<std::size_t>(size), text)) break;
                rewritten = RewriteOversized(text, true);
                if (rewritten.ended || size == end - offset || text.size() < size) break;
            }
            if (rewritten.integers == 0 || rewritten.stream) continue;
            auto input = std::make_shared<BufferInputSource>("object", rewritten.text);
            QPDFTokenizer tokenizer;
            long long number = 0, generation = 0;
            if (!ReadsInteger(tokenizer, input, number) || number != og.getObj() ||
                !ReadsInteger(tokenizer, input, generation) || generation != og.getGen() ||
                !ReadsWord(tokenizer, input, "obj"))
                continue;
            QPDFObjectHandle value = ParseObject(qpdf, input, tokenizer, "object " + og.unparse(' '));
            if (!value.isInitialized() || !ReadsWord(tokenizer, input, "endobj")) continue;
            qpdf.replaceObject(og, value);
            integers += rewritten.integers;
        } catch (const std::exception&) {
            // Left to qpdf.
        }
    }
    return integers;
}

class StringSink : public Pipeline {
public:
    StringSink() : Pipeline("object stream", nullptr) {}
    void write(unsigned char const* data, size_t length) override {
        if (length > kMaxObjectStreamSize - data_.size()) throw std::length_error("object stream too large");
        data_.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}
    std::string& Data() { return data_; }

private:
    std::string data_;
};

// The objects of object stream `number` (members: the objects the
// cross-reference table places in it), when its decoded text holds a long
// run of digits. All or none: qpdf reads a stream whole, over what is in
// place, as soon as one of its objects is asked for.
std::size_t ReadObjectStream(QPDF& qpdf, int number, const std::set<int>& members) {
    QPDFObjectHandle stream = qpdf.getObject(number, 0);
    if (!stream.isStream()) return 0;
    QPDFObjectHandle dict = stream.getDict();
    if (!dict.getKey("/N").isInteger() || !dict.getKey("/First").isInteger()) return 0;
    const long long count = dict.getKey("/N").getIntValue();
    const long long first = dict.getKey("/First").getIntValue();
    StringSink sink;
    bool filtered = false;
    // Damaged data is qpdf's to read and warn about, when it reads the
    // stream itself.
    if (!stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, true, false)) return 0;
    const std::string& text = sink.Data();
    std::vector<std::uint64_t> hits;
    FindLongDigitRuns(text, 0, hits);
    if (hits.empty() || count <= 0 || first < 0 || static_cast<std::size_t>(first) > text.size()) return 0;

    // The header: object number and offset (from /First) of each object;
    // a number listed again takes its last offset, as qpdf reads it.
    std::map<int, std::size_t> offsets;
    {
        auto input =
            std::make_shared<BufferInputSource>("object stream", text.substr(0, static_cast<std::size_t>(first)));
        QPDFTokenizer tokenizer;
        for (long long i = 0; i < count; ++i) {
            long long object = 0, offset = 0;
            if (!ReadsInteger(tokenizer, input, object) || !ReadsInteger(tokenizer, input, offset)) return 0;
            if (object <= 0 || object > 0x7FFFFFFF || offset < 0 ||
                static_cast<std::size_t>(offset) > text.size() - static_cast<std::size_t>(first))
                return 0;
            offsets[static_cast<int>(object)] = static_cast<std::size_t>(first + offset);
        }
    }
    for (int member : members)
        if (offsets.count(member) == 0) return 0;
    std::vector<std::size_t> starts;
    for (const auto& [object, offset] : offsets) starts.push_back(offset);
    std::sort(starts.begin(), starts.end());

    // Each object's text, rewritten where it holds such a number: its text
    // runs to the next object's start. Nothing is parsed (and warned about
    // a second time) unless one does.
    std::size_t integers = 0;
    std::vector<std::pair<int, Rewritten>> texts;
    for (const auto& [object, offset] : offsets) {
        if (members.count(object) == 0) continue;
        const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
        const std::size_t end = next != starts.end() ? *next : text.size();
        const std::string_view slice = std::string_view(text).substr(offset, end - offset);
        Rewritten rewritten = RewriteOversized(slice, false);
        if (rewritten.integers == 0) rewritten.text.assign(slice);
        integers += rewritten.integers;
        texts.emplace_back(object, std::move(rewritten));
    }
    if (integers == 0) return 0;
    std::vector<std::pair<int, QPDFObjectHandle>> values;
    for (const auto& [object, rewritten] : texts) {
        auto input = std::make_shared<BufferInputSource>("object stream", rewritten.text);
        QPDFTokenizer tokenizer;
        QPDFObjectHandle value = ParseObject(qpdf, input, tokenizer, "object " + std::to_string(object) + " 0");
        if (!value.isInitialized()) return 0;
        values.emplace_back(object, std::move(value));
    }
    for (auto& [object, value] : values) qpdf.replaceObject(QPDFObjGen(object, 0), value);
    return integers;
}

}  // namespace

std::size_t ReadOversizedIntegers(QPDF& qpdf, std::string_view bytes, int fd, bool encrypted, std::size_t preloaded) {
    std::size_t integers = 0;
    try {
        const FileBytes file(bytes, fd);
        if (file.Usable() && !encrypted) integers += ReadPlainObjects(qpdf, file);
        std::map<int, std::set<int>> streams;
        std::size_t inStreams = 0;
        for (const auto& [og, entry] : qpdf.getXRefTable())
            if (entry.getType() == 2) {
                streams[entry.getObjStreamNumber()].insert(og.getObj());
                ++inStreams;
            }
        if (preloaded >= inStreams) return integers;
        for (const auto& [number, members] : streams) {
            try {
                integers += ReadObjectStream(qpdf, number, members);
            } catch (const std::exception&) {
                // That stream is qpdf's.
            }
        }
    } catch (const std::exception&) {
        // What was read stays read; qpdf reads the rest.
    }
    return integers;
}

}  // namespace editor
