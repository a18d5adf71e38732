// Saving (table 118): the summary document goes to disk whole or not at
// all, and the same document always gives the same bytes.
#include <sys/stat.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "editor_test.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/document_state.h"
#include "pdf/pdf_saver.h"
#include "pdf/spill_file.h"
#include "text/unicode.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    // A null value removes the variable. The old value is copied first, since setenv and unsetenv
    // may invalidate the pointer that getenv returned.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* name_;
    // Empty when the variable was not set at all, which the destructor must tell apart from a
    // variable set to an empty text.
    std::optional<std::string> old_;
};

class SaveTest : public HostTest {
protected:
    // A summary-like document: made by PDDocNew, two pages from
    // PDDocCreatePage, uncompressed content with text and a font.
    PDDoc Build() {
        PDDoc doc = HOST(PDDocNew)();
        if (doc == nullptr || HOST(PDDocCreatePage)(doc, 0) == nullptr || HOST(PDDocCreatePage)(doc, 1) == nullptr)
            throw std::runtime_error("cannot build the document");
        // Built through qpdf itself, which then holds the document's objects.
        editor::objects::HandToQpdf(editor::FromHandle(doc));
        QPDF& q = editor::FromHandle(doc)->Qpdf();
        int n = 0;
        for (QPDFObjectHandle page : q.getAllPages()) {
            page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
            page.replaceKey("/Resources",
                            QPDFObjectHandle::parse(
                                "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
            // A page's worth of content: small streams are left uncompressed.
            std::string content = "BT /F1 12 Tf 72 720 Td (Summary page " + std::to_string(++n) + ") Tj ET";
            for (int line = 0; line < 40; ++line)
                content += "\n0 0 0 RG 72 " + std::to_string(700 - line * 12) + " m 540 " +
                           std::to_string(700 - line * 12) + " l S";
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
        }
        return doc;
    }
    int32_t Save(PDDoc doc, const fs::path& path) {
        Saver saver = HOST(SaverNew)(doc);
        if (saver == nullptr) return -1;
        const int32_t ok = HOST(SaverSaveAs)(saver, editor::Utf8ToUtf16(path.string()).c_str(), 2);
        HOST(SaverDestroy)(saver);
        return ok;
    }
    std::set<std::string> Entries(const fs::path& folder) const {
        std::set<std::string> names;
        // "temp" is the module's temporary folder of the test host.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "temp") names.insert(e.path().filename().string());
        return names;
    }
    fs::path Dir() const { return scratch_.Path(); }
};

// qpdf's own verdict: exit status 0 means no errors and no warnings.
std::string QpdfCheck(const fs::path& file) {
    // Error output is folded into the pipe so that a failing check shows qpdf's own words. The
    // quotes keep a path with spaces in one piece.
    const std::string command = "qpdf --check '" + file.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "cannot run qpdf";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    const int status = pclose(p);
    // A failure without output still gives a text, so an empty result always means status 0.
    return status == 0 ? "" : out.empty() ? "qpdf failed" : out;
}

TEST_F(SaveTest, NewDocumentSavesCleanCompressedAndDeterministic) {
    // A value inherited from the build environment would add dates and spoil the check for their
    // absence.
    EnvVar epoch("SOURCE_DATE_EPOCH", nullptr);
    PDDoc doc = Build();
    const fs::path a = Dir() / "a.pdf", b = Dir() / "b.pdf", c = Dir() / "c.pdf";
    ASSERT_EQ(Save(doc, a), 1);
    EXPECT_EQ(QpdfCheck(a), "");
    const std::string bytes = ReadFile(a);
    // The words stand in plain text in each page's content, so finding them in the file would mean
    // the stream was written as it is.
    EXPECT_EQ(bytes.find("Summary page"), std::string::npos) << "content was not compressed";
    EXPECT_NE(bytes.find("/FlateDecode"), std::string::npos);
    EXPECT_EQ(bytes.find("Date"), std::string::npos) << "no dates without SOURCE_DATE_EPOCH";

    // The same document again, and an identical one built anew.
    ASSERT_EQ(Save(doc, b), 1);
    EXPECT_EQ(ReadFile(b), bytes);
    // A second later, since an /ID that is not derived from the content
    // would be seeded with the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    PDDoc twin = Build();
    ASSERT_EQ(Save(twin, c), 1);
    EXPECT_EQ(ReadFile(c), bytes);

    QPDF reread;
    reread.processFile(a.c_str());
    EXPECT_EQ(reread.getAllPages().size(), 2u);
    ASSERT_TRUE(reread.getTrailer().getKey("/ID").isArray());

    // The same with one character of a page's content changed: another /ID.
    PDDoc other = Build();
    // Index 1 is the second page, whose text says page 2.
    QPDFObjectHandle page = editor::FromHandle(other)->Qpdf().getAllPages()[1];
    // Build sets no filter, so the raw bytes are the content itself and can be edited as text.
    std::shared_ptr<Buffer> buffer = page.getKey("/Contents").getRawStreamData();
    std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    // The replacement has the same length, so only the content differs and not its size. If the
    // text were not found, replace would throw instead of leaving the document unchanged.
    data.replace(data.find("page 2"), 6, "page 3");
    // The null filter and parameters say that the new data is not encoded.
    page.getKey("/Contents").replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    const fs::path d = Dir() / "d.pdf";
    ASSERT_EQ(Save(other, d), 1);
    QPDF changed;
    changed.processFile(d.c_str());
    EXPECT_NE(changed.getTrailer().getKey("/ID").getArrayItem(0).getStringValue(),
              reread.getTrailer().getKey("/ID").getArrayItem(0).getStringValue());
    HOST(PDDocClose)(doc);
    HOST(PDDocClose)(twin);
    HOST(PDDocClose)(other);
}

TEST_F(SaveTest, SourceDateEpochSetsBothDates) {
    struct Case {
        const char* epoch;
        const char* date;  // null: no dates
    } cases[] = {
        {"1700000000", "D:20231114221320Z"},
        {"0", "D:19700101000000Z"},
        {"", nullptr},
        {"yesterday", nullptr},
        {"-5", nullptr},
        {"99999999999999999999999", nullptr},
        {"253402300799", "D:99991231235959Z"},
        // Beyond the year 9999, which a PDF date cannot say.
        {"253402300800", nullptr},
        {"99999999999999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epoch);
        EnvVar epoch("SOURCE_DATE_EPOCH", c.epoch);
        PDDoc doc = Build();
        const fs::path out = Dir() / "dated.pdf";
        ASSERT_EQ(Save(doc, out), 1);
        EXPECT_EQ(QpdfCheck(out), "");
        QPDF reread;
        reread.processFile(out.c_str());
        QPDFObjectHandle info = reread.getTrailer().getKey("/Info");
        if (c.date == nullptr) {
            EXPECT_FALSE(info.isDictionary() && info.hasKey("/CreationDate"));
        } else {
            ASSERT_TRUE(info.isDictionary());
            EXPECT_EQ(info.getKey("/CreationDate").getUTF8Value(), c.date);
            EXPECT_EQ(info.getKey("/ModDate").getUTF8Value(), c.date);
            // Dates from the epoch keep the output reproducible.
            const std::string first = ReadFile(out);
            ASSERT_EQ(Save(doc, out), 1);
            EXPECT_EQ(ReadFile(out), first);
        }
        HOST(PDDocClose)(doc);
    }
}

TEST_F(SaveTest, FailuresLeaveNothingBehind) {
    PDDoc doc = Build();
    const fs::path missing = Dir() / "no" / "such" / "folder" / "out.pdf";
    // The save fails and must not create the folders on the way to the target.
    EXPECT_EQ(Save(doc, missing), 0);
    EXPECT_FALSE(fs::exists(Dir() / "no"));

    // A folder already stands where the file should go. It has to survive the refused save.
    fs::create_directory(Dir() / "taken.pdf");
    EXPECT_EQ(Save(doc, Dir() / "taken.pdf"), 0);
    EXPECT_TRUE(fs::is_directory(Dir() / "taken.pdf"));
    // The path ends in a separator, so it names no file to write.
    EXPECT_EQ(Save(doc, Dir() / "ends-in-slash/"), 0);

    // One saver takes both refusals and the late save below, so a failed call must leave it
    // usable.
    Saver saver = HOST(SaverNew)(doc);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, nullptr, 2), 0);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, u"", 2), 0);
    EXPECT_EQ(HOST(SaverSaveAs)(nullptr, u"/tmp/x.pdf", 2), 0);
    // A saver outlives its document only as a refusal.
    HOST(PDDocClose)(doc);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, editor::Utf8ToUtf16((Dir() / "late.pdf").string()).c_str(), 2), 0);
    HOST(SaverDestroy)(saver);
    EXPECT_EQ(HOST(SaverNew)(nullptr), nullptr);

    // The one entry is the folder made by the test. A partly written temporary file or late.pdf
    // would show up here.
    EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"taken.pdf"}));
}

