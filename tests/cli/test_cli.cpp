// The annotix command as people run it: real files, real exit statuses.
#include "cli_test.h"
#include "pdf_builder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "annotix/version.h"

namespace {

using namespace clitest;

TEST_F(Cli, VersionNamesTheModulesSdkVersion) {
    Outcome run = Annotix({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole output is compared, so the version of the command and the one reported for the
    // module must both equal ANNOTIX_VERSION_TEXT.
    EXPECT_EQ(run.out, "annotix " ANNOTIX_VERSION_TEXT
                       " (Annotix editor)\nmodule VeltoInnerPluginAnnotix: SDK version " ANNOTIX_VERSION_TEXT "\n");
}

TEST_F(Cli, HelpDocumentsCommandsOptionsAndStatuses) {
    Outcome run = Annotix({"--help"});
    EXPECT_EQ(run.status, 0);
    // Searching for single words leaves the wording and order of the help text free to change.
    for (const char* word :
         {"commands", "--lang", "--config-dir", "--old-ribbon", "--rtl", "--password", "--plugins", "Exit statuses"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST_F(Cli, CommandsListsTheBoundButtonsOfEitherLayout) {
    Outcome run = Annotix({"commands", ANNOTIX_SAMPLE});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each line is a command name, a tab and its state. The full comparison also fixes the order
    // and rules out further commands.
    EXPECT_EQ(run.out, "Comment_Panel_Summarize_PDF\tenabled\nComment_Panel_Summarize_CSV\tenabled\n");

    run = Annotix({"commands", ANNOTIX_SAMPLE, "--old-ribbon"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize\tenabled\n");
}

TEST_F(Cli, EncryptedInputFollowsThePassword) {
    const fs::path locked = EncryptedSample();
    // The bytes are kept from before the first run, so the comparison at the end covers all four
    // runs, refused and accepted.
    const std::string before = ReadFile(locked);

    // A missing password and a wrong one give the same status, 6, which sets them apart from the
    // damaged file's 5 in the next test.
    Outcome run = Annotix({"commands", locked.string()});
    EXPECT_EQ(run.status, 6) << run.err;
    run = Annotix({"commands", locked.string(), "--password", "wrong"});
    EXPECT_EQ(run.status, 6) << run.err;

    // The user may not extract, so the commands are off; the owner may.
    run = Annotix({"--password", "user", "commands", locked.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize_PDF\tdisabled\nComment_Panel_Summarize_CSV\tdisabled\n");
    // The file ends in a newline, as editors leave it. The owner password must still match, so the
    // line end can't count as part of it.
    const fs::path passwordFile = Write("pw.txt", "owner\n");
    run = Annotix({"commands", locked.string(), "--password-file", passwordFile.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Comment_Panel_Summarize_PDF\tenabled\nComment_Panel_Summarize_CSV\tenabled\n");

    EXPECT_EQ(ReadFile(locked), before) << "the input was written";
}

// Status 3 means there is no PDF to open, 4 that the file isn't a PDF, and 5 that it starts like
// one but can't be read.
TEST_F(Cli, BadInputGivesOneLineAndItsOwnStatus) {
    std::string damaged = ReadFile(ANNOTIX_SAMPLE);
    damaged = damaged.substr(0, 40);  // the header and nothing else
    struct Case {
        std::string name;
        fs::path file;
        int status;
    };
    // The folder has to exist and be empty; otherwise this case would be the same as the missing
    // file.
    fs::create_directory(dir_ / "nothing");
    const Case cases[] = {
        {"missing", dir_ / "nothing-here.pdf", 3},
        {"folder without PDF files", dir_ / "nothing", 3},
        {"empty", Write("empty.pdf", ""), 4},
        {"not a pdf", Write("notes.pdf", "just some text\nnot a document\n"), 4},
        {"damaged", Write("damaged.pdf", damaged), 5},
    };
    for (const Case& c : cases) {
        Outcome run = Annotix({"commands", c.file.string()});
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
        // This must stop the test on empty text: find would give npos, and size() - 1 would wrap
        // round to the same value, so the next check would pass.
        ASSERT_FALSE(run.err.empty()) << c.name;
        // The first newline must be the last character, which means exactly one finished line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
    }
}

// Status 2 covers the usage errors: no command, an unknown command, a command without its file, an
// option without its value, and an unknown flag. Status 7 is for a module that can't be found or
// loaded.
TEST_F(Cli, UsageErrorsAndAMissingModule) {
    EXPECT_EQ(Annotix({}).status, 2);
    EXPECT_EQ(Annotix({"frobnicate"}).status, 2);
    EXPECT_EQ(Annotix({"commands"}).status, 2);
    EXPECT_EQ(Annotix({"--lang"}).status, 2);
    EXPECT_EQ(Annotix({"commands", ANNOTIX_SAMPLE, "--no-such-flag"}).status, 2);

    // The folder must be made before the Write below, since opening a file for output doesn't
    // create its parent folder.
    fs::create_directory(dir_ / "plugins");
    Outcome run = Annotix({"--plugins", (dir_ / "plugins").string(), "commands", ANNOTIX_SAMPLE});
    EXPECT_EQ(run.status, 7);
    EXPECT_FALSE(run.err.empty());
    // Now a file with the module's name is there but can't be loaded as a library; this gives the
    // same status as no file at all.
    Write("plugins/libannotix.so", "not a library");
    EXPECT_EQ(Annotix({"--plugins", (dir_ / "plugins").string(), "commands", ANNOTIX_SAMPLE}).status, 7);
}

}  // namespace

namespace {

// Counts newline characters, adding 0 or 1 for each character. A last line without a newline isn't
// counted: "a\nb" gives 1.
int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST_F(Cli, CommentsListsEveryTopLevelCommentWithItsThread) {
    Outcome run = Annotix({"comments", ANNOTIX_SAMPLE});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each top-level comment is one line of JSON with its replies nested inside, so the number of
    // lines is the number of such comments.
    EXPECT_EQ(CountLines(run.out), 17);
    const std::string first = run.out.substr(0, run.out.find('\n'));
    // The note, its reply, the reply to that reply, and its review state.
    for (const char* part : {R"("kind":"Text")", R"("author":"Ann Lee")", R"("checked":true)", R"("replies":[{)",
                             "Acme Castings. I will add it.", "Thanks, that settles it.", R"("reviewStates":[{)",
                             "Accepted set by Carla Diaz", R"("rect":[430,690,450,710])"})
        EXPECT_NE(first.find(part), std::string::npos) << part;
    // An empty layer is still written as a key. The search also relies on the key order, with
    // layer straight after label.
    EXPECT_NE(run.out.find(R"("label":"Length","layer":"")"), std::string::npos);
    EXPECT_NE(run.out.find(R"("slope":"0.25/12 Pitch")"), std::string::npos);
    // Page labels come from the document's /PageLabels (i, ii, 1, 2, 3), also for replies.
    EXPECT_NE(first.find(R"("page":1,"pageLabel":"i")"), std::string::npos);
    // The fifth page carries the third label of the second range, so the page number and its label
    // differ here.
    EXPECT_NE(run.out.find(R"("page":5,"pageLabel":"3")"), std::string::npos);
    EXPECT_EQ(run.out.find(R"("pageLabel":"")"), std::string::npos);

    // This result stays in run until the check of "visible" below, which must give the same output
    // for page 2.
    run = Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "2-2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out), 6);
    EXPECT_EQ(run.out.find(R"("page":1,)"), std::string::npos);
    // The forms of csv --pages: turned round, cut to the last page, all, visible.
    EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "2-1"}).out,
              Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "1-2"}).out);
    EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "2-999"}).out,
              Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "2-5"}).out);
    EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "all"}).out, Annotix({"comments", ANNOTIX_SAMPLE}).out);
    EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--pages", "visible", "--visible-pages", "2"}).out, run.out);
    // Pages count from 1 and a range needs both ends, so zero, a word, "3-" and "-2" are usage
    // errors.
    for (const char* bad : {"0", "x", "3-", "-2"})
        EXPECT_EQ(Annotix({"comments", ANNOTIX_SAMPLE, "--pages", bad}).status, 2) << bad;
}

