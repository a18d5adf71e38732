// A document opened and its comments collected, as `annotix comments` does.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto input = fuzz::WriteInput("input.pdf", data, size);
    fuzz::RunCommand({"comments", input.string()});
    return 0;
}