// The values under an object as text, indirect objects named by the order
// in which they are first met (numbers change when a file is written).
std::string Canon(QPDFObjectHandle h, std::map<QPDFObjGen, int>& seen) {
    if (h.isIndirect()) {
        // The size is read before the insertion, so the first object met is #0. The entry is made
        // before going into the object's contents, so a cycle finds its label there and ends.
        auto [it, fresh] = seen.emplace(h.getObjGen(), static_cast<int>(seen.size()));
        const std::string label = "#" + std::to_string(it->second);
        if (!fresh) return label;
        if (h.isStream()) {
            // The data is decoded first, so a stream that the saver compressed compares equal to
            // its plain original.
            std::string data = h.getStreamData(qpdf_dl_generalized)->getSize() ? "" : "(empty)";
            auto bytes = h.getStreamData(qpdf_dl_generalized);
            data.append(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
            // Works on a copy, so removing the keys does not touch the document. These three
            // entries may rightly change when a stream is encoded anew.
            QPDFObjectHandle dict = h.getDict().shallowCopy();
            for (const char* key : {"/Length", "/Filter", "/DecodeParms"}) dict.removeKey(key);
            return label + "=stream" + Canon(dict, seen) + "[" + data + "]";
        }
        // The shallow copy is a direct object, so the call goes on to the branches below and not
        // back into this one.
        return label + "=" + Canon(h.shallowCopy(), seen);
    }
    if (h.isArray()) {
        std::string out = "[";
        for (QPDFObjectHandle item : h.aitems()) out += Canon(item, seen) + " ";
        return out + "]";
    }
    if (h.isDictionary()) {
        std::string out = "<<";
        // A null entry means the same as a missing one, so both print alike: /Gone and /Dangling
        // match whether or not the file keeps them. The map is sorted by key, which fixes the
        // order.
        for (auto& [key, value] : h.getDictAsMap())
            if (!value.isNull()) out += key + ":" + Canon(value, seen) + " ";
        return out + ">>";
    }
    // Uses the value and not the written form, since one string may be written in parentheses or
    // as hex digits.
    if (h.isString()) return "str:" + h.getStringValue();
    if (h.isName()) return "name:" + h.getName();
    return h.unparse();
}

std::string Canon(QPDF& q) {
    std::map<QPDFObjGen, int> seen;
    // Starts at the root because other trailer entries, such as /ID, belong to the written file
    // and not to the document's values.
    return Canon(q.getTrailer().getKey("/Root"), seen);
}

// A document built through the host alone keeps its own records until
// something asks qpdf for it: they are written as qpdf would hold them,
// and handing them to qpdf keeps every handle and number.
TEST_F(SaveTest, RecordsOfAMadeDocumentAreWhatQpdfReadsBack) {
    EnvVar epoch("SOURCE_DATE_EPOCH", nullptr);
    PDDoc doc = HOST(PDDocNew)();
    PDObj page = HOST(PDDocCreatePage)(doc, 0);
    PDObj values = HOST(DictNew)();
    HOST(DictSetAt)(page, "Values", values, doc);
    HOST(DictSetName)(values, "Name", "A B#(x)");
    for (float v : {0.1f, -3.25f, 1e9f, 1234.5f}) {
        PDObj numbers = HOST(DictGetArray)(values, "Numbers");
        if (numbers == nullptr) {
            numbers = HOST(ArrayNew)();
            HOST(DictSetAt)(values, "Numbers", numbers, doc);
        }
        HOST(ArrayAddNumber)(numbers, v);
    }
    // One direct dictionary in two places: a change shows in both.
    PDObj shared = HOST(DictNew)();
    HOST(DictSetAt)(values, "First", shared, doc);
    HOST(DictSetAt)(values, "Second", shared, doc);
    HOST(DictSetInteger)(shared, "Late", 7);  // changed after it was stored
    EXPECT_EQ(HOST(DictGetDict)(values, "Second"), shared);
    // A value stored in place gives one handle, however often it is asked for.
    EXPECT_EQ(HOST(DictGetElement)(shared, "Late"), HOST(DictGetElement)(shared, "Late"));
    // Clones: the shallow one shares what it holds, the deep one does not.
    PDObj holder = HOST(DictNew)();
    HOST(DictSetAt)(holder, "Inner", HOST(DictNew)(), doc);
    PDObj shallow = HOST(ObjClone)(holder, 0);
    PDObj deep = HOST(ObjClone)(holder, 1);
    EXPECT_EQ(HOST(DictGetDict)(shallow, "Inner"), HOST(DictGetDict)(holder, "Inner"));
    EXPECT_NE(HOST(DictGetDict)(deep, "Inner"), HOST(DictGetDict)(holder, "Inner"));
    HOST(DictSetInteger)(HOST(DictGetDict)(deep, "Inner"), "Deep", 1);
    HOST(DictSetAt)(values, "Shallow", shallow, doc);
    HOST(DictSetAt)(values, "Deep", deep, doc);
    // A self-reference through an indirect object is a reference, not a cycle.
    const uint32_t self = HOST(PDDocAddIndirectObject)(doc, holder);
    HOST(DictSetReference)(holder, "Self", doc, self);
    HOST(DictSetAt)(values, "Holder", holder, doc);
    EXPECT_EQ(HOST(DictGetDict)(holder, "Self"), holder);
    // A stream whose data changes once it is in the document.
    PDObj stream = HOST(StreamNew)();
    HOST(StreamSetData)(stream, reinterpret_cast<const uint8_t*>("first"), 5, HOST(DictNew)());
    HOST(DictSetAt)(values, "Stream", stream, doc);
    const std::string text = "a string longer than fits in place (\\ and parentheses)";
    HOST(StreamSetData)
    (stream, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), nullptr);
    HOST(DictSetName)(HOST(StreamGetDict)(stream), "Type", "XObject");

    const fs::path out = Dir() / "records.pdf";
    ASSERT_EQ(Save(doc, out), 1);
    EXPECT_EQ(QpdfCheck(out), "");
    QPDF reread;
    reread.processFile(out.c_str());
    QPDFObjectHandle firstPage = reread.getAllPages().at(0);
    QPDFObjectHandle v = firstPage.getKey("/Values");
    EXPECT_EQ(v.getKey("/Name").getName(), "/A B#(x)");
    EXPECT_EQ(v.getKey("/Numbers").unparse(), "[ 0.1 -3.25 1000000000 1234.5 ]");
    EXPECT_EQ(v.getKey("/Second").getKey("/Late").getIntValue(), 7);
    EXPECT_EQ(v.getKey("/Deep").getKey("/Inner").getKey("/Deep").getIntValue(), 1);
    EXPECT_FALSE(v.getKey("/Shallow").getKey("/Inner").hasKey("/Deep"));
    EXPECT_EQ(v.getKey("/Holder").getKey("/Self").getObjGen(), v.getKey("/Holder").getObjGen());
    auto data = v.getKey("/Stream").getStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), text);

    // Handed to qpdf: the same handles and numbers, the same objects.
    editor::objects::HandToQpdf(editor::FromHandle(doc));
    EXPECT_EQ(HOST(PDDocGetPage)(doc, 0), page);
    EXPECT_EQ(HOST(DictGetDict)(page, "Values"), values);
    EXPECT_EQ(HOST(DictGetDict)(values, "First"), shared);
    EXPECT_EQ(HOST(ObjGetObjNum)(holder), self);
    EXPECT_EQ(HOST(DictGetStream)(values, "Stream"), stream);
    EXPECT_EQ(Canon(editor::FromHandle(doc)->Qpdf()), Canon(reread));
    const fs::path again = Dir() / "records-again.pdf";
    ASSERT_EQ(Save(doc, again), 1);
    QPDF second;
    second.processFile(again.c_str());
    EXPECT_EQ(Canon(second), Canon(reread));
    HOST(PDDocClose)(doc);
}

