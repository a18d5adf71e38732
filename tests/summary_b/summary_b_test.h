// The module loaded into the editor, a source document built from literal
// objects, and an empty summary document whose objects the tests read back
// through qpdf.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "module_host.h"
#include "pdf/pdf_document.h"
#include "pdf_builder.h"
#include "summary/page_extract.h"

namespace summary_b_test {

class SummaryTest : public module_test::ModuleHost {
protected:
    void SetUp() override;
    void TearDown() override;

    PDDoc Open(const fixtures::PdfBuilder& builder);
    // A new empty document with one page per call of AddSummaryPage.
    PDDoc NewSummary();
    PDObj AddSummaryPage(PDDoc summary);
    editor::PdfDocument& Doc(PDDoc doc);

    // The summary page's objects as qpdf sees them.
    QPDFObjectHandle PageObject(PDDoc summary, int index);
    // The page's /Contents (a reference to one stream) decoded.
    std::string PageContent(PDDoc summary, int index);
    // /Resources /XObject /P1 of the page.
    QPDFObjectHandle PageForm(PDDoc summary, int index);
    static std::string Data(QPDFObjectHandle stream);
    // Indirect objects of the document whose dictionary has /Subtype value.
    int CountObjects(PDDoc doc, const std::string& subtype);

    // Writes the document and checks it with qpdf, pdftoppm and mutool;
    // returns the file.
    std::filesystem::path WriteAndCheck(PDDoc doc, const std::string& name);

    // Source page `index` of `source` placed on a new page of a new summary.
    struct Placed {
        PDDoc summary = nullptr;
        Matrix matrix{};
        bool placed = false;
    };
    Placed Place(PDDoc source, int index = 0, FloatRect target = {0, 0, 612, 792});

private:
    std::vector<std::unique_ptr<editor::PdfDocument>> docs_;
    std::vector<std::unique_ptr<annotix::CAX_PageExtract>> placers_;
};

// Runs a command line; its exit status, with its output into *output.
int Shell(const std::string& command, std::string* output = nullptr);
bool HaveTool(const std::string& name);

}  // namespace summary_b_test
