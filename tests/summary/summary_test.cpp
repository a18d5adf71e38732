/*
 * Builds source documents, runs the summary builder on them and examines the result, for the tests
 * that derive from the fixture. A result can be examined directly through the host's object calls,
 * or written to a file and read back by command-line PDF tools. The fixture keeps the sources it
 * opened and the documents made during a test, so a test can use plain handles and leaves the
 * closing to TearDown.
 */
#include "summary_test.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "host/host_ops.h"
#include "pdf/pdf_handles.h"
#include "summary/summary_driver.h"

namespace summary_test {

// Writes each UTF-16 unit as four hex digits, highest first, so "A" gives <FEFF0041>. A character
// beyond U+FFFF comes out as its two surrogates, which is what UTF-16BE asks for.
std::string TextString(const std::u16string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "<FEFF";
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xf];
    return out + ">";
}

// The command goes through the shell, so callers quote their paths. If the pipe cannot be opened,
// the result keeps status -1 and empty output.
ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    // Waits for the command to end. A command stopped by a signal has no exit code and is reported
    // as -1.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void SummaryTest::SetUp() {
    ModuleHost::SetUp();
    // The base class has to be set up before the module is loaded. A fatal failure here keeps the
    // test body from running.
    ASSERT_NE(Load(), nullptr);
}

void SummaryTest::TearDown() {
    // Closing calls into the host, so it comes before the base class is torn down.
    for (PDDoc doc : made_) host::PDDocClose(doc);
    made_.clear();
    sources_.clear();
    ModuleHost::TearDown();
}

PDDoc SummaryTest::Open(const fixtures::PdfBuilder& builder) {
    // The handle returned below refers to the object owned here, which must live until TearDown.
    // Growth of the vector moves the pointers, not the documents.
    sources_.push_back(fixtures::Open(builder));
    EXPECT_NE(sources_.back(), nullptr);
    return editor::ToHandle(sources_.back().get());
}

