// Comments in the scripts people write them in: a summary draws every
// character and gives each text back as written.
#include <gtest/gtest.h>

#include <cstdio>

#include "cli_test.h"
#include "pdf_builder.h"
#include "text/unicode.h"

namespace {

// Makes a PDF hex string: the FEFF mark declares big-endian UTF-16, and each code unit follows as
// four digits. A character beyond U+FFFF is two units, so 😀 becomes D83DDE00.
std::string Hex(const std::u16string& text) {
    std::string out = "<FEFF";
    // Four digits and the terminating null that snprintf writes.
    char digits[5];
    for (char16_t c : text) {
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
        out += digits;
    }
    return out + ">";
}

std::string Output(const std::string& command) {
    std::string out;
    // If the pipe can't be opened the result is empty, and the searches in the test then fail.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Embedding marks and blanks are how extractors differ, not what they read.
std::u16string Letters(std::u16string text) {
    // U+202A to U+202E are the bidirectional embedding and override controls. Expected and
    // extracted text both pass through here, so blanks may differ without failing the match.
    std::erase_if(text,
                  [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\f' || (c >= 0x202A && c <= 0x202E); });
    return text;
}

using SummaryText = clitest::Cli;

TEST_F(SummaryText, EveryScriptExtractsAsWritten) {
    const std::u16string texts[] = {
        u"שלום עולם",
        u"مرحبا بالعالم",
        u"สวัสดีชาวโลก",
        u"नमस्ते दुनिया",
        u"Smile 😀 thumbs 👍 party 🎉",
        u"mixed English עברית together",
    };
    fixtures::PdfBuilder pdf;
    std::vector<int> annots;
    int x = 100;
    for (const std::u16string& text : texts) {
        // Each icon is 20 wide and the step is 30, so the rectangles stay apart: 100 to 120, then
        // 130 to 150.
        annots.push_back(pdf.Add("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " 700 " +
                                 std::to_string(x + 20) + " 720] /T (Reviewer) /Contents " + Hex(text) + " >>"));
        x += 30;
    }
    pdf.AddPage(annots);
    const auto source = Write("scripts.pdf", pdf.Bytes());
    const auto summary = dir_ / "summary.pdf";
    // Both layouts write to the same path, so the second run must accept an output file that
    // already exists.
    for (const char* layout : {"comments-only", "connectors-single"}) {
        SCOPED_TRACE(layout);
        const auto run =
            Annotix({"summarize", source.string(), "-o", summary.string(), "--defaults", "--layout", layout});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::u16string extracted =
            Letters(editor::Utf8ToUtf16(Output("pdftotext -enc UTF-8 '" + summary.string() + "' - 2>/dev/null")));
        for (const std::u16string& text : texts)
            EXPECT_NE(extracted.find(Letters(text)), std::u16string::npos) << editor::Utf16ToUtf8(text);
        // Nothing is shown as the replacement character.
        EXPECT_EQ(extracted.find(u'\uFFFD'), std::u16string::npos);
    }
}

}  // namespace
