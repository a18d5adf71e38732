// The editor's own reader of object streams and plain annotations against
// qpdf's parser: for bytes qpdf reads without a warning, opening them as the
// editor does must give every annotation of every page exactly as qpdf
// reads it, and the same document when qpdf writes it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "fuzz_support.h"
#include "pdf/pdf_document.h"

namespace {

struct Reading {
    std::vector<std::string> annotations;
    std::string written;
};

Reading Read(QPDF& q) {
    Reading r;
    for (QPDFObjectHandle page : q.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            std::string text = annot.getObjGen().unparse(' ') + ": " + annot.unparseResolved();
            if (annot.isDictionary())
                for (auto [key, value] : annot.ditems())
                    if (value.isIndirect()) text += "\n  " + key + " -> " + value.unparseResolved();
            r.annotations.push_back(std::move(text));
        }
    }
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStaticID(true);
    w.setPreserveEncryption(false);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    r.written.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reading expected;
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("input", reinterpret_cast<const char*>(data), size);
        if (q.isEncrypted()) return 0;
        q.getAllPages();
        expected = Read(q);
        if (q.anyWarnings()) return 0;
    } catch (...) {
        return 0;
    }
    const auto input = fuzz::WriteInput("input.pdf", data, size);
    editor::PdfOpenResult opened = editor::PdfDocument::Open(input, "");
    if (!opened.document) {
        std::fprintf(stderr, "fuzz: qpdf reads it, the editor does not: %s\n", opened.message.c_str());
        std::abort();
    }
    Reading got;
    try {
        got = Read(opened.document->Qpdf());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: reading through the editor threw: %s\n", e.what());
        std::abort();
    }
    if (got.annotations != expected.annotations || got.written != expected.written) {
        std::fprintf(stderr, "fuzz: the editor's reading differs from qpdf's\n");
        std::abort();
    }
    return 0;
}
