// The module loaded into the editor, source documents built from literal
// annotation objects, summaries made from them and checked with the PDF
// tools a user would open them with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module_host.h"
#include "pdf/pdf_document.h"
#include "pdf_builder.h"
#include "model/summary_options.h"

namespace summary_test {

// A PDF text string of any text: UTF-16BE with a byte-order mark, in hex.
std::string TextString(const std::u16string& text);

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error together
};
ToolRun RunTool(const std::string& command);

class SummaryTest : public module_test::ModuleHost {
protected:
    void SetUp() override;
    void TearDown() override;

    PDDoc Open(const fixtures::PdfBuilder& builder);
    // One page per entry, each with the annotation objects given.
    PDDoc PagesWithAnnots(const std::vector<std::vector<std::string>>& pages);

    // Defaults of a run into a file of the test's temporary folder.
    void Defaults(annotix::SummaryOptions& options, int32_t layout, const std::string& fileName = "summary.pdf");
    // BuildCommentSummary; the summary is closed when the test ends.
    PDDoc Summarize(PDDoc source, annotix::SummaryOptions& options, int32_t* failed = nullptr);
    // A new empty document closed when the test ends.
    PDDoc NewDocument();

    // Written with the editor's PDF layer, for the tools.
    std::string Write(PDDoc doc, const std::string& fileName);
    // qpdf --check without warnings, pdftoppm and mutool draw without errors.
    void ExpectValid(const std::string& path);
    // pdftotext of one page (1-based) or of all (0).
    std::string Text(const std::string& path, int page = 0);

    // Per page: "S" source page placed, "C" text, "SC" both, "-" neither.
    std::string PageKinds(PDDoc summary);
    // The decoded data of every content stream of the page, in order.
    std::vector<std::string> ContentStreams(PDDoc doc, PDObj page);

private:
    std::vector<std::unique_ptr<editor::PdfDocument>> sources_;
    std::vector<PDDoc> made_;
};

}  // namespace summary_test
