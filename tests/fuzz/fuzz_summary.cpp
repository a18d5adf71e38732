// A summary of the document in one of the five layouts (the first byte picks
// it); a summary the command calls made must read in qpdf without a warning.
// The same summary made with qpdf alone reading and writing (the reference)
// must end alike and read back as the same objects, unless qpdf cannot read
// back what its own writer made (a name with a NUL, which the editor's
// writer leaves out).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "fuzz_support.h"
#include "pdf/pdf_io.h"
#include "pdf_listing.h"

namespace {

// Empty when qpdf warns.
std::vector<std::string> Objects(const std::filesystem::path& file) {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(file.c_str());
    std::vector<std::string> objects = fixtures::ListObjects(q, fixtures::Listing::Written);
    return q.anyWarnings() ? std::vector<std::string>() : objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const char* const kLayouts[] = {"connectors-separate", "connectors-single", "comments-only",
                                           "numbers-separate", "numbers-single"};
    if (size == 0) return 0;
    const char* layout = kLayouts[data[0] % 5];
    const auto input = fuzz::WriteInput("input.pdf", data + 1, size - 1);
    const auto Summarize = [&](const editor::PdfIo& io, const std::filesystem::path& output) {
        editor::UsePdfIo(io);
        std::filesystem::remove(output);
        return fuzz::RunCommand({"summarize", input.string(), "--defaults", "--layout", layout, "-o", output.string()});
    };
    const auto accelerated = fuzz::Folder() / "summary.pdf", reference = fuzz::Folder() / "reference.pdf";
    const int status = Summarize(editor::AcceleratedPdfIo(), accelerated);
    if (status == 0) fuzz::RequireSoundPdf(accelerated);
    const int referenceStatus = Summarize(editor::ReferencePdfIo(), reference);
    if (status != referenceStatus) {
        std::fprintf(stderr, "fuzz: the summary ends with status %d, with qpdf alone %d\n", status, referenceStatus);
        std::abort();
    }
    if (status != 0) return 0;
    const std::vector<std::string> expected = Objects(reference);
    if (expected.empty()) return 0;
    const std::string difference = fixtures::FirstDifference(Objects(accelerated), expected);
    if (!difference.empty()) {
        std::fprintf(stderr, "fuzz: the summary differs from the one made with qpdf alone: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
