// annotix csv end to end: the flags played in the module's CSV dialog, the
// file read back with a real CSV reader.
#include "cli_test.h"
#include "pdf_builder.h"

#include <map>

namespace {

using namespace clitest;
using Rows = std::vector<std::vector<std::string>>;

// Python's csv module reads the file (utf-8-sig drops the byte-order mark).
Rows ReadCsv(const fs::path& file, const fs::path& scratch, char delimiter = ',') {
    // Cells may hold commas and line breaks, so the script joins them with the control characters
    // 0x1f (between cells) and 0x1e (between rows), and the loops below split at these. Both
    // scratch files are overwritten by the next call, which is fine because the rows are returned
    // as copies.
    const fs::path script = scratch / "read.py", out = scratch / "rows.txt";
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    rows = list(csv.reader(f, delimiter=sys.argv[2]))\n"
                             "sys.stdout.write('\\x1e'.join('\\x1f'.join(r) for r in rows))\n";
    // The quotes keep a ';' delimiter from ending the shell command. The paths are quoted the same
    // way, so they must not contain an apostrophe.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' '" +
                                std::string(1, delimiter) + "' > '" + out.string() + "'";
    // EXPECT and not ASSERT, because googletest's ASSERT macros need a function that returns void.
    EXPECT_EQ(std::system(command.c_str()), 0);
    Rows rows;
    std::string text = ReadFile(out);
    // Without this an empty result would come back as one row with one empty cell.
    if (text.empty()) return rows;
    std::size_t start = 0;
    while (true) {
        // min turns npos into the end of the text, so the last row needs no separator after it.
        const std::size_t end = std::min(text.find('\x1e', start), text.size());
        std::vector<std::string> row;
        const std::string line = text.substr(start, end - start);
        std::size_t cell = 0;
        while (true) {
            // Empty cells survive: "a", two separators and "b" give "a", "" and "b", and a
            // separator at the end of a row gives a last empty cell. Column positions therefore
            // stay right.
            const std::size_t stop = std::min(line.find('\x1f', cell), line.size());
            row.push_back(line.substr(cell, stop - cell));
            if (stop == line.size()) break;
            cell = stop + 1;
        }
        rows.push_back(row);
        if (end == text.size()) break;
        start = end + 1;
    }
    return rows;
}

// PATH names dir_/nobin, a folder the set-up does not create. A test that wants an opener creates
// it and puts its own xdg-open there; the path needs no change for that.
class CsvCommand : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        sample_ = dir_ / "review.pdf";
        fs::copy_file(ANNOTIX_SAMPLE, sample_);
        // Nothing is opened on a desktop unless a test asks for it.
        env_.push_back("PATH=" + (dir_ / "nobin").string() + ":/usr/bin:/bin");
    }
    fs::path sample_;
};

// The order matters as well as the names: it is the order of the header row, and the tests count
// on "Page Label" at index 1 and "Author" at index 4.
const std::vector<std::string> kAllColumns = {"Subject",       "Page Label",        "Comments", "Page",  "Author",
                                              "Creation Date", "Modification Date", "Layer",    "Label", "Capture",
                                              "Count",         "Rise/Drop",         "Slope",    "Lock",  "Checkmark"};

TEST_F(CsvCommand, AllColumnsGiveEveryCommentAndReplyOfTheSample) {
    const fs::path out = dir_ / "c.csv";
    Outcome run = Annotix({"csv", sample_.string(), "-o", out.string(), "--columns", "all", "--no-open"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Rows rows = ReadCsv(out, dir_);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], kAllColumns);
    // 17 top-level comments, a reply and a reply to it (review states are no rows).
    EXPECT_EQ(rows.size(), 1u + 17u + 2u);
    std::map<std::string, int> authors;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // An ASSERT, since the next line reads cell 4 and a shorter row would be read out of
        // bounds.
        ASSERT_EQ(rows[i].size(), kAllColumns.size());
        ++authors[rows[i][4]];
    }
    EXPECT_GT(authors["Ann Lee"], 0);
    // The page labels come from the document's /PageLabels.
    EXPECT_EQ(rows[1][1], "i");
    // Checked on the raw bytes, because ReadCsv drops the mark while reading.
    EXPECT_EQ(ReadFile(out).substr(0, 3), "\xEF\xBB\xBF");
}

