// annotix comments --format md: the report's shape on the sample, and texts
// full of Markdown's own characters rendered by a CommonMark reader
// (cmark) into exactly the words they hold.
#include "cli/markdown.h"
#include "cli_test.h"
#include "pdf_builder.h"

#include <algorithm>

namespace {

using namespace clitest;

// Compares exact strings without running a reader, so a change in which characters get a backslash
// fails here even if the page would look the same. Some characters are escaped only where a line
// starts: the dot in "1. one" gets a backslash, the one in "12.00" does not. The backslash stands
// before the dot because Markdown cannot escape a digit. Leading spaces are dropped, since four
// would start a code block, and a single line break becomes a backslash at the line's end, which
// is a hard break.
TEST(MarkdownText, EscapesWhatMarkdownWouldTakeAsMarkup) {
    struct Case {
        const char16_t* text;
        const char* markdown;
    } cases[] = {
        {u"plain words, 12.00 in", "plain words, 12.00 in"},
        {u"*a* _b_ `c` [d](e) <f> g|h ~i~ &amp; \\",
         "\\*a\\* \\_b\\_ \\`c\\` \\[d\\](e) \\<f\\> g\\|h \\~i\\~ \\&amp; \\\\"},
        {u"# head", "\\# head"},
        {u"1. one", "1\\. one"},
        {u"2) two", "2\\) two"},
        {u"- item", "\\- item"},
        {u"+ item", "\\+ item"},
        {u"===", "\\==="},
        {u"    code?", "code?"},
        {u"line one\r\nline two\rthree", "line one\\\nline two\\\nthree"},
        {u"para\n\n\n  next", "para\n\nnext"},
        {u"\n\ntrimmed\n\n", "trimmed"},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::MarkdownText(c.text), c.markdown) << c.markdown;
    // Continuation lines carry the indent; blank lines keep a quote's mark.
    EXPECT_EQ(cli::MarkdownText(u"a\nb\n\nc", "> "), "a\\\n> b\n>\n> c");
}

// Runs cmark over the text; the HTML it gives.
std::string Render(const fs::path& dir, const std::string& markdown) {
    const fs::path in = dir / "report.md", out = dir / "report.html";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before cmark opens it.
    std::ofstream(in, std::ios::binary) << markdown;
    // A missing cmark fails here as well, because the shell then returns a status other than 0.
    EXPECT_EQ(std::system(("cmark '" + in.string() + "' > '" + out.string() + "'").c_str()), 0);
    return ReadFile(out);
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one character after each match, so overlapping matches count too; the
    // tags searched for here cannot overlap.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(Cli, MarkdownReportOfTheSample) {
    const Outcome run = Annotix({"comments", ANNOTIX_SAMPLE, "--format", "md"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Nearly every part starts with a line break, which pins its indent: a reply is a list item at
    // the margin with its text two spaces in, and a reply to that reply moves both by two more.
    for (const char* part : {"# Comments on review.pdf\n", "\n## Page i (1)\n",
                             "\n**Text** by Ann Lee (2026-03-04 09:15:00):\n\nWhich supplier? Please name them here.\n",
                             "\n- **Text** by Bob Stone (2026-03-04 10:30:00):\n\n  Acme Castings. I will add it.\n",
                             "\n  - **Text** by Ann Lee (2026-03-04 11:15:00):\n\n    Thanks, that settles it.\n",
                             "\n- **Accepted** by Carla Diaz (2026-03-05 09:00:00)\n",
                             "\n**Highlight** by Ann Lee (2026-03-05 14:07:09):\n\n"
                             "> The schedule slipped by two weeks because the supplier\n\nTwo weeks is optimistic.\n",
                             "\n## Page 3 (5)\n"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    // Down each page by default; by author when asked.
    EXPECT_LT(run.out.find("**Highlight**"), run.out.find("**Underline**"));
    const Outcome byAuthor = Annotix({"comments", ANNOTIX_SAMPLE, "--format", "md", "--sort", "author"});
    ASSERT_EQ(byAuthor.status, 0) << byAuthor.err;
    EXPECT_LT(byAuthor.out.find("**Underline** by Bob"), byAuthor.out.find("**Strikeout** by Carla"));
    // Dates sort as moments, whatever the language writes them as: the
    // underline of 15:00 at +01:00 comes before the highlight of 14:07 UTC.
    const auto headings = [&](const std::string& language) {
        const Outcome byDate =
            Annotix({"--lang", language, "comments", ANNOTIX_SAMPLE, "--format", "md", "--sort", "date"});
        // An ASSERT would not compile here, as it returns nothing from a lambda that must return a
        // string.
        EXPECT_EQ(byDate.status, 0) << byDate.err;
        std::string kinds;
        // Only top-level comments have their stars right after the line break; replies have "- "
        // first and are passed over. For "\n**Text** by" found at 0, the name starts at 3 and the
        // closing stars are at 7, so 7 - 3 - 0 = 4 characters are taken.
        for (auto at = byDate.out.find("\n**"); at != std::string::npos; at = byDate.out.find("\n**", at + 1))
            kinds += byDate.out.substr(at + 3, byDate.out.find("**", at + 3) - at - 3) + " ";
        return kinds;
    };
    const std::string english = headings("en");
    // The 32 characters end inside the fourth kind: 5 + 10 + 10 for the first three with their
    // spaces, then 7 of "Strikeout". 15:00 at +01:00 is 14:00 UTC, so sorting by the written hour
    // would swap the second and third.
    EXPECT_EQ(english.substr(0, 32), "Text Underline Highlight Strikeo");
    EXPECT_EQ(headings("de"), english);
    EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--format", "html"}).status, 2);
    EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--sort", "size"}).status, 2);

    const std::string html = Render(dir_, run.out);
    EXPECT_EQ(Count(html, "<h1>"), 1);
    EXPECT_EQ(Count(html, "<h2>"), 4);  // the four pages with comments
    // A quote whose blank lines lost their mark would split into two blocks and raise this number.
    EXPECT_EQ(Count(html, "<blockquote>"), 6);
}

// The report's own words follow the interface language; the kinds stay
// English, as scripts and readers of any language find them.
TEST_F(Cli, MarkdownReportSpeaksTheInterfaceLanguage) {
    const Outcome german = Annotix({"--lang", "de", "comments", ANNOTIX_SAMPLE, "--format", "md"});
    ASSERT_EQ(german.status, 0) << german.err;
    for (const char* part : {"# Kommentare zu review.pdf\n", "\n## Seite i (1)\n", "\n**Text** von Ann Lee (",
                             "\n- **Angenommen** von Carla Diaz ("})
        EXPECT_NE(german.out.find(part), std::string::npos) << part << " in\n" << german.out.substr(0, 300);
    fixtures::PdfBuilder builder;
    builder.AddPage();
    const fs::path empty = dir_ / "empty.pdf";
    builder.Write(empty);
    for (const char* language : {"de", "fr", "es", "it", "nl", "da", "ja", "ko", "zh_CN", "zh_TW"}) {
        SCOPED_TRACE(language);
        const Outcome run = Annotix({"--lang", language, "comments", ANNOTIX_SAMPLE, "--format", "md"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The stars in "** by " matter: the sample's own text has "slipped by two weeks", which
        // stays English in every report.
        for (const char* english : {"Comments on", "** by ", "**Accepted**"})
            EXPECT_EQ(run.out.find(english), std::string::npos) << english << " in\n" << run.out.substr(0, 300);
        EXPECT_NE(run.out.find("**Highlight** "), std::string::npos);
        const Outcome none = Annotix({"--lang", language, "comments", "--format", "md", empty.string()});
        EXPECT_EQ(none.out.find("No comments."), std::string::npos) << none.out;
        // Three line breaks fit a title, a blank line and one sentence. Without this count, an
        // empty output would pass the search above.
        EXPECT_EQ(std::count(none.out.begin(), none.out.end(), '\n'), 3) << none.out;
    }
}

TEST_F(Cli, MarkdownShowsMarkupCharactersAsTheyAre) {
    fixtures::PdfBuilder pdf;
    // These texts are unescaped twice, by C++ and then by the PDF string. "\\n" reaches the PDF as
    // a backslash and an n, which it reads as a line break; the eight backslashes become four and
    // then two in the comment. The brackets of "(x)" need no escape because they are balanced.
    const std::string nasty =
        "# Not a heading\\n1. not a list\\n*stars* _under_ `code` <b>tag</b> [link](x) | pipe ~~strike~~ &amp; \\\\\\\\"
        "\\n\\n    four spaces\\n- dash\\n+ plus\\n---";
    const int note = pdf.Add(
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (A*B_C) /M (D:20260101120000Z) "
        "/Contents (" +
        nasty + ") >>");
    pdf.AddPage({note});
    const fs::path file = dir_ / "nasty.pdf";
    pdf.Write(file);
    const Outcome run = Annotix({"comments", file.string(), "--format", "md"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = Render(dir_, run.out);
    // "<h2>Not" is searched for rather than "<h2>", since the page's own heading is one. Tags left
    // open, such as "<ol", also match when attributes follow. The note has no replies, so the
    // report itself has no reason to make a list.
    for (const char* tag : {"<em>", "<code>", "<a ", "<b>", "<del>", "<pre>", "<ol", "<ul", "<hr", "<h2>Not"})
        EXPECT_EQ(html.find(tag), std::string::npos) << tag << "\n" << html;
    // The other half of the check: text that was dropped instead of escaped would pass the loop
    // above. The comment's literal "&amp;" must come out as "&amp;amp;", which a browser shows as
    // the five characters typed.
    for (const char* text :
         {"# Not a heading", "1. not a list", "*stars* _under_ `code` &lt;b&gt;tag&lt;/b&gt; [link](x)",
          "| pipe ~~strike~~ &amp;amp; \\\\", "four spaces", "- dash", "+ plus", "<strong>Text</strong> by A*B_C"})
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
}

}  // namespace
