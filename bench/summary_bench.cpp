// Builds the comment summary of a document in a chosen layout, the way the
// summary dialog does, and reports how long the build took.
//
//   summary_bench LAYOUT IN.pdf OUT.pdf
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <qpdf/QPDF.hh>

#include "app/application.h"
#include "pdf/pdf_handles.h"
#include "plugin/entry_points.h"
#include "summary/comment_icons.h"
#include "summary/summary_driver.h"
#include "text/unicode.h"

// The exit status is 2 for a wrong argument count, 1 when the module, the document or the summary
// can't be had, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: summary_bench LAYOUT IN.pdf OUT.pdf\n");
        return 2;
    }
    editor::Application& app = editor::Application::Instance();
    editor::HostOptions host = editor::HostOptions::FromEnvironment();
    host.language = "en";
    // Reset unloads every module and closes every document, so it has to come before LoadModule
    // and OpenDocument.
    app.Reset(host);
    if (!app.LoadModule(&PlugInMain, &VeltoGetPluginSDKVersion, "annotix")) return 1;
    editor::DocumentOpenResult opened = app.OpenDocument(argv[2]);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.message.c_str());
        return 1;
    }
    PDDoc source = editor::ToHandle(opened.document->Pdf());

    // The clock starts after the module and the document are loaded, so the time covers the page
    // count, the icons and the build.
    const auto start = std::chrono::steady_clock::now();
    int32_t failed = 0;
    PDDoc summary = nullptr;
    {
        annotix::SummaryOptions options;
        // atoi turns text that is not a number into 0, which then goes on as the layout.
        options.layout = std::atoi(argv[1]);
        options.paperBox = {0, 0, 612, 792};
        options.firstPage = 0;
        // Page numbers start at 0 and the last one is included: a document of 3 pages gives 0 to
        // 2.
        options.lastPage = static_cast<int32_t>(opened.document->Pdf()->Qpdf().getAllPages().size()) - 1;
        options.fontSize = 1;
        options.sortBy = 2;
        options.documentName = u"bench.pdf";
        options.outputPath = editor::Utf8ToUtf16(argv[3]);
        for (int32_t i = 0; i < annotix::kIconCount; ++i) options.iconBitmaps[i] = annotix::LoadPngBitmap(8016 + i);
        for (int32_t i = 0; i < annotix::kMarkupIconCount; ++i)
            options.markupIconBitmaps[i] = annotix::LoadPngBitmap(8033 + i);
        summary = annotix::BuildCommentSummary(source, &options, &failed);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.2f\n", seconds);
    // The modules go before the exit status is worked out, so summary is only compared with null
    // after this.
    app.UnloadAllModules();
    return summary ? 0 : 1;
}