TEST_F(SaveTest, MadeDocumentsKeepEveryValue) {
    EnvVar epoch("SOURCE_DATE_EPOCH", nullptr);
    PDDoc doc = Build();
    QPDF& q = editor::FromHandle(doc)->Qpdf();
    QPDFObjectHandle root = q.getRoot();
    QPDFObjectHandle values = QPDFObjectHandle::newDictionary();
    values.replaceKey("/Escapes", QPDFObjectHandle::newString("a (b) ) \\ c\nd\re\tf ("));
    values.replaceKey("/Binary", QPDFObjectHandle::newString(std::string("\x00\xff\x01(", 4)));
    values.replaceKey("/Utf16", QPDFObjectHandle::newUnicodeString("R\xc3\xa9sum\xc3\xa9 \xce\xb1"));
    values.replaceKey("/Empty", QPDFObjectHandle::newString(""));
    values.replaceKey("/Names", QPDFObjectHandle::parse("[/A#20B /x#23y /#28p#29 /caf#c3#a9 /Plain]"));
    values.replaceKey("/Numbers", QPDFObjectHandle::parse("[0.5 -12.25 1099511627776 -7 0 true false null]"));
    values.replaceKey("/Nested", QPDFObjectHandle::parse("<< /A [[1 [2 [3]]] << /B << /C () >> >>] /Gone null >>"));
    values.replaceKey("/A#20key", QPDFObjectHandle::newInteger(1));
    // A cycle, a reference to an object that does not exist, and an object
    // nothing refers to (left out).
    QPDFObjectHandle a = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    QPDFObjectHandle b = q.makeIndirectObject(QPDFObjectHandle::newArray());
    a.replaceKey("/Next", b);
    b.appendItem(a);
    values.replaceKey("/Cycle", a);
    values.replaceKey("/Dangling", q.getObject(9999, 0));
    q.makeIndirectObject(QPDFObjectHandle::parse("(unreferenced)"));
    // Streams: long plain data is compressed, short data stays plain, data
    // with a filter keeps its encoded bytes, parameters without a filter go.
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "0 0 m 10 10 l S\n";
    QPDFObjectHandle plain = QPDFObjectHandle::newStream(&q, longText);
    plain.getDict().replaceKey("/DecodeParms", QPDFObjectHandle::parse("<< /Columns 4 >>"));
    QPDFObjectHandle shortStream = QPDFObjectHandle::newStream(&q, "q Q");
    QPDFObjectHandle hex = QPDFObjectHandle::newStream(&q);
    hex.replaceStreamData("48656c6c6f>", QPDFObjectHandle::newName("/ASCIIHexDecode"), QPDFObjectHandle::newNull());
    values.replaceKey("/Streams", QPDFObjectHandle::newArray({plain, shortStream, hex}));
    // The same kinds made through the host, which keeps their data with
    // their handles until they are written.
    std::string keptText;
    for (int i = 0; i < 200; ++i) keptText += "1 1 m 20 20 l S\n";
    const auto bytesOf = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    PDObj keptLong = HOST(StreamNew)();
    HOST(StreamSetData)(keptLong, bytesOf(keptText), static_cast<int32_t>(keptText.size()), HOST(DictNew)());
    PDObj keptShort = HOST(StreamNew)();
    HOST(StreamSetData)(keptShort, bytesOf("BT ET"), 5, HOST(DictNew)());
    PDObj keptHex = HOST(StreamNew)();
    HOST(StreamSetData)(keptHex, nullptr, 0, HOST(DictNew)());
    HOST(DictSetName)(HOST(StreamGetDict)(keptHex), "Filter", "ASCIIHexDecode");
    std::string hexText = "4b657074>";
    HOST(StreamSetDataEx)
    (keptHex, reinterpret_cast<uint8_t*>(hexText.data()), static_cast<int32_t>(hexText.size()), 1, 0);
    PDObj holder = HOST(DictNew)();
    HOST(DictSetAt)(holder, "Long", keptLong, doc);
    HOST(DictSetAt)(holder, "Short", keptShort, doc);
    const uint32_t hexNumber = HOST(PDDocAddIndirectObject)(doc, keptHex);
    ASSERT_NE(hexNumber, 0u);
    HOST(DictSetReference)(holder, "Hex", doc, hexNumber);
    HOST(DictSetName)(HOST(StreamGetDict)(keptLong), "Type", "XObject");  // after it was attached
    values.replaceKey("/Kept", q.getObject(static_cast<int>(HOST(PDDocAddIndirectObject)(doc, holder)), 0));
    EXPECT_EQ(HOST(DictGetStream)(holder, "Long"), keptLong);
    // Another document cannot take them.
    PDDoc other = Build();
    PDObj otherDict = HOST(DictNew)();
    HOST(PDDocAddIndirectObject)(other, otherDict);
    HOST(DictSetAt)(otherDict, "Stolen", keptShort, other);
    EXPECT_EQ(HOST(DictKeyExists)(otherDict, "Stolen"), 0);
    EXPECT_EQ(HOST(PDDocAddIndirectObject)(other, keptShort), 0u);
    HOST(PDDocClose)(other);
    root.replaceKey("/Values", q.makeIndirectObject(values));
    const std::string before = Canon(q);

    const fs::path out = Dir() / "values.pdf";
    ASSERT_EQ(Save(doc, out), 1);
    EXPECT_EQ(QpdfCheck(out), "");
    const std::string bytes = ReadFile(out);
    EXPECT_EQ(bytes.find("0 0 m 10 10 l S"), std::string::npos) << "long data was not compressed";
    EXPECT_NE(bytes.find("q Q"), std::string::npos) << "short data was compressed";
    EXPECT_NE(bytes.find("48656c6c6f>"), std::string::npos) << "encoded data was changed";
    EXPECT_EQ(bytes.find("1 1 m 20 20 l S"), std::string::npos) << "long kept data was not compressed";
    EXPECT_NE(bytes.find("BT ET"), std::string::npos);
    EXPECT_NE(bytes.find("4b657074>"), std::string::npos);
    EXPECT_EQ(bytes.find("unreferenced"), std::string::npos);
    EXPECT_EQ(bytes.find("/Columns"), std::string::npos);
    EXPECT_EQ(bytes.rfind("%PDF-1.4\n", 0), 0u);

    // Saving leaves the document as it was.
    EXPECT_EQ(Canon(q), before);
    // What qpdf holds once it has the kept streams is what the file holds.
    editor::objects::HandToQpdf(editor::FromHandle(doc));
    EXPECT_EQ(HOST(DictGetStream)(holder, "Long"), keptLong) << "handles stay";
    QPDF reread;
    reread.processFile(out.c_str());
    EXPECT_EQ(Canon(reread), Canon(q));
    EXPECT_EQ(reread.getRoot().getKey("/Values").getKey("/Kept").getKey("/Hex").getStreamData()->getSize(), 4u);
    EXPECT_EQ(reread.getAllPages().size(), 2u);
    HOST(PDDocClose)(doc);
}

