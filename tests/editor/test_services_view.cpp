// A new document (PDDocNew) opened in a window of its own (table 26,
// entry 1), as the summary dialog does with its result.
#include <qpdf/QPDF.hh>

#include "app/app_handles.h"
#include "app/view_document.h"
#include "editor_test.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_saver.h"

namespace editor_test {
namespace {

using ViewOpenTest = HostTest;

TEST_F(ViewOpenTest, TheWindowTakesTheDocumentUnderTheTitle) {
    ViewDoc before = HOST(AppGetActiveDoc)();
    PDDoc doc = HOST(PDDocNew)();
    ASSERT_NE(HOST(PDDocCreatePage)(doc, 0), nullptr);
    ViewDoc view = HOST(ViewDocOpenFromPDDoc)(doc, u"Summary of r\u00e9view.pdf");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, before);
    EXPECT_EQ(HOST(AppGetActiveDoc)(), view);
    EXPECT_EQ(HOST(ViewDocGetPDDoc)(view), doc);

    WStr path = nullptr;
    HOST(ViewDocGetFilePath)(view, &path);
    EXPECT_EQ(TakeText(path), u"Summary of r\u00e9view.pdf");

    // The document is the window's now: the module's close leaves it open.
    HOST(PDDocClose)(doc);
    EXPECT_EQ(HOST(PDDocGetPageCount)(doc), 1);
    // It cannot be handed over twice.
    EXPECT_EQ(HOST(ViewDocOpenFromPDDoc)(doc, u"again"), nullptr);

    // Where the command line saves it.
    editor::ViewDocument* window = editor::FromHandle(view);
    const auto out = scratch_.Path() / "summary.pdf";
    ASSERT_TRUE(editor::SavePdf(*window->Pdf(), out));
    QPDF reread;
    reread.processFile(out.c_str());
    EXPECT_EQ(reread.getAllPages().size(), 1u);
}

TEST_F(ViewOpenTest, OnlyDocumentsTheCallerOwnsAreTaken) {
    EXPECT_EQ(HOST(ViewDocOpenFromPDDoc)(nullptr, u"x"), nullptr);
    editor::ViewDocument* other = App().AddDocument(editor::ViewDocument::Untitled(u"open.pdf"));
    const std::size_t windows = App().Documents().size();
    EXPECT_EQ(HOST(ViewDocOpenFromPDDoc)(editor::ToHandle(other->Pdf()), u"x"), nullptr);
    EXPECT_EQ(App().Documents().size(), windows);
    EXPECT_EQ(App().ActiveDocument(), other);

    // A null title opens the document all the same.
    PDDoc doc = HOST(PDDocNew)();
    ViewDoc view = HOST(ViewDocOpenFromPDDoc)(doc, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(App().Documents().size(), windows + 1);
}

}  // namespace
}  // namespace editor_test
