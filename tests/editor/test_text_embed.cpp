// Embedded fonts end to end: a page drawn with generated content in five
// scripts, fonts embedded at save, written by qpdf and read back by the
// installed PDF tools.
#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/wait.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/object_table.h"
#include "text/text_engine.h"
#include "text/unicode.h"
#include "text_test.h"

namespace editor_test {
namespace {

// The status stays -1 when the command could not be started or was ended by a signal, so a check
// against 0 fails in those cases too.
struct Ran {
    int status = -1;
    std::string output;  // standard output and error together
};

Ran RunCommand(const std::string& command) {
    Ran ran;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ran;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) ran.output.append(buffer.data(), n);
    // Reading to the end of the output comes first: a tool that fills the pipe is never left
    // waiting, and pclose then collects its exit code.
    const int status = ::pclose(pipe);
    // WEXITSTATUS means something only after a normal exit. A tool the shell cannot find gives
    // 127, with the shell's message in the output.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// mutool's messages less its progress lines and the note about its own
// build lacking colour management.
std::string Complaints(const std::string& output) {
    std::string kept;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        // A last line without a line feed ends at the end of the output; the step past it then
        // ends the loop.
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        // rfind from position 0 matches at the start of the line only. An empty line is kept as a
        // bare line feed, so it counts as a complaint.
        if (line.rfind("page ", 0) != 0 && line != "warning: ICC support is not available") kept += line + "\n";
        at = end + 1;
    }
    return kept;
}

// The quotes keep blanks and shell characters literal; the path itself must hold no single quote.
std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

const std::vector<std::u16string> kTexts = {
    u"Latin: the office staff filed a difficult report.",
    u"Greek: Ελληνικά γράμματα",
    u"Cyrillic: Русский текст",
    u"Hebrew: שלום עולם",
    u"Japanese: 日本語のテキストです。",
    u"Arabic: مرحبا بالعالم",
    u"Mixed: one שתיים three",
    u"Thai: สวัสดีชาวโลก",
    u"Devanagari: नमस्ते दुनिया",
    u"Emoji: 😀 👍 🎉",
    // No installed font has these (private use): drawn as the missing
    // glyph, still given back.
    u"Missing: \uE000\uE001",
};
// What readers that go by glyphs alone give back as written; the others
// (a vowel sign drawn before its consonant, the missing glyph) need the
// marked text, which only poppler here reads.
bool ReadFromGlyphs(const std::u16string& text) {
    return text.rfind(u"Devanagari", 0) != 0 && text.rfind(u"Missing", 0) != 0;
}

class TextEmbedTest : public TextTest {
protected:
    QPDF& Qpdf(PDDoc doc) { return editor::FromHandle(doc)->Qpdf(); }

    // One page with each text drawn as the module draws a text box, the
    // fonts registered under the names the layout reported.
    void DrawPage(PDDoc doc, FontMap map, const std::vector<std::u16string>& texts) {
        QPDF& q = Qpdf(doc);
        // One dictionary serves all the texts: they share a font map, so a name that comes up
        // again stands for the same font and is simply set again.
        QPDFObjectHandle fontDict = QPDFObjectHandle::newDictionary();
        std::string content;
        float top = 740;
        for (const std::u16string& text : texts) {
            Box box;
            box.map = map;
            box.font = HOST(FontMapAddFont)(map, "Helvetica", 1, 0, 1, 0, 0);
            // The line is 468 wide and each text should fit on one: a wrapped text would extract
            // with a line break in it and not be found.
            box.plate = {72, 0, 540, top};
            box.size = 14;
            TextLayout l = Lay(text, box);
            std::vector<std::string> names;
            std::vector<HostFont> fonts;
            const std::string operators = Content(l, &names, &fonts);
            // names and fonts run in parallel: names[i] is the resource name the operators use for
            // fonts[i].
            for (std::size_t i = 0; i < names.size(); ++i)
                fontDict.replaceKey("/" + names[i], editor::objects::Live(HOST(FontGetDict)(fonts[i]))->object);
            // The generated operators select fonts and place glyphs but open no text object, so BT
            // and ET go around them here.
            content += "BT 0 0 0 rg " + operators + " ET\n";
            top -= 40;
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fontDict);
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
        q.addPage(q.makeIndirectObject(page), false);
    }

