#include "pdf/pdf_io.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/document_state.h"
#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_writer.h"
#include "pdf/plain_reader.h"

namespace editor {
namespace {

// qpdf's writer for every document it holds whole. `compress`: qpdf
// compresses the streams without a filter itself.
void WriteWithQpdf(PdfDocument& doc, Pipeline& out, bool compress) {
    QPDFWriter writer(doc.Qpdf());
    writer.setOutputPipeline(&out);
    // A deterministic /ID cannot be combined with encryption; an encrypted
    // source keeps its encryption and gets a fresh /ID.
    if (!doc.IsEncrypted()) writer.setDeterministicID(true);
    writer.setCompressStreams(compress);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setObjectStreamMode(qpdf_o_preserve);
    // The summary uses transparency and soft masks.
    writer.setMinimumPDFVersion("1.4");
    writer.write();
    doc.CollectWarnings();
}

// Streams of a source without a filter are compressed once before qpdf
// writes them (see StreamCompressor); streams that already have a filter
// keep their encoded bytes untouched.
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

class Accelerated final : public PdfIo {
public:
    std::string_view Name() const override { return "accelerated"; }

    std::size_t ReadObjectStreams(QPDF& qpdf, MemberRecords* records) const override {
        return PreloadObjectStreams(qpdf, records);
    }

    std::size_t ReadAnnotations(QPDF& qpdf, std::string_view bytes) const override {
        return PreloadAnnotations(qpdf, bytes);
    }

    std::unique_ptr<PlainStreams> StreamReader(QPDF& qpdf, std::string_view bytes) const override {
        return NewPlainStreams(qpdf, bytes);
    }

    void Write(PdfDocument& doc, Pipeline& out) const override {
        if (doc.MadeHere()) {
            WriteMadeDocument(doc, out);
            return;
        }
        // qpdf's objects change from here on: no record is read from the
        // file any more.
        objects::StopReadingFile(&doc);
        CompressUnfilteredStreams(doc.Qpdf());
        WriteWithQpdf(doc, out, false);
    }
};

class Reference final : public PdfIo {
public:
    std::string_view Name() const override { return "reference"; }

    // qpdf reads every object itself when it is asked for.
    std::size_t ReadObjectStreams(QPDF&, MemberRecords*) const override { return 0; }
    std::size_t ReadAnnotations(QPDF&, std::string_view) const override { return 0; }
    std::unique_ptr<PlainStreams> StreamReader(QPDF&, std::string_view) const override { return nullptr; }

    void Write(PdfDocument& doc, Pipeline& out) const override {
        // qpdf's writer sees only its own objects.
        if (doc.MadeHere()) objects::HandToQpdf(&doc);
        WriteWithQpdf(doc, out, true);
    }
};

const Accelerated kAccelerated;
const Reference kReference;

const PdfIo* FromEnvironment() {
    const char* chosen = std::getenv("ANNOTIX_PDF_IO");
    return chosen != nullptr && std::strcmp(chosen, "reference") == 0 ? static_cast<const PdfIo*>(&kReference)
                                                                      : &kAccelerated;
}

const PdfIo*& Current() {
    static const PdfIo* current = FromEnvironment();
    return current;
}

}  // namespace

const PdfIo& AcceleratedPdfIo() { return kAccelerated; }
const PdfIo& ReferencePdfIo() { return kReference; }

const PdfIo& CurrentPdfIo() { return *Current(); }

void UsePdfIo(const PdfIo& io) { Current() = &io; }

}  // namespace editor
