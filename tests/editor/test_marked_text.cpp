// The words markups mark: the selection rules on words given by hand, and
// poppler's words of real pages written by the fixture builder.
#include <PDFDoc.h>
#include <Page.h>
#include <XRef.h>
#include <goo/GooString.h>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "marked/marked_text.h"
#include "marked/object_stream_objects.h"
#include "pdf_builder.h"

namespace {

using editor::MarkedTextOf;
using editor::MarkQuad;
using editor::MarkRule;
using editor::PageChar;
using editor::PageWord;

// A word of equal-width characters on a line of the shown page (y down).
PageWord Word(std::u16string text, double left, double top, bool spaceAfter = true, double width = 6) {
    PageWord word;
    word.spaceAfter = spaceAfter;
    for (std::size_t i = 0; i < text.size(); ++i)
        word.chars.push_back({std::u16string(1, text[i]), left + width * i, top, left + width * (i + 1), top + 10});
    return word;
}

// An upright quad from left to right, top to bottom of the shown page, in
// the Z order most writers use.
MarkQuad Box(double left, double top, double right, double bottom) {
    return {{left, right, left, right}, {top, top, bottom, bottom}};
}

TEST(MarkedText, SelectsCharactersMostlyInsideAQuad) {
    // "Hello" at 0..30, "world" at 36..66.
    const std::vector<PageWord> line = {Word(u"Hello", 0, 0), Word(u"world", 36, 0)};
    struct Case {
        MarkQuad quad;
        const char16_t* text;
    } cases[] = {
        {Box(0, 0, 66, 10), u"Hello world"},
        {Box(-5, -2, 70, 12), u"Hello world"},  // a quad taller and wider than the line
        {Box(0, 0, 33, 10), u"Hello"},          // more than half of "o" (24..30): yes
        {Box(0, 0, 26, 10), u"Hell"},           // a third of "o": no
        {Box(40, 0, 66, 10), u"orld"},
        {Box(0, 6, 66, 10), u""},   // less than half the height
        {Box(0, 40, 66, 50), u""},  // another line
    };
    for (const Case& c : cases) EXPECT_EQ(MarkedTextOf(line, {c.quad}, MarkRule::MostlyInside), c.text);

    // The corners in counter-clockwise order (the file format's own) give the same.
    const MarkQuad ccw{{0, 66, 66, 0}, {10, 10, 0, 0}};
    EXPECT_EQ(MarkedTextOf(line, {ccw}, MarkRule::MostlyInside), u"Hello world");
    // A flat quad marks nothing.
    EXPECT_EQ(MarkedTextOf(line, {Box(0, 0, 66, 0)}, MarkRule::MostlyInside), u"");
}

TEST(MarkedText, JoinsLinesInReadingOrder) {
    const std::vector<PageWord> words = {
        Word(u"The", 0, 0),  Word(u"sched-", 24, 0, false),                            // a hyphen ends line 1
        Word(u"ule", 0, 14), Word(u"slipped", 24, 14, false), Word(u"e-mail", 0, 28),  // a hyphen inside a word stays
    };
    const std::vector<MarkQuad> quads = {Box(0, 0, 60, 10), Box(0, 14, 66, 24), Box(0, 28, 36, 38)};
    EXPECT_EQ(MarkedTextOf(words, quads, MarkRule::MostlyInside), u"The schedule slipped e-mail");
    // A hyphen the markup leaves out does not join what it marks.
    EXPECT_EQ(MarkedTextOf(words, {Box(0, 0, 54, 10), Box(0, 14, 18, 24)}, MarkRule::MostlyInside), u"The sched ule");
    // Words split where a font changes, with no blank between, stay one word.
    const std::vector<PageWord> split = {Word(u"bold", 0, 0, false), Word(u"face", 24, 0)};
    EXPECT_EQ(MarkedTextOf(split, {Box(0, 0, 48, 10)}, MarkRule::MostlyInside), u"boldface");
}

TEST(MarkedText, WritesLigaturesOutAndRightToLeftInLogicalOrder) {
    PageWord ligature = Word(u"\uFB01nd", 0, 0);  // "find" with its fi ligature
    EXPECT_EQ(MarkedTextOf({ligature}, {Box(0, 0, 18, 10)}, MarkRule::MostlyInside), u"find");

    // Hebrew shalom, its letters as they sit on the line from the left
    // (mem, vav, lamed, shin); then a second word to its left.
    const std::vector<PageWord> line = {Word(u"\u05D5\u05DD", 0, 0), Word(u"\u05DD\u05D5\u05DC\u05E9", 20, 0)};
    EXPECT_EQ(MarkedTextOf(line, {Box(0, 0, 44, 10)}, MarkRule::MostlyInside),
              u"\u05E9\u05DC\u05D5\u05DD \u05DD\u05D5");

    // As extraction gives a line whose glyphs are placed one by one: a
    // word a letter, from the left, the blank after the letter left of it.
    const std::u16string shown = u"\u05D4\u05E4\u05D9\u05DD\u05DC\u05D5\u05E2\u05DD\u05D5\u05DC\u05E9";
    std::vector<PageWord> letters;
    for (std::size_t i = 0; i < shown.size(); ++i)
        letters.push_back(Word(shown.substr(i, 1), 6.0 * i, 0, i == 2 || i == 6));
    EXPECT_EQ(MarkedTextOf(letters, {Box(0, 0, 66, 10)}, MarkRule::MostlyInside),
              u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D9\u05E4\u05D4");  // shalom olam yafe
}

TEST(MarkedText, ACaretTakesTheWordsItTouches) {
    const std::vector<PageWord> line = {Word(u"Hello", 0, 0), Word(u"world", 36, 0), Word(u"again", 72, 0)};
    EXPECT_EQ(MarkedTextOf(line, {Box(28, 2, 40, 8)}, MarkRule::Touches), u"Hello world");
    EXPECT_EQ(MarkedTextOf(line, {Box(31, 2, 35, 8)}, MarkRule::Touches), u"");
}

// The words' UTF-8 as the C library's converter reads it: every character
// up to the first sequence it refuses.
std::u16string ConverterUtf16(const std::string& utf8) {
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    std::u16string out(utf8.size() + 1, u'\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = std::strlen(utf8.c_str());
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t toLeft = out.size() * sizeof(char16_t);
    iconv(converter, &in, &inLeft, &to, &toLeft);
    iconv_close(converter);
    out.resize(out.size() - toLeft / sizeof(char16_t));
    return out;
}

TEST(MarkedText, WordTextsDecodeAsTheConverterDecodesThem) {
    std::vector<std::string> texts;
    // Every sequence of one and two bytes, and of three and four bytes
    // over every lead byte with continuations at and beyond their edges;
    // each after a letter and before another, so that what stops shows.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int a = 0; a < 256; ++a) {
        texts.push_back({'x', static_cast<char>(a), 'y'});
        for (int b = 0; b < 256; ++b) {
            texts.push_back({'x', static_cast<char>(a), static_cast<char>(b), 'y'});
            if (a < 0xE0) continue;
            for (unsigned char c : edges) {
                texts.push_back({'x', static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), 'y'});
                if (a >= 0xF0)
                    for (unsigned char d : edges)
                        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                         static_cast<char>(d), 'y'});
            }
        }
    }
    // Every character, and random bytes leaning to what UTF-8 looks like.
    std::string all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x80) all += static_cast<char>(c);
        else if (c < 0x800) all += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            all += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            all += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    texts.push_back(all);
    std::mt19937 random(17);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            text +=
                static_cast<char>(random() % 3 == 0 ? random() % 256 : 0x80 + random() % 0x40 + (random() % 2) * 0x40);
        texts.push_back(text);
    }
    for (const std::string& text : texts) ASSERT_EQ(editor::WordTextUtf16(text), ConverterUtf16(text)) << text;
}