// A page's /Contents array of plain streams (those the host keeps and
// those qpdf holds) is written as one stream; an array with a filtered part,
// a direct part or anything but streams is written as it stands.
TEST_F(SaveTest, PageContentsAreJoinedIntoOneStream) {
    PDDoc doc = Build();
    QPDF& q = editor::FromHandle(doc)->Qpdf();
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    PDObj kept = HOST(StreamNew)();
    HOST(StreamSetData)(kept, reinterpret_cast<const uint8_t*>("0 0 m"), 5, HOST(DictNew)());
    const uint32_t keptNumber = HOST(PDDocAddIndirectObject)(doc, kept);
    ASSERT_NE(keptNumber, 0u);
    // "RG" directly followed by "0": joined without a break they would be
    // one token.
    pages[0].replaceKey(
        "/Contents", QPDFObjectHandle::newArray({q.makeIndirectObject(QPDFObjectHandle::newStream(&q, "1 0 0 RG")),
                                                 q.getObject(static_cast<int>(keptNumber), 0),
                                                 q.makeIndirectObject(QPDFObjectHandle::newStream(&q, "9 9 l S\n"))}));
    QPDFObjectHandle hex = QPDFObjectHandle::newStream(&q);
    hex.replaceStreamData("30203020 6d>", QPDFObjectHandle::newName("/ASCIIHexDecode"), QPDFObjectHandle::newNull());
    pages[1].replaceKey("/Contents",
                        QPDFObjectHandle::newArray(
                            {q.makeIndirectObject(hex), q.makeIndirectObject(QPDFObjectHandle::newStream(&q, "S"))}));

    const fs::path out = Dir() / "joined.pdf";
    ASSERT_EQ(Save(doc, out), 1);
    EXPECT_EQ(QpdfCheck(out), "");
    QPDF reread;
    reread.processFile(out.c_str());
    std::vector<QPDFObjectHandle> saved = reread.getAllPages();
    ASSERT_EQ(saved.size(), 2u);
    QPDFObjectHandle joined = saved[0].getKey("/Contents");
    ASSERT_TRUE(joined.isStream());
    std::shared_ptr<Buffer> data = joined.getStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
              "1 0 0 RG\n0 0 m\n9 9 l S\n");
    ASSERT_TRUE(saved[1].getKey("/Contents").isArray());
    EXPECT_EQ(saved[1].getKey("/Contents").getArrayNItems(), 2);
    // The document itself keeps its array.
    EXPECT_TRUE(pages[0].getKey("/Contents").isArray());
    HOST(PDDocClose)(doc);
}