// Comments whose text is only rich text, and a thread over two pages: one
// row per comment and reply, the reply on page 2 after its comment's rows.
TEST_F(CsvCommand, EveryCommentAndReplyIsOneRowWithItsText) {
    fixtures::PdfBuilder builder;
    // The number is reserved before the object exists, since the replies refer to the note through
    // /IRT and the note's own content is set only after the first of them.
    const int note = builder.Reserve();
    const int reply = builder.Add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Ben) /Contents (Yes) /IRT " +
                                  fixtures::PdfBuilder::Ref(note) + " >>");
    // Has /RC but no /Contents, so its text can only come from the rich text. The two paragraphs
    // must arrive as one cell with a line break between them.
    builder.Set(note,
                "<< /Type /Annot /Subtype /Square /Rect [10 10 90 90] /T (Ann) /RC "
                "(<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\"><p>Is this "
                "right?</p><p>Please check.</p></body>) >>");
    const int later = builder.Add(
        "<< /Type /Annot /Subtype /Text /Rect [200 300 220 330] /T (Cy) /Contents (Later) "
        "/IRT " +
        fixtures::PdfBuilder::Ref(note) + " >>");
    const int other = builder.Add("<< /Type /Annot /Subtype /Circle /Rect [50 50 70 70] /T (Dee) /Contents (Round) >>");
    // The second reply sits on page 2 although its note is on page 1, so sorting by page has to
    // take it away from its thread.
    builder.AddPage({note, reply});
    builder.AddPage({later, other});
    const fs::path file = dir_ / "thread.pdf", out = dir_ / "t.csv";
    builder.Write(file);
    Outcome run = Annotix(
        {"csv", file.string(), "-o", out.string(), "--columns", "author,comments,page", "--sort", "page", "--no-open"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The flag said author,comments,page, yet the header reads Comments, Page, Author: --columns
    // picks the columns and does not order them. On page 2 the reply "Later" precedes "Round".
    EXPECT_EQ(ReadCsv(out, dir_), (Rows{{"Comments", "Page", "Author"},
                                        {"Is this right?\nPlease check.", "1", "Ann"},
                                        {"Yes", "1", "Ben"},
                                        {"Later", "2", "Cy"},
                                        {"Round", "2", "Dee"}}));
}

// The same output path serves both runs, so the second read also shows that a file named with -o
// is written over.
TEST_F(CsvCommand, MarkedTextIsAColumnAfterTheCommentsOnlyWhenAskedFor) {
    const fs::path out = dir_ / "m.csv";
    Outcome run = Annotix({"csv", sample_.string(), "-o", out.string(), "--columns", "author,comments,page",
                           "--marked-text", "--no-open"});
    ASSERT_EQ(run.status, 0) << run.err;
    Rows rows = ReadCsv(out, dir_);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Comments", "Marked Text", "Page", "Author"}));
    // Without this flag the test would pass if the row with the marked text were missing
    // altogether.
    bool found = false;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        if (row[0] == "Two weeks is optimistic.") {
            EXPECT_EQ(row[1], "The schedule slipped by two weeks because the supplier");
            found = true;
        }
        if (row[0] == "Acme Castings. I will add it.") {
            EXPECT_EQ(row[1], "");  // a reply to a note
        }
    }
    EXPECT_TRUE(found);
    // The flag is not a remembered choice of the dialog.
    run = Annotix({"csv", sample_.string(), "-o", out.string(), "--no-open"});
    ASSERT_EQ(run.status, 0) << run.err;
    rows = ReadCsv(out, dir_);
    ASSERT_FALSE(rows.empty());
    // The three columns of the first run were remembered, the marked text was not.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Comments", "Page", "Author"}));
}

// Without -o the name comes from the input and the file lands beside it. The second run finds
// review.csv taken and writes review(1).csv. It has no flags of its own, so equal rows mean that
// columns, sort order and type were all remembered.
TEST_F(CsvCommand, ChoicesAreRememberedAndTheProposedNameIsNumbered) {
    Outcome first = Annotix({"csv", sample_.string(), "--columns", "author, COMMENTS", "--sort", "author", "--type",
                             "free text", "--no-open"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::exists(dir_ / "review.csv"));
    Outcome second = Annotix({"csv", sample_.string()});
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_TRUE(fs::exists(dir_ / "review(1).csv"));
    const Rows a = ReadCsv(dir_ / "review.csv", dir_), b = ReadCsv(dir_ / "review(1).csv", dir_);
    EXPECT_EQ(a[0], (std::vector<std::string>{"Comments", "Author"}));
    EXPECT_EQ(a, b);
    // The header and two comments.
    EXPECT_EQ(a.size(), 3u);  // the two free text comments
    EXPECT_EQ(second.out, "") << "auto-open was switched off and must stay off";
}

TEST_F(CsvCommand, StandardOutputRightToLeftAndOpening) {
    // With --rtl the fields are separated by ';', which is why ReadCsv gets that delimiter below.
    Outcome run = Annotix({"--rtl", "csv", sample_.string(), "-o", "-", "--columns", "Subject,Page", "--pages", "3-3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 3), "\xEF\xBB\xBF");
    const fs::path copy = dir_ / "stdout.csv";
    // Binary mode keeps the bytes as the program sent them, and the stream closes before Python
    // reads the copy.
    std::ofstream(copy, std::ios::binary) << run.out;
    const Rows rows = ReadCsv(copy, dir_, ';');
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Subject", "Page"}));
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][1], "3");

    // An opener on the path gets the file as one argument.
    fs::create_directories(dir_ / "nobin");
    const fs::path opened = dir_ / "opened.txt";
    // Records the number of arguments before the first one, so a path split at its blank would
    // show as "2:" instead of "1:".
    std::ofstream(dir_ / "nobin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" > '" << opened.string() << "'\n";
    fs::permissions(dir_ / "nobin" / "xdg-open", fs::perms::owner_all);
    // A blank and an apostrophe in one name: the first would split an unquoted argument, the
    // second would end a single-quoted one.
    const fs::path out = dir_ / "it's here.csv";
    run = Annotix({"csv", sample_.string(), "-o", out.string(), "--open"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(opened), "1:" + out.string() + "\n");
}

TEST_F(CsvCommand, FailuresSayWhatTheDialogSaidAndLeaveNoFile) {
    // Page 4 of the sample has no comment.
    Outcome run = Annotix({"csv", sample_.string(), "--pages", "4-4", "--no-open"});
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("No comments were found"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "review.csv"));

    // The missing parent folder is not created for the output: the run fails and leaves the place
    // as it was.
    run = Annotix({"csv", sample_.string(), "-o", (dir_ / "missing" / "c.csv").string(), "--no-open"});
    EXPECT_EQ(run.status, 9) << run.err;
    EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "missing"));

    // Here the name itself is taken by a folder, which ends with the same status as a missing
    // parent.
    fs::create_directories(dir_ / "folder.csv");
    run = Annotix({"csv", sample_.string(), "-o", (dir_ / "folder.csv").string(), "--no-open"});
    EXPECT_EQ(run.status, 9) << run.err;
}