TEST_F(Cli, CommentsGiveTheWordsTextMarkupsMark) {
    Outcome run = Annotix({"comments", ANNOTIX_SAMPLE});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each part is looked for by itself in the whole output, so this doesn't tie a kind to its
    // words within one comment.
    for (const char* marked :
         {R"("kind":"Highlight")", R"("markedText":"The schedule slipped by two weeks because the supplier")",
          R"("markedText":"delivered the housings late. Testing starts on 4 May.")",
          R"("markedText":"The old estimate of 9 weeks is replaced by 11 weeks.")", R"("kind":"Caret")",
          R"("markedText":"supplier")"})
        EXPECT_NE(run.out.find(marked), std::string::npos) << marked;
    // Only markups carry the field.
    const std::string first = run.out.substr(0, run.out.find('\n'));
    EXPECT_EQ(first.find("markedText"), std::string::npos);
}

// A highlight answered on another page is listed there too, above the
// reply: its copy gives the words it marks on its own page, not the words
// at the same place on the page of the reply.
TEST_F(Cli, ACopyOfAMarkupGivesTheWordsOfItsOwnPage) {
    fixtures::PdfBuilder builder;
    const std::string font = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // Both pages draw their text at the same point, 72 700, inside the highlight's area. Reading
    // the copy's words from the reply's page would therefore give "other page" and not simply
    // nothing.
    const int own = builder.AddStream("<< >>", "BT /F1 12 Tf 72 700 Td (alpha words) Tj ET");
    const int other = builder.AddStream("<< >>", "BT /F1 12 Tf 72 700 Td (other page) Tj ET");
    const int highlight = builder.Add(
        "<< /Type /Annot /Subtype /Highlight /Rect [72 698 160 712] /QuadPoints [72 712 160 712 72 698 160 698] >>");
    builder.AddPage({highlight}, "/Contents " + fixtures::PdfBuilder::Ref(own) + " " + font);
    builder.AddPage({builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /IRT " +
                                 fixtures::PdfBuilder::Ref(highlight) + " >>")},
                    "/Contents " + fixtures::PdfBuilder::Ref(other) + " " + font);
    const fs::path file = dir_ / "copied-highlight.pdf";
    builder.Write(file);
    for (const char* format : {"json", "md"}) {
        Outcome run = Annotix({"comments", file.string(), "--format", format});
        ASSERT_EQ(run.status, 0) << run.err;
        // The words must occur twice, once for the highlight on its own page and once for its copy
        // above the reply, so the second search starts just past the first match.
        const std::size_t first = run.out.find("alpha words");
        ASSERT_NE(first, std::string::npos) << run.out;
        EXPECT_NE(run.out.find("alpha words", first + 1), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("other page"), std::string::npos) << run.out;
    }
}

