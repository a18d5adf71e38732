// The comments of a document exported to CSV with every column; a file the
// command wrote must start with the byte-order mark and close every quote.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto input = fuzz::WriteInput("input.pdf", data, size);
    const auto output = fuzz::Folder() / "comments.csv";
    std::filesystem::remove(output);
    if (fuzz::RunCommand({"csv", input.string(), "--columns", "all", "--no-open", "-o", output.string()}) != 0)
        return 0;
    std::ifstream in(output, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    bool quoted = false;
    for (char c : text)
        if (c == '"') quoted = !quoted;
    if (text.rfind("\xEF\xBB\xBF", 0) != 0 || quoted) {
        std::fprintf(stderr, "fuzz: the CSV is malformed\n");
        std::abort();
    }
    return 0;
}