    std::filesystem::path Save(PDDoc doc, const std::string& name) {
        // Embedding follows the drawing, which records the glyphs a subset needs, and precedes the
        // writing, which stores the finished font objects.
        editor::text::EmbedFonts(*editor::FromHandle(doc));
        const std::filesystem::path path = scratch_.Path() / name;
        const std::string file = path.string();  // the writer keeps the name
        QPDFWriter w(Qpdf(doc), file.c_str());
        // The file ID is then derived from the content instead of the time and file name, which
        // the byte comparison of two saves relies on.
        w.setDeterministicID(true);
        w.write();
        return path;
    }

    QPDFObjectHandle Dict(HostFont font) { return editor::objects::Live(HOST(FontGetDict)(font))->object; }
};

TEST_F(TextEmbedTest, EveryScriptRendersAndExtracts) {
    DrawPage(doc_, map_, kTexts);
    const std::filesystem::path pdf = Save(doc_, "scripts.pdf");

    const Ran check = RunCommand("qpdf --check " + Quoted(pdf));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;

    const Ran popplerDraw =
        RunCommand("pdftoppm -r 36 -png " + Quoted(pdf) + " " + Quoted(scratch_.Path() / "poppler"));
    EXPECT_EQ(popplerDraw.status, 0);
    EXPECT_EQ(popplerDraw.output, "");
    const Ran mupdfDraw =
        RunCommand("mutool draw -r 36 -o " + Quoted(scratch_.Path() / "mupdf.png") + " " + Quoted(pdf));
    EXPECT_EQ(mupdfDraw.status, 0);
    EXPECT_EQ(Complaints(mupdfDraw.output), "");

    // Both give right-to-left text back in logical order (poppler between
    // embedding marks).
    const Ran poppler = RunCommand("pdftotext -enc UTF-8 " + Quoted(pdf) + " -");
    ASSERT_EQ(poppler.status, 0) << poppler.output;
    std::u16string extracted = editor::Utf8ToUtf16(poppler.output);
    // Poppler puts the blank at the end of a right-to-left run on either
    // side of its marks: blanks are not compared.
    const auto blank = [](char16_t c) { return c == u' ' || (c >= 0x202A && c <= 0x202E); };
    std::erase_if(extracted, blank);
    const Ran mupdf = RunCommand("mutool draw -F txt " + Quoted(pdf));
    ASSERT_EQ(mupdf.status, 0) << mupdf.output;
    std::u16string stored = editor::Utf8ToUtf16(mupdf.output);
    std::erase_if(stored, blank);
    for (std::u16string t : kTexts) {
        std::erase_if(t, blank);
        EXPECT_NE(extracted.find(t), std::u16string::npos) << editor::Utf16ToUtf8(t) << " not in:\n" << poppler.output;
        if (ReadFromGlyphs(t)) {
            EXPECT_NE(stored.find(t), std::u16string::npos) << editor::Utf16ToUtf8(t) << " not in:\n" << mupdf.output;
        }
    }
}

TEST_F(TextEmbedTest, FontsAreTypeZeroOverSubsets) {
    std::vector<HostFont> fonts;
    Content(Lay(u"Office 日本", 300), nullptr, &fonts);
    // The Latin face comes first and the CJK face second; the table of expectations below is
    // indexed in that order.
    ASSERT_EQ(fonts.size(), 2u);
    editor::text::EmbedFonts(*editor::FromHandle(doc_));

    struct Expect {
        const char* cidSubtype;
        const char* fileKey;
        const char* fileSubtype;  // empty: none
    };
    // TrueType outlines go into FontFile2, which needs no subtype; CFF outlines go into FontFile3,
    // which has to name its format.
    const Expect expects[] = {{"/CIDFontType2", "/FontFile2", ""}, {"/CIDFontType0", "/FontFile3", "/CIDFontType0C"}};
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        QPDFObjectHandle type0 = Dict(fonts[i]);
        EXPECT_EQ(type0.getKey("/Subtype").getName(), "/Type0");
        EXPECT_EQ(type0.getKey("/Encoding").getName(), "/Identity-H");
        const std::string base = type0.getKey("/BaseFont").getName();
        EXPECT_EQ(base.find('+'), 7u) << base;  // "/" and a six-letter subset tag
        QPDFObjectHandle cid = type0.getKey("/DescendantFonts").getArrayItem(0);
        EXPECT_EQ(cid.getKey("/Subtype").getName(), expects[i].cidSubtype);
        EXPECT_TRUE(cid.getKey("/W").isArray());
        QPDFObjectHandle file = cid.getKey("/FontDescriptor").getKey(expects[i].fileKey);
        ASSERT_TRUE(file.isStream());
        if (*expects[i].fileSubtype != 0) {
            EXPECT_EQ(file.getDict().getKey("/Subtype").getName(), expects[i].fileSubtype);
        }
        EXPECT_TRUE(type0.getKey("/ToUnicode").isStream());
    }
    // A ligature glyph maps back to its letters (DejaVu Sans joins "fi").
    Box dejaVu;
    dejaVu.font = HOST(FontMapAddFont)(map_, "DejaVu Sans", 1, 0, 1, 0, 0);
    // A face that is not installed gives -1, and the test stops here.
    ASSERT_GE(dejaVu.font, 0);
    std::vector<HostFont> ligatureFont;
    Content(Lay(u"fine", dejaVu), nullptr, &ligatureFont);
    // This face was first drawn with after the embedding above, so it needs another pass before
    // its ToUnicode map can be read.
    editor::text::EmbedFonts(*editor::FromHandle(doc_));
    const auto data = Dict(ligatureFont.at(0)).getKey("/ToUnicode").getStreamData(qpdf_dl_generalized);
    const std::string cmap(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // 0066 and 0069 are "f" and "i" in UTF-16. The glyph code before them is left out, as it
    // depends on the font's own numbering.
    EXPECT_NE(cmap.find("> <00660069>"), std::string::npos) << cmap;

    // Embedding again after more text refills the same objects.
    QPDFObjectHandle cid = Dict(fonts[0]).getKey("/DescendantFonts").getArrayItem(0);
    const QPDFObjGen before = cid.getObjGen();
    // The count is taken now because the handle refers to the very object that the next embedding
    // refills.
    const int widths = cid.getKey("/W").getArrayNItems();
    Content(Lay(u"Quite different letters: xyz", 300));
    editor::text::EmbedFonts(*editor::FromHandle(doc_));
    QPDFObjectHandle again = Dict(fonts[0]).getKey("/DescendantFonts").getArrayItem(0);
    // An unchanged object number keeps references from pages already drawn valid.
    EXPECT_EQ(again.getObjGen(), before);
    EXPECT_GT(again.getKey("/W").getArrayNItems(), widths);
}

TEST_F(TextEmbedTest, TheSameTextGivesTheSameBytes) {
    DrawPage(doc_, map_, kTexts);
    const std::string first = ReadFile(Save(doc_, "first.pdf"));
    // The second document starts with a font map of its own, so equal bytes cannot come from
    // sharing the first one's font objects.
    PDDoc other = Keep(editor::PdfDocument::CreateEmpty());
    DrawPage(other, HOST(PDDocGetFontMap)(other), kTexts);
    const std::string second = ReadFile(Save(other, "second.pdf"));
    // Two empty strings would also compare equal.
    EXPECT_FALSE(first.empty());
    // A plain truth check keeps two whole PDF files out of the failure message.
    EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace editor_test
