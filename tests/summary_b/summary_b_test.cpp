/*
 * Builds source and summary documents in memory, has the module place source pages on summary
 * pages, and reads the outcome back through qpdf and command-line tools. Documents live in docs_
 * and travel as bare handles, so a handle is good only until TearDown. Reads of page objects go
 * through Doc, which first gives qpdf the streams; WriteAndCheck then saves the same document and
 * runs the outside tools on it through Shell.
 */
#include "summary_b_test.h"

#include <cstdio>
#include <sys/wait.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/host_ops.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"

namespace summary_b_test {

namespace fs = std::filesystem;

void SummaryTest::SetUp() {
    ModuleHost::SetUp();
    ASSERT_NE(Load(), nullptr);
}

// The placers were built on handles of the documents, so they go before docs_, and the module goes
// last because both still need it.
void SummaryTest::TearDown() {
    placers_.clear();
    docs_.clear();
    ModuleHost::TearDown();
}

PDDoc SummaryTest::Open(const fixtures::PdfBuilder& builder) {
    docs_.push_back(fixtures::Open(builder));
    EXPECT_NE(docs_.back(), nullptr);
    return editor::ToHandle(docs_.back().get());
}

PDDoc SummaryTest::NewSummary() {
    docs_.push_back(editor::PdfDocument::CreateEmpty());
    return editor::ToHandle(docs_.back().get());
}

PDObj SummaryTest::AddSummaryPage(PDDoc summary) {
    PDObj page = host::PDDocCreatePage(summary, host::PDDocGetPageCount(summary));
    EXPECT_NE(page, nullptr);
    return page;
}

editor::PdfDocument& SummaryTest::Doc(PDDoc doc) {
    editor::PdfDocument* d = editor::FromHandle(doc);
    // The tests read documents through qpdf, which must hold every stream.
    editor::objects::HandToQpdf(d);
    return *d;
}

QPDFObjectHandle SummaryTest::PageObject(PDDoc summary, int index) {
    return Doc(summary).Qpdf().getAllPages().at(static_cast<size_t>(index));
}

std::string SummaryTest::Data(QPDFObjectHandle stream) {
    if (!stream.isStream()) return "(not a stream)";
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

std::string SummaryTest::PageContent(PDDoc summary, int index) {
    return Data(PageObject(summary, index).getKey("/Contents"));
}

QPDFObjectHandle SummaryTest::PageForm(PDDoc summary, int index) {
    return PageObject(summary, index).getKey("/Resources").getKey("/XObject").getKey("/P1");
}

int SummaryTest::CountObjects(PDDoc doc, const std::string& subtype) {
    int count = 0;
    // Only indirect objects are listed, so an object shared by several pages counts once. A stream
    // keeps its /Subtype in its dictionary.
    for (QPDFObjectHandle o : Doc(doc).Qpdf().getAllObjects()) {
        QPDFObjectHandle dict = o.isStream() ? o.getDict() : o;
        if (dict.isDictionary() && dict.getKey("/Subtype").isName() && dict.getKey("/Subtype").getName() == subtype)
            ++count;
    }
    return count;
}

fs::path SummaryTest::WriteAndCheck(PDDoc doc, const std::string& name) {
    const fs::path file = TempDir() / name;
    // QPDFWriter keeps the name it is given until it has written.
    const std::string fileName = file.string();
    QPDFWriter writer(Doc(doc).Qpdf(), fileName.c_str());
    writer.write();
    std::string output;
    EXPECT_EQ(Shell("qpdf --check '" + file.string() + "'", &output), 0) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    // The two renderers are optional: without them their checks are skipped, while qpdf is
    // required.
    if (HaveTool("pdftoppm")) {
        EXPECT_EQ(Shell("pdftoppm -r 20 '" + file.string() + "' '" + (TempDir() / "page").string() + "'", &output), 0)
            << output;
        // Matches both "Error" and "error", since a renderer may report trouble and still exit
        // with 0.
        EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    }
    if (HaveTool("mutool")) {
        EXPECT_EQ(Shell("mutool draw -q -r 20 -o '" + (TempDir() / "m%d.png").string() + "' '" + file.string() + "'",
                        &output),
                  0)
            << output;
        EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    }
    return file;
}

// Each call makes its own summary, so the placed page is summary page 0 whatever `index` is.
SummaryTest::Placed SummaryTest::Place(PDDoc source, int index, FloatRect target) {
    Placed result;
    result.summary = NewSummary();
    placers_.push_back(std::make_unique<annotix::CAX_PageExtract>(source, result.summary));
    placers_.back()->SetTargetRect(target);
    result.placed = placers_.back()->PlaceSourcePage(AddSummaryPage(result.summary), index, &result.matrix);
    return result;
}

int Shell(const std::string& command, std::string* output) {
    // Error output is folded into the pipe so that callers can search it for warnings.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    // A command ended by a signal has no exit status and gives -1, like a pipe that failed to
    // open.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const std::string& name) { return Shell("command -v " + name + " >/dev/null") == 0; }

}  // namespace summary_b_test
