// Entries 1 and 2 of the module's table: every comment as plain records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "annotix/extension_hft.h"
#include "module_host.h"
#include "pdf/pdf_handles.h"
#include "pdf_builder.h"
#include "text/host_strings.h"

namespace module_test {
namespace {

using fixtures::PdfBuilder;

// The ASSERTs in SetUp keep a test body from running without a loaded module and both functions.
class ExtensionTable : public ModuleHost {
protected:
    void SetUp() override {
        ModuleHost::SetUp();
        ASSERT_NE(Load(), nullptr);
        editor::HftTable* table = App().Hfts().Find("extension HFT", 1);
        ASSERT_NE(table, nullptr);
        get_ = reinterpret_cast<GetDocumentCommentsProc>(table->Get(1));
        free_ = reinterpret_cast<FreeDocumentCommentsProc>(table->Get(2));
        ASSERT_NE(get_, nullptr);
        ASSERT_NE(free_, nullptr);
    }

    // Gives the text behind a host string. A handle that is no string yields a marker text, so the
    // comparison fails with a readable message and no null pointer is followed.
    static std::u16string Text(WStr s) {
        const std::u16string* text = editor::WideStringOf(s);
        return text ? *text : u"(not a string)";
    }

    GetDocumentCommentsProc get_ = nullptr;
    FreeDocumentCommentsProc free_ = nullptr;
};

TEST_F(ExtensionTable, PagesWithoutCommentsHaveEmptyArrays) {
    PdfBuilder b;
    b.AddPage();
    // A popup is an annotation but not a comment, so this page must come out just as empty as the
    // one before.
    b.AddPage({b.Add("<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>")});
    auto pdf = fixtures::Open(b);
    DocumentComments* all = get_(editor::ToHandle(pdf.get()));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->pageCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(all->pages[i].pageIndex, i);
        // An empty page still has its comments record and only the items array is null, so a
        // caller can read count without a check.
        ASSERT_NE(all->pages[i].comments, nullptr);
        EXPECT_EQ(all->pages[i].comments->count, 0);
        EXPECT_EQ(all->pages[i].comments->items, nullptr);
    }
    free_(all);
    // Null is allowed both ways: freeing nothing does nothing, and no document gives no records.
    free_(nullptr);
    EXPECT_EQ(get_(nullptr), nullptr);
}

TEST_F(ExtensionTable, RepliesHangUnderTheirParentsAndEverythingIsFreed) {
    // Taken before any string of this test exists, so a string that free_ misses shows up as a
    // difference at the end.
    const auto before = editor::StringStats();
    PdfBuilder b;
    const int note = b.Add(
        "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /T (Ann) /Contents (Why?) "
        "/Subj (Note) /M (D:20240305140709) >>");
    // /IRT names the annotation being answered, so the parent has to be added first to have a
    // number to refer to.
    const int reply = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /T (Bob) /Contents (Because.) /IRT " +
                            PdfBuilder::Ref(note) + " >>");
    const int replyOfReply = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /T (Ann) /Contents (Fine.) /IRT " +
                                   PdfBuilder::Ref(reply) + " >>");
    // A review state is written as an answer too, but with /StateModel and /State. It must land in
    // reviewStates, which is why the note ends up with one reply and not two.
    const int state = b.Add(
        "<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /T (Cy) /StateModel /Review /State "
        "/Accepted /IRT " +
        PdfBuilder::Ref(note) + " >>");
    b.AddPage({note, reply, replyOfReply, state});
    auto pdf = fixtures::Open(b);

    DocumentComments* all = get_(editor::ToHandle(pdf.get()));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->pageCount, 1);
    // Four annotations are on the page, yet the count is 1: the other three are reached through
    // the note.
    ASSERT_EQ(all->pages[0].comments->count, 1);
    const ExportedComment* top = all->pages[0].comments->items[0];
    EXPECT_EQ(top->parent, nullptr);
    EXPECT_EQ(Text(top->author), u"Ann");
    EXPECT_EQ(Text(top->subject), u"Note");
    EXPECT_EQ(Text(top->modDate), u"2024-03-05 14:07:09");
    EXPECT_EQ(Text(top->subtypeName), u"Text");
    EXPECT_EQ(Text(top->checkState), u"Unchecked");  // the CSV fields are filled
    EXPECT_EQ(top->rect[0], 100);
    // The order is not that of /Rect, which has 120 at index 2; here that place holds the upper
    // edge, 720.
    EXPECT_EQ(top->rect[2], 720);
    EXPECT_EQ(top->hasPosition, 1);

    ASSERT_EQ(top->replyCount, 1);
    const ExportedComment* r = top->replies[0];
    EXPECT_EQ(r->parent, top);
    EXPECT_EQ(Text(r->contents), u"Because.");
    ASSERT_EQ(r->replyCount, 1);
    EXPECT_EQ(r->replies[0]->parent, r);
    EXPECT_EQ(Text(r->replies[0]->contents), u"Fine.");
    EXPECT_EQ(r->replies[0]->replyCount, 0);
    EXPECT_EQ(r->replies[0]->replies, nullptr);
    ASSERT_EQ(top->reviewStateCount, 1);
    EXPECT_EQ(top->reviewStates[0]->parent, top);
    EXPECT_EQ(Text(top->reviewStates[0]->author), u"Cy");

    // One call on the root has to release the nested replies, the states and all their strings.
    free_(all);
    const auto after = editor::StringStats();
    EXPECT_EQ(after.liveWideStrings, before.liveWideStrings);
    EXPECT_EQ(after.badFrees, before.badFrees);
}

}  // namespace
}  // namespace module_test
