// Saving (table 118): the summary document goes to disk whole or not at
// all, and the same document always gives the same bytes.
#include <sys/stat.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "editor_test.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_saver.h"
#include "text/unicode.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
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
    const char* name_;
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
        QPDF& q = editor::FromHandle(doc)->Qpdf();
        int n = 0;
        for (QPDFObjectHandle page : q.getAllPages()) {
            page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
            page.replaceKey("/Resources",
                            QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
            // A page's worth of content: small streams are left uncompressed.
            std::string content = "BT /F1 12 Tf 72 720 Td (Summary page " + std::to_string(++n) + ") Tj ET";
            for (int line = 0; line < 40; ++line) content += "\n0 0 0 RG 72 " + std::to_string(700 - line * 12) + " m 540 " + std::to_string(700 - line * 12) + " l S";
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
    const std::string command = "qpdf --check '" + file.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "cannot run qpdf";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    const int status = pclose(p);
    return status == 0 ? "" : out.empty() ? "qpdf failed" : out;
}

TEST_F(SaveTest, NewDocumentSavesCleanCompressedAndDeterministic) {
    EnvVar epoch("SOURCE_DATE_EPOCH", nullptr);
    PDDoc doc = Build();
    const fs::path a = Dir() / "a.pdf", b = Dir() / "b.pdf", c = Dir() / "c.pdf";
    ASSERT_EQ(Save(doc, a), 1);
    EXPECT_EQ(QpdfCheck(a), "");
    const std::string bytes = ReadFile(a);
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
    EXPECT_TRUE(reread.getTrailer().getKey("/ID").isArray());
    HOST(PDDocClose)(doc);
    HOST(PDDocClose)(twin);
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
    EXPECT_EQ(Save(doc, missing), 0);
    EXPECT_FALSE(fs::exists(Dir() / "no"));

    fs::create_directory(Dir() / "taken.pdf");
    EXPECT_EQ(Save(doc, Dir() / "taken.pdf"), 0);
    EXPECT_TRUE(fs::is_directory(Dir() / "taken.pdf"));
    EXPECT_EQ(Save(doc, Dir() / "ends-in-slash/"), 0);

    Saver saver = HOST(SaverNew)(doc);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, nullptr, 2), 0);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, u"", 2), 0);
    EXPECT_EQ(HOST(SaverSaveAs)(nullptr, u"/tmp/x.pdf", 2), 0);
    // A saver outlives its document only as a refusal.
    HOST(PDDocClose)(doc);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, editor::Utf8ToUtf16((Dir() / "late.pdf").string()).c_str(), 2), 0);
    HOST(SaverDestroy)(saver);
    EXPECT_EQ(HOST(SaverNew)(nullptr), nullptr);

    EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"taken.pdf"}));
}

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
    page.getKey("/Contents").replaceStreamData(std::make_shared<Unreadable>(), QPDFObjectHandle::newNull(),
                                                             QPDFObjectHandle::newNull());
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

TEST_F(SaveTest, ModulePathsAndTheFinalMode) {
    PDDoc doc = Build();
    fs::create_directory(Dir() / "sub");
    const std::u16string windowsStyle = editor::Utf8ToUtf16(Dir().string()) + u"\\sub\\r\u00e9sum\u00e9.pdf";
    Saver saver = HOST(SaverNew)(doc);
    const mode_t old = umask(027);
    EXPECT_EQ(HOST(SaverSaveAs)(saver, windowsStyle.c_str(), 2), 1);
    umask(old);
    const fs::path written = Dir() / "sub" / "r\xc3\xa9sum\xc3\xa9.pdf";
    struct stat st {};
    ASSERT_EQ(stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QpdfCheck(written), "");
    HOST(SaverDestroy)(saver);
    HOST(PDDocClose)(doc);
}

}  // namespace
}  // namespace editor_test
