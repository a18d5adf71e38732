// Comparing what the summary draws of a source page with what viewers draw
// of the page itself: the page form the summary placed is cut out onto a
// page of its own, and that page and the source page are rendered in grey
// by poppler (pdftoppm) and MuPDF (mutool draw) at the same resolution.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace appearance_check {

namespace fs = std::filesystem;

struct GreyImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top down
};

// Writes a one-page PDF that shows the placed page form ("P1") of the
// summary's `formIndex`-th page that has one (from 0), on a page of the
// form's box turned by `rotate` degrees, as the source page was. False with
// a reason when the summary has no such page.
bool WriteFormPage(const fs::path& summary, int formIndex, int rotate, const fs::path& out, std::string& why);

// How many pages of the summary hold a placed page form.
int CountFormPages(const fs::path& summary);

// The /Rotate of the 0-based page of the file, inherited values included.
int PageRotation(const fs::path& pdf, int pageIndex);

enum class Renderer { Poppler, MuPdf };

// The 0-based page rendered in grey at `dpi`; nullopt when the renderer
// failed or printed an error.
std::optional<GreyImage> Render(Renderer renderer, const fs::path& pdf, int pageIndex, int dpi,
                                const fs::path& scratch);

// The share (0..1) of pixels whose grey values differ by more than
// `threshold`; pixels outside the common area of images that differ by a
// pixel in size (rounding of the box) do not count, bigger differences in
// size count as all pixels differing.
double DifferingShare(const GreyImage& a, const GreyImage& b, int threshold = 60);

struct PageResult {
    double poppler = 1, mupdf = 1;  // share differing, each renderer against itself
    double Closer() const { return poppler < mupdf ? poppler : mupdf; }
    std::string error;  // empty when both renderings were made
};

// Renders the source page and the summary's page form (its `formIndex`-th)
// at `dpi` with both renderers and compares each pair.
PageResult ComparePage(const fs::path& source, int pageIndex, const fs::path& summary, int formIndex,
                       const fs::path& scratch, int dpi = 50);

}  // namespace appearance_check