// Pages with one line of Helvetica text each, as a viewer shows them.
class MarkedTextPdf : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& pageEntries) {
        fixtures::PdfBuilder pdf;
        const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int content = pdf.AddStream("<< >>", "BT /F1 12 Tf 72 700 Td (The schedule slipped by two weeks) Tj ET");
        pdf.AddPage({}, pageEntries + " /Contents " + fixtures::PdfBuilder::Ref(content) +
                            " /Resources << /Font << /F1 " + fixtures::PdfBuilder::Ref(font) + " >> >>");
        const auto path = std::filesystem::path(::testing::TempDir()) / "marked_text.pdf";
        pdf.Write(path);
        return path;
    }
};

TEST_F(MarkedTextPdf, ReadsTheWordsUnderQuadsInUserSpace) {
    // "The schedule slipped" runs from 72 to about 185 at 12 points.
    const MarkQuad quad{{72, 187, 72, 187}, {712, 712, 698, 698}};
    for (const char* entries : {"", "/Rotate 90", "/Rotate 180", "/Rotate 270", "/CropBox [50 100 400 750]"}) {
        auto reader = editor::MarkedTextReader::Open(Write(entries), "");
        ASSERT_NE(reader, nullptr) << entries;
        EXPECT_EQ(reader->Text(0, {quad}, MarkRule::MostlyInside), u"The schedule slipped") << entries;
        EXPECT_EQ(reader->Text(1, {quad}, MarkRule::MostlyInside), u"") << "no such page";
    }
}

