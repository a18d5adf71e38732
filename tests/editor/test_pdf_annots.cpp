// Annotation lists, replies and default appearance colours.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/appearances.h"
#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_io.h"
#include "pdf/pdf_saver.h"
#include "pdf_test.h"

namespace editor_test {
namespace {

using fixtures::PdfBuilder;

// Checks how annotations are listed, linked as replies and read, using HOST calls on documents
// built in memory. The base fixture gathers a page's handles into vectors; the derived one builds
// a file of object streams, opens it under a chosen PdfIo and turns its annotations into
// comparable lines. Stream tests compare the accelerated and reference readings and use Compact to
// see which objects are still records. Some then change a dictionary and expect its handles to
// stay the same while qpdf takes over the content. The current PdfIo is shared state, which
// OpenWith swaps for the opening and then restores.
class AnnotsTest : public PdfTest {
protected:
    // The page's annotations; the list and page object are freed.
    std::vector<Annot> Annots(PDDoc doc, int pageIndex) const {
        PageObj po = HOST(PageObjNew)();
        HOST(PageObjLoad)(po, doc, HOST(PDDocGetPage)(doc, pageIndex), 0);
        AnnotList list = HOST(AnnotListNew)(po);
        std::vector<Annot> out;
        // Null handles are kept, so a position in the vector is the position in /Annots; the tests
        // index by it.
        for (int32_t i = 0; i < HOST(AnnotListCount)(list); ++i) out.push_back(HOST(AnnotListGet)(list, i));
        // The list goes before the page object it was made from. The Annot handles outlive both,
        // which callers depend on.
        HOST(AnnotListDestroy)(list);
        HOST(PageObjDestroy)(po);
        return out;
    }
    std::vector<Annot> Replies(Annot a) const {
        std::vector<Annot> out;
        for (int32_t i = 0; i < HOST(AnnotCountReplies)(a); ++i) out.push_back(HOST(AnnotGetReply)(a, i));
        return out;
    }
};

// The fixed /Rect is what lets such an annotation become a record, and its right edge is the
// 10.000000 that Read prints.
std::string AnnotText(const std::string& entries) { return "<< /Type /Annot /Rect [0 0 10 10] " + entries + " >>"; }

TEST_F(AnnotsTest, RepliesAreTheSamePagesAnswersInAnnotsOrder) {
    PdfBuilder b;
    // The number is needed in the replies' /IRT before the parent's own text is set.
    const int parent = b.Reserve();
    const std::string irt = " /IRT " + PdfBuilder::Ref(parent);
    const int second = b.Add(AnnotText("/Subtype /Text" + irt));
    // Reserved early because nested must name it before its text exists.
    const int first = b.Reserve();
    const int nested = b.Add(AnnotText("/Subtype /Text /IRT " + PdfBuilder::Ref(first)));
    b.Set(first, AnnotText("/Subtype /Text" + irt));
    const int self = b.Reserve();
    b.Set(self, AnnotText("/Subtype /Text /IRT " + PdfBuilder::Ref(self)));
    b.Set(parent, AnnotText("/Subtype /Square"));
    const int elsewhere = b.Add(AnnotText("/Subtype /Text" + irt));
    const int notADict = b.Add("12");
    // Positions on this page: 0 second, 1 parent, 2 first, 3 the number 12, 4 nested, 5 self. One
    // reply stands before its parent, so a lookup that scanned onwards from the parent would miss
    // it.
    b.AddPage({second, parent, first, notADict, nested, self});
    b.AddPage({elsewhere});
    PDDoc doc = Open(b);

    const std::vector<Annot> annots = Annots(doc, 0);
    ASSERT_EQ(annots.size(), 6u) << "an entry that is no dictionary still counts";
    EXPECT_EQ(annots[3], nullptr);
    const Annot p = annots[1];
    // nested, at position 4, is missing here because it answers first, not the parent: replies are
    // direct answers, not whole threads.
    EXPECT_EQ(Replies(p), (std::vector<Annot>{annots[0], annots[2]})) << "the other page's reply is not one";
    EXPECT_EQ(Replies(annots[2]), (std::vector<Annot>{annots[4]})) << "a reply to a reply";
    EXPECT_TRUE(Replies(annots[5]).empty()) << "never its own reply";
    // Two replies make 0 and 1 the valid indexes; one past the end and a negative index both give
    // null.
    EXPECT_EQ(HOST(AnnotGetReply)(p, 2), nullptr);
    EXPECT_EQ(HOST(AnnotGetReply)(p, -1), nullptr);
    EXPECT_EQ(HOST(AnnotCountReplies)(nullptr), 0);

    // Appending an annotation to /Annots is seen by the next question.
    PDObj extra = HOST(DictNew)();
    HOST(DictSetName)(extra, "Subtype", "Text");
    HOST(DictSetReference)(extra, "IRT", doc, static_cast<uint32_t>(parent));
    HOST(PDDocAddIndirectObject)(doc, extra);
    HOST(ArrayAdd)(HOST(DictGetArray)(HOST(PDDocGetPage)(doc, 0), "Annots"), extra);
    // The count grows from 2 to 3, so the appended annotation is the reply at index 2. The
    // assertion stops the test before that index is used.
    ASSERT_EQ(HOST(AnnotCountReplies)(p), 3);
    EXPECT_EQ(HOST(AnnotGetDict)(HOST(AnnotGetReply)(p, 2)), extra);
    EXPECT_EQ(Annots(doc, 0)[1], p) << "handles survive the rebuild";
}

// The bytes with every object qpdf can put in an object stream there.
std::string InObjectStreams(const std::string& bytes) {
    // qpdf reads straight from the caller's buffer, so `bytes` must stay alive until the write is
    // done.
    QPDF q;
    q.processMemoryFile("fixture", bytes.data(), bytes.size());
    QPDFWriter w(q);
    w.setOutputMemory();
    // A fixed /ID makes the same input give the same bytes; otherwise two calls with one fixture
    // would differ.
    w.setStaticID(true);
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    // The size is passed along because compressed data may hold zero bytes, which would end a
    // plain C string early.
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// Adds a fixture file whose links run both ways, an opener for either reader, and a text form of
// the result. Equal text from both readers means that they agree on numbers, subtypes, right
// edges, replies, popups and colour lengths; other keys are not compared by it.
class StreamAnnotsTest : public AnnotsTest {
protected:
    // A markup with a popup, a reply to it and a note, all in object
    // streams (`extra`: one more annotation on the page).
    std::string File(const std::string& extra = {}) {
        PdfBuilder b;
        // A stream object cannot itself lie in an object stream, so the appearance stays a plain
        // object of the file while the dictionaries around it move.
        const int appearance = b.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 20 10] >>", "0 0 20 10 re f");
        // Square and popup name each other through /Popup and /Parent, so one of the numbers must
        // exist before its text.
        square = b.Reserve();
        popup = b.Add(AnnotText("/Subtype /Popup /Parent " + PdfBuilder::Ref(square)));
        b.Set(square, AnnotText("/Subtype /Square /Contents (box) /T (Ann) /C [1 0 0] /AP << /N " +
                                PdfBuilder::Ref(appearance) + " >> /Popup " + PdfBuilder::Ref(popup)));
        reply = b.Add(AnnotText("/Subtype /Text /Contents (answer) /IRT " + PdfBuilder::Ref(square)));
        std::vector<int> annots{square, popup, reply};
        // The extra annotation goes last, leaving square, popup and reply at positions 0, 1 and 2.
        if (!extra.empty()) annots.push_back(b.Add(extra));
        b.AddPage(annots);
        return InObjectStreams(b.Bytes());
    }
    PDDoc OpenWith(const editor::PdfIo& io, const std::string& bytes) {
        // The previous reader is remembered and made current again once the document is open, so
        // later steps such as SavePdf run with that one current, not with `io`.
        const editor::PdfIo& before = editor::CurrentPdfIo();
        editor::UsePdfIo(io);
        PDDoc doc = Keep(fixtures::OpenBytes(bytes));
        editor::UsePdfIo(before);
        return doc;
    }
    // What the annotations of the first page give through their handles.
    std::vector<std::string> Read(PDDoc doc) const {
        // If square were 4, popup 5 and reply 6, the first line would read "4 Square 10.000000
        // replies 1 6 popup 5 back C 3".
        std::vector<std::string> out;
        const std::vector<Annot> annots = Annots(doc, 0);
        for (Annot a : annots) {
            PDObj dict = HOST(AnnotGetDict)(a);
            BStr subtype = nullptr;
            HOST(AnnotGetSubtype)(a, &subtype);
            FloatRect rect{};
            HOST(DictGetRect)(&rect, dict, "Rect");
            std::string line = std::to_string(HOST(ObjGetObjNum)(dict)) + " " + TakeText(subtype) + " " +
                               std::to_string(rect.right) + " replies " + std::to_string(Replies(a).size());
            for (Annot r : Replies(a)) line += " " + std::to_string(HOST(ObjGetObjNum)(HOST(AnnotGetDict)(r)));
            PDObj popup = HOST(DictGetDict)(dict, "Popup");
            // "back" needs the popup's /Parent to give the very same handle as this dictionary; a
            // second handle for the same object would print "elsewhere".
            if (popup != nullptr)
                line += " popup " + std::to_string(HOST(ObjGetObjNum)(popup)) +
                        (HOST(DictGetDict)(popup, "Parent") == dict ? " back" : " elsewhere");
            line += " C " + std::to_string(HOST(ArrayGetCount)(HOST(DictGetArray)(dict, "C")));
            out.push_back(line);
        }
        return out;
    }
    // True while the editor holds the object as its own record, false once its content is a qpdf
    // object.
    bool Compact(PDObj object) const { return editor::objects::Live(object)->Compact(); }

    // Builder numbers, zero until File has run. Tests use them to find objects in the file qpdf
    // rewrote, so reordering what File adds can break the match.
    int square = 0, popup = 0, reply = 0;
};

TEST_F(StreamAnnotsTest, AnnotationsOfObjectStreamsAreRecordsThatReadAsQpdfReadsThem) {
    const std::string bytes = File();
    // Without an object stream in the bytes the test would no longer exercise what it is for, so
    // it stops here.
    ASSERT_NE(bytes.find("/ObjStm"), std::string::npos);
    PDDoc ours = OpenWith(editor::AcceleratedPdfIo(), bytes);
    PDDoc qpdfs = OpenWith(editor::ReferencePdfIo(), bytes);
    const std::vector<std::string> read = Read(ours);
    EXPECT_EQ(read, Read(qpdfs));
    ASSERT_EQ(read.size(), 3u);
    // The one reply is the /Text annotation. The popup points at the square by /Parent, not /IRT,
    // and so does not count.
    EXPECT_EQ(read[0], std::to_string(square) + " Square 10.000000 replies 1 " + std::to_string(reply) + " popup " +
                           std::to_string(popup) + " back C 3");
    for (Annot a : Annots(ours, 0)) EXPECT_TRUE(Compact(HOST(AnnotGetDict)(a)));
    // The reference reader makes no records, which shows that Compact tells the two ways apart.
    for (Annot a : Annots(qpdfs, 0)) EXPECT_FALSE(Compact(HOST(AnnotGetDict)(a)));
    // The appearance is the plain stream's record, through the record.
    PDObj n = HOST(DictGetElement)(HOST(DictGetDict)(HOST(AnnotGetDict)(Annots(ours, 0)[0]), "AP"), "N");
    // Following /N from the record and making a new reference by number must end at one handle,
    // not two copies of the stream.
    EXPECT_EQ(HOST(ObjGetDirect)(n), HOST(ObjGetDirect)(HOST(RefNew)(ours, HOST(ObjGetObjNum)(n))));
}

TEST_F(StreamAnnotsTest, ARecordBecomesQpdfsBeforeItChangesWithItsHandles) {
    PDDoc doc = OpenWith(editor::AcceleratedPdfIo(), File());
    editor::PdfDocument& d = *documents_.back();
    const std::vector<Annot> annots = Annots(doc, 0);
    PDObj dict = HOST(AnnotGetDict)(annots[0]);
    PDObj colour = HOST(DictGetArray)(dict, "C");
    PDObj popupDict = HOST(DictGetDict)(dict, "Popup");
    ASSERT_TRUE(Compact(dict));
    // Until the record is handed over, asking qpdf for this number does not give the annotation,
    // so code must not read it there directly.
    EXPECT_EQ(d.Qpdf().getObject(square, 0).isDictionary(), false) << "qpdf holds a stand-in";

    // Any key would do: the write itself is what moves the record's content to qpdf.
    HOST(DictSetName)(dict, "Name", "Changed");
    EXPECT_FALSE(Compact(dict));
    EXPECT_FALSE(Compact(popupDict)) << "what it names through qpdf is no stand-in";
    EXPECT_EQ(HOST(DictGetDict)(dict, "Popup"), popupDict);
    EXPECT_EQ(Annots(doc, 0), annots) << "handles keep their identity";
    EXPECT_EQ(HOST(AnnotGetDict)(annots[0]), dict);
    // The array handle was taken before the change and must still be the one the dictionary gives;
    // callers may hold nested handles across a write.
    EXPECT_EQ(HOST(DictGetArray)(dict, "C"), colour);
    EXPECT_EQ(HOST(ArrayGetCount)(colour), 3);
    EXPECT_EQ(HOST(DictGetDict)(popupDict, "Parent"), dict);
    EXPECT_EQ(Replies(annots[0]), (std::vector<Annot>{annots[2]}));
    // Fetched anew after the change, because the object qpdf gave for this number earlier was not
    // the dictionary.
    QPDFObjectHandle q = d.Qpdf().getObject(square, 0);
    EXPECT_EQ(q.getKey("/Name").getName(), "/Changed") << "the change is qpdf's, which writes the source";
    EXPECT_EQ(q.getKey("/Popup").getObjectID(), popup);
    EXPECT_EQ(q.getKey("/Contents").getStringValue(), "box");

    // Before the source is written, every record is qpdf's.
    editor::objects::StopReadingFile(&d);
    EXPECT_FALSE(Compact(popupDict));
    EXPECT_EQ(d.Qpdf().getObject(popup, 0).getKey("/Parent").getObjectID(), square);
    // The added /Name is not part of Read's lines, so the changed document still equals a fresh
    // reference reading of the same fixture.
    EXPECT_EQ(Read(doc), Read(OpenWith(editor::ReferencePdfIo(), File())));
}

// Numbers and names read out of a source's records: one handle per value,
// a clone is the value itself, and what is stored elsewhere is the value,
// which outlives the source.
TEST_F(StreamAnnotsTest, ScalarsOfRecordsAreValuesStoredByValue) {
    PDDoc doc = OpenWith(editor::AcceleratedPdfIo(), File());
    const std::vector<Annot> annots = Annots(doc, 0);
    // These handles hide the fixture's number fields of the same names for the rest of the test.
    PDObj square = HOST(AnnotGetDict)(annots[0]);
    PDObj popup = HOST(AnnotGetDict)(annots[1]);
    PDObj type = HOST(DictGetElement)(square, "Type");
    EXPECT_EQ(HOST(DictGetElement)(popup, "Type"), type) << "one handle for /Annot";
    EXPECT_EQ(HOST(DictGetElement)(square, "Type"), type);
    PDObj red = HOST(ArrayGetElement)(HOST(DictGetArray)(square, "C"), 0);
    PDObj contents = HOST(DictGetElement)(square, "Contents");
    // The second argument is 1 here and 0 on the next line; for such values both give back the
    // same handle.
    EXPECT_EQ(HOST(ObjClone)(type, 1), type);
    EXPECT_EQ(HOST(ObjClone)(contents, 0), contents);

    PDDoc made = HOST(PDDocNew)();
    PDObj copy = HOST(DictNew)();
    HOST(DictSetAt)(copy, "Type", HOST(ObjClone)(type, 1), made);
    HOST(DictSetAt)(copy, "Contents", HOST(ObjClone)(contents, 1), made);
    PDObj colour = HOST(ArrayNew)();
    HOST(ArrayAdd)(colour, HOST(ObjClone)(red, 1));
    HOST(DictSetAt)(copy, "C", colour, made);
    HOST(PDDocAddIndirectObject)(made, copy);
    // Closing the source before the copy is read is the point of the test: a value that still
    // leaned on the source would fail below.
    Close(doc);
    EXPECT_EQ(Name(copy, "Type"), "Annot");
    EXPECT_EQ(Text(copy, "Contents"), u"box");
    EXPECT_EQ(HOST(ArrayGetNumber)(HOST(DictGetArray)(copy, "C"), 0), 1.0f);
    // This document did not go through Keep, so it is closed by hand, after the last look at the
    // dictionary added to it.
    HOST(PDDocClose)(made);
}

// A source saved after a change to one of its annotations: the same
// bytes whichever way it was read.
TEST_F(StreamAnnotsTest, ASourceSavedWithItsRecordsIsWhatQpdfWrites) {
    const std::string bytes = File();
    const auto saved = [&](const editor::PdfIo& io) {
        PDDoc doc = OpenWith(io, bytes);
        const std::vector<Annot> annots = Annots(doc, 0);
        // Changing the reply moves it to qpdf before saving, while the square and popup are left
        // untouched by the test.
        HOST(DictSetName)(HOST(AnnotGetDict)(annots[2]), "Name", "Help");
        // Both runs write to the same path. The bytes are returned before the next run starts, so
        // the overwrite does no harm.
        const std::filesystem::path out = scratch_.Path() / "saved.pdf";
        std::string error;
        // An ASSERT would not compile in this lambda, since it returns without a value and the
        // lambda returns a string.
        EXPECT_TRUE(editor::SavePdf(*editor::FromHandle(doc), out, &error)) << error;
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ours = saved(editor::AcceleratedPdfIo());
    EXPECT_EQ(ours, saved(editor::ReferencePdfIo()));
    QPDF reread;
    reread.processMemoryFile("saved", ours.data(), ours.size());
    QPDFObjectHandle page = reread.getAllPages().at(0);
    QPDFObjectHandle annots = page.getKey("/Annots");
    EXPECT_EQ(annots.getArrayItem(2).getKey("/Name").getName(), "/Help");
    EXPECT_EQ(annots.getArrayItem(2).getKey("/Contents").getStringValue(), "answer");
    // Goes from the square to its popup and back by /Parent, so links between annotations the test
    // did not change must survive the save as well.
    EXPECT_EQ(annots.getArrayItem(0).getKey("/Popup").getKey("/Parent").getKey("/Contents").getStringValue(), "box");
}

// An annotation qpdf holds could name a record through qpdf: then none is
// kept.
TEST_F(StreamAnnotsTest, AnAnnotationQpdfHoldsLeavesEveryAnnotationToQpdf) {
    // The missing /Rect keeps this one with qpdf, and the three good annotations beside it then
    // lose their records too.
    const std::string bytes = File("<< /Type /Annot /Subtype /Text /Contents (no rect) >>");
    PDDoc ours = OpenWith(editor::AcceleratedPdfIo(), bytes);
    for (Annot a : Annots(ours, 0)) EXPECT_FALSE(Compact(HOST(AnnotGetDict)(a)));
    EXPECT_EQ(Read(ours), Read(OpenWith(editor::ReferencePdfIo(), bytes)));
}

// A group member without an appearance becomes qpdf's to get one; what
// it names through qpdf is then qpdf's too, not a stand-in: its /IRT still
// gives its group's comment, which has an appearance of its own.
TEST_F(StreamAnnotsTest, AMemberGivenAnAppearanceStillNamesItsGroupsComment) {
    PdfBuilder b;
    const int appearance = b.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 20 10] >>", "0 0 20 10 re f");
    const int head = b.Add(
        AnnotText("/Subtype /Square /Contents (head) /C [1 0 0] /AP << /N " + PdfBuilder::Ref(appearance) + " >>"));
    // The member has no /AP while its head has one, so exactly one appearance is to be made, and
    // the /IRT target is not itself in need of one.
    const int member =
        b.Add(AnnotText("/Subtype /Circle /Contents (member) /C [0 0 1] /RT /Group /IRT " + PdfBuilder::Ref(head)));
    b.AddPage({head, member});
    const std::string bytes = InObjectStreams(b.Bytes());
    // The casts give both pointers the one type that a braced list in a range-for needs.
    for (const editor::PdfIo* io : {static_cast<const editor::PdfIo*>(&editor::AcceleratedPdfIo()),
                                    static_cast<const editor::PdfIo*>(&editor::ReferencePdfIo())}) {
        PDDoc doc = OpenWith(*io, bytes);
        EXPECT_EQ(editor::GenerateMissingAppearances(*documents_.back()), 1u) << io->Name();
        const std::vector<Annot> annots = Annots(doc, 0);
        ASSERT_EQ(annots.size(), 2u);
        PDObj memberDict = HOST(AnnotGetDict)(annots[1]);
        // The handles are compared, not the contents: /IRT must lead to the same dictionary that
        // the page lists.
        EXPECT_EQ(HOST(DictGetDict)(memberDict, "IRT"), HOST(AnnotGetDict)(annots[0])) << io->Name();
        EXPECT_NE(HOST(DictGetDict)(memberDict, "AP"), nullptr) << io->Name();
    }
}

// Dictionaries of an object stream that the page's annotation names: only
// annotations become records, and every record holds what qpdf reads.
TEST_F(StreamAnnotsTest, OnlyAnnotationsBecomeRecordsThatHoldWhatQpdfReads) {
    struct Case {
        const char* text;
        bool record;
    };
    // The record cases have a /Rect, a name as /Subtype and a /Type that is /Annot or absent. None
    // of the others says /Type /Annot or stands in /Annots, unlike the one without /Rect tested
    // earlier, which costs its neighbours their records.
    const Case cases[] = {
        {"<< /Subtype /Text /Rect [0 0 1 1] >>", true},  // no /Type
        {"<< /Type /Annot /Subtype /Ink /Rect [0 0 1 1] /InkList [[1 2.5 -3 0.125] [4 5]] /F 4 >>", true},
        {"<< /Type /XObject /Subtype /Form /Rect [0 0 1 1] >>", false},
        {"<< /Type 5 /Subtype /Text /Rect [0 0 1 1] >>", false},
        {"<< /Subtype /Widget /Rect [0 0 1 1] >>", false},
        {"<< /Subtype (Text) /Rect [0 0 1 1] >>", false},
        {"<< /Subtype /Text >>", false},
        {"[/Subtype /Text /Rect [0 0 1 1]]", false},
    };
    PdfBuilder b;
    std::string refs;
    // The references go into the page annotation's /Others because qpdf's writer leaves out
    // objects that nothing reaches.
    for (const Case& c : cases) refs += PdfBuilder::Ref(b.Add(c.text)) + " ";
    const int main = b.Add(AnnotText(
        "/Subtype /Square /Others [" + refs +
        "] /Deep << /A [<< /B [true false 7 -8 1.25 (two\\nlines \\(and\\) a \\\\) <00ff10> /Nm] >> []] /E << >> >>"));
    b.AddPage({main});
    const std::string bytes = InObjectStreams(b.Bytes());
    ASSERT_NE(bytes.find("/ObjStm"), std::string::npos);
    PDDoc ours = OpenWith(editor::AcceleratedPdfIo(), bytes);
    PDDoc qpdfs = OpenWith(editor::ReferencePdfIo(), bytes);
    const auto text = [](PDObj object) {
        const editor::PdfObject* o = editor::objects::Live(object);
        // A record has no qpdf content to print, so a detached qpdf copy is made from it;
        // otherwise the object is used directly.
        QPDFObjectHandle q = o->Compact() ? editor::objects::DetachedQpdf(o) : o->object;
        // The resolved form spells out the content; plain unparsing of an indirect object would
        // give just its reference.
        return q.unparseResolved();
    };
    const auto direct = [this](PDDoc doc, int number) { return HOST(ObjGetDirect)(HOST(RefNew)(doc, number)); };
    // Written anew, the objects have other numbers: those qpdf reads.
    PDObj annotation = HOST(AnnotGetDict)(Annots(qpdfs, 0).at(0));
    // /Others keeps the order of `cases`, so entry i gives the new number of case i. Both
    // documents come from the same bytes, so numbers read from one serve for the other.
    PDObj others = HOST(DictGetArray)(annotation, "Others");
    std::vector<int> numbers;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        numbers.push_back(HOST(ObjGetObjNum)(HOST(ArrayGetElement)(others, static_cast<int32_t>(i))));
    // Added last, the page's annotation has index 8 after the eight cases; the loop treats any
    // index past the table as an expected record.
    numbers.push_back(HOST(ObjGetObjNum)(annotation));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(i < std::size(cases) ? cases[i].text : "the page's annotation");
        PDObj record = direct(ours, numbers[i]);
        EXPECT_EQ(Compact(record), i < std::size(cases) ? cases[i].record : true);
        EXPECT_FALSE(Compact(direct(qpdfs, numbers[i])));
        EXPECT_EQ(text(record), text(direct(qpdfs, numbers[i])));
    }
    const std::string deep = text(direct(ours, numbers.back()));
    // Checked on its own, since two equal texts could both have lost the value: the bytes 00 ff 10
    // must come through unchanged.
    EXPECT_NE(deep.find("<00ff10>"), std::string::npos) << deep;
    EXPECT_NE(text(direct(ours, numbers[1])).find("[ 1 2.5 -3 0.125 ]"), std::string::npos);
}

TEST_F(AnnotsTest, PageWithoutAnnotsListsNothing) {
    PdfBuilder b;
    b.AddPage();
    // Page 0 has no /Annots at all, while page 1 has a number where an array belongs; both must
    // list nothing.
    b.AddPage({}, "/Annots 7");
    PDDoc doc = Open(b);
    EXPECT_TRUE(Annots(doc, 0).empty());
    EXPECT_TRUE(Annots(doc, 1).empty());
    // Never loaded with a page, so the list made from it has to be empty and give null, not fail.
    PageObj unbound = HOST(PageObjNew)();
    AnnotList list = HOST(AnnotListNew)(unbound);
    EXPECT_EQ(HOST(AnnotListCount)(list), 0);
    EXPECT_EQ(HOST(AnnotListGet)(list, 0), nullptr);
    HOST(AnnotListDestroy)(list);
    HOST(PageObjDestroy)(unbound);
}

TEST_F(AnnotsTest, DefaultAppearanceColour) {
    struct Case {
        const char* da;
        // Otherwise the number of operands the operator takes: 1 for g, 3 for rg, 4 for k.
        int32_t space;  // 0: no colour
        int32_t rgb;
    };
    // Components are scaled to 0..255 and rounded: 0.5 gives 127.5, hence 0x80. "2 -1 .5 rg" is
    // first clamped to 1 0 0.5, giving 0xFF0080. For "0 1 1 0 k", no cyan and full magenta and
    // yellow leave pure red.
    const Case cases[] = {
        {"/Helv 12 Tf 0 g", 1, 0x000000},
        {"/Helv 12 Tf 0.5 g", 1, 0x808080},
        {"1 0 0 rg /Helv 12 Tf", 3, 0xFF0000},
        {"0 0 1 rg 0.5 g", 1, 0x808080},  // the last colour operator wins
        {"0 1 1 0 k", 4, 0xFF0000},       // CMYK shown as RGB
        {"0 0 0 1 k", 4, 0x000000},
        {"2 -1 .5 rg", 3, 0xFF0080},       // components clamped
        {"0 0 1 rg 1 0 rg", 3, 0x0000FF},  // too few operands: ignored
        {"/Helv 12 Tf", 0, 0},
        {"", 0, 0},
        {"1 0 rg", 0, 0},
        {"(0 0 1 rg) Tj", 0, 0},           // inside a string
        {"/F 0.5.5 g", 0, 0},              // no number
        {"% 1 0 0 rg\n0 g", 1, 0x000000},  // a comment
        {"(unterminated 1 g", 0, 0},
        {"1 0 0 /RG rg", 0, 0},
    };
    for (const Case& c : cases) {
        DAParser da = HOST(DefaultAppearanceNew)(c.da);
        ASSERT_NE(da, nullptr);
        // Starting from -1 shows that the call writes both results even without a colour, where 0
        // and 0 are expected.
        int32_t rgb = -1;
        int32_t space = -1;
        HOST(DefaultAppearanceGetColor)(da, &rgb, &space, 0);
        // Asked separately from the colour itself, because black also has an rgb of 0: the space
        // and this answer tell it from no colour.
        EXPECT_EQ(HOST(DefaultAppearanceHasColor)(da, 0), c.space != 0 ? 1 : 0) << c.da;
        EXPECT_EQ(space, c.space) << c.da;
        EXPECT_EQ(rgb, c.rgb) << c.da;
        HOST(DefaultAppearanceDestroy)(da);
    }
    // A null text must act like an empty one, giving no colour.
    DAParser none = HOST(DefaultAppearanceNew)(nullptr);
    EXPECT_EQ(HOST(DefaultAppearanceHasColor)(none, 0), 0);
    HOST(DefaultAppearanceDestroy)(none);
    HOST(DefaultAppearanceDestroy)(none);  // a second free is ignored
}

}  // namespace
}  // namespace editor_test