// The line of the comment by that author: objects are one per line.
std::string LineOf(const std::string& out, const std::string& author) {
    // The closing quote is part of the search, so author A1 doesn't match A10. The first match
    // counts, and it may lie in a nested reply, in which case the line of the whole thread is
    // returned.
    const std::size_t at = out.find("\"author\":\"" + author + "\"");
    if (at == std::string::npos) return {};
    // Finds the line break before the match; npos means the match is on the first line, which
    // starts at 0. With breaks at 10 and 50 around the match, the result is substr(11, 39).
    const std::size_t start = out.rfind('\n', at);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      out.find('\n', at) - (start == std::string::npos ? 0 : start + 1));
}

TEST_F(Cli, CommentsGiveDatesForScriptsWhateverTheLanguage) {
    // The iso values are JSON tokens, with quotes or as a bare null. Missing parts take their
    // lowest value, so (D:202403) is 1 March at midnight, and a date without an offset gets none.
    // Impossible parts, such as 29 February 2023 or second 70, give null instead of rolling over.
    // The last case is a number, not a string.
    const struct {
        const char* date;
        const char* iso;
    } cases[] = {
        {"(D:20240315143000+02'00')", R"("2024-03-15T14:30:00+02:00")"},
        {"(D:20240315143000-05'30)", R"("2024-03-15T14:30:00-05:30")"},
        {"(D:20240315143000+02)", R"("2024-03-15T14:30:00+02:00")"},
        {"(D:20240315143000Z)", R"("2024-03-15T14:30:00Z")"},
        {"(D:20240315143000)", R"("2024-03-15T14:30:00")"},
        {"(20240315)", R"("2024-03-15T00:00:00")"},
        {"(D:202403)", R"("2024-03-01T00:00:00")"},
        {"(D:2024)", R"("2024-01-01T00:00:00")"},
        {"(D:20240229)", R"("2024-02-29T00:00:00")"},
        {"(D:20230229)", "null"},
        {"(D:20240315143070)", "null"},
        {"(D:20241315)", "null"},
        {"(D:20240315250000)", "null"},
        {"(D:20240315143000+25'00')", "null"},
        {"(yesterday)", "null"},
        {"()", "null"},
        {"5", "null"},
    };
    fixtures::PdfBuilder builder;
    std::vector<int> annots;
    // The index in the author name leads back to the case when the output is read. The creation
    // date is the same valid one throughout, to show that a bad /M doesn't spoil it.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        annots.push_back(builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (A" + std::to_string(i) +
                                     ") /M " + cases[i].date + " /CreationDate (D:20240102) >>"));
    builder.AddPage(annots);
    const fs::path file = dir_ / "dates.pdf";
    builder.Write(file);
    // The same tokens are expected under both languages, so the ISO fields must not follow the
    // display language.
    for (const char* lang : {"en", "ja"}) {
        Outcome run = Annotix({"--lang", lang, "comments", file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].date);
            const std::string line = LineOf(run.out, "A" + std::to_string(i));
            // The comma after the value makes the match reach the value's end.
            EXPECT_NE(line.find(std::string(R"("modifiedIso":)") + cases[i].iso + ","), std::string::npos) << line;
            EXPECT_NE(line.find(R"("createdIso":"2024-01-02T00:00:00")"), std::string::npos) << line;
        }
    }
}