PDDoc SummaryTest::PagesWithAnnots(const std::vector<std::vector<std::string>>& pages) {
    fixtures::PdfBuilder builder;
    // Annotations are added before their page because the page needs their object numbers. An
    // empty entry gives a page without annotations.
    for (const auto& annots : pages) {
        std::vector<int> numbers;
        for (const std::string& annot : annots) numbers.push_back(builder.Add(annot));
        // A grey box and the word "Source", by which a test can recognise the source page's own
        // text in a summary.
        const int content =
            builder.AddStream("<< >>", "0.8 g 72 72 468 648 re f 0 g BT /F1 24 Tf 100 700 Td (Source) Tj ET");
        builder.AddPage(numbers,
                        "/Contents " + fixtures::PdfBuilder::Ref(content) +
                            " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    }
    return Open(builder);
}

void SummaryTest::Defaults(annotix::SummaryOptions& options, int32_t layout, const std::string& fileName) {
    options.layout = layout;
    // Page numbers count from 0. The last page lies far beyond the end of the small test
    // documents, so by default a run covers the whole source.
    options.firstPage = 0;
    options.lastPage = 100;
    options.sortBy = 2;
    options.includeEmptyPages = 1;
    options.emptyPagesSourceOnly = 0;
    options.documentName = u"review.pdf";
    options.progressTitle = u"Summarizing";
    const std::string path = (TempDir() / fileName).string();
    // Turns each byte into one UTF-16 unit, which is correct for an ASCII path.
    options.outputPath = std::u16string(path.begin(), path.end());
}

PDDoc SummaryTest::Summarize(PDDoc source, annotix::SummaryOptions& options, int32_t* failed) {
    int32_t ignored = 0;
    // The builder gets a valid place for its failure flag even when the caller does not ask for
    // it.
    PDDoc summary = annotix::BuildCommentSummary(source, &options, failed ? failed : &ignored);
    // A cancelled run or one without comments returns null, and then there is nothing to close.
    if (summary) made_.push_back(summary);
    return summary;
}

PDDoc SummaryTest::NewDocument() {
    PDDoc doc = host::PDDocNew();
    made_.push_back(doc);
    return doc;
}

std::string SummaryTest::Write(PDDoc doc, const std::string& fileName) {
    const std::string path = (TempDir() / fileName).string();
    const std::u16string wide(path.begin(), path.end());
    Saver saver = host::SaverNew(doc);
    // A failed save is recorded as a test failure, but the path is returned all the same.
    EXPECT_NE(host::SaverSaveAs(saver, wide.c_str(), 2), 0) << path;
    host::SaverDestroy(saver);
    return path;
}

namespace {

// Lines of the tool's output that report a problem of the file, without
// what this machine's build of the tool says about itself.
std::string Complaints(const std::string& output) {
    std::string out;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // A last line without a newline still counts; the step past its end then finishes the
        // loop.
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (!line.empty() && line.find("ICC support is not available") == std::string::npos) out += line + "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace

// Uses three separate tools, and non-fatal checks so that a failure in one does not hide what the
// others say.
void SummaryTest::ExpectValid(const std::string& path) {
    const ToolRun check = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    const ToolRun render = RunTool("pdftoppm -r 24 -png '" + path + "' '" + path + "-ppm'");
    EXPECT_EQ(render.status, 0) << render.output;
    // Matches both "Error" and "error".
    EXPECT_EQ(render.output.find("rror"), std::string::npos) << render.output;
    // The tool replaces %d with the page number, so each page gets an image file of its own.
    const ToolRun draw = RunTool("mutool draw -q -r 24 -o '" + path + "-%d.png' '" + path + "'");
    EXPECT_EQ(draw.status, 0) << draw.output;
    EXPECT_EQ(Complaints(draw.output), "");
}

// Page 3 gives "-f 3 -l 3"; page 0 leaves the range out. The final "-" sends the text to standard
// output, where RunTool collects it.
std::string SummaryTest::Text(const std::string& path, int page) {
    std::string range;
    if (page > 0) range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    const ToolRun run = RunTool("pdftotext -q -enc UTF-8" + range + " '" + path + "' -");
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

std::string SummaryTest::PageKinds(PDDoc summary) {
    std::string out;
    for (int32_t i = 0; i < host::PDDocGetPageCount(summary); ++i) {
        PDObj resources = host::DictGetDict(host::PDDocGetPage(summary, i), "Resources");
        std::string kind;
        PDObj xobjects = host::DictGetDict(resources, "XObject");
        // The mark rests on the resources, not on the drawing: an XObject named P1 gives "S", at
        // least one font gives "C".
        if (xobjects && host::DictKeyExists(xobjects, "P1")) kind += "S";
        PDObj fonts = host::DictGetDict(resources, "Font");
        if (fonts && host::DictGetStartPosition(fonts)) kind += "C";
        if (i) out += " ";
        out += kind.empty() ? "-" : kind;
    }
    return out;
}

std::vector<std::string> SummaryTest::ContentStreams(PDDoc, PDObj page) {
    std::vector<std::string> out;
    // Contents may be one stream or an array of them. A page without the entry falls through both
    // cases and gives an empty list.
    PDObj contents = host::ObjGetDirect(host::DictGetElement(page, "Contents"));
    auto read = [&](PDObj stream) {
        StreamAcc reader = host::StreamAccNew();
        std::string data;
        if (host::StreamAccLoad(reader, stream, 0, 0))
            data.assign(reinterpret_cast<const char*>(host::StreamAccGetData(reader)),
                        static_cast<size_t>(host::StreamAccGetSize(reader)));
        // A stream that fails to load still adds an empty string, so positions in the result match
        // those in the array.
        host::StreamAccDestroy(reader);
        out.push_back(data);
    };
    if (host::ObjGetType(contents) == annotix_sdk::kObjStream) {
        read(contents);
    } else if (host::ObjGetType(contents) == annotix_sdk::kObjArray) {
        for (int32_t i = 0; i < host::ArrayGetCount(contents); ++i)
            read(host::ObjGetDirect(host::ArrayGetElement(contents, i)));
    }
    return out;
}

}  // namespace summary_test
