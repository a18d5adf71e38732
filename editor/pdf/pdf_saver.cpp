#include "pdf/pdf_saver.h"

#include <qpdf/QPDF.hh>
#include <qpdf/Pipeline.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "pdf/pdf_document.h"
#include "pdf/pdf_io.h"
#include "text/text_engine.h"
#include "text/unicode.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"

namespace editor {
namespace {

// "D:YYYYMMDDHHmmSSZ" from SOURCE_DATE_EPOCH; nothing when it is unset or
// not a plain count of seconds up to the end of the year 9999.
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
    // A PDF date has four digits for the year.
    if (utc.tm_year > 9999 - 1900) return std::nullopt;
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

// A writer's output into the output file through a buffer of our own:
// qpdf's writer hands over every token on its own, and a per-call cost was
// a visible share of saving. Pieces as big as the buffer (what the writer
// of made documents hands over) go straight to the file.
class FileSink : public Pipeline {
public:
    explicit FileSink(win32::OutputFile& file) : Pipeline("output file", nullptr), file_(file) {
        buffer_.reserve(kSize);
    }

    void write(unsigned char const* data, size_t len) override {
        if (buffer_.size() + len > kSize) Flush();
        if (len >= kSize) WriteAll(data, len);
        else buffer_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override { Flush(); }

private:
    static constexpr std::size_t kSize = 1 << 18;

    void Flush() {
        WriteAll(reinterpret_cast<const unsigned char*>(buffer_.data()), buffer_.size());
        buffer_.clear();
    }
    void WriteAll(const unsigned char* data, std::size_t len) {
        if (!file_.Write(data, len)) throw std::runtime_error(file_.Error());
    }

    win32::OutputFile& file_;
    std::string buffer_;
};

}  // namespace

void PrepareForSave(PdfDocument& doc) { text::EmbedFonts(doc); }

std::filesystem::path PathFromModule(std::u16string_view path) { return std::filesystem::path(win32::PosixPath(path)); }

bool SavePdf(PdfDocument& doc, win32::OutputFile& file, std::string* error) {
    try {
        doc.NoteSavedFile({});  // a failed save leaves no saved file to take
        PrepareForSave(doc);
        QPDF& qpdf = doc.Qpdf();
        if (std::optional<std::string> date = ReproducibleDate()) StampDates(qpdf, *date);
        FileSink sink(file);
        CurrentPdfIo().Write(doc, sink);
        const bool inPlace = file.InPlace();
        if (file.Commit()) {
            if (doc.MadeHere() && !inPlace) doc.NoteSavedFile(file.Target());
            return true;
        }
        if (error != nullptr) *error = file.Error();
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
    } catch (...) {
        if (error != nullptr) *error = "cannot be written";
    }
    file.Discard();
    return false;
}

bool SavePdf(PdfDocument& doc, const std::filesystem::path& target, std::string* error) {
    win32::OutputFile file;
    if (target.empty() || !target.has_filename() || !file.Open(target)) {
        if (error != nullptr) *error = target.string() + ": " + (file.Error().empty() ? "no file name" : file.Error());
        return false;
    }
    if (SavePdf(doc, file, error)) return true;
    if (error != nullptr) *error = target.string() + ": " + *error;
    return false;
}

}  // namespace editor
