// pixel_check SOURCE.pdf PAGE SUMMARY.pdf [FORM [DPI]]
// Prints the share of differing pixels (percent) between the 1-based page
// of SOURCE and the FORM-th page form SUMMARY placed (the first by
// default): poppler's, MuPDF's and the closer one. Status 2 when it cannot
// be measured. `pixel_check --count SUMMARY.pdf` prints how many summary
// pages hold a page form; `pixel_check --form SUMMARY.pdf FORM ROTATE OUT.pdf`
// writes the FORM-th on a page of its own, for looking at.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "pixel_compare.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--count") {
        std::printf("%d\n", appearance_check::CountFormPages(argv[2]));
        return 0;
    }
    if (argc == 6 && std::string(argv[1]) == "--form") {
        std::string why;
        if (appearance_check::WriteFormPage(argv[2], std::atoi(argv[3]) - 1, std::atoi(argv[4]), argv[5], why))
            return 0;
        std::fprintf(stderr, "pixel_check: %s\n", why.c_str());
        return 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: pixel_check SOURCE.pdf PAGE SUMMARY.pdf [FORM [DPI]]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "pixel-check-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    const int form = argc > 4 ? std::atoi(argv[4]) : 1;
    const int dpi = argc > 5 ? std::atoi(argv[5]) : 50;
    const auto result = appearance_check::ComparePage(argv[1], std::atoi(argv[2]) - 1, argv[3], form - 1, pattern, dpi);
    std::error_code ec;
    fs::remove_all(pattern, ec);
    if (!result.error.empty()) {
        std::fprintf(stderr, "pixel_check: %s\n", result.error.c_str());
        return 2;
    }
    std::printf("%.3f %.3f %.3f\n", result.poppler * 100, result.mupdf * 100, result.Closer() * 100);
    return 0;
}
