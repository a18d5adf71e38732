// The summary command end to end: the pages of the five layouts, their
// boxes, empty pages, headings, progress and cancel, and the saved file as
// the PDF tools read it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/progress.h"
#include "host/host_ops.h"
#include "host/host_strings.h"
#include "summary/summary_driver.h"
#include "summary_test.h"

namespace summary_test {
namespace {

using namespace annotix;
namespace fs = std::filesystem;

// A note icon 20 units square whose upper edge is at top: 700 gives the rectangle [100 680 120
// 700]. Author and text go into literal PDF strings unescaped, so they must be plain ASCII without
// backslashes or unpaired parentheses. The last argument adds raw dictionary entries such as /IRT.
std::string Note(const std::string& author, const std::string& text, int top = 700, const std::string& more = "") {
    return "<< /Type /Annot /Subtype /Text /Rect [100 " + std::to_string(top - 20) + " 120 " + std::to_string(top) +
           "] /T (" + author + ") /Contents (" + text + ") /M (D:20240301100000Z) " + more + " >>";
}

FloatRect Box(PDDoc doc, int32_t index, const char* key) {
    FloatRect r{};
    host::DictGetRect(&r, host::PDDocGetPage(doc, index), key);
    return r;
}

class Summary : public SummaryTest {
protected:
    // The progress hooks are shared by all tests of the process, so they are reset before and
    // after each one; otherwise positions and counts of an earlier run would show up in the
    // checks.
    void SetUp() override {
        SummaryTest::SetUp();
        editor::ResetProgressHooks();
    }
    void TearDown() override {
        editor::ResetProgressHooks();
        SummaryTest::TearDown();
    }
    // Reads a name entry of the document catalog. The layout table counts on an absent entry
    // coming back as an empty string.
    std::string Catalog(PDDoc doc, const char* key) {
        host::ScopedBStr name = host::ScopedBStr::New();
        host::DictGetName(host::PDDocGetRoot(doc), key, name.out());
        return name.Text();
    }
    // Takes the path back from the options, reversing the widening done by Defaults, so the checks
    // read the file that the driver saved itself and not one written by the test.
    std::string Saved(SummaryOptions& options) {
        const std::string path(options.outputPath.begin(), options.outputPath.end());
        EXPECT_TRUE(fs::exists(path)) << "the driver saved the summary";
        return path;
    }
};

TEST_F(Summary, LayoutsGivePagesAndBoxes) {
    // Expected results per layout. Width 1224 is twice 612: source page and comment column share
    // one wide page. Layouts 0 and 3 put them on separate pages instead and ask the viewer for two
    // columns, so that each pair stands side by side. Layout 2 has comment pages alone. In layout
    // 3 the source page is "SC" because text is drawn on it too.
    const struct {
        int32_t layout;
        int32_t mirrored;
        const char* kinds;
        float width;
        const char* pageLayout;
    } cases[] = {
        {0, 0, "S C", 612, "TwoColumnLeft"},  {1, 0, "SC", 1224, ""}, {1, 1, "SC", 1224, ""}, {2, 0, "C", 612, ""},
        {3, 0, "SC C", 612, "TwoColumnLeft"}, {4, 0, "SC", 1224, ""},
    };
    PDDoc source = PagesWithAnnots({{Note("Ann", "First"), Note("Bob", "Second", 500), Note("Cy", "Third", 300)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " mirrored " << c.mirrored);
        SummaryOptions options;
        // Layout and mirroring are part of the name, for example layout11.pdf, so the two runs of
        // layout 1 do not write the same file.
        Defaults(options, c.layout, "layout" + std::to_string(c.layout) + std::to_string(c.mirrored) + ".pdf");
        options.rightToLeft = c.mirrored;
        PDDoc summary = Summarize(source, options);
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(PageKinds(summary), c.kinds);
        for (int32_t i = 0; i < host::PDDocGetPageCount(summary); ++i) {
            const FloatRect media = Box(summary, i, "MediaBox");
            const FloatRect crop = Box(summary, i, "CropBox");
            EXPECT_EQ(media.right, c.width);
            EXPECT_EQ(media.top, 792);
            EXPECT_EQ(crop.right, media.right);
        }
        EXPECT_EQ(Catalog(summary, "PageLayout"), c.pageLayout);
        const std::string path = Saved(options);
        ExpectValid(path);
        const std::string text = Text(path);
        // The comments, their header fields and the summary's title must be present in each
        // layout; their position is not checked here.
        for (const char* expected :
             {"Summary of comments: review.pdf", "Page:1", "Author: Ann", "Date: ", "First", "Second", "Third"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
}

TEST_F(Summary, ColumnsSitInTheHalfAwayFromTheSource) {
    PDDoc source = PagesWithAnnots({{Note("Ann", "Only")}});
    for (int32_t mirrored : {0, 1}) {
        SummaryOptions options;
        Defaults(options, 1, "half" + std::to_string(mirrored) + ".pdf");
        options.rightToLeft = mirrored;
        ASSERT_NE(Summarize(source, options), nullptr);
        const std::string path = Saved(options);
        // The comment text lies in the column; the source page's own text in the other half.
        const std::string column = mirrored ? "-x 50 -W 512" : "-x 662 -W 512";
        // The tool's crop is in points at its default resolution. Unmirrored, the column crop runs
        // from 662 to 1174, which is the right half less a margin of 50 on both sides, and the
        // source fills 0 to 612. Mirrored, the column lies at 50 to 562 and the source starts at
        // 612.
        const std::string page = mirrored ? "-x 612 -W 612" : "-x 0 -W 612";
        EXPECT_NE(RunTool("pdftotext -q " + column + " -y 0 -H 792 '" + path + "' -").output.find("Only"),
                  std::string::npos);
        EXPECT_NE(RunTool("pdftotext -q " + page + " -y 0 -H 792 '" + path + "' -").output.find("Source"),
                  std::string::npos);
    }
}

TEST_F(Summary, OverflowOpensNewPairsWithTheSourceAgain) {
    std::vector<std::string> notes;
    // Sixty notes 12 units apart, from 780 down to 72, so the icons all lie on the page while
    // their text needs more than one column.
    for (int i = 0; i < 60; ++i) notes.push_back(Note("Ann", "Comment number " + std::to_string(i), 780 - i * 12));
    PDDoc source = PagesWithAnnots({notes});
    for (int32_t layout : {0, 1, 2}) {
        SCOPED_TRACE(layout);
        SummaryOptions options;
        Defaults(options, layout, "overflow" + std::to_string(layout) + ".pdf");
        PDDoc summary = Summarize(source, options);
        ASSERT_NE(summary, nullptr);
        const std::string kinds = PageKinds(summary);
        // The pages that one column of comments takes in each layout. Overflow must repeat the
        // whole unit, so a reader has the source page beside each part of the list.
        const std::string unit = layout == 0 ? "S C" : layout == 1 ? "SC" : "C";
        std::string expected = unit;
        // Layout 0 spends two pages on a unit: four pages mean two units and an expected "S C S
        // C".
        const int pages = host::PDDocGetPageCount(summary) / (layout == 0 ? 2 : 1);
        EXPECT_GE(pages, 2);
        for (int i = 1; i < pages; ++i) expected += " " + unit;
        EXPECT_EQ(kinds, expected);
        const std::string path = Saved(options);
        ExpectValid(path);
        const std::string text = Text(path);
        // The newline after the number keeps "Comment number 1" from being found in "Comment
        // number 10".
        for (int i = 0; i < 60; ++i)
            EXPECT_NE(text.find("Comment number " + std::to_string(i) + "\n"), std::string::npos) << i;
    }
}

TEST_F(Summary, EmptyPagesInBothModes) {
    // Two empty pages come before the one with a comment, so both the first page of the summary
    // and the change from empty to filled are covered.
    PDDoc source = PagesWithAnnots({{}, {}, {Note("Ann", "On three")}});
    // With empty pages included, layout 3 gives a source page and a comment page for each of them;
    // with source only, the comment page is dropped. Layout 2 never shows the source, so source
    // only leaves blank pages, marked "-". Without empty pages only the third source page remains.
    const struct {
        int32_t layout, include, sourceOnly;
        const char* kinds;
    } cases[] = {
        // Sequence numbers bring text onto the source page that has comments.
        {3, 1, 0, "S C S C SC C"}, {3, 1, 1, "S S SC C"}, {3, 0, 0, "SC C"},
        {2, 1, 1, "- - C"},        {1, 1, 1, "S S SC"},   {2, 1, 0, "C C C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << c.include << c.sourceOnly);
        SummaryOptions options;
        Defaults(options, c.layout, "empty.pdf");
        options.includeEmptyPages = c.include;
        options.emptyPagesSourceOnly = c.sourceOnly;
        PDDoc summary = Summarize(source, options);
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(PageKinds(summary), c.kinds);
        const std::string path = Saved(options);
        ExpectValid(path);
        if (c.include && !c.sourceOnly) {
            // The first comment page is page 2 in layout 3, behind its source page, and page 1 in
            // layout 2.
            const int first = c.layout == 3 ? 2 : 1;
            const std::string opening = Text(path, first);
            EXPECT_NE(opening.find("Summary of comments"), std::string::npos) << opening;
            EXPECT_NE(opening.find("No Comments."), std::string::npos) << opening;
            // The comment page of the third source page, which must not claim to be empty: in
            // layout 3 it is page 2 + 4 = 6, the last of "S C S C SC C", and in layout 2 it is
            // page 1 + 2 = 3.
            EXPECT_EQ(Text(path, first + (c.layout == 3 ? 4 : 2)).find("No Comments."), std::string::npos);
        } else {
            EXPECT_EQ(Text(path).find("No Comments."), std::string::npos);
        }
    }
}

TEST_F(Summary, GroupHeadingsOncePerRunOfEqualKeys) {
    PDDoc source = PagesWithAnnots(
        {{Note("A", "one", 700), Note("A", "two", 600), Note("B", "three", 500)}, {Note("A", "four", 700)}});
    SummaryOptions options;
    Defaults(options, 2);
    // Sorts by author. Page 1 then gives the runs A, A and B, and page 2 starts a new run with A,
    // so the heading for A is expected twice and the one for B once.
    options.sortBy = 0;
    ASSERT_NE(Summarize(source, options), nullptr);
    const std::string text = Text(Saved(options));
    auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // A group heading is alone on its line, so the newline in the search tells it from other
    // places that show an author.
    EXPECT_EQ(count("Author: A\n"), 2) << text;  // again at the top of the second page's group
    EXPECT_EQ(count("Author: B\n"), 1) << text;
    EXPECT_EQ(count("Page:"), 4) << "headers show the page when not sorted by page";
    // Together with the next check this puts B's heading between the last comment of A and the
    // first of B.
    EXPECT_LT(text.find("Author: B"), text.find("three"));
    EXPECT_GT(text.find("Author: B"), text.find("two"));

    SummaryOptions byPage;
    Defaults(byPage, 2, "bypage.pdf");
    byPage.sortBy = 2;
    ASSERT_NE(Summarize(source, byPage), nullptr);
    const std::string paged = Text(Saved(byPage));
    // In page order the author still appears with each comment, but not alone on a line, and the
    // page takes over as the heading.
    EXPECT_EQ(paged.find("Author: A\n"), std::string::npos) << "no group headings";
    EXPECT_NE(paged.find("Page:1\n"), std::string::npos) << paged;
    EXPECT_NE(paged.find("Page:2\n"), std::string::npos) << paged;
}

TEST_F(Summary, ProgressAndCancel) {
    // Nine pages with one comment each, so that the part of the range a run covers decides how
    // many steps it reports.
    std::vector<std::vector<std::string>> pages(9);
    for (auto& page : pages) page.push_back(Note("Ann", "x"));
    PDDoc source = PagesWithAnnots(pages);
    {
        SummaryOptions options;
        Defaults(options, 2, "progress.pdf");
        options.firstPage = 4;
        options.lastPage = 8;
        ASSERT_NE(Summarize(source, options), nullptr);
        // The first 3 is reported at the start. The five pages from 4 to 8 follow, spread over 0
        // to 15 as index * 15 / 4 rounded down: 0, 3, 7, 11 and 15.
        EXPECT_EQ(editor::TestProgressHooks().positions, (std::vector<int32_t>{3, 0, 3, 7, 11, 15}));
        EXPECT_EQ(editor::TestProgressHooks().lastTitle, u"Summarizing");
        // Each progress display that was opened must also have been closed, after a finished run
        // as well as a cancelled one.
        EXPECT_EQ(editor::TestProgressHooks().created, editor::TestProgressHooks().destroyed);
    }
    {
        editor::ResetProgressHooks();
        SummaryOptions options;
        Defaults(options, 3, "single.pdf");
        // With a single page there is no distance to spread the steps over, since the number of
        // pages less one is zero; the page goes straight to 15.
        options.firstPage = options.lastPage = 2;
        ASSERT_NE(Summarize(source, options), nullptr);
        EXPECT_EQ(editor::TestProgressHooks().positions, (std::vector<int32_t>{3, 15}));
    }
    {
        editor::ResetProgressHooks();
        editor::TestProgressHooks().cancelAfterPositions = 3;  // the start, page 1, page 2
        SummaryOptions options;
        Defaults(options, 3, "cancelled.pdf");
        options.lastPage = 4;
        int32_t failed = 0;
        EXPECT_EQ(Summarize(source, options, &failed), nullptr);
        // The flag tells a cancelled run from one that found nothing to summarise; both return
        // null.
        EXPECT_EQ(failed, 1);
        // Five pages are in the range, but the run stops after the second of them, at 1 * 15 / 4 =
        // 3, and reports no further position.
        EXPECT_EQ(editor::TestProgressHooks().positions, (std::vector<int32_t>{3, 0, 3}));
        EXPECT_EQ(editor::TestProgressHooks().states, (std::vector<int32_t>{0}));
        EXPECT_EQ(editor::TestProgressHooks().created, editor::TestProgressHooks().destroyed);
        // The folder also holds the files of the two runs above, so the check looks for the
        // cancelled run's name and does not expect an empty folder.
        for (const auto& entry : fs::directory_iterator(TempDir()))
            EXPECT_EQ(entry.path().filename().string().find("cancelled"), std::string::npos)
                << "no file, not even a temporary one: " << entry.path();
    }
}

TEST_F(Summary, NoCommentsInTheRangeIsNoFailure) {
    PDDoc source = PagesWithAnnots({{}, {Note("Ann", "later")}});
    SummaryOptions options;
    Defaults(options, 3);
    // The range ends at the first page, which has no comments. Although Defaults includes empty
    // pages, a range without a single comment gives no document.
    options.lastPage = 0;
    int32_t failed = 0;
    EXPECT_EQ(Summarize(source, options, &failed), nullptr);
    EXPECT_EQ(failed, 0);
    // The progress display must not open before it is known that there is something to summarise.
    EXPECT_EQ(editor::TestProgressHooks().created, 0);
}

TEST_F(Summary, TextsOfEveryScriptComeBack) {
    // The last beside right-to-left words a character no installed font has.
    const std::u16string texts[] = {u"Ελληνικό σχόλιο", u"Русский комментарий", u"הערה בעברית", u"日本語のコメント",
                                    u"עוד \U0010FFFD unseen"};
    std::vector<std::string> notes;
    int top = 700;
    for (const std::u16string& t : texts) {
        // Built by hand because Note writes its text as literal ASCII strings, while TextString
        // can carry any script in hex.
        notes.push_back("<< /Type /Annot /Subtype /Square /Rect [100 " + std::to_string(top - 40) + " 200 " +
                        std::to_string(top) + "] /T " + TextString(u"Σοφία") + " /Contents " + TextString(t) +
                        " /Subj (Box) /M (D:20240301100000Z) >>");
        top -= 100;
    }
    PDDoc source = PagesWithAnnots({notes});
    for (int32_t layout : {0, 4}) {
        SummaryOptions options;
        Defaults(options, layout, "scripts" + std::to_string(layout) + ".pdf");
        options.sortBy = 1;
        ASSERT_NE(Summarize(source, options), nullptr);
        const std::string path = Saved(options);
        ExpectValid(path);
        const std::string text = Text(path);
        for (const char* expected : {"Ελληνικό σχόλιο", "Русский комментарий", "日本語のコメント", "Author: Σοφία",
                                     "Subject: Box", "Page:1", "\U0010FFFD", "unseen"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        // Hebrew may come back in reading order or in the order it is drawn from left to right;
        // the second string is the first reversed, and either one shows that the characters
        // survived.
        EXPECT_TRUE(text.find("הערה בעברית") != std::string::npos || text.find("תירבעב הרעה") != std::string::npos)
            << text;
    }
}

// A long comment answered on several other pages: a copy of it leads the
// replies of each page, with its beginning once the whole text was shown;
// the whole text shows even when the comment's own page is left out.
// Likewise for one annotation listed on several pages.
TEST_F(Summary, ACommentShownOnManyPagesShowsItsWholeTextOnce) {
    // Distinct numbered words, about 3000 characters in all. "Opening" and "Closing" around them
    // serve as counters: the first appears in each copy of the comment, the second only where the
    // text is shown to its end.
    std::string words;
    for (int i = 0; words.size() < 3000; ++i) words += "word" + std::to_string(i) + " ";
    fixtures::PdfBuilder builder;
    // The comment is on the first page, and the four pages after it hold one reply each that
    // points back to it through /IRT.
    const int parent = builder.Add(Note("Ann", "Opening " + words + "Closing"));
    builder.AddPage({parent});
    for (int page = 0; page < 4; ++page)
        builder.AddPage({builder.Add(
            Note("Bob", "Reply" + std::to_string(page), 600, "/IRT " + fixtures::PdfBuilder::Ref(parent)))});
    PDDoc source = Open(builder);
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // Starting at page 1 leaves the comment's own page out, so 5 - 1 = 4 copies remain, and the
    // first of them has to carry the whole text.
    for (int32_t first : {0, 1}) {
        SCOPED_TRACE(first);
        SummaryOptions options;
        Defaults(options, 2, "copies" + std::to_string(first) + ".pdf");
        options.firstPage = first;
        ASSERT_NE(Summarize(source, options), nullptr);
        const std::string path = Saved(options);
        ExpectValid(path);
        const std::string text = Text(path);
        EXPECT_EQ(count(text, "Opening"), 5 - first) << "the comment, then a copy on each page of replies";
        EXPECT_EQ(count(text, "Closing"), 1) << "in full once: the comment, or its first copy without it";
        for (int page = 0; page < 4; ++page) EXPECT_EQ(count(text, "Reply" + std::to_string(page)), 1);
    }
    // One annotation that three pages list shows on each, whole on the page
    // its /P names when that page lists it and is summarised, else on the
    // first (a fourth page lists nothing).
    const struct {
        int pointsTo;  // the page /P names, from 0; -1 for none
        int32_t lastPage;
        int wholeOn;  // which of the listings, from 1
    } listings[] = {{-1, 3, 1}, {2, 3, 3}, {1, 3, 2}, {3, 3, 1}, {2, 1, 1}};
    // In the fourth case /P names the page that lists nothing, and in the last it names page 2
    // while the run ends at page 1; both fall back to the first listing. The second and third
    // cases follow /P to listings 3 and 2.
    for (const auto& c : listings) {
        SCOPED_TRACE(testing::Message() << "/P names page " << c.pointsTo << ", last page " << c.lastPage);
        fixtures::PdfBuilder shared;
        // Pages and note refer to each other: the pages list the note's number, and the note's /P
        // needs a page's number. Reserving the number first and filling the object in last
        // resolves the circle.
        const int note = shared.Reserve();
        std::vector<int> pages;
        for (int page = 0; page < 3; ++page) pages.push_back(shared.AddPage({note}));
        pages.push_back(shared.AddPage());
        shared.Set(note, Note("Ann", "Opening " + words + "Closing", 700,
                              c.pointsTo < 0 ? "" : "/P " + fixtures::PdfBuilder::Ref(pages[c.pointsTo])));
        SummaryOptions options;
        Defaults(options, 2, "listed.pdf");
        options.lastPage = c.lastPage;
        ASSERT_NE(Summarize(Open(shared), options), nullptr);
        const std::string text = Text(Saved(options));
        // Three pages list the note. A run up to page 3 shows all of them, and one up to page 1
        // shows 1 + 1 = 2.
        EXPECT_EQ(count(text, "Opening"), std::min(3, c.lastPage + 1));
        ASSERT_EQ(count(text, "Closing"), 1);
        std::size_t opening = std::string::npos;
        // The search starts at npos, and npos + 1 wraps to 0, so the first round begins at the
        // start of the text. Each further round moves to the next listing.
        for (int i = 0; i < c.wholeOn; ++i) opening = text.find("Opening", opening + 1);
        EXPECT_LT(opening, text.find("Closing"));
        // No other "Opening" may stand between the chosen one and "Closing". After the last
        // listing the search gives npos, the largest value, so the comparison is false as
        // expected.
        EXPECT_EQ(text.find("Opening", opening + 1) < text.find("Closing"), false) << "whole on listing " << c.wholeOn;
    }
}

}  // namespace
}  // namespace summary_test