TEST_F(Cli, StatesAreListedInUtf8HoweverTheirStringsAreEncoded) {
    // Review states as strings: plain, in UTF-16 and in PDFDocEncoding, in a
    // file whose annotations lie in object streams, as most files' do.
    const std::pair<const char*, const char*> cases[] = {
        {"(Accepted)", "Accepted"},       {"<FEFF0041006300630065007000740065006400>", "Accepted"},
        {"(\\030Done)", "\u02D8Done"},    {"(Caf\\351)", "Caf\u00E9"},
        {"(Tab\\tbed)", "Tab\\u0009bed"},
    };
    fixtures::PdfBuilder builder;
    // The states name the note in /IRT, so its object number is taken first and its dictionary is
    // filled in by Set before the file is written.
    const int note = builder.Reserve();
    std::vector<int> annots{note};
    for (const auto& [state, utf8] : cases)
        annots.push_back(builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /IRT " +
                                     fixtures::PdfBuilder::Ref(note) + " /StateModel (Review) /State " + state +
                                     " >>"));
    builder.Set(note, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (P) >>");
    builder.AddPage(annots);
    const fs::path plain = dir_ / "states_plain.pdf";
    const fs::path file = dir_ / "states.pdf";
    builder.Write(plain);
    {
        // qpdf rewrites the plain file with object streams generated. The inner block ends both
        // the reader and the writer before the command opens the result.
        QPDF q;
        q.processFile(plain.c_str());
        QPDFWriter w(q, file.c_str());
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
    }
    Outcome run = Annotix({"comments", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each search starts at the previous match, which holds the states to the order of the
    // annotations. A miss leaves the position alone, so the later cases are still checked.
    std::size_t at = 0;
    for (const auto& [state, utf8] : cases) {
        const std::string part = std::string(R"("state":")") + utf8 + R"(","stateModel":"Review")";
        const std::size_t found = run.out.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << "\n" << run.out;
        if (found != std::string::npos) at = found;
    }
}

TEST_F(Cli, CommentsNameTheirAnnotationsAndStates) {
    fixtures::PdfBuilder builder;
    const int note = builder.Reserve();
    const int reply = builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (R) /IRT " +
                                  fixtures::PdfBuilder::Ref(note) + " >>");
    const int state = builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (S) /IRT " +
                                  fixtures::PdfBuilder::Ref(note) + " /StateModel (Review) /State (Accepted) >>");
    builder.Set(note, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (P) >>");
    // This reply lies on page 2 while the note it answers is on page 1, which is what makes a
    // second line appear.
    const int later = builder.Add("<< /Type /Annot /Subtype /Text /Rect [200 300 220 330] /T (L) /IRT " +
                                  fixtures::PdfBuilder::Ref(note) + " >>");
    builder.AddPage({note, reply, state});
    builder.AddPage({later});
    const fs::path file = dir_ / "thread.pdf";
    builder.Write(file);
    Outcome run = Annotix({"comments", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Two lines: the thread on page 1, with reply and state nested in it, and the copy of the note
    // on page 2.
    ASSERT_EQ(CountLines(run.out), 2) << run.out;
    // Ids have the form of a PDF reference, quoted as JSON: object number 7 would give "7 0 R".
    const std::string p = "\"" + std::to_string(note) + " 0 R\"";
    const std::string first = run.out.substr(0, run.out.find('\n'));
    // The note has a null inReplyTo, while the reply and the state both name the note's id there.
    for (const std::string& part : {R"({"id":)" + p + R"(,"inReplyTo":null,"page":1,)",
                                    R"({"id":")" + std::to_string(reply) + R"( 0 R","inReplyTo":)" + p + ",",
                                    R"({"id":")" + std::to_string(state) + R"( 0 R","inReplyTo":)" + p + ",",
                                    std::string(R"("state":"Accepted","stateModel":"Review","replies")")})
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
    EXPECT_EQ(first.find(R"("state":null)"), std::string::npos) << "only annotations with a state model";

    // The reply on page 2 is listed there, under a copy of its comment
    // placed where the reply is.
    const std::string second = run.out.substr(run.out.find('\n') + 1);
    // The copy keeps the id and author of the note, so a script can see that it is the same
    // comment, but it has the page and rectangle of the reply.
    for (const std::string& part :
         {R"({"id":)" + p + R"(,"inReplyTo":null,"page":2,)", std::string(R"("author":"P")"),
          std::string(R"("rect":[200,300,220,330])"),
          R"({"id":")" + std::to_string(later) + R"( 0 R","inReplyTo":)" + p + ",", std::string(R"("author":"L")")})
        EXPECT_NE(second.find(part), std::string::npos) << part << "\n" << second;
}

// A long comment answered on two other pages, and one listed on three
// pages whose /P names the last: each text is given whole once, in the
// JSON lines and in the report, and its beginning, marked as cut, elsewhere.
TEST_F(Cli, ALongCommentListedOnManyPagesIsGivenWholeOnce) {
    // Numbered words make a text of at least 3,000 characters, far beyond the 1,000 kept in a cut
    // one.
    std::string words;
    for (int i = 0; words.size() < 3000; ++i) words += "word" + std::to_string(i) + " ";
    fixtures::PdfBuilder builder;
    // The Opening and Closing words carry the author's letter. Finding the closing word shows that
    // the text was given to its end.
    const auto note = [&](const std::string& author, const std::string& more) {
        return "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (" + author + ") /Contents (Opening" + author +
               " " + words + "Closing" + author + ") " + more + " >>";
    };
    const int parent = builder.Add(note("A", ""));
    // Only the number is reserved here, because /P needs the number of the last page, which isn't
    // known until the pages listing this annotation have been added.
    const int listed = builder.Reserve();
    builder.AddPage({parent});
    for (int page = 0; page < 2; ++page)
        builder.AddPage(
            {builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (R) /Contents (Reply) /IRT " +
                         fixtures::PdfBuilder::Ref(parent) + " >>")});
    int last = 0;
    // Pages 4, 5 and 6 all list the same annotation; after the loop, last holds the number of page
    // 6.
    for (int page = 0; page < 3; ++page) last = builder.AddPage({listed});
    builder.Set(listed, note("L", "/P " + fixtures::PdfBuilder::Ref(last)));
    const fs::path file = dir_ / "repeated.pdf";
    builder.Write(file);

    Outcome run = Annotix({"comments", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    // Each round appends an empty string and reads into it. The read that fails at the end leaves
    // one string too many, which the pop_back below removes.
    for (std::istringstream in(run.out); lines.emplace_back(), std::getline(in, lines.back());) {}
    lines.pop_back();
    ASSERT_EQ(lines.size(), 6u) << run.out;
    const std::string cut = "\u2026\",\"contentsCut\":true,";
    const struct {
        const char* author;
        // A is whole on page 1, where it lies, and cut in the copies on pages 2 and 3. L is whole
        // on page 6, the page its /P names, and cut on 4 and 5.
        bool whole;
    } expected[] = {{"A", true}, {"A", false}, {"A", false}, {"L", false}, {"L", false}, {"L", true}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string& line = lines[i];
        const std::string author = expected[i].author;
        EXPECT_NE(line.find("\"contents\":\"Opening" + author), std::string::npos) << line;
        EXPECT_EQ(line.find("Closing" + author) != std::string::npos, expected[i].whole);
        EXPECT_EQ(line.find("contentsCut") != std::string::npos, !expected[i].whole);
        if (!expected[i].whole) {
            // 12 is the length of "contents":" with its quotes and colon, so from is the first
            // character of the text. The text is plain ASCII, so 1,000 characters are 1,000 bytes
            // and the ellipsis starts at from + 1000.
            const std::size_t from = line.find("\"contents\":\"") + 12;
            EXPECT_EQ(line.find(cut), from + 1000) << "the first 1,000 characters and an ellipsis";
        }
    }

    // Pages 4 and 5 only: the page /P names is not listed, so the first is whole.
    run = Annotix({"comments", file.string(), "--pages", "4-5"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Everything before this first newline belongs to page 4, so a position below it is in the
    // first listing and one above it is in the second.
    const std::size_t end = run.out.find('\n');
    EXPECT_LT(run.out.find("ClosingL"), end) << run.out.substr(0, 200);
    // find and rfind agree when the word doesn't occur a second time.
    EXPECT_EQ(run.out.find("contentsCut"), run.out.rfind("contentsCut"));
    EXPECT_GT(run.out.find("contentsCut"), end);

    run = Annotix({"comments", file.string(), "--format", "md"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* text : {"ClosingA", "ClosingL"})
        EXPECT_EQ(run.out.find(text), run.out.rfind(text)) << text << " once in\n" << run.out.substr(0, 200);
    // In the report, a text belongs to the page heading above it: L must close after the heading
    // of page 6, and A before that of page 2.
    EXPECT_LT(run.out.find("## Page 6"), run.out.find("ClosingL"));
    EXPECT_GT(run.out.find("## Page 2"), run.out.find("ClosingA"));
}

TEST_F(Cli, CommentRectanglesAreGivenLeftBelowRightWhicheverCornersTheFileNames) {
    fixtures::PdfBuilder builder;
    // The four ways to name opposite corners of one rectangle. For [30 40 10 20] the smaller x and
    // y are 10 and 20, the larger 30 and 40. The strings also serve as author names, by which
    // LineOf finds each square.
    const char* rects[] = {"[30 40 10 20]", "[10 40 30 20]", "[30 20 10 40]", "[10 20 30 40]"};
    std::vector<int> annots;
    for (const char* rect : rects)
        annots.push_back(
            builder.Add(std::string("<< /Type /Annot /Subtype /Square /Rect ") + rect + " /T (" + rect + ") >>"));
    builder.AddPage(annots);
    const fs::path file = dir_ / "corners.pdf";
    builder.Write(file);
    Outcome run = Annotix({"comments", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Four squares with the same resulting rectangle must stay four comments.
    ASSERT_EQ(CountLines(run.out), 4) << run.out;
    for (const char* rect : rects) {
        const std::string line = LineOf(run.out, rect);
        EXPECT_NE(line.find(R"("rect":[10,20,30,40])"), std::string::npos) << line;
    }
}

TEST_F(Cli, CommentsOfADamagedFileAreReadWithRecovery) {
    std::string bytes = ReadFile(ANNOTIX_SAMPLE);
    bytes = bytes.substr(0, bytes.rfind("xref"));  // no cross-reference table, no trailer
    const fs::path damaged = Write("damaged.pdf", bytes);
    Outcome run = Annotix({"comments", damaged.string()});
    // Recovery counts as success: the status is 0 and the same 17 comments are listed as for the
    // whole sample, with the trouble reported as a warning on standard error.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out), 17);
    EXPECT_NE(run.err.find("warning"), std::string::npos);
}

TEST_F(Cli, RunsSideBySideKeepToTheirOwnTemporaryFolders) {
    // Each run gets a folder of its own below the user's private one and
    // removes it at the end; the module's clean-up never reaches another run's files.
    const fs::path runtime = dir_ / "runtime";
    fs::create_directories(runtime);
    // This replaces the mode, so group and others have no access, as the XDG rules demand of a
    // runtime folder.
    fs::permissions(runtime, fs::perms::owner_all);
    // The shell starts eight runs in the background with one shared configuration folder and
    // collects their process ids. It then waits for each in turn, so its exit status is the number
    // of runs that failed.
    std::string script = "cd '" + dir_.string() + "' && for i in 1 2 3 4 5 6 7 8; do XDG_RUNTIME_DIR='" +
                         runtime.string() + "' '" ANNOTIX_BIN "' --config-dir config print-summary -o out$i.pdf '" +
                         ANNOTIX_SAMPLE
                         "' > /dev/null 2>&1 & pids=\"$pids $!\"; done; fails=0; for p in $pids; do wait $p || "
                         "fails=$((fails+1)); done; exit $fails";
    EXPECT_EQ(std::system(script.c_str()), 0);
    // file_size throws if an output is missing, and the size limit rules out an empty or barely
    // started file.
    for (int i = 1; i <= 8; ++i) EXPECT_GT(fs::file_size(dir_ / ("out" + std::to_string(i) + ".pdf")), 1000u);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(runtime)) left.push_back(entry.path().string());
    // The search goes through all levels, so a run's folder or file left behind would show up
    // here. Just the shared annotix folder may remain.
    EXPECT_EQ(left, std::vector<std::string>{(runtime / "annotix").string()});
}

}  // namespace