TEST_F(SaveTest, WhatCannotBeWrittenFailsTheSave) {
    const fs::path target = Dir() / "summary.pdf";
    // Stays open until the loop is over, since the first case puts one of its pages into the
    // document to be saved.
    PDDoc other = Build();
    QPDF& foreign = editor::FromHandle(other)->Qpdf();
    struct Case {
        const char* what;
        std::function<void(QPDF&)> spoil;
        // A piece of the error text that the save must report, so that it fails for the expected
        // cause and not for another.
        const char* reason;
    } cases[] = {
        {"reference into another document",
         // Inside a direct array: qpdf checks only what is stored itself.
         [&](QPDF& q) { q.getRoot().replaceKey("/Stray", QPDFObjectHandle::newArray({foreign.getAllPages()[0]})); },
         "another document"},
        {"nesting without end",
         [](QPDF& q) {
             QPDFObjectHandle deep = QPDFObjectHandle::newArray();
             // Wraps the array from the inside out. The writer has to stop at a limit of its own,
             // since following 5000 levels could use up the stack.
             for (int i = 0; i < 5000; ++i) deep = QPDFObjectHandle::newArray({deep});
             q.getRoot().replaceKey("/Deep", deep);
         },
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PDDoc doc = Build();
        c.spoil(editor::FromHandle(doc)->Qpdf());
        std::string error;
        // Calls SavePdf directly because the host's call returns only a number and no error text.
        EXPECT_FALSE(editor::SavePdf(*editor::FromHandle(doc), target, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Entries(Dir()), (std::set<std::string>{}));
        HOST(PDDocClose)(doc);
    }
    HOST(PDDocClose)(other);
}

// qpdf makes a NUL of a damaged escape in a source's name; no reader takes
// one back, not even escaped, so the writer leaves it out.
TEST_F(SaveTest, ANulInANameIsLeftOut) {
    const fs::path target = Dir() / "summary.pdf";
    PDDoc doc = Build();
    editor::FromHandle(doc)->Qpdf().getRoot().replaceKey("/X", QPDFObjectHandle::newName(std::string("/A\1\0B", 5)));
    std::string error;
    ASSERT_TRUE(editor::SavePdf(*editor::FromHandle(doc), target, &error)) << error;
    HOST(PDDocClose)(doc);
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(target.c_str());
    EXPECT_EQ(q.getRoot().getKey("/X").getName(), "/A\1B");
    EXPECT_FALSE(q.anyWarnings());
}

// Stream data that throws when it is asked for. Setting it works, so the failure comes during the
// save, once the document is being read for writing.
class Unreadable : public QPDFObjectHandle::StreamDataProvider {
public:
    void provideStreamData(QPDFObjGen const&, Pipeline*) override { throw std::runtime_error("the disk went away"); }
};

TEST_F(SaveTest, AFailedWriteKeepsTheOldFile) {
    const fs::path target = Dir() / "summary.pdf";
    WriteFile(target, "the previous summary");
    PDDoc doc = Build();
    QPDF& q = editor::FromHandle(doc)->Qpdf();
    QPDFObjectHandle page = q.getAllPages()[1];
    page.getKey("/Contents")
        .replaceStreamData(std::make_shared<Unreadable>(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    std::string error;
    EXPECT_FALSE(editor::SavePdf(*editor::FromHandle(doc), target, &error));
    EXPECT_NE(error.find("the disk went away"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(target), "the previous summary");
    EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"summary.pdf"}));

    // A good save replaces it.
    PDDoc good = Build();
    ASSERT_EQ(Save(good, target), 1);
    EXPECT_EQ(QpdfCheck(target), "");
    EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"summary.pdf"}));
    HOST(PDDocClose)(doc);
    HOST(PDDocClose)(good);
}