TEST(MarkedTextPages, TheWordsOfAnnotationsOnThePageAreNotMarked) {
    // A stamp and a text box lie on the highlighted line; what they show is
    // another comment's, not the page's text.
    fixtures::PdfBuilder pdf;
    const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string resources = "/Resources << /Font << /F1 " + fixtures::PdfBuilder::Ref(font) + " >> >>";
    const int content = pdf.AddStream("<< >>", "BT /F1 12 Tf 72 700 Td (The schedule slipped by two weeks) Tj ET");
    const int stampAp = pdf.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 80 14] " + resources + " >>",
                                      "BT /F1 12 Tf 2 2 Td (APPROVED) Tj ET");
    const int boxAp = pdf.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 60 14] " + resources + " >>",
                                    "BT /F1 12 Tf 2 2 Td (typo here) Tj ET");
    const int stamp = pdf.Add("<< /Type /Annot /Subtype /Stamp /Rect [150 698 230 712] /AP << /N " +
                              fixtures::PdfBuilder::Ref(stampAp) + " >> >>");
    const int box = pdf.Add("<< /Type /Annot /Subtype /FreeText /Rect [260 698 320 712] /DA (/F1 12 Tf) /AP << /N " +
                            fixtures::PdfBuilder::Ref(boxAp) + " >> >>");
    pdf.AddPage({stamp, box}, "/Contents " + fixtures::PdfBuilder::Ref(content) + " " + resources);
    const auto path = std::filesystem::path(::testing::TempDir()) / "marked_text_annots.pdf";
    pdf.Write(path);

    auto reader = editor::MarkedTextReader::Open(path, "");
    ASSERT_NE(reader, nullptr);
    const MarkQuad line{{70, 330, 70, 330}, {713, 713, 697, 697}};
    EXPECT_EQ(reader->Text(0, {line}, MarkRule::MostlyInside), u"The schedule slipped by two weeks");
}

TEST(MarkedTextPages, PagesAskedInAnyOrderGiveTheirOwnWords) {
    // More pages than the reader keeps read at once, asked forwards, back
    // and again.
    fixtures::PdfBuilder pdf;
    const int font = pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int pages = 7;
    for (int i = 0; i < pages; ++i) {
        const int content =
            pdf.AddStream("<< >>", "BT /F1 12 Tf 72 700 Td (Words of page " + std::to_string(i + 1) + ") Tj ET");
        pdf.AddPage({}, "/Contents " + fixtures::PdfBuilder::Ref(content) + " /Resources << /Font << /F1 " +
                            fixtures::PdfBuilder::Ref(font) + " >> >>");
    }
    const auto path = std::filesystem::path(::testing::TempDir()) / "marked_text_pages.pdf";
    pdf.Write(path);

    auto reader = editor::MarkedTextReader::Open(path, "");
    ASSERT_NE(reader, nullptr);
    const MarkQuad line{{70, 330, 70, 330}, {713, 713, 697, 697}};
    for (int page : {0, 1, 2, 3, 4, 5, 6, 0, 6, 3, 3, 1, 5, 0})
        EXPECT_EQ(reader->Text(page, {line}, MarkRule::MostlyInside),
                  u"Words of page " + std::u16string(1, u'1' + page))
            << page;
}

