// Block coverage of g++'s -fsanitize-coverage=trace-pc as libFuzzer's inline
// 8-bit counters. Each binary (program or shared library) links its own copy
// and registers its counters as a module of its own; a slot counts a pair of
// successive blocks, as AFL's edges do. Without libFuzzer in the process (the
// resource compiler, the tests) the counters are simply never read.
#include <cstdint>

extern "C" {
void __sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end) __attribute__((weak));
void __sanitizer_cov_pcs_init(const uintptr_t* begin, const uintptr_t* end) __attribute__((weak));
}

namespace {

constexpr uintptr_t kSlots = uintptr_t{1} << 16;
uint8_t counters[kSlots];
// libFuzzer pairs every counter with a (PC, flags) entry; a slot stands for
// many PCs, so its number is what it is given.
uintptr_t slotTable[2 * kSlots];
uintptr_t previous;

__attribute__((constructor, no_sanitize_coverage)) void RegisterCounters() {
    for (uintptr_t i = 0; i < kSlots; ++i) slotTable[2 * i] = i + 1;
    if (__sanitizer_cov_8bit_counters_init) __sanitizer_cov_8bit_counters_init(counters, counters + kSlots);
    if (__sanitizer_cov_pcs_init) __sanitizer_cov_pcs_init(slotTable, slotTable + 2 * kSlots);
}

}  // namespace

extern "C" __attribute__((visibility("hidden"), no_sanitize_coverage, no_sanitize("address", "undefined"))) void
__wrap___sanitizer_cov_trace_pc() {
    const uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uint8_t& slot = counters[(pc ^ previous) & (kSlots - 1)];
    slot = static_cast<uint8_t>(slot + 1);
    previous = pc >> 1;
}

// Comparisons: libFuzzer's engine has its own for integers and switches,
// which win over these where it is linked (the fuzz programs, which export
// them to the shared libraries). g++ also reports floating-point
// comparisons, which libFuzzer does not take.
#define ANNOTIX_NO_COVERAGE extern "C" __attribute__((weak, no_sanitize_coverage, no_sanitize("address", "undefined")))
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_cmp1(uint8_t, uint8_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_cmp2(uint16_t, uint16_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_cmp4(uint32_t, uint32_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_cmp8(uint64_t, uint64_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_const_cmp1(uint8_t, uint8_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_const_cmp2(uint16_t, uint16_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_const_cmp4(uint32_t, uint32_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_const_cmp8(uint64_t, uint64_t) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_switch(uint64_t, uint64_t*) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_cmpf(float, float) {}
ANNOTIX_NO_COVERAGE void __sanitizer_cov_trace_cmpd(double, double) {}
