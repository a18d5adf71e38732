// Opening the input both ways, as the editor opens a file: with its own
// reader of object streams and plain annotations ahead of qpdf, and with
// qpdf alone (the reference). Both must open it or refuse it alike, and give
// the same objects and the same warnings, unless qpdf had to rebuild the
// cross-reference table (see below).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include "fuzz_support.h"
#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_io.h"
#include "pdf_listing.h"

namespace {

struct Reading {
    editor::PdfOpenStatus status = editor::PdfOpenStatus::Ok;
    std::vector<std::string> warnings;
    std::vector<std::string> objects;
    // qpdf rebuilt the cross-reference table, while opening or after.
    bool rebuilt = false;
};

Reading Open(const std::filesystem::path& input, const editor::PdfIo& io) {
    editor::UsePdfIo(io);
    Reading r;
    editor::PdfOpenResult opened = editor::PdfDocument::Open(input, "");
    r.status = opened.status;
    if (!opened.document) return r;
    editor::PdfDocument& doc = *opened.document;
    // What opening warned, without the object qpdf was reading when it
    // warned: reading ahead changes which object that is, not the place
    // or what is wrong there.
    static const std::regex kObject("\\(object [0-9]+ [0-9]+, ");
    for (const std::string& w : doc.Warnings()) {
        r.warnings.push_back(std::regex_replace(w, kObject, "("));
        if (w.find("reconstruct cross-reference table") != std::string::npos) r.rebuilt = true;
    }
    // Read through qpdf: the editor's records become qpdf's first.
    editor::objects::StopReadingFile(&doc);
    r.objects = fixtures::ListObjects(doc.Qpdf(), fixtures::Listing::Read);
    // What reading the objects warned, by place and detail. That a stream
    // is no object stream by its type qpdf says wherever it last read,
    // which reading ahead moves: that one by its detail alone.
    static const std::regex kWrongType("supposed object stream [0-9]+ has wrong type");
    for (const QPDFExc& w : doc.Qpdf().getWarnings()) {
        const std::string& detail = w.getMessageDetail();
        r.warnings.push_back(
            std::regex_match(detail, kWrongType) ? detail : std::to_string(w.getFilePosition()) + ": " + detail);
        if (w.getMessageDetail().find("reconstruct cross-reference table") != std::string::npos) r.rebuilt = true;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto input = fuzz::WriteInput("input.pdf", data, size);
    const Reading reference = Open(input, editor::ReferencePdfIo());
    const Reading accelerated = Open(input, editor::AcceleratedPdfIo());
    // A rebuilt table maps an object defined twice to its last definition
    // from then on, and objects found again are parsed again; what was read
    // before keeps its first reading. Reading ahead reads more before (it is
    // left out when opening warned, so a table rebuilt before it gives the
    // same run both ways), so such a file may give either definition (both
    // are the file's) and other warnings. Which definition of the catalog or
    // the page tree wins may even decide whether there is a page tree at all,
    // so not even the status is compared then (a way that failed to open
    // tells nothing; the other way's rebuild stands for the file).
    const bool rebuilt = accelerated.rebuilt || reference.rebuilt;
    if (accelerated.status != reference.status && !rebuilt) {
        std::fprintf(stderr, "fuzz: opened with status %d by the accelerated reader, %d by qpdf alone\n",
                     static_cast<int>(accelerated.status), static_cast<int>(reference.status));
        std::abort();
    }
    if (rebuilt) return 0;
    // Reading ahead also changes when qpdf meets damage, so the order of the
    // warnings may differ; each must be there as often.
    std::vector<std::string> acceleratedWarnings = accelerated.warnings, referenceWarnings = reference.warnings;
    std::sort(acceleratedWarnings.begin(), acceleratedWarnings.end());
    std::sort(referenceWarnings.begin(), referenceWarnings.end());
    if (acceleratedWarnings != referenceWarnings) {
        std::fprintf(stderr, "fuzz: the accelerated reader's warnings differ from qpdf's: %s\n",
                     fixtures::FirstDifference(acceleratedWarnings, referenceWarnings).c_str());
        std::abort();
    }
    const std::string difference = fixtures::FirstDifference(accelerated.objects, reference.objects);
    if (!difference.empty()) {
        std::fprintf(stderr, "fuzz: the accelerated reader's objects differ from qpdf's: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
