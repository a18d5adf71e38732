/*
 * Builds a comment summary with fixed settings into a temporary PDF and hands the caller only its
 * path. PrintCommentSummary fills a SummaryOptions, lets FreeTempPath choose a file name that can
 * be written, runs BuildCommentSummary and closes the resulting document before it reports. The
 * file has to outlive the call on success, so it is deleted here only when the path cannot be
 * returned.
 */
#include "plugin/print_summary.h"

#include <algorithm>
#include <string>

#include "annotix_ui/resource.h"
#include "host/barrier.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "summary/comment_icons.h"
#include "summary/summary_driver.h"
#include "model/summary_options.h"
#include "win32/windows.h"

namespace annotix {
namespace {

// Tests by deleting: false means that the path is free now, either because nothing was there or
// because the old file has just been removed.
bool ExistsUndeletable(const std::u16string& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    return !DeleteFileW(path.c_str());
}

// The name comes from the active view, and is empty when no view is open.
std::u16string ActiveDocumentName() {
    ViewDoc view = host::AppGetActiveDoc();
    if (!view) return {};
    host::ScopedWStr path = host::ScopedWStr::New();
    host::ViewDocGetFilePath(view, path.out());
    return SourceName(path.Text());
}

}  // namespace

std::u16string FreeTempPath(const std::u16string& folder, const std::u16string& name) {
    std::u16string path = folder + u"\\" + name;
    const std::size_t dot = path.rfind(u'.');
    // Taken once from the first path, so counters replace each other: AnnotixPrint0.pdf is
    // followed by AnnotixPrint1.pdf, not AnnotixPrint01.pdf.
    const std::u16string base = dot == std::u16string::npos ? path : path.substr(0, dot);
    for (uint32_t counter = 0; ExistsUndeletable(path); ++counter) path = base + Decimal(counter) + u".pdf";
    return path;
}

uint32_t PrintCommentSummary(PDDoc doc, char16_t* pathBuffer, uint32_t* pathLength) noexcept {
    return Guarded(2u, [&]() -> uint32_t {
        SummaryOptions options;
        options.documentName = ActiveDocumentName();
        options.rightToLeft = host::AppIsLayoutRightToLeft() ? 1 : 0;

        host::ScopedWStr folder = host::ScopedWStr::New();
        host::AppGetTempFolder(folder.out());
        options.outputPath = FreeTempPath(folder.Text(), u"AnnotixPrint.pdf");

        options.layout = 3;
        options.paperBox = {0, 0, 612, 792};
        options.firstPage = 0;
        // Page indexes start at 0 and the last one is included: a document of 5 pages gives 0 to
        // 4.
        options.lastPage = host::PDDocGetPageCount(doc) - 1;
        options.fontSize = 1;
        options.sortBy = 2;
        options.includeEmptyPages = 1;
        options.emptyPagesSourceOnly = 1;
        options.commentTypeFilter = -1;
        options.lineOpacity = 100;
        // Relies on the icon resources having consecutive ids, in the order of the slots they
        // fill.
        for (int32_t i = 0; i < kIconCount; ++i) options.iconBitmaps[i] = LoadPngBitmap(IDI_KIND_TEXT + i);
        for (int32_t i = 0; i < kMarkupIconCount; ++i)
            options.markupIconBitmaps[i] = LoadPngBitmap(IDI_MARKUP_LENGTH + i);

        int32_t failed = 0;
        PDDoc summary = BuildCommentSummary(doc, &options, &failed);
        // A null document has two meanings, and only `failed` tells a broken build (2) from a
        // document without comments (0).
        if (!summary) return failed ? 2 : 0;
        host::PDDocClose(summary);

        // The caller's buffer holds *pathLength units; a path that does not fit
        // is not reported at all, and its file is of no use to anyone.
        const std::u16string& path = options.outputPath;
        // No terminator is written, so a path of 40 units fits a buffer of exactly 40; the caller
        // must go by the returned length.
        if (!pathBuffer || !pathLength || *pathLength < path.size()) {
            DeleteFileW(path.c_str());
            return 2;
        }
        std::copy(path.begin(), path.end(), pathBuffer);
        *pathLength = static_cast<uint32_t>(path.size());
        return 1;
    });
}

}  // namespace annotix