// The data of streams a made document keeps waits for the save in a spill
// file of the editor's temporary folder, which has no name there and only
// its owner may read; reading it back, copying the stream and setting its
// data again work as before, and the saved file is the one the data kept
// in memory gives.
TEST_F(SaveTest, KeptStreamDataWaitsOnDiskAndSavesTheSameBytes) {
    EnvVar epoch("SOURCE_DATE_EPOCH", nullptr);
    const auto bytesOf = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    const auto dataOf = [&](PDObj stream) {
        std::string data(static_cast<std::size_t>(HOST(StreamGetRawSize)(stream)), '\0');
        data.resize(static_cast<std::size_t>(HOST(StreamGetRawData)(stream, 0, reinterpret_cast<uint8_t*>(data.data()),
                                                                    static_cast<int32_t>(data.size()))));
        return data;
    };
    // Content streams of every size around the file's buffers, on the
    // first page; a form given its data after it was attached; one stream
    // whose data is set again once it is on disk.
    std::vector<std::string> texts;
    for (std::size_t size : {4, 16, 200, 5000, 70000, 300000})
        for (int copy = 0; copy < 3; ++copy) {
            std::string text;
            while (text.size() < size) text += "0 " + std::to_string(copy) + " m 9 9 l S\n";
            texts.push_back(text.substr(0, size));
        }
    struct Made {
        PDDoc doc;
        std::vector<PDObj> streams;
        PDObj form;
    };
    // Built through the host alone: the document keeps its own records.
    const auto make = [&] {
        Made made{HOST(PDDocNew)(), {}, nullptr};
        PDObj page = HOST(PDDocCreatePage)(made.doc, 0);
        PDObj box = HOST(ArrayNew)();
        for (float v : {0.0f, 0.0f, 612.0f, 792.0f}) HOST(ArrayAddNumber)(box, v);
        HOST(DictSetAt)(page, "MediaBox", box, made.doc);
        PDObj contents = HOST(ArrayNew)();
        for (const std::string& text : texts) {
            PDObj stream = HOST(StreamNew)();
            HOST(StreamSetData)(stream, bytesOf(text), static_cast<int32_t>(text.size()), HOST(DictNew)());
            const uint32_t number = HOST(PDDocAddIndirectObject)(made.doc, stream);
            HOST(ArrayAddReference)(contents, made.doc, number);
            made.streams.push_back(stream);
        }
        HOST(DictSetAt)(page, "Contents", contents, made.doc);
        made.form = HOST(StreamNew)();
        PDObj formDict = HOST(DictNew)();
        HOST(DictSetName)(formDict, "Subtype", "Form");
        HOST(StreamSetData)(made.form, nullptr, 0, formDict);
        const uint32_t number = HOST(PDDocAddIndirectObject)(made.doc, made.form);
        PDObj xobjects = HOST(DictNew)();
        HOST(DictSetReference)(xobjects, "Fm", made.doc, number);
        PDObj resources = HOST(DictNew)();
        HOST(DictSetAt)(resources, "XObject", xobjects, made.doc);
        HOST(DictSetAt)(page, "Resources", resources, made.doc);
        const std::string drawing = "q 1 0 0 RG 0 0 m 100 100 l S Q\n";
        HOST(StreamSetData)(made.form, bytesOf(drawing), static_cast<int32_t>(drawing.size()), nullptr);
        const std::string again = "0 0 1 RG 5 5 m 50 5 l S\n";
        HOST(StreamSetData)(made.streams[7], bytesOf(again), static_cast<int32_t>(again.size()), nullptr);
        return made;
    };

    const fs::path temp = Dir() / "temp";
    Made spilled = make();
    EXPECT_GT(editor::FromHandle(spilled.doc)->State().spill.Size(), 900000u);
    const editor::PdfObject* big = editor::objects::Live(spilled.streams.back());
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(editor::objects::CompactStream(big)->spilled);
    EXPECT_TRUE(editor::objects::CompactStream(big)->data.empty());
    EXPECT_EQ(dataOf(spilled.streams.back()), texts.back());
    EXPECT_EQ(dataOf(spilled.streams[7]), "0 0 1 RG 5 5 m 50 5 l S\n");
    EXPECT_EQ(dataOf(spilled.form), "q 1 0 0 RG 0 0 m 100 100 l S Q\n");
    PDObj copy = HOST(ObjClone)(spilled.streams[12], 1);
    EXPECT_EQ(dataOf(copy), texts[12]);
    StreamAcc reader = HOST(StreamAccNew)();
    ASSERT_NE(HOST(StreamAccLoad)(reader, spilled.streams[10], 0, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HOST(StreamAccGetData)(reader)),
                          static_cast<std::size_t>(HOST(StreamAccGetSize)(reader))),
              texts[10]);
    HOST(StreamAccDestroy)(reader);
    // Nothing in the folder bears a name; the open file is private.
    EXPECT_TRUE(fs::is_empty(temp));
    int spillFiles = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (ec || target.rfind(temp.string() + "/", 0) != 0) continue;
        struct stat st {};
        ASSERT_EQ(stat(fd.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_nlink, 0u);
        ++spillFiles;
    }
    EXPECT_EQ(spillFiles, 1);
    const fs::path fromDisk = Dir() / "spilled.pdf";
    ASSERT_EQ(Save(spilled.doc, fromDisk), 1);
    EXPECT_EQ(QpdfCheck(fromDisk), "");
    HOST(PDDocClose)(spilled.doc);

    // The same document with its data in memory.
    editor::SetSpillFolder({});
    Made inMemory = make();
    const editor::PdfObject* held = editor::objects::Live(inMemory.streams.back());
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(editor::objects::CompactStream(held)->spilled);
    const fs::path fromMemory = Dir() / "in-memory.pdf";
    ASSERT_EQ(Save(inMemory.doc, fromMemory), 1);
    HOST(PDDocClose)(inMemory.doc);
    editor::SetSpillFolder([] { return editor::Application::Instance().TempFolder(); });
    EXPECT_EQ(ReadFile(fromDisk), ReadFile(fromMemory));
    const std::string bytes = ReadFile(fromDisk);
    EXPECT_EQ(bytes.find("0 1 m 9 9 l S"), std::string::npos) << "the joined contents were not compressed";
}

