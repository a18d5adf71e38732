// Which annotations become comments, how replies and review states find
// the comment they answer, and the fields of a record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "annotix/docprocess_hft.h"
#include "host/host_ops.h"
#include "host/host_strings.h"
#include "model/comment_collect.h"
#include "model_test.h"
#include "host/module_state.h"
#include "model/summary_options.h"

namespace model_test {
namespace {

using annotix::CommentList;
using annotix::CommentRecord;
using annotix::RecordAt;

// One page of annotations and the Shape() text it must give. The letters in the shape are the
// annotation names, because the builder writes the name as /T unless the entries set one.
struct ShapeCase {
    const char* what;
    std::vector<AnnotDef> annots;
    std::string shape;
};

class Collection : public ModelTest {};

TEST_F(Collection, RepliesAndStatesFindTheCommentTheyAnswer) {
    // Starts with a blank so that it can be appended to "/IRT @P". The shape shows the review
    // state by the braces around its author, not by the value of /State.
    const std::string review = " /StateModel (Review) /State (Accepted)";
    // The order of the definitions is the order in /Annots, and it matters. In the first row R is
    // read before P, yet P takes the place where R stood, so it comes before Y. O in the row about
    // a comment not on the page is written to the file but left out of /Annots, and still becomes
    // the top-level record above A.
    const ShapeCase cases[] = {
        {"reply before its parent: the parent keeps the place of its first reply",
         {{"X", ""}, {"R", "/IRT @P"}, {"P", ""}, {"Y", ""}},
         "X P(R) Y"},
        {"reply of a reply", {{"P", ""}, {"A", "/IRT @P"}, {"B", "/IRT @A"}}, "P(A(B))"},
        {"a chain read from its end", {{"B", "/IRT @A"}, {"A", "/IRT @P"}, {"P", ""}}, "P(A(B))"},
        {"review state beside a reply", {{"P", ""}, {"S", "/IRT @P" + review}, {"R", "/IRT @P"}}, "P(R){S}"},
        {"review state before its parent", {{"S", "/IRT @P" + review}, {"P", ""}}, "P{S}"},
        {"a review state read after its own reply moves to the review states",
         {{"R", "/IRT @S"}, {"S", "/IRT @P" + review}, {"P", ""}},
         "P{S(R)}"},
        {"a comment not read yet answers as a reply, whatever its reply is",
         {{"S", "/IRT @A" + review}, {"A", "/IRT @P"}, {"P", ""}},
         "P(A{S})"},
        {"check marks are not collected", {{"P", ""}, {"M", "/IRT @P /StateModel (Marked) /State (Marked)"}}, "P"},
        {"RT R is a reply", {{"P", ""}, {"R", "/IRT @P /RT /R"}}, "P(R)"},
        {"RT Group is no comment", {{"P", ""}, {"G", "/IRT @P /RT /Group"}}, "P"},
        {"a reply to a grouped annotation read later answers the group's comment",
         {{"P", ""}, {"G", "/IRT @P /RT /Group"}, {"R", "/IRT @G"}},
         "P(R)"},
        {"IRT to a comment that is not on the page: read from its own annotation",
         {{"O", "", false}, {"A", "/IRT @O"}},
         "O(A)"},
        {"IRT that is no dictionary", {{"A", "/IRT 5"}}, "A"},
        {"an annotation listed twice is linked once", {{"P", ""}, {"R", "/IRT @P"}, Again("R")}, "P(R)"},
        {"a comment listed twice is listed once", {{"P", ""}, Again("P")}, "P"},
    };
    // Each row gets its own document and list; the trace names the row in a failure.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Shape(Collect(PageWithAnnots(c.annots))), c.shape);
    }
}

// Files that tie replies into loops or group what is already answered.
// Every record must stay reachable once, so that freeing the list frees
// each exactly once (checked under the sanitizers and by the string counts).
TEST_F(Collection, LoopsAndGroupsLeaveEachRecordOnce) {
    // In the rows with loops the link that would close the loop is the one left out, and the
    // annotation read last ends on top: with A answering B, B answering C and C answering A, the
    // link from C to A is dropped and C(B(A)) remains. Replies taken over from a group member go
    // behind the comment's own, so Q stands before R1 although R1 is read first. A group member
    // alone does not bring in a comment from another page, hence the empty shapes.
    const ShapeCase cases[] = {
        {"IRT to itself", {{"A", "/IRT @A"}}, "A"},
        {"two annotations answering each other", {{"A", "/IRT @B"}, {"B", "/IRT @A"}}, "B(A)"},
        {"a loop above a reply", {{"C", "/IRT @A"}, {"A", "/IRT @B"}, {"B", "/IRT @A"}}, "B(A(C))"},
        {"a loop of three", {{"A", "/IRT @B"}, {"B", "/IRT @C"}, {"C", "/IRT @A"}}, "C(B(A))"},
        {"a loop beside a comment", {{"P", ""}, {"A", "/IRT @B"}, {"B", "/IRT @A"}, {"R", "/IRT @P"}}, "P(R) B(A)"},
        {"a reply to a grouped annotation read before it answers the group's comment",
         {{"R", "/IRT @G"}, {"G", "/IRT @P /RT /Group"}, {"P", ""}},
         "P(R)"},
        {"a grouped annotation with replies of replies",
         {{"R2", "/IRT @R1"}, {"R1", "/IRT @G"}, {"G", "/IRT @P /RT /Group"}, {"P", ""}, {"Q", "/IRT @P"}},
         "P(Q,R1(R2))"},
        {"a grouped annotation at the top of a loop", {{"R", "/IRT @G"}, {"G", "/IRT @R /RT /Group"}}, "R"},
        {"a group member of another page's comment, answered here",
         {{"R", "/IRT @G"}, {"G", "/IRT @O /RT /Group"}, {"O", "", false}},
         "O(R)"},
        {"a group member of another page's comment, not answered here",
         {{"G", "/IRT @O /RT /Group"}, {"O", "", false}},
         ""},
        {"a group member of a reply on another page, not answered here",
         {{"G", "/IRT @X /RT /Group"}, {"X", "/IRT @Y", false}, {"Y", "", false}},
         ""},
        {"group members of other pages' replies, one answered here",
         {{"G", "/IRT @X /RT /Group"},
          {"H", "/IRT @Z /RT /Group"},
          {"R", "/IRT @H"},
          {"X", "/IRT @Y", false},
          {"Z", "/IRT @Y", false},
          {"Y", "", false}},
         "Y(Z(R))"},
        {"a reply listed again after its group went",
         {{"R", "/IRT @G"}, {"G", "/IRT @P /RT /Group"}, Again("R"), {"P", ""}},
         "P(R)"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Shape(Collect(PageWithAnnots(c.annots))), c.shape);
    }
}

// Comments whose text is only in their rich text show that text.
TEST_F(Collection, RichTextStandsInForEmptyContents) {
    // Leaves the body element open; each row that uses it adds the closing tag. Other rows use a
    // bare body without declaration or namespaces and must be read just the same.
    const std::string body =
        "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:spec=\"2.0.2\">";
    struct Case {
        const char* what;
        std::string entries;
        std::u16string contents;
    };
    // The line feed between the two paragraphs of the third row adds no empty line: the result has
    // a single "\n". Text that does not parse as XML gives an empty string and not the part read
    // so far, and &nbsp; is such a case, since XML itself defines no entity of that name.
    const Case cases[] = {
        {"no Contents", "/RC (" + body + "<p>1</p></body>)", u"1"},
        {"empty Contents",
         "/Contents () /RC (" + body + "<p dir=\"ltr\"><span style=\"x\">Sticky</span> note</p></body>)",
         u"Sticky note"},
        {"paragraphs become lines, entities are decoded",
         "/RC (" + body + "<p>a &amp; b</p>\n<p>el leo&#46; Ut</p></body>)", u"a & b\nel leo. Ut"},
        {"a line break inside a paragraph", "/RC (<body><p>one<br/>two</p><p>three</p></body>)", u"one\ntwo\nthree"},
        {"text straight in the body", "/RC (<body>test comment&#13;</body>)", u"test comment\r"},
        {"Contents wins", "/Contents (plain) /RC (<body><p>rich</p></body>)", u"plain"},
        {"rich text that is no XML", "/RC (<body><p>open)", u""},
        {"an entity the parser does not know", "/RC (<body><p>a&nbsp;b</p></body>)", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The summary and the export are collected from separate documents, so neither run can
        // lean on what the other left behind.
        EXPECT_EQ(Only({{"A", c.entries}}, false).contents, c.contents);
        EXPECT_EQ(Only({{"A", c.entries}}, true).contents, c.contents) << "the export reads it too";
    }
}

// A reply whose parent is not read on its page: the parent is read from
// its own annotation when it is a comment, else the reply stands alone.
TEST_F(Collection, RepliesWhoseParentIsNotReadOnTheirPage) {
    // Put on the reply that is listed on page 2. In a record's order of left, right, top, bottom
    // it must come back as 200, 220, 330, 300.
    const std::string page2 = "/Rect [200 300 220 330]";
    struct Case {
        const char* what;
        std::vector<std::vector<AnnotDef>> pages;
        std::string page1, page2;
    };
    // The last two fields are the shapes of the two pages, each collected into a list of its own.
    // Page 1 does not show the replies that stand on page 2, while page 2 brings in the whole
    // chain above its reply: R answers A, A answers P, so P(A(R)). Where the annotation answered
    // is no comment, as with the popup, nothing is brought in and R is the top-level record
    // itself.
    const Case cases[] = {
        {"a reply on page 2 to a note on page 1",
         {{{"P", "/Subj (Note) /Contents (question) /M (D:20240101)"}}, {{"R", "/IRT @P " + page2}}},
         "P",
         "P(R)"},
        {"a review state on page 2",
         {{{"P", ""}}, {{"S", "/IRT @P /StateModel (Review) /State (Accepted) " + page2}}},
         "P",
         "P{S}"},
        {"a chain across the pages", {{{"P", ""}, {"A", "/IRT @P"}}, {{"R", "/IRT @A " + page2}}}, "P(A)", "P(A(R))"},
        {"a reply to a check mark without IRT",
         {{}, {{"M", "/StateModel (Marked) /State (Marked)"}, {"R", "/IRT @M " + page2}}},
         "",
         "R"},
        {"a reply to an annotation of no comment kind",
         {{}, {{"U", "/Subtype /Popup"}, {"R", "/IRT @U " + page2}}},
         "",
         "R"},
        {"replies to a grouped annotation on another page",
         {{{"P", ""}, {"G", "/IRT @P /RT /Group"}}, {{"R", "/IRT @G " + page2}, {"R2", "/IRT @R"}}},
         "P",
         "P(R(R2))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PDDoc doc = PagesWithAnnots(c.pages);
        EXPECT_EQ(Shape(Collect(doc, 0)), c.page1);
        for (bool forCsv : {false, true}) {
            const CommentList& list = Collect(doc, 1, forCsv);
            // Must stop the test on a mismatch, because the first record is dereferenced right
            // below.
            ASSERT_EQ(Shape(list), c.page2);
            const CommentRecord& top = *RecordAt(list, 0);
            EXPECT_NE(top.annotDict, nullptr);
            // The comment is placed where its reply on this page is.
            EXPECT_EQ(top.rect[0], 200);
            EXPECT_EQ(top.rect[1], 220);
            EXPECT_EQ(top.rect[2], 330);
            EXPECT_EQ(top.rect[3], 300);
            // The two fields go together: set for a comment brought in from page 1, unset for a
            // reply that stands alone. placedBy has to name a record read on this page, so in
            // P(A(R)) it cannot be A, which comes from page 1 as well.
            EXPECT_EQ(top.fromOtherPage, top.placedBy != nullptr);
            if (top.placedBy) {
                EXPECT_FALSE(top.placedBy->fromOtherPage) << "a record read on this page";
            }
        }
    }

    // What the copy shows is its own annotation's.
    PDDoc doc = PagesWithAnnots({{{"P", "/Subj (Note) /Contents (question) /M (D:20240101) /F 128"}},
                                 {{"R", "/IRT @P " + page2}, {"M", "/IRT @R /StateModel (Marked) /State (Marked)"}}});
    // The reference outlives the statement because the fixture owns the list. The export mode is
    // needed here, as lockState and checkState are filled only there.
    const CommentRecord& copy = *RecordAt(Collect(doc, 1, true), 0);
    EXPECT_EQ(copy.subject, u"Note");
    EXPECT_EQ(copy.contents, u"question");
    EXPECT_EQ(copy.modDate, u"2024-01-01 00:00:00");
    EXPECT_EQ(copy.subtypeName, u"Text");
    EXPECT_EQ(copy.pageIndex, 1) << "listed under the page of its reply";
    EXPECT_EQ(copy.lockState, u"Locked");
    // M marks R, and the mark of a reply counts for the comment above it, so the copy of P is
    // checked although no mark answers P directly.
    EXPECT_EQ(copy.checkState, u"Checked") << "through its reply on this page";
    EXPECT_FALSE(copy.hasPosition) << "its own place is on another page";
    EXPECT_EQ(copy.annotIndex, 0) << "sorted where its reply is";
}

// The export's single list holds each annotation once.
TEST_F(Collection, CopiesOfCommentsFromOtherPagesMergeIntoTheirComments) {
    struct Case {
        const char* what;
        std::vector<std::vector<AnnotDef>> pages;
        std::string shape;
    };
    // Collected alone, the three pages of the first row give P(A), P(A(R)) and P(T){S}; merged, R
    // lands under the one A, and T and S under the one P. In the second row the copy comes before
    // the comment itself. In the last row O is in no page's /Annots, so there is no record to
    // merge its copy into and it stays.
    const Case cases[] = {
        {"replies on two later pages",
         {{{"P", ""}, {"A", "/IRT @P"}}, {{"R", "/IRT @A"}}, {{"S", "/IRT @P /StateModel (Review)"}, {"T", "/IRT @P"}}},
         "P(A(R),T){S}"},
        {"a reply before its comment's page", {{{"R", "/IRT @P"}}, {{"P", ""}}}, "P(R)"},
        {"a comment on no page keeps its copy", {{{"O", "", false}, {"R", "/IRT @O"}}, {{"X", ""}}}, "O(R) X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PDDoc doc = PagesWithAnnots(c.pages);
        // All pages go into the same list, and the merge runs once after the last of them, since a
        // comment may stand on a later page than its reply.
        CommentList& list = NewList();
        annotix::SummaryOptions options;
        for (int32_t page = 0; page < static_cast<int32_t>(c.pages.size()); ++page)
            annotix::CollectPageComments(doc, page, &list, &options, true);
        annotix::MergeCommentCopies(&list);
        EXPECT_EQ(Shape(list), c.shape);
    }
}

// Replies carry no rectangle, so a record that has /IRT but ends up at the top, through a loop or
// because its parent is no comment, must still be given its own.
TEST_F(Collection, EveryTopLevelRecordHasItsRectangle) {
    struct Case {
        const char* what;
        std::vector<AnnotDef> annots;
        std::string shape;
        float rect[4];  // left, right, top, bottom of the first
    };
    // /Rect is written as x1 y1 x2 y2, so [100 200 120 230] becomes {100, 120, 230, 200}. The ink
    // row has no usable /Rect and takes the bounds of its points (10,20), (30,40), (5,50) and
    // (60,10): x from 5 to 60, y from 10 to 50.
    const Case cases[] = {
        {"a loop of two",
         {{"A", "/IRT @B /Rect [1 2 3 4]"}, {"B", "/IRT @A /Rect [100 200 120 230]"}},
         "B(A)",
         {100, 120, 230, 200}},
        {"a loop read from a reply",
         {{"C", "/IRT @A"}, {"A", "/IRT @B"}, {"B", "/IRT @A /Rect [5 6 7 8]"}},
         "B(A(C))",
         {5, 7, 8, 6}},
        {"ink without Rect",
         {{"I", "/Subtype /Ink /Rect null /InkList [[10 20 30 40] [5 50 60 10]]"}},
         "I",
         {5, 60, 50, 10}},
        {"a reply that stands alone",
         {{"U", "/Subtype /Popup"}, {"R", "/IRT @U /Rect [40 50 60 70]"}},
         "R",
         {40, 60, 70, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommentList& list = Collect(PageWithAnnots(c.annots));
        ASSERT_EQ(Shape(list), c.shape);
        // Exact comparison works because the expected values are small whole numbers, which a
        // float holds exactly.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(RecordAt(list, 0)->rect[i], c.rect[i]) << i;
    }
}

TEST_F(Collection, TheLatestCheckMarkStateWins) {
    // Entries of a mark that answers C; an empty date leaves out /M altogether.
    const auto mark = [](const char* state, const std::string& date) {
        return "/IRT @C /StateModel (Marked) /State (" + std::string(state) + ")" +
               (date.empty() ? "" : " /M (D:" + date + ")");
    };
    struct Case {
        const char* what;
        std::vector<AnnotDef> marks;
        std::u16string state;
    };
    // In the row with offsets 11:00 at +02'00' is 09:00 in UTC and so earlier than 10:00 at
    // +00'00', which lets the unmarked state win although its clock time is smaller. Dates are
    // weighed only among the marks of one annotation: in the row where a reply's mark spreads, the
    // undated mark on R still checks C against C's own dated Unmarked. The last row settles R
    // itself first; its latest mark is Unmarked, so nothing spreads.
    const Case cases[] = {
        {"marked, then unmarked",
         {{"M1", mark("Marked", "20240101")}, {"M2", mark("Unmarked", "20240102")}},
         u"Unchecked"},
        {"unmarked, then marked",
         {{"M1", mark("Unmarked", "20240101")}, {"M2", mark("Marked", "20240102")}},
         u"Checked"},
        {"the date decides before the order",
         {{"M1", mark("Marked", "20240102")}, {"M2", mark("Unmarked", "20240101")}},
         u"Checked"},
        {"offsets are applied",
         {{"M1", mark("Unmarked", "20240101100000+00'00'")}, {"M2", mark("Marked", "20240101110000+02'00'")}},
         u"Unchecked"},
        {"equal dates: the later on the page",
         {{"M1", mark("Marked", "20240101")}, {"M2", mark("Unmarked", "20240101")}},
         u"Unchecked"},
        {"a mark without a date is the earliest",
         {{"M1", mark("Unmarked", "")}, {"M2", mark("Marked", "")}},
         u"Checked"},
        {"a mark of a reply spreads to the comment",
         {{"M1", mark("Unmarked", "20240102")},
          {"R", "/IRT @C"},
          {"M3", "/IRT @R /StateModel (Marked) /State (Marked)"}},
         u"Checked"},
        {"an unmarked reply leaves the comment",
         {{"R", "/IRT @C"},
          {"M1", "/IRT @R /StateModel (Marked) /State (Marked) /M (D:2024)"},
          {"M2", "/IRT @R /StateModel (Marked) /State (Unmarked) /M (D:2025)"}},
         u"Unchecked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // C is put first and marks are not collected as records, so record 0 is C in each row.
        std::vector<AnnotDef> annots{{"C", ""}};
        annots.insert(annots.end(), c.marks.begin(), c.marks.end());
        EXPECT_EQ(RecordAt(Collect(PageWithAnnots(annots), 0, true), 0)->checkState, c.state);
    }
}

// Subtypes are compared with case, so "squiggly" is dropped while "Squiggly" is kept. S keeps
// index 4, its place in /Annots after L, U, W and s.
TEST_F(Collection, OnlyKnownSubtypesSpelledExactlyAreComments) {
    PDDoc doc = PageWithAnnots({
        {"L", "/Subtype /Link"},
        {"U", "/Subtype /Popup"},
        {"W", "/Subtype /Widget"},
        {"s", "/Subtype /squiggly"},
        {"S", "/Subtype /Squiggly"},
        {"J", "/Subtype /Projection"},
    });
    const CommentList& list = Collect(doc);
    ASSERT_EQ(Shape(list), "S J");
    EXPECT_EQ(RecordAt(list, 0)->type, annotix::kCommentSquiggly);
    EXPECT_EQ(RecordAt(list, 0)->annotIndex, 4) << "skipped annotations are counted";
    EXPECT_EQ(RecordAt(list, 1)->type, annotix::kCommentProjection);
    EXPECT_EQ(RecordAt(list, 1)->subtypeName, u"Projection");
}

// The filter looks at the top-level type alone. H1 is a highlight but answers the text note T, so
// a highlight filter removes it together with T; R is a text note and stays, because the highlight
// H above it passes. A filter of -1 keeps all types.
TEST_F(Collection, TypeFilterRemovesTopLevelCommentsWithTheirReplies) {
    const std::vector<AnnotDef> annots = {
        {"T", ""},
        {"H1", "/Subtype /Highlight /IRT @T"},
        {"H", "/Subtype /Highlight"},
        {"R", "/IRT @H"},
    };
    struct Case {
        int32_t filter;
        std::string shape;
    };
    for (const Case& c : {Case{-1, "T(H1) H(R)"}, Case{annotix::kCommentHighlight, "H(R)"},
                          Case{annotix::kCommentText, "T(H1)"}, Case{annotix::kCommentInk, ""}}) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(Shape(Collect(PageWithAnnots(annots), 0, false, c.filter)), c.shape);
    }
}

TEST_F(Collection, FilterAppliesToWholeListAndResultTellsWhetherItHoldsAny) {
    PDDoc doc = PagesWithAnnots({{{"T", ""}, {"I", "/Subtype /Ink"}}, {{"U", ""}}, {}});
    // Handed to several calls in turn, so the records of pages 0 and 1 add up in it. The filter
    // then runs over the whole list, and the return value speaks of the list after filtering and
    // not of the page just read.
    CommentList& list = NewList();
    annotix::SummaryOptions all;
    annotix::SummaryOptions textOnly;
    textOnly.commentTypeFilter = annotix::kCommentText;
    EXPECT_TRUE(annotix::CollectPageComments(doc, 0, &list, &all, true));
    EXPECT_EQ(Shape(list), "T I");
    EXPECT_TRUE(annotix::CollectPageComments(doc, 1, &list, &textOnly, true));
    EXPECT_EQ(Shape(list), "T U") << "the earlier page's Ink is filtered too";

    CommentList& empty = NewList();
    // The same list is used for all three calls, which shows that a page without annotations and
    // page numbers out of range add nothing to it.
    EXPECT_FALSE(annotix::CollectPageComments(doc, 2, &empty, &all, false)) << "page without annotations";
    EXPECT_FALSE(annotix::CollectPageComments(doc, 3, &empty, &all, false)) << "page past the last";
    EXPECT_FALSE(annotix::CollectPageComments(doc, -1, &empty, &all, false));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(annotix::CollectPageComments(doc, 2, &list, &all, false)) << "the list already holds comments";
}

TEST_F(Collection, FieldsOfTheSummaryCollection) {
    // The doubled backslash puts the two characters \n into the PDF string, which the PDF syntax
    // reads as a line feed.
    PDDoc doc = PageWithAnnots({
        {"P",
         "/Subtype /FreeText /Rect [100 200 300 250] /Subj (Note) /Contents (Hello\\nworld) "
         "/M (D:20240305140709+01'00') /DA (/Helv 12 Tf 1 0 0 rg) /CreationDate (D:20230101000000) "
         "/Label (L) /F 128 /NumCounts 4"},
        {"R", "/IRT @P /Rect [1 2 3 4] /Contents 42 /DA (0 0 1 rg)"},
    });
    const CommentList& list = Collect(doc);
    ASSERT_EQ(Shape(list), "P(R)");
    const CommentRecord& p = *RecordAt(list, 0);
    EXPECT_EQ(p.type, annotix::kCommentFreeText);
    EXPECT_EQ(p.subtypeName, u"FreeText");
    EXPECT_EQ(p.subject, u"Note");
    EXPECT_EQ(p.contents, u"Hello\nworld");
    // The time is shown as written, without applying the offset +01'00': 14:07:09 stays 14:07:09.
    // Offsets count only when the dates of check marks are compared.
    EXPECT_EQ(p.modDate, u"2024-03-05 14:07:09");
    EXPECT_EQ(p.textColor, 0x0000FF) << "red in the low byte";
    EXPECT_NE(p.annotDict, nullptr);
    EXPECT_EQ(p.annotIndex, 0);
    // The order is left, right, top, bottom, so the /Rect [100 200 300 250] reads 100, 300, 250,
    // 200.
    EXPECT_FLOAT_EQ(p.rect[0], 100);
    EXPECT_FLOAT_EQ(p.rect[1], 300);
    EXPECT_FLOAT_EQ(p.rect[2], 250);
    EXPECT_FLOAT_EQ(p.rect[3], 200);
    EXPECT_EQ(p.rotation, 0);
    // Set only for annotations with a rotation other than 0.
    EXPECT_EQ(p.storedRectTop, 0);
    // The export's fields keep their initial values.
    EXPECT_EQ(p.creationDate, u"");
    EXPECT_EQ(p.label, u"");
    EXPECT_EQ(p.lockState, u"");
    EXPECT_EQ(p.attachments, u"");
    EXPECT_EQ(p.numCounts, 0);
    EXPECT_TRUE(p.hasPosition);

    const CommentRecord& r = *RecordAt(p.replies, 0);
    EXPECT_EQ(r.contents, u"") << "a number is no text";
    // Blue is in the high byte, the mirror image of the red above: "0 0 1 rg" gives 0xFF0000.
    EXPECT_EQ(r.textColor, 0xFF0000);
    EXPECT_EQ(r.annotIndex, 1);
    for (float v : r.rect) EXPECT_EQ(v, 0) << "replies carry no rectangle";
}

TEST_F(Collection, MalformedEntriesGiveTheFallbacks) {
    // Each entry has a value of the wrong type. The "/T 3" also keeps the builder from adding the
    // name as author, which is why the author comes out empty.
    const CommentRecord& r = Only({{"A", "/Rect 7 /Contents [1 2] /T 3 /M 5 /DA 9 /Rotate (x) /OC 4 /F (x)"}}, true);
    for (float v : r.rect) EXPECT_EQ(v, 0);
    EXPECT_EQ(r.contents, u"");
    EXPECT_EQ(r.author, u"");
    EXPECT_EQ(r.modDate, u"");
    EXPECT_EQ(r.textColor, 0);
    EXPECT_EQ(r.rotation, 0);
    EXPECT_EQ(r.layerName, u"");
    EXPECT_EQ(r.lockState, u"Unlocked");
}

// A flag word beyond 32 bits sets no flag, whatever its low bits hold (the
// getters saturate, so such a word would otherwise read as every flag set).
TEST_F(Collection, FlagWordsBeyond32BitsSetNoFlag) {
    // The text written after /F and the flags it must read as. Values from -2^31 to 2^31 - 1 are
    // kept, so -2147483520 keeps its bit 0x80 and means locked. 2147483776 has the same low 32
    // bits but lies above the range and reads as 0. A real number inside the range loses its
    // fraction: 4.5 reads as 4.
    const struct {
        const char* flags;
        int32_t read;
    } cases[] = {
        {"132", 132},
        {"2147483647", 2147483647},
        {"-2147483520", -2147483520},  // 0x80000080 as a 32-bit integer
        {"2147483776", 0},             // 0x80000080
        {"2147483650", 0},             // 2^31 + 2: the low bits say Hidden
        {"4294967424", 0},             // 2^32 + 0x80
        {"9223372036854775807", 0},
        {"-4294967168", 0},  // -2^32 + 0x80
        {"1e19", 0},
        {"4.5", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const CommentRecord& r = Only({{"A", std::string("/F ") + c.flags}}, true);
        // Reads the flags once more straight from the dictionary, which works because the fixture
        // keeps the document open until the test ends.
        EXPECT_EQ(annotix::GetAnnotFlags(r.annotDict), c.read);
        EXPECT_EQ(r.lockState, c.read & 0x80 ? u"Locked" : u"Unlocked");
    }
}

TEST_F(Collection, FieldsOfTheCsvCollection) {
    // The first page is empty so that the page index of the records, 1, differs from its initial
    // value. M, C2 and D1 are check marks: they set the state of what they answer and do not show
    // up in the shape.
    PDDoc doc = PagesWithAnnots({{},
                                 {
                                     {"A",
                                      "/Subj (S) /CreationDate (D:20230102030405) /F 132 /NumCounts 3 /Attachments [] "
                                      "/OC << /Type /OCG /Name (Walls) >>"},
                                     {"B", "/F 4"},
                                     {"M", "/IRT @B /StateModel (Marked) /State (Marked)"},
                                     {"C", ""},
                                     {"C1", "/IRT @C"},
                                     {"C2", "/IRT @C1 /StateModel (Marked) /State (Marked)"},
                                     {"D", ""},
                                     {"D1", "/IRT @D /StateModel (Marked) /State (Unmarked)"},
                                 }});
    const CommentList& list = Collect(doc, 1, true);
    ASSERT_EQ(Shape(list), "A B C(C1) D");
    const CommentRecord& a = *RecordAt(list, 0);
    EXPECT_EQ(a.pageIndex, 1);
    EXPECT_EQ(a.pageLabel, u"") << "without the page-label module";
    EXPECT_EQ(a.creationDate, u"2023-01-02 03:04:05");
    // 132 is 0x84 and contains the lock bit 0x80; the 4 of B does not.
    EXPECT_EQ(a.lockState, u"Locked");
    EXPECT_EQ(a.numCounts, 3);
    // The entry being there is enough: the array in /Attachments is empty and the answer is still
    // Yes.
    EXPECT_EQ(a.attachments, u"Yes");
    EXPECT_EQ(a.layerName, u"Walls");
    EXPECT_EQ(a.checkState, u"Unchecked");
    const CommentRecord& b = *RecordAt(list, 1);
    EXPECT_EQ(b.lockState, u"Unlocked");
    EXPECT_EQ(b.attachments, u"No");
    EXPECT_EQ(b.layerName, u"");
    EXPECT_EQ(b.checkState, u"Checked");
    // C2 marks C1, a reply of C, and the mark counts for both records.
    EXPECT_EQ(RecordAt(list, 2)->checkState, u"Checked") << "marked through a reply";
    EXPECT_EQ(RecordAt(RecordAt(list, 2)->replies, 0)->checkState, u"Checked");
    EXPECT_EQ(RecordAt(list, 3)->checkState, u"Unchecked") << "a mark that is not Marked";
}

TEST_F(Collection, CheckMarkSearchEndsInALoopOfReplies) {
    // B is read first and brings in C as its parent, hence C(B), while in the file the two still
    // answer each other. Looking for marks through such replies has to come to an end and find
    // none.
    const CommentList& list = Collect(PageWithAnnots({{"B", "/IRT @C"}, {"C", "/IRT @B"}}), 0, true);
    ASSERT_EQ(Shape(list), "C(B)");
    EXPECT_EQ(RecordAt(list, 0)->checkState, u"Unchecked");
    EXPECT_EQ(RecordAt(RecordAt(list, 0)->replies, 0)->checkState, u"Unchecked");
}

TEST_F(Collection, LabelLineOfTheCsvCollection) {
    struct Case {
        const char* what;
        std::string entries;
        std::u16string label, contents, summaryContents;
    };
    // For the export a label followed by a line break is cut from the front of the contents:
    // "Dist\n12 mm" leaves "12 mm". If nothing follows the break, as in "Dist\n", the contents
    // stay whole. A dimension without /Label takes its first line as the label, and only the first
    // break splits, so "Length\n3.5 in\nmore" leaves "3.5 in\nmore". An arrow line is no dimension
    // and keeps its text.
    const Case cases[] = {
        {"label and its line", "/Label (Dist) /Contents (Dist\\n12 mm)", u"Dist", u"12 mm", u"Dist\n12 mm"},
        {"label without room after it", "/Label (Dist) /Contents (Dist\\n)", u"Dist", u"Dist\n", u"Dist\n"},
        {"label elsewhere", "/Label (mm) /Contents (12 mm)", u"mm", u"12 mm", u"12 mm"},
        {"dimension without a label", "/Subtype /Line /IT /LineDimension /Contents (Length\\n3.5 in\\nmore)", u"Length",
         u"3.5 in\nmore", u"Length\n3.5 in\nmore"},
        {"other dimensions", "/Subtype /Circle /IT /CircleDimension /Contents (R\\n2)", u"R", u"2", u"R\n2"},
        {"no dimension", "/Subtype /Line /IT /LineArrow /Contents (Length\\n3.5 in)", u"", u"Length\n3.5 in",
         u"Length\n3.5 in"},
        {"dimension on one line", "/Subtype /Line /IT /LineDimension /Contents (3.5 in)", u"", u"3.5 in", u"3.5 in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommentRecord& csv = Only({{"A", c.entries}}, true);
        EXPECT_EQ(csv.label, c.label);
        EXPECT_EQ(csv.contents, c.contents);
        // The summary leaves the same contents uncut and the label empty, even where /Label is
        // given.
        const CommentRecord& summary = Only({{"A", c.entries}}, false);
        EXPECT_EQ(summary.contents, c.summaryContents);
        EXPECT_EQ(summary.label, u"");
    }
}

// The sibling module's table as the collection sees it.
struct FakeLabels {
    // Static, because the table holds plain function pointers and there is no object to carry the
    // answers; each case sets them before it collects.
    static inline std::u16string label;
    static inline bool hasNoLabels = false;
    static void GetLabel(PDDoc, int32_t, WStr* out) {
        // The length is passed along, so an empty label is handed over as an empty string.
        host::WStrSetFromBuffer(*out, label.data(), static_cast<int32_t>(label.size()));
    }
    static bool HasNoLabels(PDDoc) { return hasNoLabels; }
};

TEST_F(Collection, PageLabelComesFromTheDocumentProcessingTable) {
    PDDoc doc = PagesWithAnnots({{}, {}, {{"A", ""}}});
    HFT table = host::HftNew(8);
    ASSERT_NE(table, nullptr);
    // The cast drops the signature. The caller has to cast back to the very same one, so the
    // parameters of the fake functions must match what the collection calls.
    host::HftSetEntry(table, annotix_sdk::kDocProcessEntryPageLabel, reinterpret_cast<HostProc>(&FakeLabels::GetLabel));
    host::HftSetEntry(table, annotix_sdk::kDocProcessEntryHasNoPageLabels,
                      reinterpret_cast<HostProc>(&FakeLabels::HasNoLabels));
    // The collection looks for the table in the module's global state. The checks up to the reset
    // below are EXPECTs, which do not leave the test, so a failed one cannot skip the reset.
    annotix::GetModuleState().docProcessHft = table;
    struct Case {
        std::u16string label;
        bool hasNoLabels;
        std::u16string expected;
    };
    // A label that is not empty is used whatever the flag says. An empty one stays empty when the
    // document has no labels at all, and otherwise falls back to the page number counted from 1,
    // so index 2 gives "3".
    for (const Case& c :
         {Case{u"iii", false, u"iii"}, Case{u"iii", true, u"iii"}, Case{u"", true, u""}, Case{u"", false, u"3"}}) {
        SCOPED_TRACE(Narrow(c.expected));
        FakeLabels::label = c.label;
        FakeLabels::hasNoLabels = c.hasNoLabels;
        EXPECT_EQ(RecordAt(Collect(doc, 2, true), 0)->pageLabel, c.expected);
        EXPECT_EQ(RecordAt(Collect(doc, 2, false), 0)->pageLabel, u"") << "only for the export";
    }
    // The state outlives this function, so the table is taken out before the test ends and other
    // code runs on it.
    annotix::GetModuleState().docProcessHft = nullptr;
}

// A box of 100 by 40 turned about (300, 400); /Rect is the turned box's
// bounding box, as an editor stores it.
std::string TurnedBoxEntries(int angle) {
    const double t = angle * 3.14159265358979 / 180;
    // Bounding box of the turned box. At 90 degrees it is 40 wide and 100 high, giving /Rect [280
    // 350 320 450]; the absolute values keep the sizes positive for negative angles and those past
    // 90.
    const double w = std::abs(100 * std::cos(t)) + std::abs(40 * std::sin(t));
    const double h = std::abs(100 * std::sin(t)) + std::abs(40 * std::cos(t));
    char rect[160];
    std::snprintf(rect, sizeof rect, "/Rect [%.4f %.4f %.4f %.4f]", 300 - w / 2, 400 - h / 2, 300 + w / 2, 400 + h / 2);
    return std::string(rect) + " /Rotate " + std::to_string(angle);
}

TEST_F(Collection, RotatedAnnotationsReportTheirUnturnedBox) {
    // Whatever the angle, the record must give back the same unturned box: 100 by 40 about (300,
    // 400), which is left 250, right 350, top 420 and bottom 380.
    for (int angle : {30, -30, 45, 60, 89, 90, -90, 91, 120, -120, 150, -179, 180, -180, 270, 390, -330}) {
        SCOPED_TRACE(angle);
        fixtures::PdfBuilder builder;
        // The /BBox supplies the unturned size. The /Rect alone could not: at 45 degrees the
        // bounding box is a square of about 99 whose side depends only on the sum of the two
        // lengths.
        const int ap = builder.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 40] >>", "");
        const int annot = builder.Add("<< /Type /Annot /Subtype /Stamp " + TurnedBoxEntries(angle) + " /AP << /N " +
                                      fixtures::PdfBuilder::Ref(ap) + " >> >>");
        builder.AddPage({annot});
        const CommentRecord& r = *RecordAt(Collect(Open(builder)), 0);
        EXPECT_NEAR(r.rect[0], 250, 0.05);
        EXPECT_NEAR(r.rect[1], 350, 0.05);
        EXPECT_NEAR(r.rect[2], 420, 0.05);
        EXPECT_NEAR(r.rect[3], 380, 0.05);
        // Reported as stored and not brought into one turn: -330 stays -330.
        EXPECT_EQ(r.rotation, angle);
        const double t = angle * 3.14159265358979 / 180;
        // The top of /Rect as the file has it, before turning back: 450 at 90 degrees, against 420
        // for the unturned box.
        EXPECT_NEAR(r.storedRectTop, 400 + (std::abs(100 * std::sin(t)) + std::abs(40 * std::cos(t))) / 2, 0.01);
    }
}

TEST_F(Collection, RotationWithoutAnAppearanceAndItsSpecialCases) {
    struct Case {
        const char* what;
        std::string entries;
        float rect[4];  // left, right, top, bottom
        int32_t rotation;
    };
    // /Rect [100 200 300 250] is 200 by 50 about (200, 225); turned by 90 degrees it is 50 by 200,
    // so 175, 225, 325, 125. For the callout /RD [5 6 7 8] takes 5 off the left, 6 off the bottom,
    // 7 off the right and 8 off the top: 105, 293, 242, 206. Without a rotation /RD changes
    // nothing.
    const Case cases[] = {
        {"without an appearance the rectangle turns itself",
         "/Rect [100 200 300 250] /Rotate 90",
         {175, 225, 325, 125},
         90},
        {"Rotation when Rotate is 0", "/Rect [100 200 300 250] /Rotate 0 /Rotation -90", {175, 225, 325, 125}, -90},
        {"a whole turn leaves the rectangle", "/Rect [100 200 300 250] /Rotate 360", {100, 300, 250, 200}, 360},
        {"a rotated callout keeps its appearance box, centred on Rect, less RD",
         "/Subtype /FreeText /IT /FreeTextCallout /Rect [100 200 300 250] /Rotate 90 /RD [5 6 7 8] "
         "/AP << /N @N >>",
         {105, 293, 242, 206},
         90},
        {"a rotated callout without RD",
         "/Subtype /FreeText /IT /FreeTextCallout /Rect [100 200 300 250] /Rotate 90 "
         "/AP << /N @N >>",
         {100, 300, 250, 200},
         90},
        {"RD of a callout that is not rotated is not applied",
         "/Subtype /FreeText /IT /FreeTextCallout /Rect [100 200 300 250] /RD [5 6 7 8] /AP << /N @N >>",
         {100, 300, 250, 200},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::PdfBuilder builder;
        const int ap = builder.AddStream("<< /Type /XObject /Subtype /Form /BBox [0 0 200 50] >>", "");
        std::string entries = c.entries;
        // This "@N" is not one of the fixture's annotation names, as the page is built by hand
        // here; it becomes the reference to the appearance stream.
        if (auto at = entries.find("@N"); at != std::string::npos)
            entries.replace(at, 2, fixtures::PdfBuilder::Ref(ap));
        if (entries.find("/Subtype") == std::string::npos) entries += " /Subtype /Square";
        builder.AddPage({builder.Add("<< /Type /Annot " + entries + " >>")});
        const CommentRecord& r = *RecordAt(Collect(Open(builder)), 0);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.rect[i], c.rect[i], 0.01) << i;
        EXPECT_EQ(r.rotation, c.rotation);
        // Any rotation other than 0 stores the top of /Rect, a full turn of 360 included, although
        // that turn leaves the rectangle as it is.
        EXPECT_FLOAT_EQ(r.storedRectTop, c.rotation ? 250 : 0);
    }
}

// The check that matters is the comparison of string counts in TearDown. Dates, rich text and
// review states on 40 comments make a leak in either collection mode show up there.
TEST_F(Collection, LeavesNoHostStringsAfterManyComments) {
    std::vector<AnnotDef> annots;
    for (int i = 0; i < 40; ++i) {
        annots.push_back({"P" + std::to_string(i), "/M (D:20240101) /RC (<body><p>Rise/Drop = 1</p></body>)"});
        annots.push_back({"R" + std::to_string(i), "/IRT @P" + std::to_string(i) + " /StateModel (Review)"});
    }
    PDDoc doc = PageWithAnnots(annots);
    // Each R is a review state under its P, so only the 40 comments count at the top level.
    EXPECT_EQ(Collect(doc, 0, true).GetSize(), 40);
    EXPECT_EQ(Collect(doc, 0, false).GetSize(), 40);
}

}  // namespace
}  // namespace model_test
