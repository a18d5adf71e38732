// Opening PDF files and the view-document operations on them.
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "editor_test.h"
#include "pdf/pdf_document.h"

namespace editor_test {
namespace {

using editor::PdfOpenStatus;

enum class Encryption { None, NoExtract };

// A one-page document, written by qpdf; encrypted with the passwords "user"
// and "owner", text extraction denied, everything else allowed.
void WritePdf(const std::filesystem::path& path, Encryption encryption = Encryption::None) {
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper(q).addPage(
        q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>")), false);
    QPDFWriter w(q, path.c_str());
    // The flags after the two passwords allow accessibility, deny extraction, then allow
    // assembling, annotating, filling in forms and other changes. Printing is allowed in full and
    // the metadata is encrypted as well.
    if (encryption == Encryption::NoExtract)
        w.setR6EncryptionParameters("user", "owner", true, false, true, true, true, true, qpdf_r3p_full, true);
    w.write();
}

class DocumentTest : public HostTest {
protected:
    // Returning the path lets a test create a file right inside its table of cases.
    std::filesystem::path Make(const char* name, const std::string& bytes) const {
        const auto p = scratch_.Path() / name;
        WriteFile(p, bytes);
        return p;
    }
};

TEST_F(DocumentTest, OpenStatusIsClassified) {
    const auto valid = scratch_.Path() / "valid.pdf";
    WritePdf(valid);
    // Adding 10 skips the nine letters of startxref and the line break, so the offset and all that
    // follows are replaced. The new offset 4 points into the %PDF- header, where there is no
    // cross-reference table.
    std::string damagedXref = ReadFile(valid);
    damagedXref.replace(damagedXref.rfind("startxref") + 10, std::string::npos, "4\n%%EOF\n");

    const auto directory = scratch_.Path() / "folder.pdf";
    std::filesystem::create_directory(directory);
    // Opening a pipe for reading normally waits for a writer, and none ever comes. The type must
    // be found out before such an open, or the test would hang.
    const auto fifo = scratch_.Path() / "pipe.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto encrypted = scratch_.Path() / "encrypted.pdf";
    WritePdf(encrypted, Encryption::NoExtract);

    struct Case {
        std::filesystem::path path;
        std::string password;
        PdfOpenStatus status;
    };
    // A path below a regular file fails with another system error than a missing name but counts
    // as missing too. Text without a PDF header is NotPdf; with a header but no usable content it
    // is Damaged. The PNG bytes need an explicit length of 16 because they contain zeros. An
    // encrypted file tells a missing password from a wrong one, and either real password opens it.
    const Case cases[] = {
        {valid, "", PdfOpenStatus::Ok},
        {Make("xref.pdf", damagedXref), "", PdfOpenStatus::Ok},  // qpdf rebuilds the table
        {scratch_.Path() / "missing.pdf", "", PdfOpenStatus::MissingFile},
        {valid / "below-a-file.pdf", "", PdfOpenStatus::MissingFile},
        {directory, "", PdfOpenStatus::NotRegularFile},
        {fifo, "", PdfOpenStatus::NotRegularFile},
        {Make("empty.pdf", ""), "", PdfOpenStatus::EmptyFile},
        {Make("text.pdf", "Dear reader,\nthis is a letter.\n"), "", PdfOpenStatus::NotPdf},
        {Make("image.pdf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), "", PdfOpenStatus::NotPdf},
        {Make("header-only.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\nnothing else\n"), "", PdfOpenStatus::Damaged},
        {Make("no-pages.pdf",
              "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
              "2 0 obj\n(not a page tree)\nendobj\ntrailer\n<< /Root 1 0 R /Size 3 >>\n%%EOF\n"),
         "", PdfOpenStatus::Damaged},
        {encrypted, "", PdfOpenStatus::PasswordRequired},
        {encrypted, "guess", PdfOpenStatus::WrongPassword},
        {encrypted, "user", PdfOpenStatus::Ok},
        {encrypted, "owner", PdfOpenStatus::Ok},
    };
    // By default qpdf prints its warnings to stderr, so capturing starts before the first file is
    // opened and the text is checked after the last.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string() + " / " + c.password);
        editor::PdfOpenResult r = editor::PdfDocument::Open(c.path, c.password);
        EXPECT_EQ(r.status, c.status) << r.message;
        // A document comes back exactly when the status is Ok, so a caller may test either one.
        EXPECT_EQ(r.document != nullptr, c.status == PdfOpenStatus::Ok);
        if (c.status == PdfOpenStatus::Ok) continue;
        // A failure message names the file, contains the description of its status and stays on
        // one line.
        EXPECT_NE(r.message.find(c.path.filename().string()), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(editor::Describe(c.status)), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // qpdf's warnings are kept, not printed
}

TEST_F(DocumentTest, WarningsAreKeptAndTheFileIsNotTouched) {
    const auto valid = scratch_.Path() / "valid.pdf";
    WritePdf(valid);
    std::string bytes = ReadFile(valid);
    // The same false offset as in the status test: the file still opens, but qpdf has to rebuild
    // the table and warns about it.
    bytes.replace(bytes.rfind("startxref") + 10, std::string::npos, "4\n%%EOF\n");
    const auto damaged = Make("damaged.pdf", bytes);
    struct stat before {};
    ::stat(damaged.c_str(), &before);

    editor::PdfOpenResult r = editor::PdfDocument::Open(damaged);
    ASSERT_TRUE(r.document);
    EXPECT_GE(r.document->WarningCount(), 1u);
    // The count covers every warning, while the list stops at kMaxWarnings, so for a badly damaged
    // file the count can be larger than the list.
    EXPECT_EQ(r.document->Warnings().size(), std::min(r.document->WarningCount(), editor::PdfDocument::kMaxWarnings));
    for (const auto& w : r.document->Warnings()) EXPECT_EQ(w.find('\n'), std::string::npos);
    // The document is closed before the file is compared, so that a write during closing would be
    // noticed too.
    r.document.reset();

    struct stat after {};
    ::stat(damaged.c_str(), &after);
    EXPECT_EQ(ReadFile(damaged), bytes);
    // Equal bytes are not enough: writing the same content again would still change the
    // modification time, so it is compared down to the nanosecond.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(DocumentTest, UnreadableFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    // The file exists and begins like a PDF. With its permissions removed, the result must be
    // Unreadable and not one of the statuses for missing or damaged files.
    const auto p = Make("locked.pdf", "%PDF-1.4\n");
    ::chmod(p.c_str(), 0);
    EXPECT_EQ(editor::PdfDocument::Open(p).status, PdfOpenStatus::Unreadable);
}

TEST_F(DocumentTest, SecurityStateAndPermissionsOfAnEncryptedFile) {
    const auto path = scratch_.Path() / "encrypted.pdf";
    WritePdf(path, Encryption::NoExtract);
    const auto plain = scratch_.Path() / "plain.pdf";
    WritePdf(plain);

    struct Case {
        std::filesystem::path path;
        const char* password;
        int32_t state;
        bool extract, print, modify, annotate;
    };
    const Case cases[] = {
        {plain, "", annotix_sdk::kSecurityNone, true, true, true, true},
        {path, "user", annotix_sdk::kSecurityUser, false, true, true, true},
        {path, "owner", annotix_sdk::kSecurityOwner, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        editor::DocumentOpenResult r = App().OpenDocument(c.path, c.password);
        ASSERT_TRUE(r) << r.message;
        ViewDoc doc = HOST(AppGetActiveDoc)();
        EXPECT_EQ(doc, reinterpret_cast<ViewDoc>(r.document));
        EXPECT_EQ(HOST(ViewDocGetSecurityState)(doc), c.state);
        EXPECT_EQ(HOST(ViewDocIsPermitted)(doc, annotix_sdk::kPermExtract) != 0, c.extract);
        EXPECT_EQ(HOST(ViewDocIsPermitted)(doc, annotix_sdk::kPermPrint) != 0, c.print);
        EXPECT_EQ(HOST(ViewDocIsPermitted)(doc, annotix_sdk::kPermModify) != 0, c.modify);
        EXPECT_EQ(HOST(ViewDocIsPermitted)(doc, annotix_sdk::kPermAnnotate) != 0, c.annotate);
        EXPECT_EQ(HOST(ViewDocIsPermitted)(doc, annotix_sdk::kPermExtract | annotix_sdk::kPermPrint) != 0, c.extract);
    }
    EXPECT_FALSE(App().OpenDocument(path, "nobody"));
    EXPECT_EQ(App().OpenDocument(path, "nobody").status, PdfOpenStatus::WrongPassword);
    EXPECT_EQ(App().Documents().size(), 3u);
}

TEST_F(DocumentTest, ViewDocumentOperations) {
    // The path takes a detour through sub, which must exist for the system to resolve it. The host
    // is expected to report the path without the detour.
    const auto path = scratch_.Path() / "sub" / ".." / "report.pdf";
    std::filesystem::create_directory(scratch_.Path() / "sub");
    WritePdf(scratch_.Path() / "report.pdf");
    EXPECT_EQ(HOST(AppGetActiveDoc)(), nullptr);

    editor::ViewDocument* file = App().OpenDocument(path).document;
    ASSERT_NE(file, nullptr);
    ViewDoc doc = HOST(AppGetActiveDoc)();
    WStr out = nullptr;
    HOST(ViewDocGetFilePath)(doc, &out);
    EXPECT_EQ(TakeText(out), (scratch_.Path() / "report.pdf").u16string());
    EXPECT_EQ(HOST(ViewDocIsUntitled)(doc), 0);
    PDDoc pd = HOST(ViewDocGetPDDoc)(doc);
    EXPECT_NE(pd, nullptr);
    // Asking twice gives the same pointer, and it is the PdfDocument that the view document holds,
    // not a new object for each call.
    EXPECT_EQ(HOST(ViewDocGetPDDoc)(doc), pd);
    EXPECT_EQ(reinterpret_cast<editor::PdfDocument*>(pd), file->Pdf());
    HOST(ViewDocNotifyCommand)(doc);
    HOST(ViewDocNotifyCommand)(doc);
    EXPECT_EQ(file->CommandNotifications(), 2);

    // A window without a file, with the security the test asks for.
    editor::ViewDocument* untitled = App().AddDocument(editor::ViewDocument::Untitled(
        u"Untitled 1", annotix_sdk::kSecurityUser, ~uint32_t{annotix_sdk::kPermExtract}));
    ViewDoc u = HOST(AppGetActiveDoc)();
    EXPECT_EQ(u, reinterpret_cast<ViewDoc>(untitled));
    EXPECT_NE(HOST(ViewDocIsUntitled)(u), 0);
    out = nullptr;
    HOST(ViewDocGetFilePath)(u, &out);
    // A window without a file has no path, so its title is returned in that place.
    EXPECT_EQ(TakeText(out), u"Untitled 1");
    EXPECT_EQ(HOST(ViewDocGetSecurityState)(u), annotix_sdk::kSecurityUser);
    // The window was created with every permission bit set except extraction, so extraction is
    // refused while printing is still allowed.
    EXPECT_EQ(HOST(ViewDocIsPermitted)(u, annotix_sdk::kPermExtract), 0);
    EXPECT_NE(HOST(ViewDocIsPermitted)(u, annotix_sdk::kPermPrint), 0);
    // Even a window without a file has a document behind it, so the module gets a handle here as
    // well.
    EXPECT_NE(HOST(ViewDocGetPDDoc)(u), nullptr);

    // Once closed, its handle is nothing.
    ASSERT_TRUE(App().CloseDocument(untitled));
    // Closing the active window makes the one opened before it active again.
    EXPECT_EQ(HOST(AppGetActiveDoc)(), doc);
    // The handle now holds the address of a closed document. Every call must look it up among the
    // open ones first; reading through it would touch an object that is gone.
    EXPECT_EQ(HOST(ViewDocGetPDDoc)(u), nullptr);
    // Even a mask that asks for no permission at all gets a no when the document is not open.
    EXPECT_EQ(HOST(ViewDocIsPermitted)(u, 0), 0);
    HOST(ViewDocNotifyCommand)(u);
    WStr stale = nullptr;
    HOST(ViewDocGetFilePath)(u, &stale);
    // A stale handle yields an empty text, neither the old title nor an error the module would
    // have to handle.
    EXPECT_EQ(TakeText(stale), u"");
    EXPECT_EQ(HOST(ViewDocGetPDDoc)(nullptr), nullptr);
}

}  // namespace
}  // namespace editor_test
