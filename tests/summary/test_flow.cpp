// The comment list: its cursor, text that flows over page breaks, and the
// header lines of comments, states and replies.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/host_ops.h"
#include "host/module_strings.h"
#include "model/comment_record.h"
#include "summary/content_writer.h"
#include "summary/page_comments.h"
#include "summary/page_tables.h"
#include "summary/summary_driver.h"
#include "summary_test.h"

namespace summary_test {
namespace {

using namespace annotix;

// Tests the column that comments are written into, first with CAX_PageComments alone, then by
// drawing into a summary document and reading its text back. The fixture's Fresh makes a document,
// font map, writer and context that belong together. A test then places the cursor or builds
// records, calls a draw function, and checks the anchor, the page count, the content streams or
// the text of the file that Finish wrote. The cursor lives in the writer, so its position carries
// over from one draw call to the next; cases in a loop call Fresh to start on an empty page.
constexpr FloatRect kColumn{50, 50, 562, 742};

TEST(CommentCursor, MovesWithinTheColumnBothWays) {
    for (int32_t mirrored : {0, 1}) {
        SCOPED_TRACE(mirrored);
        CAX_PageComments w(nullptr, nullptr);
        w.rightToLeft = mirrored;
        w.SetArea(kColumn);
        const float edge = mirrored ? 562 : 50;
        // Mirrored columns start at the right edge and indent to the left, so the same distances
        // apply with the opposite sign.
        const float inward = mirrored ? -1 : 1;
        EXPECT_EQ(w.cursorX, edge);
        EXPECT_EQ(w.cursorY, 742);
        EXPECT_EQ(w.GetAvailableWidth(), 512);

        w.IndentForIcon();
        EXPECT_EQ(w.cursorX, edge + 13 * inward);
        // The frame runs from the cursor to the edge that was not indented: 63 to 562, or mirrored
        // 50 to 562 - 13 = 549.
        const TextBoxFrame frame = w.GetTextFrame();
        EXPECT_EQ(frame.left, mirrored ? 50 : 63);
        EXPECT_EQ(frame.right, mirrored ? 549 : 562);
        EXPECT_EQ(frame.top, 742);
        EXPECT_EQ(frame.bottom, 50);
        w.OutdentAfterIcon();
        EXPECT_EQ(w.cursorX, edge);

        // Twelve steps of 30 leave 152 of the 512: another would leave less
        // than 144. Each way out undoes its own level's step, if it made one.
        for (int i = 0; i < 40; ++i) w.IndentReply();
        EXPECT_EQ(w.cursorX, edge + 360 * inward) << "deep replies keep a readable width";
        // Depth counts on after the cursor has stopped moving, so the way out can tell levels that
        // made a step from the 28 that did not.
        EXPECT_EQ(w.ReplyDepth(), 40);
        EXPECT_TRUE(w.DeeperThanIndented());
        // From depth 40 to 10: the first 28 calls leave levels without a step and must not move
        // the cursor, the last two undo steps 12 and 11.
        for (int i = 0; i < 30; ++i) w.OutdentReply();
        EXPECT_EQ(w.cursorX, edge + 300 * inward) << "ten levels in, ten steps";
        EXPECT_FALSE(w.DeeperThanIndented());
        // Two calls more than there are levels left; they must neither push the cursor past the
        // edge nor make the depth negative.
        for (int i = 0; i < 12; ++i) w.OutdentReply();
        EXPECT_EQ(w.cursorX, edge);
        EXPECT_EQ(w.ReplyDepth(), 0);

        // 742 - 700 would be 42, below the column, so the cursor stops at 50 and the remaining
        // height is 0, not negative.
        w.AdvanceY(700);
        EXPECT_EQ(w.cursorY, 50);
        EXPECT_TRUE(w.IsCursorAtBottom());
        EXPECT_EQ(w.GetRemainingHeight(), 0);
        w.ResetCursorY();
        EXPECT_EQ(w.cursorY, 742);
        EXPECT_FALSE(w.IsCursorAtBottom());
    }
}

TEST(CommentCursor, PlacementsAreReplacedPerPage) {
    CAX_PageComments w(nullptr, nullptr);
    // A made-up address that serves as a map key; recording a placement must not read through it.
    PDObj page = reinterpret_cast<PDObj>(0x10);
    w.RecordPlacement(page, Matrix{1, 0, 0, 1, 5, 5});
    w.RecordPlacement(page, Matrix{2, 0, 0, 2, 0, 0});
    ASSERT_EQ(w.placements.size(), 1u);
    EXPECT_EQ(w.placements[page]->a, 2);
}

// Draws into a comments-only summary (no source pages), then reads it back.
class CommentList : public SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        Fresh();
    }
    void TearDown() override {
        // records_ must hold just the roots of threads here. A test that hangs a record below
        // another takes it out of the list, so that it is not freed again after its parent.
        for (CommentRecord* r : records_) FreeCommentRecord(r);
        records_.clear();
        Release();
        SummaryTest::TearDown();
    }
    // A new summary document with one empty list page.
    void Fresh() {
        // Drops what SetUp or the previous case made, so a test can call this as often as it
        // needs.
        Release();
        doc_ = NewDocument();
        fonts_ = host::PDDocGetFontMap(doc_);
        writer_ = std::make_unique<CAX_PageComments>(nullptr, doc_);
        writer_->SetArea(kColumn);
        context_ = PageContext{};
        context_.layout = 2;
        // The context borrows the writer and document, so it is rebuilt along with them; one kept
        // from before would point to a destroyed writer.
        context_.writer = writer_.get();
        context_.summaryDoc = doc_;
        context_.pageBox = context_.cropBox = FloatRect{0, 0, 612, 792};
        AddPagesForSourcePage(nullptr, 0, 2, writer_.get(), doc_, context_.pageBox, context_.cropBox, false);
    }
    void Release() {
        // The writer goes before the font map of the document it draws into. The null check below
        // lets the first Fresh call this before any document exists.
        writer_.reset();
        if (doc_) host::PDDocReleaseFontMap(doc_);
        doc_ = nullptr;
    }
    std::string Finish(const std::string& name) {
        const std::string path = Write(doc_, name);
        ExpectValid(path);
        return path;
    }
    CommentRecord* Record(const std::u16string& author, const std::u16string& subject, const std::u16string& text) {
        CommentRecord* r = NewCommentRecord();
        r->author = author;
        r->subject = subject;
        r->contents = text;
        // A fixed date, so that whole header lines can be compared as strings.
        r->modDate = u"2024-03-01 10:00";
        records_.push_back(r);
        return r;
    }

