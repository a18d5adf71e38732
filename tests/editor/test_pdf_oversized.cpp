// Integers too large for 64 bits in a file: qpdf gives up on the object
// holding one (and on the rest of its object stream); opening a document
// reads them as real numbers, as viewers do, and keeps everything else as
// qpdf reads it. (The only place where the editor's reading differs from
// qpdf's, which test_pdf_plain_reader.cpp holds it to everywhere else.)
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdf_document.h"
#include "pdf_builder.h"

namespace editor_test {
namespace {

using fixtures::PdfBuilder;

bool WarnsOfOversizedIntegers(const editor::PdfDocument& doc) {
    for (const std::string& w : doc.Warnings())
        if (w.find("integers beyond 64 bits read as real numbers") != std::string::npos) return true;
    return false;
}

struct OversizedCase {
    const char* name;
    std::string annot;         // the annotation's dictionary
    std::string pageEntries;   // more entries of its page
    std::string pagesEntries;  // more entries of the page tree's root
    const char* where;         // "annot" or "page": which dictionary holds `key`
    const char* key;
    const char* value;  // `key`'s value as qpdf writes it
    bool warns;
};

void PrintTo(const OversizedCase& c, std::ostream* out) { *out << c.name; }
std::string PrintCase(const testing::TestParamInfo<OversizedCase>& info) { return info.param.name; }

class OversizedIntegers : public testing::TestWithParam<OversizedCase> {};

TEST_P(OversizedIntegers, AreReadAsRealNumbers) {
    const OversizedCase& c = GetParam();
    PdfBuilder b;
    const int annot = b.Add(c.annot);
    b.AddPage({annot}, c.pageEntries);
    b.SetPagesEntries(c.pagesEntries);
    auto doc = fixtures::OpenBytes(b.Bytes());
    ASSERT_TRUE(doc);
    const std::vector<QPDFObjectHandle>& pages = doc->Qpdf().getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    QPDFObjectHandle page = pages[0];
    QPDFObjectHandle note = page.getKey("/Annots").getArrayItem(0);
    ASSERT_TRUE(note.isDictionary());
    EXPECT_EQ(note.getKey("/Contents").getUTF8Value(), "the note 12345678901234567890123");
    QPDFObjectHandle holder = std::string(c.where) == "annot" ? note : page;
    EXPECT_EQ(holder.getKey(c.key).unparse(), c.value);
    EXPECT_EQ(WarnsOfOversizedIntegers(*doc), c.warns);
}

const std::string kNote = "/Type /Annot /Subtype /Text /Contents (the note 12345678901234567890123) ";

const OversizedCase kCases[] = {
    {"RectCoordinate", "<< " + kNote + "/Rect [0 0 9223372036854775808 10] >>", "", "", "annot", "/Rect",
     "[ 0 0 9223372036854775808.0 10 ]", true},
    {"NegativeFlags", "<< " + kNote + "/F -9223372036854775809 /Rect [0 0 9 9] >>", "", "", "annot", "/F",
     "-9223372036854775809.0", true},
    {"ManyDigitsInAnArrayOfArrays", "<< " + kNote + "/X [[1 99999999999999999999999999999]] >>", "", "", "annot", "/X",
     "[ [ 1 99999999999999999999999999999.0 ] ]", true},
    {"PageBox", "<< " + kNote + ">>", "/MediaBox [0 0 612 99999999999999999999]", "", "page", "/MediaBox",
     "[ 0 0 612 99999999999999999999.0 ]", true},
    {"PageTreeRoot", "<< " + kNote + ">>", "", "/Extra 18446744073709551616", "page", "/MediaBox", "[ 0 0 612 792 ]",
     true},
    // The largest integer is an integer; digits in a string are text.
    {"LargestIntegerStaysAnInteger", "<< " + kNote + "/F 9223372036854775807 >>", "", "", "annot", "/F",
     "9223372036854775807", false},
    {"DigitsInStringsAndNames", "<< " + kNote + "/NM <12345678901234567890123456> /N12345678901234567890 1 >>", "", "",
     "annot", "/N12345678901234567890", "1", false},
};

INSTANTIATE_TEST_SUITE_P(Objects, OversizedIntegers, testing::ValuesIn(kCases), PrintCase);

// An object of any length, the number before or after a bad token: the
// object is read in parts until its end.
TEST(OversizedIntegers, InLongObjectsAndAfterBadTokens) {
    const std::string text(200000, 'x');
    for (const std::string& entries : {"/Rect [0 0 9223372036854775808 1] /Contents (" + text + ")",
                                       "/Contents (" + text + ") /Rect [0 0 9223372036854775808 1]",
                                       "/Bad <zz> ) /Contents (" + text + ") /Rect [0 0 9223372036854775808 1]"}) {
        SCOPED_TRACE(entries.substr(0, 20));
        PdfBuilder b;
        b.AddPage({b.Add("<< /Type /Annot /Subtype /Square " + entries + " >>")});
        auto doc = fixtures::OpenBytes(b.Bytes());
        ASSERT_TRUE(doc);
        QPDFObjectHandle page = doc->Qpdf().getAllPages().at(0);
        QPDFObjectHandle note = page.getKey("/Annots").getArrayItem(0);
        ASSERT_TRUE(note.isDictionary());
        EXPECT_EQ(note.getKey("/Contents").getStringValue(), text);
        EXPECT_EQ(note.getKey("/Rect").unparse(), "[ 0 0 9223372036854775808.0 1 ]");
        EXPECT_TRUE(WarnsOfOversizedIntegers(*doc));
    }
}

// In an object stream, qpdf loses the object and every one after it.
TEST(OversizedIntegersInObjectStreams, KeepEveryObjectOfTheStream) {
    PdfBuilder b;
    std::vector<int> annots;
    // A placeholder of 19 digits that fits, replaced in the written file by
    // one that does not.
    annots.push_back(
        b.Add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 -1111111111111111111] /Contents (first) >>"));
    for (int i = 0; i < 5; ++i)
        annots.push_back(b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Contents (n" + std::to_string(i) +
                               ") /Popup null >>"));
    b.AddPage(annots);
    const std::string plain = b.Bytes();
    QPDF source;
    source.processMemoryFile("fixture", plain.data(), plain.size());
    QPDFWriter w(source);
    w.setOutputMemory();
    w.setStaticID(true);
    w.setObjectStreamMode(qpdf_o_generate);
    w.setQDFMode(true);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    std::string bytes(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    const std::string placeholder = "-1111111111111111111";
    const std::size_t at = bytes.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(bytes.rfind("/ObjStm", at), std::string::npos);
    bytes.replace(at, placeholder.size(), "-9999999999999999999");

    QPDF alone;
    alone.setSuppressWarnings(true);
    alone.processMemoryFile("fixture", bytes.data(), bytes.size());
    QPDFObjectHandle lost = alone.getAllPages().at(0);
    EXPECT_TRUE(lost.getKey("/Annots").getArrayItem(1).isNull()) << "qpdf alone keeps the stream";

    auto doc = fixtures::OpenBytes(bytes);
    ASSERT_TRUE(doc);
    QPDFObjectHandle page = doc->Qpdf().getAllPages().at(0);
    QPDFObjectHandle listed = page.getKey("/Annots");
    ASSERT_EQ(listed.getArrayNItems(), 6);
    EXPECT_EQ(listed.getArrayItem(0).getKey("/Rect").unparse(), "[ 0 0 10 -9999999999999999999.0 ]");
    for (int i = 0; i < 5; ++i) {
        QPDFObjectHandle note = listed.getArrayItem(i + 1);
        EXPECT_EQ(note.getKey("/Contents").getUTF8Value(), "n" + std::to_string(i));
        EXPECT_TRUE(note.getKey("/Popup").isNull());
    }
    EXPECT_TRUE(WarnsOfOversizedIntegers(*doc));
}

}  // namespace
}  // namespace editor_test