// An object as poppler prints it.
std::string Printed(const Object& object) {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    object.print(out);
    std::fclose(out);
    std::string printed(text, size);
    std::free(text);
    return printed;
}

TEST(MarkedTextPages, ObjectsOfObjectStreamsReadOneByOneAreThoseOfTheStreams) {
    // Pages, their resources, a font with its widths and descriptor, and
    // annotations among them in object streams, as most writers store them.
    fixtures::PdfBuilder pdf;
    std::string widths;
    for (int i = 32; i <= 126; ++i) widths += std::to_string(250 + (i * 37) % 500) + " ";
    const int descriptor = pdf.Add(
        "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [-166 -225 1000 931] /ItalicAngle 0 "
        "/Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >>");
    const int widthArray = pdf.Add("[" + widths + "]");
    const int font =
        pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths " +
                fixtures::PdfBuilder::Ref(widthArray) + " /FontDescriptor " + fixtures::PdfBuilder::Ref(descriptor) +
                " /Encoding /WinAnsiEncoding >>");
    // A font whose program the file embeds, as most files' fonts are.
    std::string program;
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        std::ifstream in(file, std::ios::binary);
        program.assign(std::istreambuf_iterator<char>(in), {});
        if (!program.empty()) break;
    }
    ASSERT_FALSE(program.empty());
    const int programStream = pdf.AddStream(
        "<< /Filter /FlateDecode /Length1 " + std::to_string(program.size()) + " >>", fixtures::Flate(program));
    const int embedded =
        pdf.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Embedded /FirstChar 32 /LastChar 126 /Widths " +
                fixtures::PdfBuilder::Ref(widthArray) +
                " /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /Embedded /Flags 32 "
                "/FontBBox [-166 -225 1000 931] /ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 "
                "/FontFile2 " +
                fixtures::PdfBuilder::Ref(programStream) + " >> >>");
    const int fonts =
        pdf.Add("<< /F1 " + fixtures::PdfBuilder::Ref(font) + " /F2 " + fixtures::PdfBuilder::Ref(embedded) + " >>");
    const int resources = pdf.Add("<< /Font " + fixtures::PdfBuilder::Ref(fonts) + " >>");
    const int pages = 12;
    for (int i = 0; i < pages; ++i) {
        std::vector<int> annots;
        for (int a = 0; a < 9; ++a)
            annots.push_back(pdf.Add("<< /Type /Annot /Subtype /Highlight /Rect [70 697 330 713] /T (Reviewer " +
                                     std::to_string(a) + ") /Contents (note " + std::to_string(i) + "." +
                                     std::to_string(a) + ") /QuadPoints [70 713 330 713 70 697 330 697] >>"));
        const int content =
            pdf.AddStream("<< >>", "BT /F1 12 Tf 72 700 Td (Words of page " + std::to_string(i + 1) +
                                       ", fi and fl) Tj ET BT /F2 12 Tf 72 600 Td (Embedded words) Tj ET");
        pdf.AddPage(annots, "/Contents " + fixtures::PdfBuilder::Ref(content) + " /Resources " +
                                (i % 2 ? fixtures::PdfBuilder::Ref(resources)
                                       : "<< /Font << /F1 " + fixtures::PdfBuilder::Ref(font) + " /F2 " +
                                             fixtures::PdfBuilder::Ref(embedded) + " >> >>") +
                                (i % 3 == 1 ? " /Rotate 90" : ""));
    }
    const auto dir = std::filesystem::path(::testing::TempDir());
    pdf.Write(dir / "marked_plain.pdf");
    // Flate streams (which zlib inflates) and encrypted ones (which poppler
    // decodes).
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const auto path = dir / (encrypted ? "marked_encrypted.pdf" : "marked_object_streams.pdf");
        {
            QPDF q;
            q.processFile((dir / "marked_plain.pdf").c_str());
            QPDFWriter w(q, path.c_str());
            w.setObjectStreamMode(qpdf_o_generate);
            if (encrypted)
                w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
            w.write();
        }

        PDFDoc given(std::make_unique<GooString>(path.string()));
        PDFDoc plain(std::make_unique<GooString>(path.string()));
        ASSERT_TRUE(given.isOk() && plain.isOk());
        ASSERT_EQ(given.getXRef()->isEncrypted(), encrypted);
        editor::ObjectStreamObjects objects(given.getXRef());
        objects.GivePageTree();
        ASSERT_EQ(given.getNumPages(), pages);
        for (int i = 1; i <= pages; ++i) {
            objects.GiveResources(*given.getPage(i)->getResourceDictObject());
            objects.GiveFontPrograms(*given.getPage(i)->getResourceDictObject());
        }
        // The catalog, the page tree and each page, the resources, the font
        // with its widths and descriptor; not the annotations.
        EXPECT_GE(objects.Given(), std::size_t{pages + 6});
        EXPECT_LT(objects.Given(), std::size_t{pages * 2 + 10});
        for (int n = 1; n < plain.getXRef()->getNumObjects(); ++n) {
            Object mine = given.getXRef()->fetch(n, 0);
            Object own = plain.getXRef()->fetch(n, 0);
            EXPECT_EQ(Printed(mine), Printed(own)) << n;
            if (mine.isStream() && own.isStream()) {
                EXPECT_EQ(mine.getStream()->toUnsignedChars(), own.getStream()->toUnsignedChars()) << n;
            }
        }
        // The program was handed over decoded, unless poppler has to decrypt it.
        int programs = 0;
        for (int n = 1; n < given.getXRef()->getNumObjects(); ++n) {
            const Object handed = given.getXRef()->fetch(n, 0);
            if (!handed.isStream() || !handed.streamGetDict()->lookup("Length1").isInt()) continue;
            ++programs;
            EXPECT_EQ(handed.streamGetDict()->lookup("Filter").isNull(), !encrypted);
        }
        EXPECT_EQ(programs, 1);

        const MarkQuad line{{70, 330, 70, 330}, {713, 713, 697, 697}};
        auto ahead = editor::MarkedTextReader::Open(path, "", true);
        auto alone = editor::MarkedTextReader::Open(path, "", false);
        ASSERT_TRUE(ahead && alone);
        for (int page = 0; page < pages; ++page) {
            const std::u16string text = ahead->Text(page, {line}, MarkRule::MostlyInside);
            EXPECT_EQ(text, alone->Text(page, {line}, MarkRule::MostlyInside)) << page;
            const std::string number = std::to_string(page + 1);
            const std::u16string expected =
                u"Words of page " + std::u16string(number.begin(), number.end()) + u", fi and fl";
            if (page % 3 != 1) {
                EXPECT_EQ(text, expected);
            }
            const MarkQuad embeddedLine{{70, 330, 70, 330}, {613, 613, 597, 597}};
            const std::u16string words = ahead->Text(page, {embeddedLine}, MarkRule::MostlyInside);
            EXPECT_EQ(words, alone->Text(page, {embeddedLine}, MarkRule::MostlyInside)) << page;
            if (page % 3 != 1) {
                EXPECT_EQ(words, u"Embedded words") << page;
            }
        }
    }
}

TEST_F(MarkedTextPdf, AFileItCannotReadGivesNoReader) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "not_a.pdf";
    fixtures::PdfBuilder().Write(path);
    std::filesystem::resize_file(path, 20);
    EXPECT_EQ(editor::MarkedTextReader::Open(path, ""), nullptr);
    EXPECT_EQ(editor::MarkedTextReader::Open(path.string() + ".missing", ""), nullptr);
}

}  // namespace
