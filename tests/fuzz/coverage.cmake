# Coverage for libFuzzer from g++. The files that include qpdf's headers only
# build with g++ here, and g++ has no -fsanitize=fuzzer: it instruments basic
# blocks with -fsanitize-coverage=trace-pc, which libFuzzer no longer takes.
# Every binary links coverage.cpp, which turns those calls (renamed by the
# linker) into 8-bit counters that it hands to libFuzzer's engine, the
# archive of clang's runtime; comparisons go to libFuzzer directly.
set(ANNOTIX_FUZZER_ENGINE /usr/lib/llvm-16/lib/clang/16/lib/linux/libclang_rt.fuzzer-x86_64.a
    CACHE FILEPATH "libFuzzer's engine with its main()")
if(NOT EXISTS ${ANNOTIX_FUZZER_ENGINE})
  message(FATAL_ERROR "libFuzzer's engine not found at ${ANNOTIX_FUZZER_ENGINE} (Debian: libclang-rt-16-dev)")
endif()
add_library(annotix_fuzz_coverage OBJECT ${CMAKE_CURRENT_LIST_DIR}/coverage.cpp)
add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)
add_link_options(-Wl,--wrap=__sanitizer_cov_trace_pc)
link_libraries(annotix_fuzz_coverage)