// Pieces read back from the spill file in any order, across the windows
// it is read through (at offsets of no alignment), up to its last byte and
// from the part not yet written out, give the bytes put.
TEST_F(SaveTest, SpilledPiecesReadBackInAnyOrder) {
    editor::SpillFile spill;
    std::vector<std::pair<uint64_t, std::string>> pieces;
    uint32_t seed = 7;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    while (spill.Size() < (uint64_t{5} << 20)) {
        // Mostly small pieces, now and then one larger than a window's quarter.
        const std::size_t size = next() % 50 == 0 ? 300000 + next() % 5000 : 16 + next() % 9000;
        std::string data(size, '\0');
        for (char& c : data) c = static_cast<char>(next() >> 16);
        uint64_t at = 0;
        ASSERT_TRUE(spill.Put(data, at));
        pieces.emplace_back(at, std::move(data));
    }
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::size_t> backwards(order.rbegin(), order.rend());
    std::vector<std::size_t> shuffled = order;
    for (std::size_t i = shuffled.size(); i > 1; --i) std::swap(shuffled[i - 1], shuffled[next() % i]);
    for (const auto* pass : {&order, &backwards, &shuffled}) {
        std::size_t wrong = 0;
        for (std::size_t i : *pass) {
            std::string out;
            if (!spill.Get(pieces[i].first, pieces[i].second.size(), out) || out != pieces[i].second) ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
    }
    std::string out;
    EXPECT_FALSE(spill.Get(spill.Size() - 1, 2, out));
}

TEST_F(SaveTest, ModulePathsAndTheFinalMode) {
    PDDoc doc = Build();
    fs::create_directory(Dir() / "sub");
    // Mixes the folder's slashes with backslashes and has a name outside ASCII. The host must turn
    // the separators round and the name into UTF-8 to reach the file looked for below.
    const std::u16string windowsStyle = editor::Utf8ToUtf16(Dir().string()) + u"\\sub\\r\u00e9sum\u00e9.pdf";
    Saver saver = HOST(SaverNew)(doc);
    // The mask holds for the whole process, so it is put back directly after the save, before any
    // other file is made.
    const mode_t old = umask(027);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, windowsStyle.c_str(), 2), 1);
    umask(old);
    const fs::path written = Dir() / "sub" / "r\xc3\xa9sum\xc3\xa9.pdf";
    struct stat st {};
    ASSERT_EQ(stat(written.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640. A file left with the private mode of a temporary one
    // would show 0600.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QpdfCheck(written), "");
    HOST(SaverDestroy)(saver);
    HOST(PDDocClose)(doc);
}

}  // namespace
}  // namespace editor_test