// A German interface takes column and type names as its dialog shows them
// and as English scripts write them; a name that is neither is told with
// the names the dialog shows.
TEST_F(CsvCommand, AGermanInterfaceTakesShownAndEnglishNames) {
    // One German and one English column name in the same list, so the language is not settled once
    // for the whole flag.
    Outcome run = Annotix({"--lang", "de", "csv", sample_.string(), "--columns", "Autor,comments", "--type", "Freitext",
                           "--sort", "date", "-o", (dir_ / "de.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Annotix({"csv", sample_.string(), "--columns", "author,Comments", "--type", "free-text", "--sort", "date",
                   "-o", (dir_ / "en.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    Rows german = ReadCsv(dir_ / "de.csv", dir_), english = ReadCsv(dir_ / "en.csv", dir_);
    ASSERT_GE(german.size(), 2u);
    EXPECT_EQ(german[0], (std::vector<std::string>{"Kommentare", "Autor"}));
    EXPECT_EQ(english[0], (std::vector<std::string>{"Comments", "Author"}));
    // The header is translated and the rows are not, so the comparison starts at the second row.
    EXPECT_EQ(Rows(german.begin() + 1, german.end()), Rows(english.begin() + 1, english.end()));

    // Any case, umlauts too.
    run = Annotix({"--lang", "de", "csv", sample_.string(), "--columns", "änderungsdatum,AUTOR", "--type",
                   "EINFÜGEMARKE", "-o", (dir_ / "case.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Typed with the date first but written with the author first, as the columns keep their own
    // order. The letters ä and ü take two bytes each in UTF-8, so matching them in any case needs
    // more than ASCII folding.
    EXPECT_EQ(ReadCsv(dir_ / "case.csv", dir_)[0], (std::vector<std::string>{"Autor", "Änderungsdatum"}));

    run =
        Annotix({"--lang", "de", "csv", sample_.string(), "--columns", "Autor,Farbe", "-o", (dir_ / "x.csv").string()});
    EXPECT_EQ(run.status, 2);
    // The list of valid names starts with "Betreff", the German name, and not with "Subject".
    EXPECT_NE(run.err.find("unknown column \"Farbe\"; the columns are \"Betreff\""), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.csv"));
}

TEST_F(CsvCommand, FlagValuesAreCheckedBeforeTheDialogRuns) {
    // Each pair holds the flags to add and the option the message must name. Unknown names, a
    // malformed range, page 0, two flags that contradict each other and a missing value must all
    // end with 2.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--columns", "Author,Colour"}, "--columns"},
        {{"--type", "bogus"}, "--type"},
        {{"--sort", "size"}, "--sort"},
        {{"--pages", "2-x"}, "--pages"},
        {{"--pages", "0"}, "--pages"},
        {{"--visible-pages", "all"}, "--visible-pages"},
        {{"--open", "--no-open"}, "--open"},
        {{"-o"}, "-o"},
    };
    for (const auto& [flags, named] : cases) {
        std::vector<std::string> args = {"csv", sample_.string()};
        // The flags go last, so in the "-o" case nothing follows and the value is really missing.
        args.insert(args.end(), flags.begin(), flags.end());
        Outcome run = Annotix(args);
        EXPECT_EQ(run.status, 2) << flags[0];
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    }
    // None of the cases names an output, so a file written in spite of the error would have the
    // proposed name; one check after the loop covers them all.
    EXPECT_FALSE(fs::exists(dir_ / "review.csv"));
}

}  // namespace
