#include "pdf/pdf_saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pdf/document_state.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_writer.h"
#include "text/text_engine.h"
#include "text/unicode.h"

namespace editor {
namespace {

// The process's umask, read without changing it (other threads may be
// creating files); the set-and-restore dance is the fallback.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// "D:YYYYMMDDHHmmSSZ" from SOURCE_DATE_EPOCH; nothing when it is unset or
// not a plain count of seconds.
std::optional<std::string> ReproducibleDate() {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return std::nullopt;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') return std::nullopt;
    errno = 0;
    const long long seconds = std::strtoll(text, nullptr, 10);
    if (errno != 0) return std::nullopt;
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (gmtime_r(&when, &utc) == nullptr) return std::nullopt;
    char out[32];
    if (std::strftime(out, sizeof out, "D:%Y%m%d%H%M%SZ", &utc) == 0) return std::nullopt;
    return std::string(out);
}

void StampDates(QPDF& qpdf, const std::string& date) {
    QPDFObjectHandle trailer = qpdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(date));
}

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// The temporary file, removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target) {
        std::string name = target.filename().string();
        if (name.size() > 200) name.resize(200);
        std::string pattern = (target.parent_path() / ("." + name + ".XXXXXX")).string();
        path_.assign(pattern.begin(), pattern.end());
        path_.push_back('\0');
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error(Reason("cannot create a file in the folder", errno));
    }
    ~TempFile() {
        if (fd_ >= 0) close(fd_);
        if (!renamed_) unlink(path_.data());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Descriptor() const { return fd_; }
    // Syncs and closes the file (written in full) with its final mode.
    void Finish(mode_t mode) {
        if (fsync(fd_) != 0) throw std::runtime_error(Reason("cannot sync", errno));
        if (fchmod(fd_, mode) != 0) throw std::runtime_error(Reason("cannot set the mode", errno));
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) throw std::runtime_error(Reason("cannot write", errno));
    }
    void RenameTo(const std::filesystem::path& target) {
        if (std::rename(path_.data(), target.c_str()) != 0) throw std::runtime_error(Reason("cannot replace the file", errno));
        renamed_ = true;
    }

private:
    std::vector<char> path_;
    int fd_ = -1;
    bool renamed_ = false;
};

// A writer's output into a file descriptor through a buffer of our own:
// qpdf's writer hands over every token on its own, and a stdio stream's
// per-call cost was a visible share of saving. Pieces as big as the buffer
// (what the writer of made documents hands over) go straight to the file.
class FileSink : public Pipeline {
public:
    explicit FileSink(int fd) : Pipeline("output file", nullptr), fd_(fd) { buffer_.reserve(kSize); }

    void write(unsigned char const* data, size_t len) override {
        if (buffer_.size() + len > kSize) Flush();
        if (len >= kSize)
            WriteAll(data, len);
        else
            buffer_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override { Flush(); }

private:
    static constexpr std::size_t kSize = 1 << 18;

    void Flush() {
        WriteAll(reinterpret_cast<const unsigned char*>(buffer_.data()), buffer_.size());
        buffer_.clear();
    }
    void WriteAll(const unsigned char* data, std::size_t len) {
        while (len > 0) {
            const ssize_t n = ::write(fd_, data, len);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error(Reason("cannot write", errno));
            }
            data += n;
            len -= static_cast<std::size_t>(n);
        }
    }

    int fd_;
    std::string buffer_;
};

void SyncFolder(const std::filesystem::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

// Streams of the document without a filter are compressed here, once (see
// StreamCompressor); streams that already have a filter keep their encoded
// bytes untouched.
void CompressUnfilteredStreams(QPDF& qpdf) {
    StreamCompressor compressor;
    std::string out;
    for (QPDFObjectHandle& object : qpdf.getAllObjects()) {
        if (!object.isStream()) continue;
        QPDFObjectHandle dict = object.getDict();
        if (dict.hasKey("/Filter")) continue;
        std::shared_ptr<Buffer> raw = object.getRawStreamData();
        if (!raw || !compressor.Compress(raw->getBuffer(), raw->getSize(), out)) continue;
        object.replaceStreamData(out, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    }
}

void PrepareForSave(PdfDocument& doc) {
    text::EmbedFonts(doc);
    // The writer of made documents compresses as it writes.
    if (!doc.MadeHere()) CompressUnfilteredStreams(doc.Qpdf());
}

std::filesystem::path PathFromModule(std::u16string_view path) {
    std::string utf8 = Utf16ToUtf8(path);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return std::filesystem::path(utf8);
}

bool SavePdf(PdfDocument& doc, const std::filesystem::path& target, std::string* error) {
    try {
        doc.NoteSavedFile({});  // a failed save leaves no saved file to take
        if (target.empty() || !target.has_filename()) throw std::runtime_error("no file name");
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        PrepareForSave(doc);
        QPDF& qpdf = doc.Qpdf();
        if (std::optional<std::string> date = ReproducibleDate()) StampDates(qpdf, *date);

        TempFile temp(folder / target.filename());
        FileSink sink(temp.Descriptor());
        if (doc.MadeHere()) {
            WriteMadeDocument(qpdf, doc.State().keptStreams, sink);
            temp.Finish(0666 & ~CurrentUmask());
            temp.RenameTo(target);
            SyncFolder(folder);
            doc.NoteSavedFile(target);
            return true;
        }
        QPDFWriter writer(qpdf);
        writer.setOutputPipeline(&sink);
        // A deterministic /ID cannot be combined with encryption; an
        // encrypted source keeps its encryption and gets a fresh /ID.
        if (!doc.IsEncrypted()) writer.setDeterministicID(true);
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_preserve);
        writer.setMinimumPDFVersion("1.4");
        writer.write();
        doc.CollectWarnings();
        temp.Finish(0666 & ~CurrentUmask());
        temp.RenameTo(target);
        SyncFolder(folder);
        return true;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = target.string() + ": " + e.what();
    } catch (...) {
        if (error != nullptr) *error = target.string() + ": cannot be written";
    }
    return false;
}

}  // namespace editor
