// Reading a source document both ways: through the editor's accelerated
// reader of object streams and plain annotation dictionaries, and through
// qpdf alone (the reference). Whatever the reader takes or leaves to qpdf,
// every document must give the same objects and the same warnings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdf_document.h"
#include "pdf/object_table.h"
#include "pdf/pdf_io.h"
#include "pdf_builder.h"
#include "pdf_listing.h"

namespace editor_test {
namespace {

using namespace std::string_literals;
using fixtures::PdfBuilder;

// What a document gives: each /Annots entry of each page with its
// dictionary spelled out and the objects it refers to, every object, and
// what reading them warned.
struct Reading {
    std::size_t openWarnings = 0;
    std::vector<std::string> annotations;
    std::vector<std::string> objects;
    std::vector<std::string> warnings;
};

std::vector<std::string> TakeWarnings(QPDF& q) {
    std::vector<std::string> out;
    // The detail and place, not the file name: the two readings name the
    // bytes differently.
    for (const QPDFExc& w : q.getWarnings())
        out.push_back(std::to_string(w.getFilePosition()) + ": " + w.getMessageDetail());
    return out;
}

// An annotation listed again is named, not spelled out again.
void ReadAnnotations(QPDF& q, Reading& r) {
    std::set<QPDFObjGen> listed;
    for (QPDFObjectHandle page : q.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            if (annot.isIndirect() && !listed.insert(annot.getObjGen()).second) {
                r.annotations.push_back(annot.getObjGen().unparse(' ') + " again");
                continue;
            }
            try {
                std::string text = annot.getObjGen().unparse(' ') + ": " + annot.unparseResolved();
                if (annot.isDictionary())
                    for (auto [key, value] : annot.ditems())
                        if (value.isIndirect()) text += "\n  " + key + " -> " + value.unparseResolved();
                r.annotations.push_back(text);
            } catch (const std::exception& e) {
                r.annotations.push_back(std::string("thrown: ") + e.what());
            }
        }
    }
    r.objects = fixtures::ListObjects(q, fixtures::Listing::Read);
    r.warnings = TakeWarnings(q);
}

// Opened as PdfDocument::Open opens it: the bytes, then the page tree.
void OpenLikeTheEditor(QPDF& q, const std::string& bytes) {
    q.setSuppressWarnings(true);
    q.processMemoryFile("fixture", bytes.data(), bytes.size());
    q.getAllPages();
}

// The reader the editor uses while an instance lives.
class UsingReader {
public:
    explicit UsingReader(const editor::PdfIo& io) : before_(editor::CurrentPdfIo()) { editor::UsePdfIo(io); }
    UsingReader(const UsingReader&) = delete;
    UsingReader& operator=(const UsingReader&) = delete;
    ~UsingReader() { editor::UsePdfIo(before_); }

private:
    const editor::PdfIo& before_;
};

Reading Read(std::unique_ptr<editor::PdfDocument> doc) {
    Reading r;
    if (!doc) {
        r.annotations.push_back("not opened");
        return r;
    }
    r.openWarnings = doc->WarningCount();
    // Read through qpdf: the editor's records become qpdf's first.
    editor::objects::StopReadingFile(doc.get());
    ReadAnnotations(doc->Qpdf(), r);
    return r;
}

Reading ReadWith(const editor::PdfIo& io, const std::string& bytes) {
    UsingReader using_(io);
    return Read(fixtures::OpenBytes(bytes));
}

Reading ThroughEditor(const std::string& bytes) { return ReadWith(editor::AcceleratedPdfIo(), bytes); }
Reading ThroughQpdf(const std::string& bytes) { return ReadWith(editor::ReferencePdfIo(), bytes); }

// How many annotations our reader takes from the bytes when it is run.
std::size_t ReaderTakes(const std::string& bytes) {
    QPDF q;
    OpenLikeTheEditor(q, bytes);
    return editor::AcceleratedPdfIo().ReadAnnotations(q, bytes);
}

void ExpectSame(const Reading& editor, const Reading& qpdf) {
    EXPECT_EQ(editor.openWarnings, qpdf.openWarnings);
    EXPECT_EQ(editor.annotations, qpdf.annotations);
    EXPECT_EQ(editor.warnings, qpdf.warnings);
    const std::string difference = fixtures::FirstDifference(editor.objects, qpdf.objects);
    EXPECT_TRUE(difference.empty()) << difference;
}

void ExpectSameAsQpdf(const std::string& bytes) { ExpectSame(ThroughEditor(bytes), ThroughQpdf(bytes)); }

// The bytes as qpdf writes them with the writer set up by `setup`.
std::string RewrittenByQpdf(const std::string& bytes, const std::function<void(QPDFWriter&)>& setup) {
    QPDF q;
    q.processMemoryFile("fixture", bytes.data(), bytes.size());
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStaticID(true);
    setup(w);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// Object texts with the numbers, generations and headers a test gives
// (the builder numbers from 1 with generation 0); an empty header is
// "N G obj".
struct RawObject {
    int number;
    int generation;
    std::string text;
    std::string header = {};
};

// The objects as a file section after `prefix`, with a cross-reference
// section of one entry each (and `freed` as free entries of `freedGeneration`)
// and a trailer that names `prev`, the previous section, when there is one.
std::string AppendSection(std::string prefix, const std::vector<RawObject>& objects, std::size_t prev = 0,
                          const std::vector<int>& freed = {}, int freedGeneration = 0) {
    std::map<int, std::string> entries;
    int size = 0;
    char line[32];
    for (const RawObject& o : objects) {
        std::snprintf(line, sizeof line, "%010zu %05d n \n", prefix.size(), o.generation);
        entries[o.number] = line;
        prefix +=
            (o.header.empty() ? std::to_string(o.number) + " " + std::to_string(o.generation) + " obj" : o.header) +
            "\n" + o.text + "\nendobj\n";
        size = std::max(size, o.number + 1);
    }
    for (int n : freed) {
        std::snprintf(line, sizeof line, "%010d %05d f \n", 0, freedGeneration);
        entries[n] = line;
    }
    if (prev == 0) {
        entries[0] = "0000000000 65535 f \n";
        for (int n = 1; n < size; ++n) entries.emplace(n, "0000000000 00000 f \n");
    }
    const std::size_t xref = prefix.size();
    prefix += "xref\n";
    for (const auto& [n, entry] : entries) prefix += std::to_string(n) + " 1\n" + entry;
    prefix += "trailer\n<< /Size 6 /Root 1 0 R" + (prev ? " /Prev " + std::to_string(prev) : std::string()) +
              " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return prefix;
}

// Catalog 1, page tree 2, the annotation as given, object 4 and page 5
// whose /Annots are `annots`.
std::string RawFile(const RawObject& annotation, const RawObject& four, const std::string& annots) {
    return AppendSection("%PDF-1.7\n",
                         {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                          {2, 0, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"},
                          annotation,
                          four,
                          {5, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [" + annots + "] >>"}});
}

// The objects with a cross-reference stream in place of the table.
std::string WithXrefStream(const std::vector<RawObject>& objects) {
    std::string out = "%PDF-1.7\n";
    std::map<int, std::pair<std::size_t, int>> entries;
    for (const RawObject& o : objects) {
        entries[o.number] = {out.size(), o.generation};
        out += std::to_string(o.number) + " " + std::to_string(o.generation) + " obj\n" + o.text + "\nendobj\n";
    }
    const int self = entries.rbegin()->first + 1;
    entries[self] = {out.size(), 0};
    std::string data;
    for (int n = 0; n <= self; ++n) {
        auto it = entries.find(n);
        const std::size_t offset = it == entries.end() ? 0 : it->second.first;
        const int generation = it == entries.end() ? (n == 0 ? 65535 : 0) : it->second.second;
        data += static_cast<char>(it == entries.end() ? 0 : 1);
        for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((offset >> shift) & 0xFF);
        data += static_cast<char>((generation >> 8) & 0xFF);
        data += static_cast<char>(generation & 0xFF);
    }
    const std::size_t xref = out.size();
    out += std::to_string(self) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(self + 1) +
           " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::size_t LastXref(const std::string& bytes) {
    const std::size_t at = bytes.rfind("startxref\n") + 10;
    return std::stoul(bytes.substr(at, bytes.find('\n', at) - at));
}

// Object 3 is the annotation, 4 an object it may refer to, 5 the page.

std::string AnnotationFile(const std::string& annotation) {
    PdfBuilder b;
    const int annot = b.Add(annotation);
    b.Add("<< /Kind /Target >>");
    b.AddPage({annot});
    return b.Bytes();
}

std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += open;
    out += "1";
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}

struct EntriesCase {
    const char* name;
    std::string entries;  // inside << /Type /Annot /Subtype /Text ... >>
    bool read;            // whether our reader takes it rather than qpdf
};

void PrintTo(const EntriesCase& c, std::ostream* out) { *out << c.name; }
std::string PrintCase(const testing::TestParamInfo<EntriesCase>& info) { return info.param.name; }

class PlainReaderEntries : public testing::TestWithParam<EntriesCase> {};

TEST_P(PlainReaderEntries, GivesWhatQpdfReads) {
    const EntriesCase& c = GetParam();
    const std::string bytes = AnnotationFile("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] " + c.entries + " >>");
    EXPECT_EQ(ThroughQpdf(bytes).openWarnings, 0u);
    EXPECT_EQ(ReaderTakes(bytes), c.read ? 1u : 0u);
    ExpectSameAsQpdf(bytes);
}

const EntriesCase kEntries[] = {
    // Integers.
    {"Integers", "/A 1 /B -2 /C 0 /D -0 /E 007 /F 123456789012345", true},
    {"IntegerWithPlus", "/A +3", false},
    {"IntegerOf16Digits", "/A 1234567890123456", false},
    {"IntegerBeforeDelimiters", "/A [1 -2]/B 3/C(x)/D<41>", true},
    // Reals in every spelling; PDF has no exponents.
    {"Reals", "/A 1.5 /B -2.25 /C 0.0 /D -0.50 /E 00.5 /F 3.14159265358979323846264", true},
    {"RealWithoutWhole", "/A .5", false},
    {"RealWithoutFraction", "/A 4.", false},
    {"NegativeRealWithoutWhole", "/A -.25", false},
    {"RealWithPlus", "/A +1.5", false},
    {"Exponent", "/A 1e5", false},
    {"ExponentAfterPoint", "/A 1.5e3", false},
    {"TwoPoints", "/A 1.2.3", false},
    {"SignAlone", "/A -", false},
    {"TwoSigns", "/A --1", false},
    {"SignInside", "/A 1-2", false},
    // Names.
    {"Names", "/A /Name /B /A;B.c_d-e*f\"g' /C/D/E/F", true},
    {"NameWithEscape", "/A /A#42", false},
    {"NameWithEscapedSlash", "/A /x#2Fy", false},
    {"KeyWithEscape", "/A#42 1", false},
    {"EmptyName", "/A /", false},
    {"NameWithHighByte", "/A /caf\xE9", false},
    {"NameWithDel",
     "/A /a\x7F"
     "b",
     false},
    // Literal strings and their escapes.
    {"String", "/Contents (plain text)", true},
    {"EmptyString", "/Contents ()", true},
    {"ControlEscapes", "/Contents (\\n\\r\\t\\b\\f)", true},
    {"ParenthesisAndBackslashEscapes", "/Contents (\\(\\)\\\\)", true},
    {"OctalOfOneTwoThreeDigits", "/Contents (\\0\\00\\000\\1x\\12x\\123x\\1234)", true},
    {"OctalBeyondAByte", "/Contents (\\777\\400)", true},
    {"OctalCutByANonOctalDigit", "/Contents (\\18\\0019)", true},
    {"EscapedNonOctalDigit", "/Contents (\\8\\9)", false},
    {"UnknownEscape", "/Contents (\\q)", false},
    {"BackslashBeforeLf", "/Contents (a\\\nb)", false},
    {"BackslashBeforeCrLf", "/Contents (a\\\r\nb)", false},
    {"BackslashBeforeCr", "/Contents (a\\\rb)", false},
    {"BareCr", "/Contents (a\rb)", false},
    {"CrLf", "/Contents (a\r\nb)", false},
    {"Lf", "/Contents (a\nb)", true},
    {"NestedParentheses", "/Contents (a(b(c))d()e)", true},
    {"EscapedUnbalancedOpen", "/Contents (a\\(b)", true},
    {"EscapedUnbalancedClose", "/Contents (a\\)b)", true},
    {"PercentInString", "/Contents (50% off)", true},
    {"NulAndHighBytes", "/Contents (\0\xFF\xFE)"s, true},
    {"Utf16String", "/Contents (\xFE\xFF\0A\0\\(\\\\)"s, true},
    // Hex strings.
    {"Hex", "/Contents <48656C6c6F>", true},
    {"HexWithBlanks", "/Contents < 48 65\n6c\t6C\r6F\f>", true},
    {"HexWithNul",
     "/Contents <48\0"s
     "65>",
     true},
    {"EmptyHex", "/A <> /B < >", true},
    {"HexOfOddLength", "/Contents <486>", false},
    {"HexWithOddLengthAfterBlanks", "/Contents <48 6 57>", false},
    {"HexWithNonHexDigit", "/Contents <4G>", false},
    // Booleans and null.
    {"Booleans", "/A true /B false /C [true false]/D true/E false", true},
    {"BooleanRunOn", "/A truex", false},
    {"Null", "/A null", false},
    {"NullInArray", "/A [1 null]", false},
    // Nesting.
    {"NestedArraysAndDictionaries", "/A [1 [2 [3 << /B [4] >>]]] /C << /D << /E (z) >> >> /F [] /G << >>", true},
    {"NoBlanksAtAll", "/A[1[2]<</B(c)/D<44>>>/E/F]/G<</H[]>>", true},
    {"NestedThirtyDeep", "/A " + Nested("[", "]", 30), true},
    {"NestedFortyDeep", "/A " + Nested("[", "]", 40), false},
    {"DictionariesFortyDeep", "/A " + Nested("<< /X ", " >>", 40), false},
    // References.
    {"Reference", "/P 4 0 R /Q [4 0 R 4 0 R] /R 4 0 R/S 1", true},
    {"ReferenceWithLineBreaks", "/P 4\n0\r\nR", true},
    {"ReferenceWithLeadingZeros", "/P 04 00 R", true},
    {"ReferenceToPage", "/P 5 0 R", true},
    {"NumbersThatAreNoReference", "/A [1 2 3] /B [4 0] /C 4 /D 0", true},
    {"ReferenceToAbsentObject", "/P 9 0 R", false},
    {"ReferenceOfWrongGeneration", "/P 4 1 R", false},
    {"ReferenceToObjectZero", "/P 0 0 R", false},
    {"ReferenceWithNegativeNumber", "/P -4 0 R", false},
    {"ReferenceWithNegativeGeneration", "/P 4 -0 R", false},
    {"ReferenceRunOn", "/P 4 0R", false},
    {"ReferenceBeyondObjectNumbers", "/P 4294967300 0 R", false},
    // Dictionaries that qpdf reads with its own rules.
    {"RepeatedKey", "/A 1 /A 2", false},
    {"KeyWithoutValue", "/A 1 /B", false},
    {"ValueWithoutKey", "/A 1 2", false},
    {"Comment", "/A 1 % note\n/B 2", false},
    {"CommentAfterValue", "/A (x)%note\n", false},
    {"Braces", "/A {1}", false},
    {"StrayKeyword", "/A foo", false},
    {"PdfWhiteSpace", "\0/A\f1\t/B\r\n2\0/C\0(x)"s, true},
    {"VerticalTab", "/A\v1", false},
};

INSTANTIATE_TEST_SUITE_P(Annotations, PlainReaderEntries, testing::ValuesIn(kEntries), PrintCase);

struct ObjectCase {
    const char* name;
    std::string annotation;  // the whole object text, between "3 0 obj" and "endobj"
    std::string next;        // object 4
};

void PrintTo(const ObjectCase& c, std::ostream* out) { *out << c.name; }
std::string PrintObjectCase(const testing::TestParamInfo<ObjectCase>& info) { return info.param.name; }

class PlainReaderObjects : public testing::TestWithParam<ObjectCase> {};

TEST_P(PlainReaderObjects, GivesWhatQpdfReads) {
    const ObjectCase& c = GetParam();
    PdfBuilder b;
    const int annot = b.Add(c.annotation);
    b.Add(c.next);
    b.AddPage({annot});
    ExpectSameAsQpdf(b.Bytes());
}

// Damaged annotations and objects that are no plain dictionary: qpdf reads
// around them with warnings, and so must a document.
const ObjectCase kObjects[] = {
    {"UnclosedStringRunsIntoTheNextObject", "<< /Type /Annot /Contents (a(b) >>", "<< /T (c) >>"},
    {"UnclosedStringToTheEnd", "<< /Type /Annot /Contents (a(b(c) >>", "<< /T (d) >>"},
    {"UnclosedDictionary", "<< /Type /Annot /Rect [0 0 1 1]", "<< /T (c) >>"},
    {"UnclosedArray", "<< /Type /Annot /Rect [0 0 1 1 >>", "<< /T (c) >>"},
    {"UnclosedHex", "<< /Type /Annot /Contents <4142 >>", "<< /T (c) >>"},
    {"TextBeforeEndobj", "<< /Type /Annot >> 12 (x)", "<< /T (c) >>"},
    {"SecondDictionary", "<< /Type /Annot >> << /T (c) >>", "<< /T (c) >>"},
    {"Array", "[/Annot 1 2]", "<< /T (c) >>"},
    {"String", "(an annotation)", "<< /T (c) >>"},
    {"Empty", "", "<< /T (c) >>"},
    {"Stream", "<< /Type /Annot /Subtype /Text /Length 4 >>\nstream\ndata\nendstream", "<< /T (c) >>"},
    {"StreamWithWrongLength", "<< /Type /Annot /Length 40 >>\nstream\ndata\nendstream", "<< /T (c) >>"},
    {"AppearanceStream", "<< /Type /Annot /AP << /N 4 0 R >> >>", "<< /Length 4 >>\nstream\ndata\nendstream"},
};

INSTANTIATE_TEST_SUITE_P(Damaged, PlainReaderObjects, testing::ValuesIn(kObjects), PrintObjectCase);

struct RawCase {
    const char* name;
    std::string bytes;
    std::size_t read;  // annotations our reader takes
};

void PrintTo(const RawCase& c, std::ostream* out) { *out << c.name; }
std::string PrintRawCase(const testing::TestParamInfo<RawCase>& info) { return info.param.name; }

class PlainReaderFiles : public testing::TestWithParam<RawCase> {};

TEST_P(PlainReaderFiles, GivesWhatQpdfReads) {
    const RawCase& c = GetParam();
    EXPECT_EQ(ThroughQpdf(c.bytes).openWarnings, 0u);
    EXPECT_EQ(ReaderTakes(c.bytes), c.read);
    ExpectSameAsQpdf(c.bytes);
}

const std::string kAnnot = "<< /Type /Annot /Subtype /Text /Contents (first) /P 4 0 R >>";
const std::string kFirst = RawFile({3, 0, kAnnot}, {4, 0, "<< /K 1 >>"}, "3 0 R");

// Generations, object headers, and files updated at their end.
const RawCase kFiles[] = {
    {"AnnotationOfGenerationSeven", RawFile({3, 7, kAnnot}, {4, 0, "<< /K 1 >>"}, "3 7 R"), 1},
    {"AnnotationListedWithAnotherGeneration", RawFile({3, 7, kAnnot}, {4, 0, "<< /K 1 >>"}, "3 0 R"), 0},
    {"AnnotationOfTheLastGeneration", RawFile({3, 65535, kAnnot}, {4, 0, "<< /K 1 >>"}, "3 65535 R"), 1},
    {"ReferenceOfGenerationTwo", RawFile({3, 0, "<< /Type /Annot /P 4 2 R >>"}, {4, 2, "<< /K 1 >>"}, "3 0 R"), 1},
    {"ReferenceOfAnOldGeneration", RawFile({3, 0, "<< /Type /Annot /P 4 0 R >>"}, {4, 2, "<< /K 1 >>"}, "3 0 R"), 0},
    {"ReferenceOfTheLastGeneration",
     RawFile({3, 0, "<< /Type /Annot /P 4 65535 R >>"}, {4, 65535, "<< /K 1 >>"}, "3 0 R"), 1},
    {"ReferenceOfAGenerationBeyondTheLast",
     RawFile({3, 0, "<< /Type /Annot /P 4 70000 R >>"}, {4, 70000, "<< /K 1 >>"}, "3 0 R"), 1},
    {"HeaderWithLeadingZero", RawFile({3, 0, kAnnot, "03 0 obj"}, {4, 0, "<< /K 1 >>"}, "3 0 R"), 1},
    {"HeaderWithTabs", RawFile({3, 0, kAnnot, "3\t0\tobj"}, {4, 0, "<< /K 1 >>"}, "3 0 R"), 1},
    {"HeaderRunOn", RawFile({3, 0, kAnnot, "3 0obj"}, {4, 0, "<< /K 1 >>"}, "3 0 R"), 0},
    {"HeaderOfAnotherObject", RawFile({3, 0, kAnnot, "4 0 obj"}, {4, 0, "<< /K 1 >>"}, "3 0 R"), 0},
    {"CrossReferenceStream",
     WithXrefStream({{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                     {2, 0, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"},
                     {3, 3, "<< /Type /Annot /Contents (streamed) /P 4 2 R >>"},
                     {4, 2, "<< /K 1 >>"},
                     {5, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [3 3 R] >>"}}),
     1},
    {"UpdatedAnnotation",
     AppendSection(kFirst, {{3, 0, "<< /Type /Annot /Subtype /Text /Contents (second) >>"}}, LastXref(kFirst)), 1},
    {"UpdatedReferenceTarget", AppendSection(kFirst, {{4, 0, "<< /K 2 >>"}}, LastXref(kFirst)), 1},
    {"ReferenceTargetFreed", AppendSection(kFirst, {}, LastXref(kFirst), {4}, 1), 0},
    {"AnnotationFreed", AppendSection(kFirst, {}, LastXref(kFirst), {3}, 1), 0},
    {"ReferenceTargetOfANewGeneration",
     AppendSection(kFirst, {{3, 0, "<< /Type /Annot /P 4 1 R >>"}, {4, 1, "<< /K 3 >>"}}, LastXref(kFirst)), 1},
};

INSTANTIATE_TEST_SUITE_P(Headers, PlainReaderFiles, testing::ValuesIn(kFiles), PrintRawCase);

// Damage outside the annotation's text: its header or its place.
TEST(PlainReader, MisplacedObjectsGiveWhatQpdfReads) {
    const std::string bytes = AnnotationFile("<< /Type /Annot /Contents (x) /P 4 0 R >>");
    const std::string header = "\n3 0 obj\n";
    const std::size_t at = bytes.find(header);
    ASSERT_NE(at, std::string::npos);

    std::string otherNumber = bytes;
    otherNumber[at + 1] = '9';
    std::string otherGeneration = bytes;
    otherGeneration[at + 3] = '1';
    // The cross-reference entry of object 3 points into its header.
    std::string shifted = bytes;
    const std::size_t xref = shifted.rfind("\nxref\n") + 6;
    const std::size_t entry = shifted.find('\n', xref) + 1 + 20 * 3;
    const std::string offset = std::to_string(at + 3);
    shifted.replace(entry + 10 - offset.size(), offset.size(), offset);
    // ... and into the object before it.
    std::string early = bytes;
    const std::string earlier = std::to_string(at - 8);
    early.replace(entry + 10 - earlier.size(), earlier.size(), earlier);

    for (const auto& [name, damaged] :
         {std::pair{"number", otherNumber}, {"generation", otherGeneration}, {"shifted", shifted}, {"early", early}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReaderTakes(damaged), 0u);
        ExpectSameAsQpdf(damaged);
    }
}

// Bytes before the header: qpdf counts the cross-reference table's
// offsets from the header, so each offset read from the start of the file
// lands early, here on an object text of the right number inside object 3.
TEST(PlainReader, BytesBeforeTheHeaderAreLeftToQpdf) {
    const std::string decoy = "4 0 obj\n<< /Type /Annot /Contents (decoy) >>";
    PdfBuilder b;
    b.Add("(before) " + decoy);
    const int annot = b.Add("<< /Type /Annot /Subtype /Text /Contents (real) >>");
    b.AddPage({annot});
    const std::string bytes = std::string((decoy + "\nendobj\n").size(), ' ') + b.Bytes();
    EXPECT_EQ(ReaderTakes(bytes), 0u);
    const Reading editor = ThroughEditor(bytes);
    EXPECT_EQ(editor.openWarnings, 0u);
    ASSERT_EQ(editor.annotations.size(), 1u);
    EXPECT_NE(editor.annotations[0].find("/Contents (real)"), std::string::npos) << editor.annotations[0];
    ExpectSameAsQpdf(bytes);
}

// Several pages, an annotation listed twice and on two pages, an indirect
// /Annots array and a direct annotation: each read once, all as qpdf reads them.
TEST(PlainReader, AnnotationsOfEveryPage) {
    PdfBuilder b;
    const int shared = b.Add("<< /Type /Annot /Subtype /Square /Rect [1 2 3 4] /Contents (shared) >>");
    const int reply = b.Add("<< /Type /Annot /Subtype /Text /IRT " + PdfBuilder::Ref(shared) + " /T (Ann) >>");
    const int popup = b.Add("<< /Type /Annot /Subtype /Popup /Parent " + PdfBuilder::Ref(shared) + " >>");
    const int list = b.Add("[" + PdfBuilder::Ref(popup) + " << /Type /Annot /Subtype /Text /Contents (direct) >> ]");
    b.AddPage({shared, reply, shared});
    b.AddPage({}, "/Annots " + PdfBuilder::Ref(list));
    b.AddPage({reply});
    const std::string bytes = b.Bytes();
    EXPECT_EQ(ReaderTakes(bytes), 3u);
    const Reading editor = ThroughEditor(bytes);
    EXPECT_EQ(editor.annotations.size(), 6u);
    EXPECT_EQ(editor.annotations, ThroughQpdf(bytes).annotations);
}

// The layout qpdf writes (indented, one entry a line) is read by our
// reader; objects in object streams are left to qpdf.
TEST(PlainReader, FilesWrittenByQpdf) {
    const std::string original = AnnotationFile(
        "<< /Type /Annot /Subtype /FreeText /Rect [0 0 20.5 20] /Contents (caf\xE9 \\(1\\)) /C [1 0 0.5]"
        " /T <FEFF0041> /P 5 0 R /F 4 /MK << /BG [0.75] >> >>");
    const std::string plain = RewrittenByQpdf(original, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_disable); });
    EXPECT_EQ(ReaderTakes(plain), 1u);
    ExpectSameAsQpdf(plain);

    const std::string linearized = RewrittenByQpdf(original, [](QPDFWriter& w) {
        w.setObjectStreamMode(qpdf_o_disable);
        w.setLinearization(true);
    });
    EXPECT_EQ(ReaderTakes(linearized), 1u);
    ExpectSameAsQpdf(linearized);

    const std::string streams =
        RewrittenByQpdf(original, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); });
    ASSERT_NE(streams.find("/ObjStm"), std::string::npos);
    EXPECT_EQ(ReaderTakes(streams), 0u);
    ExpectSameAsQpdf(streams);
}

// Object streams are read whole by the reader, before qpdf resolves
// anything, or left to qpdf whole when one of their objects is not plain.
TEST(PlainReader, ObjectStreamsAreReadWholeOrLeftToQpdf) {
    const auto streamsTaken = [](const std::string& bytes) {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("fixture", bytes.data(), bytes.size());
        return editor::AcceleratedPdfIo().ReadObjectStreams(q, nullptr);
    };
    const auto inStreams = [](const std::string& bytes) {
        return RewrittenByQpdf(bytes, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); });
    };
    PdfBuilder b;
    const int square = b.Add(
        "<< /Type /Annot /Subtype /Square /Rect [1 2.5 -3 4] /Contents (a \\(b\\) \\134) "
        "/C [1 0 0.5] /T <FEFF0041> /F 4 /Border [0 0 1] /Open false >>");
    const int reply = b.Add("<< /Type /Annot /Subtype /Text /IRT " + PdfBuilder::Ref(square) +
                            " /Contents (re: \\n line) /RT /R /NM (x-1) >>");
    b.AddPage({square, reply});
    b.AddPage({reply});
    const std::string plain = inStreams(b.Bytes());
    ASSERT_NE(plain.find("/ObjStm"), std::string::npos);
    EXPECT_GE(streamsTaken(plain), 6u) << "catalog, page tree, pages and annotations";
    ExpectSameAsQpdf(plain);

    // A null (or a name with an escape) is qpdf's, and so is its stream.
    PdfBuilder odd;
    const int nulls = odd.Add("<< /Type /Annot /Subtype /Text /Contents (odd) /Popup null /A#20B 1 >>");
    odd.AddPage({nulls});
    const std::string mixed = inStreams(odd.Bytes());
    ASSERT_NE(mixed.find("/ObjStm"), std::string::npos);
    EXPECT_EQ(streamsTaken(mixed), 0u);
    ExpectSameAsQpdf(mixed);

    // A stream whose data is damaged is qpdf's to read (and warn about);
    // the others are still read. qpdf puts a hundred objects in a stream:
    // the last of three holds annotations only.
    PdfBuilder many;
    std::vector<int> annots;
    for (int i = 0; i < 250; ++i)
        annots.push_back(many.Add("<< /Type /Annot /Subtype /Text /Contents (n" + std::to_string(i) + ") >>"));
    many.AddPage(annots);
    std::string damaged = inStreams(many.Bytes());
    const std::size_t last = damaged.rfind("/ObjStm");
    ASSERT_NE(last, damaged.find("/ObjStm"));
    const std::size_t data = damaged.find("stream\n", last) + 7;
    for (std::size_t k = 10; k < 14; ++k) damaged[data + k] = static_cast<char>(damaged[data + k] ^ 0x5A);
    const std::size_t taken = streamsTaken(damaged);
    EXPECT_GT(taken, 100u);
    EXPECT_LT(taken, 250u);
    ExpectSameAsQpdf(damaged);

    // What qpdf says of a stream object itself (here a wrong length it
    // reads around) it says once, whoever asks first: nothing is lost.
    std::string misread = inStreams(many.Bytes());
    const std::size_t length = misread.find("/Length ", misread.rfind("/ObjStm") - 40);
    ASSERT_NE(length, std::string::npos);
    misread.replace(length, 8, "/Length 1");
    const Reading editor = ThroughEditor(misread);
    const Reading qpdf = ThroughQpdf(misread);
    EXPECT_EQ(editor.annotations, qpdf.annotations);
    EXPECT_GT(qpdf.openWarnings + qpdf.warnings.size(), 0u);
    EXPECT_EQ(editor.openWarnings + editor.warnings.size(), qpdf.openWarnings + qpdf.warnings.size());

    // So is what it says of a stream that is no object stream by its type.
    std::string mistyped = inStreams(many.Bytes());
    mistyped.replace(mistyped.rfind("/ObjStm"), 7, "/ObjStX");
    const Reading editorMistyped = ThroughEditor(mistyped);
    const Reading qpdfMistyped = ThroughQpdf(mistyped);
    EXPECT_EQ(editorMistyped.annotations, qpdfMistyped.annotations);
    EXPECT_GT(qpdfMistyped.openWarnings + qpdfMistyped.warnings.size(), 0u);
    EXPECT_EQ(editorMistyped.openWarnings + editorMistyped.warnings.size(),
              qpdfMistyped.openWarnings + qpdfMistyped.warnings.size());
}

// The strings of an encrypted file are encrypted in its bytes: the reader
// would read them (it cannot tell), so opening leaves them to qpdf.
TEST(PlainReader, EncryptedFileIsLeftToQpdf) {
    const std::string encrypted = RewrittenByQpdf(
        AnnotationFile("<< /Type /Annot /Subtype /Text /Contents (secret) /T (Ann) >>"), [](QPDFWriter& w) {
            w.setObjectStreamMode(qpdf_o_disable);
            w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
        });
    EXPECT_EQ(ReaderTakes(encrypted), 1u);
    const Reading editor = ThroughEditor(encrypted);
    ASSERT_EQ(editor.annotations.size(), 1u);
    EXPECT_NE(editor.annotations[0].find("/Contents (secret)"), std::string::npos) << editor.annotations[0];
    ExpectSameAsQpdf(encrypted);
}

// A file qpdf opens with warnings (here its cross-reference table is
// gone and qpdf rebuilds it) is left to qpdf.
TEST(PlainReader, FileThatOpensWithWarningsIsLeftToQpdf) {
    std::string bytes = AnnotationFile("<< /Type /Annot /Subtype /Text /Contents (kept) /P 4 0 R >>");
    const std::size_t startxref = bytes.rfind("startxref\n") + 10;
    bytes.replace(startxref, bytes.find('\n', startxref) - startxref, "12");
    const Reading editor = ThroughEditor(bytes);
    EXPECT_GT(editor.openWarnings, 0u);
    ASSERT_EQ(editor.annotations.size(), 1u);
    EXPECT_NE(editor.annotations[0].find("/Contents (kept)"), std::string::npos) << editor.annotations[0];
    ExpectSameAsQpdf(bytes);
}

// Real files, the sample and the inputs made to be hostile (the hostile
// table's maker writes them), read both ways.
namespace fs = std::filesystem;

std::vector<fs::path> PdfFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The accelerated reader, counting what it reads ahead of qpdf.
class Counting final : public editor::PdfIo {
public:
    std::string_view Name() const override { return "counting"; }
    std::size_t ReadObjectStreams(QPDF& qpdf, editor::MemberRecords* records) const override {
        return Count(editor::AcceleratedPdfIo().ReadObjectStreams(qpdf, records));
    }
    std::size_t ReadAnnotations(QPDF& qpdf, std::string_view bytes) const override {
        return Count(editor::AcceleratedPdfIo().ReadAnnotations(qpdf, bytes));
    }
    std::unique_ptr<editor::PlainStreams> StreamReader(QPDF& qpdf, std::string_view bytes) const override {
        return editor::AcceleratedPdfIo().StreamReader(qpdf, bytes);
    }
    void Write(editor::PdfDocument& doc, Pipeline& out) const override { editor::AcceleratedPdfIo().Write(doc, out); }

    mutable std::size_t taken = 0;

private:
    std::size_t Count(std::size_t read) const {
        taken += read;
        return read;
    }
};

// Gives how many objects the accelerated reader read ahead of qpdf.
std::size_t ExpectReadAlike(const std::vector<fs::path>& files) {
    EXPECT_FALSE(files.empty());
    std::size_t taken = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto read = [&file](const editor::PdfIo& io) {
            UsingReader using_(io);
            return Read(editor::PdfDocument::Open(file).document);
        };
        Counting accelerated;
        ExpectSame(read(accelerated), read(editor::ReferencePdfIo()));
        taken += accelerated.taken;
    }
    return taken;
}

TEST(ReadBothWays, CorpusFiles) {
    const fs::path corpus = ANNOTIX_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus of real files at " << corpus;
    EXPECT_GT(ExpectReadAlike(PdfFilesIn(corpus)), 100u) << "the accelerated reader read hardly anything";
}

TEST(ReadBothWays, Samples) { EXPECT_GT(ExpectReadAlike(PdfFilesIn(fs::path(ANNOTIX_SOURCE_DIR) / "samples")), 0u); }

TEST(ReadBothWays, HostileInputs) {
    std::string folder = (fs::temp_directory_path() / "annotix-read-hostile-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    struct Removed {
        ~Removed() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        fs::path folder;
    } removed{folder};
    const std::string hostile = std::string(ANNOTIX_SOURCE_DIR) + "/tests/hostile/";
    // Of the inputs that cost time and memory, those of many objects: the
    // others inflate stream data, which neither way reads on opening.
    const std::string made = "python3 '" + hostile + "make_hostile.py' --seeds '" + folder + "' && python3 '" +
                             hostile + "make_hostile.py' '" + folder +
                             "' comments-8000-one-page reply-chain-4000 replies-20000 annot-listed-20000 comment-400k";
    EXPECT_EQ(std::system(made.c_str()), 0);
    EXPECT_GT(ExpectReadAlike(PdfFilesIn(folder)), 0u);
}

// The accelerators are reached through the boundary alone.
TEST(ReadBothWays, OnlyTheBoundaryIncludesTheAccelerators) {
    const fs::path root = ANNOTIX_SOURCE_DIR;
    const std::set<std::string> allowed = {"editor/pdf/pdf_io.cpp", "editor/pdf/plain_reader.cpp",
                                           "editor/pdf/pdf_writer.cpp"};
    std::vector<std::string> including;
    for (const char* folder : {"sdk", "module", "platform", "editor", "tests", "bench"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".inc")) continue;
            const std::string name = fs::relative(entry.path(), root).string();
            if (allowed.count(name) != 0) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                if (line.rfind("#include", 0) == 0 && (line.find("plain_reader.h") != std::string::npos ||
                                                       line.find("pdf_writer.h") != std::string::npos))
                    including.push_back(name + ": " + line);
        }
    }
    EXPECT_EQ(including, std::vector<std::string>());
}

}  // namespace
}  // namespace editor_test