    PDDoc doc_ = nullptr;
    FontMap fonts_ = nullptr;
    std::unique_ptr<CAX_PageComments> writer_;
    PageContext context_;
    std::vector<CommentRecord*> records_;
};

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair and skips its second half: D83D DE00 gives 0x10000 + (0x3d << 10)
        // + 0x200 = 0x1F600. A high surrogate at the very end stays as it is and takes the
        // three-byte branch.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            // The ideographs of the flow test end up here: 0x4e00 becomes e4 b8 80.
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Wrapping turns blanks into line ends and breaks words that had none, so blanks are removed from
// both the source and the extracted text before they are compared. Bytes of multi-byte characters
// are 0x80 or more and pass through.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\f' && c != '\t') out += c;
    return out;
}

// Makes extracted text independent of line and page breaks: a run of blanks becomes one space, and
// those at the start and end go. "\nPage:3  Date" becomes "Page:3 Date".
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\f';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A text that flows over several pages gives back every character once,
// wherever the breaks fall.
TEST_F(CommentList, FlowingTextLosesNothingAtPageBreaks) {
    std::u16string words, digits, cjk, lines;
    for (int i = 0; i < 3000; ++i) {
        // Numbered words differ from each other, so a word lost, doubled or moved at a break shows
        // in the comparison.
        const std::string w = "w" + std::to_string(10000 + i);
        words += std::u16string(w.begin(), w.end()) + u" ";
    }
    // Each block of ten holds all ten digits, and the next block is shifted by one: 0741852963,
    // then 1852963074. A piece dropped or repeated at a break therefore does not blend in with its
    // neighbours.
    for (int i = 0; i < 14000; ++i) digits += static_cast<char16_t>(u'0' + (i * 7 + i / 10) % 10);
    // 37 and 2000 have no common factor, so a character comes back only after 2000 others.
    for (int i = 0; i < 9000; ++i) cjk += static_cast<char16_t>(0x4e00 + (i * 37) % 2000);
    for (int i = 0; i < 400; ++i) {
        const std::string l = "line" + std::to_string(1000 + i) + (i % 2 ? "\r\n" : "\n");
        lines += std::u16string(l.begin(), l.end());
    }
    const struct {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"breaks at blanks", words},
        {"one long word", digits},
        {"ideographs without blanks", cjk},
        {"line feeds and CR LF", lines},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        DrawFlowingText(context_, fonts_, c.text, 10, 0, nullptr);
        // Guards the test itself: with no page break in the text, the comparison below would prove
        // nothing about breaks.
        EXPECT_GE(host::PDDocGetPageCount(doc_), 3) << "the text spans pages";
        const std::string path = Finish("flow" + std::to_string(n++) + ".pdf");
        EXPECT_EQ(WithoutBlanks(Text(path)), WithoutBlanks(Utf8(c.text)));
    }
}

