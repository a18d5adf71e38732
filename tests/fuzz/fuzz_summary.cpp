// A summary of the document in one of the five layouts (the first byte picks
// it); a summary the command calls made must read in qpdf without a warning.
#include <filesystem>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const char* const kLayouts[] = {"connectors-separate", "connectors-single", "comments-only",
                                           "numbers-separate", "numbers-single"};
    if (size == 0) return 0;
    const char* layout = kLayouts[data[0] % 5];
    const auto input = fuzz::WriteInput("input.pdf", data + 1, size - 1);
    const auto output = fuzz::Folder() / "summary.pdf";
    std::filesystem::remove(output);
    if (fuzz::RunCommand({"summarize", input.string(), "--defaults", "--layout", layout, "-o", output.string()}) == 0)
        fuzz::RequireSoundPdf(output);
    return 0;
}