TEST_F(CommentList, TextBelowAFullLineStartsOnTheNextPage) {
    writer_->cursorY = kColumn.bottom + 3;  // less than one line left
    CommentAnchor anchor;
    DrawFlowingText(context_, fonts_, u"Kept whole", 10, 0, &anchor);
    ASSERT_EQ(host::PDDocGetPageCount(doc_), 2);
    // The anchor tells where the text really began, not where the cursor stood at the call: the
    // second page, index 1 here but page 2 for Text, at the top of the column.
    EXPECT_EQ(anchor.page, host::PDDocGetPage(doc_, 1));
    EXPECT_EQ(anchor.y, kColumn.top);
    EXPECT_NE(Text(Finish("kept.pdf"), 2).find("Kept whole"), std::string::npos);
}

TEST_F(CommentList, HeadersFollowTheSortKeyAndTheLayout) {
    SummaryOptions options;
    const struct {
        // In these cases the number appears with layouts 3 and 4 but not with 2. Sort key 0 leaves
        // out the author and 2 the page, while an empty subject drops its label too.
        int32_t layout, sortBy;
        std::u16string subject;
        const char* header;
    } cases[] = {
        {3, 1, u"Note", "Number: 1 Page:3 Author: Ann Subject: Note Date: 2024-03-01 10:00"},
        {2, 0, u"Note", "Page:3 Subject: Note Date: 2024-03-01 10:00"},
        {2, 2, u"", "Author: Ann Date: 2024-03-01 10:00"},
        {4, 3, u"", "Number: 1 Page:3 Author: Ann Date: 2024-03-01 10:00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Fresh();
        options.layout = c.layout;
        options.sortBy = c.sortBy;
        // Counted from 0, so the header says "Page:3".
        context_.pageIndex = 2;
        // Without contents the header is the only text on the page and can be compared whole.
        CommentRecord* comment = Record(u"Ann", c.subject, u"");
        comment->annotDict = reinterpret_cast<PDObj>(0x1);
        CommentAnchor anchor;
        DrawComment(context_, &options, comment, fonts_, comment->annotDict, 1, &anchor);
        EXPECT_EQ(anchor.page, host::PDDocGetPage(doc_, 0));
        EXPECT_EQ(anchor.x, kColumn.left);
        EXPECT_EQ(anchor.y, kColumn.top);
        EXPECT_EQ(Squeezed(Text(Finish("header" + std::to_string(n++) + ".pdf"))), c.header);
    }
}

TEST_F(CommentList, OnlyTheLatestStateAndTheRepliesFollowIndented) {
    SummaryOptions options;
    options.layout = 3;
    options.sortBy = 0;
    CommentRecord* top = Record(u"Ann", u"", u"Top text");
    top->annotDict = reinterpret_cast<PDObj>(0x1);
    CommentRecord* oldState = Record(u"", u"", u"Rejected");
    CommentRecord* newState = Record(u"", u"", u"Accepted");
    CommentRecord* reply = Record(u"", u"", u"Reply text");
    CommentRecord* replyOfReply = Record(u"", u"", u"Deeper text");
    for (CommentRecord* r : {oldState, newState, reply}) {
        // The thread now reaches these records through top, so they leave records_ and TearDown
        // hands just the root to FreeCommentRecord.
        r->parent = top;
        records_.erase(std::find(records_.begin(), records_.end(), r));
    }
    top->reviewStates.Add(oldState);
    top->reviewStates.Add(newState);
    // A list of replies may hold null entries; drawing must pass over them and go on to the next
    // reply.
    top->replies.Add(nullptr);
    top->replies.Add(reply);
    replyOfReply->parent = reply;
    records_.erase(std::find(records_.begin(), records_.end(), replyOfReply));
    reply->replies.Add(replyOfReply);

    DrawComment(context_, &options, top, fonts_, top->annotDict, 4, nullptr);
    const std::string text = Squeezed(Text(Finish("thread.pdf")));
    // "Rejected" is absent because the state added last wins. The number 4 stands at the top
    // comment alone, and the reply's own reply follows directly after it.
    EXPECT_EQ(text,
              "Number: 4 Page:1 Date: 2024-03-01 10:00 Top text Page:1 Date: 2024-03-01 10:00 Accepted "
              "Page:1 Date: 2024-03-01 10:00 Reply text Page:1 Date: 2024-03-01 10:00 Deeper text");
    EXPECT_EQ(writer_->cursorX, kColumn.left) << "indentation is undone";
}

// A thread deeper than the column may indent: the replies below the
// deepest indentation say their depth, and what follows the deep branch is
// back at its own level.
TEST_F(CommentList, DeepThreadsStayReadableAndSayTheirDepth) {
    SummaryOptions options;
    options.layout = 2;
    options.sortBy = 0;
    CommentRecord* top = Record(u"Ann", u"", u"Top text");
    CommentRecord* parent = top;
    // Builds a chain in which each reply answers the one before. Twelve levels get a step of their
    // own, so 13 and 14 are the ones that must name their depth.
    for (int depth = 1; depth <= 14; ++depth) {
        CommentRecord* reply = Record(u"", u"", u"Level" + Decimal(depth));
        reply->parent = parent;
        records_.erase(std::find(records_.begin(), records_.end(), reply));
        parent->replies.Add(reply);
        parent = reply;
    }
    CommentRecord* sibling = Record(u"", u"", u"Sibling");
    sibling->parent = top;
    records_.erase(std::find(records_.begin(), records_.end(), sibling));
    top->replies.Add(sibling);

    DrawComment(context_, &options, top, fonts_, nullptr, 1, nullptr);
    const std::string text = Squeezed(Text(Finish("deep.pdf")));
    EXPECT_NE(text.find("Date: 2024-03-01 10:00 Level12 "), std::string::npos) << text;
    EXPECT_NE(text.find("\u203A 13 Page:1 Date: 2024-03-01 10:00 Level13 \u203A 14 Page:1"), std::string::npos) << text;
    EXPECT_EQ(text.find("\u203A 12"), std::string::npos) << text;
    // The sibling is at depth 1 again, so it carries no depth mark although it is drawn right
    // after level 14.
    EXPECT_NE(text.find("Level14 Page:1 Date: 2024-03-01 10:00 Sibling"), std::string::npos) << text;
    EXPECT_EQ(writer_->cursorX, kColumn.left) << "indentation is undone";
}

// Near a sheet's bottom a header whose text would start on the next sheet
// goes there with it; with its text's first line below it, it stays.
TEST_F(CommentList, HeadersStayWithTheirText) {
    SummaryOptions options;
    options.layout = 2;
    options.sortBy = 2;
    // Heights are measured before the loop, while the font map from SetUp is still held; the first
    // Fresh releases it. 512 is the full width of the column.
    const float header =
        MeasureTextHeight(fonts_, annotix::GetFontSize(options.fontSize, 4), 512, u"Author: Ann", 0) + 3;
    const float line = MeasureTextHeight(fonts_, annotix::GetFontSize(options.fontSize, 5), 512, u"T", 0);
    const struct {
        const char* what;
        // Both rooms hold the header. Half a line more is too little for text, so header and text
        // move on together; a whole line and 1 more lets both stay.
        float room;
        int page;  // of the header and the text's start, from 0
    } cases[] = {
        {"no line of text left below the header", header + line / 2, 1},
        {"a line of text left below the header", header + line + 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        writer_->cursorY = kColumn.bottom + c.room;
        CommentRecord* comment = Record(u"Ann", u"", u"Text that belongs to its header");
        comment->annotDict = reinterpret_cast<PDObj>(0x1);
        CommentAnchor anchor;
        DrawComment(context_, &options, comment, fonts_, comment->annotDict, 1, &anchor);
        EXPECT_EQ(anchor.page, host::PDDocGetPage(doc_, c.page));
        const std::string path = Finish("kept-header.pdf");
        const std::string onPage = Squeezed(Text(path, c.page + 1));
        EXPECT_NE(onPage.find("Author: Ann"), std::string::npos) << onPage;
        EXPECT_NE(onPage.find("Text that"), std::string::npos) << onPage;
    }
}

TEST_F(CommentList, RulesStartANewPageWhenTheyDoNotFit) {
    writer_->cursorY = kColumn.bottom + 1;
    DrawRule(context_, 0, 2);
    ASSERT_EQ(host::PDDocGetPage(doc_, 1), writer_->GetCurrentPage());
    // The 2 thick rule does not fit into the 1 left. On the new page it is centred in its own
    // height, at 742 - 1 = 741, and the cursor ends below it at 740.
    EXPECT_EQ(ContentStreams(doc_, writer_->GetCurrentPage()),
              (std::vector<std::string>{"q 2 w 0 0 0 RG 50 741 m 562 741 l S Q\n"}));
    EXPECT_EQ(writer_->cursorY, 740);
    DrawRule(context_, 0, 0);
    EXPECT_EQ(writer_->cursorY, 739) << "a hairline still moves down by 1";
}

}  // namespace
}  // namespace summary_test
