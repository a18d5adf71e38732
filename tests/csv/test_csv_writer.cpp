// The CSV file of the export: cells, column placement, group rows, replies,
// quoting and the bytes on disk, read back with Python's csv module.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/marked_text.h"
#include "csv/csv_writer.h"
#include "csv_reader.h"
#include "host/module_strings.h"
#include "model/comment_collect.h"
#include "model/comment_sort.h"
#include "module_host.h"
#include "pdf/pdf_handles.h"
#include "pdf_builder.h"
#include "win32/stringapi.h"

namespace csv_test {
namespace {

namespace fs = std::filesystem;
using namespace annotix;

// Builds comment lists by hand or collects them from a generated PDF, has them written as CSV, and
// compares either the raw bytes or the cells that a separate reader gets back. The fixture's
// options, list and output path are shared by its helpers: the columns and records are filled in
// first, then the file is written, and the list is freed before the next case reuses it. Single
// cells, field quoting and the walk over replies are also checked directly, without a file. The
// last tests start from a real document, so that collecting, sorting and writing are run one after
// the other.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The output path in the options is UTF-16, while the file system calls of the tests use fs::path.
std::u16string Wide(const fs::path& path) { return win32::FromUtf8(path.string()); }

// Gives each test a temporary folder of its own and one list that owns the records added to it.
// Options stay as set until the test ends, so a test with several cases has to set again whatever
// a case changes.
class CsvFile : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the six X at the end in place, so it needs a writable string, and that
        // string then holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "annotix-csv-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        out = dir_ / "out.csv";
        options.outputPath = Wide(out);
        options.sortBy = 2;  // the record's default is the type order, with group rows
    }
    void TearDown() override {
        // Frees whatever the test left in the list, replies included, also when an assertion ended
        // the test early.
        FreeCommentList(&list);
        std::error_code ec;
        // The error code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }

    // Names as the dialog hands them over, with its leading blanks.
    void Columns(std::initializer_list<std::pair<int, std::u16string>> columns) {
        // New options already hold some columns; without this they would be written next to the
        // ones asked for.
        options.exportItems.clear();
        // The headers are expected without these blanks, so the writer has to trim them.
        for (const auto& [value, name] : columns)
            options.exportItems[static_cast<ExportItemData>(value)] = u"     " + name;
    }

    // The list takes over the record. The returned pointer is for hanging replies on it or setting
    // more fields, and is good only until the list is freed.
    CommentRecord* Add(const std::u16string& subtype, const std::u16string& author, const std::u16string& contents,
                       const std::u16string& subject = u"") {
        CommentRecord* r = NewCommentRecord();
        r->subtypeName = subtype;
        r->author = author;
        r->contents = contents;
        r->subject = subject;
        list.Add(r);
        return r;
    }
    // The new record is reachable only through its parent, not through the list, and is freed
    // along with it. It goes either into the replies, which are written, or into the review
    // states, which are not.
    static CommentRecord* Reply(CommentRecord* parent, const std::u16string& author, const std::u16string& contents,
                                bool review = false) {
        CommentRecord* r = NewCommentRecord();
        r->parent = parent;
        r->author = author;
        r->contents = contents;
        (review ? parent->reviewStates : parent->replies).Add(r);
        return r;
    }

    // Without a document the cells can come only from the fields of the records.
    bool Write() { return WriteCommentsCsv(nullptr, &list, &options, nullptr); }
    Rows WriteAndRead() {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a function that returns rows.
        EXPECT_TRUE(Write());
        return ReadCsv(out, options.rightToLeft ? ';' : ',');
    }

    const fs::path& Dir() const { return dir_; }

    SummaryOptions options;
    CommentList list;
    fs::path out;

private:
    fs::path dir_;
};

// Pins down the exact bytes: the UTF-8 byte order mark, CRLF between rows but none after the last,
// doubled quotes, and quoting only where a field needs it. The columns are given as 5, 3, 1 and
// come out as 1, 3, 5.
TEST_F(CsvFile, TheExampleFileByteForByte) {
    Columns({{5, u"Author"}, {3, u"Comments"}, {1, u"Subject"}});
    options.sortBy = 3;
    Add(u"Text", u"Ann", u"Line one, line two", u"Note");
    // The reply has no subject, so its row starts with an empty cell. The group title still says
    // Square (1), since replies are not counted.
    Reply(Add(u"Square", u"Ann", u"Check \"this\" value", u"Rectangle"), u"Bob", u"I agree");
    ASSERT_TRUE(Write());
    EXPECT_EQ(Bytes(out),
              "\xEF\xBB\xBF"
              "Subject,Comments,Author\r\n"
              ",,Text (1)\r\n"
              "Note,\"Line one, line two\",Ann\r\n"
              ",,Square (1)\r\n"
              "Rectangle,\"Check \"\"this\"\" value\",Ann\r\n"
              ",I agree,Bob");
}

TEST_F(CsvFile, RowOrderRepliesAndGroups) {
    struct Case {
        const char* name;
        int sortBy;
        bool threeColumns;
        // The lambdas below capture nothing and so convert to this plain function pointer; they
        // reach the list through the fixture passed in.
        void (*fill)(CsvFile&);
        Rows expected;
    };
    // Expected rows in file order: columns follow their values (3 before
    // 5), however the map was filled.
    const Case cases[] = {
        {"replies depth first, before the next comment",
         2,
         false,
         [](CsvFile& t) {
             CommentRecord* a = t.Add(u"Text", u"A", u"a");
             // r11 hangs below r1 and must come before r2; going level by level would give r1, r2,
             // r11.
             Reply(Reply(a, u"R1", u"r1"), u"R11", u"r11");
             Reply(a, u"R2", u"r2");
             t.Add(u"Text", u"B", u"b");
         },
         {{u"Comments", u"Author"}, {u"a", u"A"}, {u"r1", u"R1"}, {u"r11", u"R11"}, {u"r2", u"R2"}, {u"b", u"B"}}},
        {"review states are not written",
         2,
         false,
         [](CsvFile& t) {
             CommentRecord* a = t.Add(u"Text", u"A", u"a");
             Reply(a, u"S", u"Accepted", true);
             // A review state is skipped below a reply too, not only directly below a comment.
             Reply(Reply(a, u"R", u"r"), u"S2", u"Rejected", true);
         },
         {{u"Comments", u"Author"}, {u"a", u"A"}, {u"r", u"R"}}},
        {"a comment with replies and one more of its type make one group",
         3,
         true,
         [](CsvFile& t) {
             // The title counts comments only: a and b make Text (2), while r gets a row but adds
             // nothing.
             Reply(t.Add(u"Text", u"A", u"a"), u"R", u"r");
             t.Add(u"Text", u"B", u"b");
             t.Add(u"Square", u"C", u"c");
         },
         {{u"Subject", u"Comments", u"Author"},
          {u"", u"", u"Text (2)"},
          {u"", u"a", u"A"},
          {u"", u"r", u"R"},
          {u"", u"b", u"B"},
          {u"", u"", u"Square (1)"},
          {u"", u"c", u"C"}}},
        {"with fewer than three columns the title is first",
         3,
         false,
         [](CsvFile& t) {
             // The title normally stands in the third column. Here there are only two, so it moves
             // to the first and the row is filled up with an empty cell.
             t.Add(u"Ink", u"A", u"a");
             t.Add(u"Line", u"B", u"b");
         },
         {{u"Comments", u"Author"}, {u"Ink (1)", u""}, {u"a", u"A"}, {u"Line (1)", u""}, {u"b", u"B"}}},
        {"other sort keys have no group rows",
         0,
         false,
         [](CsvFile& t) {
             // The two types differ, yet no title row is expected: the sort key decides about
             // groups, not the data.
             t.Add(u"Ink", u"A", u"a");
             t.Add(u"Line", u"B", u"b");
         },
         {{u"Comments", u"Author"}, {u"a", u"A"}, {u"b", u"B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the records of the previous case; the list is then empty and can be filled again.
        FreeCommentList(&list);
        if (c.threeColumns) Columns({{5, u"Author"}, {1, u"Subject"}, {3, u"Comments"}});
        else Columns({{5, u"Author"}, {3, u"Comments"}});
        options.sortBy = c.sortBy;
        c.fill(*this);
        EXPECT_EQ(WriteAndRead(), c.expected);
    }
}

TEST_F(CsvFile, EveryColumnsCellAndNoCellForTheOthers) {
    options.exportItems.clear();
    // The index is the column's value, so the order matters. Of the 18 names, those at 0, 11 and
    // 12 must not turn up in the header, which leaves 15.
    const char16_t* names[] = {u"All",     u"Subject",  u"Page Label", u"Comments", u"Page",    u"Author",
                               u"Created", u"Modified", u"Layer",      u"Label",    u"Capture", u"X",
                               u"Y",       u"Count",    u"Rise",       u"Slope",    u"Lock",    u"Check"};
    // Every value the map could hold: the check-all item, X, Y and an unknown
    // one give neither a header nor a cell, and the other cells stay aligned.
    for (int v = 0; v <= 17; ++v)
        options.exportItems[static_cast<ExportItemData>(v)] = std::u16string(u"  ") + names[v] + u" ";
    options.exportItems[static_cast<ExportItemData>(40)] = u"Unknown";
    CommentRecord* r = Add(u"Line", u"Ann", u"A note; \"quoted\"", u"Distance");
    r->pageLabel = u"iv";
    // The index counts from zero and the cell from one: 3 is written as 4, and the untouched index
    // of the second record as 1.
    r->pageIndex = 3;
    r->creationDate = u"2024-03-05 14:07:09";
    r->modDate = u"2024-03-06 08:00:00";
    r->layerName = u"Review";
    r->label = u"L1";
    // This text lands in the Capture column; when it is empty the cell says No.
    r->attachments = u"Yes";
    r->numCounts = 12;
    r->riseDrop = 12.34f;
    r->slopeText = u"1:20";
    r->lockState = u"Locked";
    r->checkState = u"Unchecked";
    Add(u"Text", u"", u"");  // empty fields: empty cells, fixed texts for the rest

    EXPECT_EQ(
        WriteAndRead(),
        (Rows{{u"Subject", u"Page Label", u"Comments", u"Page", u"Author", u"Created", u"Modified", u"Layer", u"Label",
               u"Capture", u"Count", u"Rise", u"Slope", u"Lock", u"Check"},
              {u"Distance", u"iv", u"A note; \"quoted\"", u"4", u"Ann", u"2024-03-05 14:07:09", u"2024-03-06 08:00:00",
               u"Review", u"L1", u"Yes", u"12", u"12.3mm", u"1:20", u"Locked", u"Unchecked"},
              {u"", u"", u"", u"1", u"", u"", u"", u"", u"", u"No", u"0", u"0", u"", u"", u""}}));
}

// A ready text wins over the number. Without one, the number is rounded to one decimal and given
// its unit, while negative values and those too close to zero give a bare 0: 0.05 becomes 0.1mm,
// but 0.00001 becomes 0.
TEST(CsvCells, RiseDrop) {
    struct Case {
        std::u16string text;
        float value;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"", 12.34f, u"12.3mm"},
        {u"", 0.f, u"0"},
        {u"", 0.00001f, u"0"},
        {u"", -4.f, u"0"},
        {u"", 0.05f, u"0.1mm"},
        {u"", 1234.56f, u"1234.6mm"},
        {u"2 ft 3 in", 9.f, u"2 ft 3 in"},
    };
    for (const Case& c : cases) {
        CommentRecord r;
        r.riseDropText = c.text;
        r.riseDrop = c.value;
        // The result is a view, so a text made up during the call, such as 12.3mm, needs storage
        // that lives until the comparison is done.
        std::u16string scratch;
        EXPECT_EQ(CommentCell(kExportRiseDrop, r, scratch), std::optional<std::u16string_view>(c.expected)) << c.value;
    }
    CommentRecord r;
    std::u16string scratch;
    // No value at all differs from an empty text: an empty text is still a cell, whereas these
    // items take no place in the row. 18 is the first value past the known columns.
    for (ExportItemData none : {kExportCheckAll, kExportX, kExportY, static_cast<ExportItemData>(18)})
        EXPECT_FALSE(CommentCell(none, r, scratch)) << none;
}

// Two rules act in turn. A text that starts like a formula gets an apostrophe in front, then the
// result is quoted if it holds the separator in use, a quote or a line break.
TEST(CsvEscape, Fields) {
    struct Case {
        std::u16string text;
        char16_t separator;
        std::u16string expected;
    };
    // With a semicolon as separator, =a;b first becomes '=a;b and is then put in quotes; with a
    // comma, a;b needs none. A leading sign is left alone only before plain digits with an
    // optional decimal point, so -12.5 stays while -1e5 gets the apostrophe.
    const Case cases[] = {
        {u"plain", u',', u"plain"},
        {u"", u',', u""},
        {u"a;b", u',', u"a;b"},
        {u"a;b", u';', u"\"a;b\""},
        {u"a,b", u';', u"a,b"},
        {u"a,b", u',', u"\"a,b\""},
        {u"\"", u',', u"\"\"\"\""},
        {u"say \"hi\"", u',', u"\"say \"\"hi\"\"\""},
        {u"one\ntwo", u',', u"\"one\ntwo\""},
        {u"one\r\ntwo", u',', u"\"one\r\ntwo\""},
        // Formulas to a spreadsheet.
        {u"=1+2", u',', u"'=1+2"},
        {u"@SUM(A1)", u',', u"'@SUM(A1)"},
        {u"+A1", u',', u"'+A1"},
        {u"-2+3", u',', u"'-2+3"},
        {u"-", u',', u"'-"},
        {u"\tx", u',', u"'\tx"},
        {u"\r=x", u',', u"\"'\r=x\""},
        {u"=HYPERLINK(\"x\",\"y\")", u',', u"\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {u"=a;b", u';', u"\"'=a;b\""},
        // Plain numbers and texts that only contain the signs stay as they are.
        {u"-12.5", u',', u"-12.5"},
        {u"+3", u',', u"+3"},
        {u"-.5", u',', u"-.5"},
        {u"-1e5", u',', u"'-1e5"},
        {u" =1", u',', u" =1"},
        {u"a=b", u',', u"a=b"},
        {u"'=1", u',', u"'=1"},
    };
    for (const Case& c : cases) {
        std::string out = "x";  // appended to what is there
        AppendCsvField(out, c.text, c.separator);
        EXPECT_EQ(out, "x" + win32::ToUtf8(c.expected)) << win32::ToUtf8(c.text);
    }
}

TEST_F(CsvFile, RealReaderGetsTheCellsBack) {
    const std::vector<std::u16string> texts = {
        u"comma, inside",
        u"semi; colon",
        u"\"quoted\" and \"\"doubled\"\"",
        u"two\r\nlines",
        u"lone\nfeed",
        u"Ελληνικά κείμενα",
        u"中文批注，日本語のコメント",
        u"עברית ועוד",
        u"نص عربي",
        u"🎉 beyond the BMP",
        u"trailing space ",
        u"",
    };
    // The same texts are written with both separators, so each of comma and semicolon is once an
    // ordinary character and once one that forces quotes.
    for (int rightToLeft : {0, 1}) {
        SCOPED_TRACE(rightToLeft);
        FreeCommentList(&list);
        options.rightToLeft = rightToLeft;
        options.sortBy = 2;
        Columns({{3, u"Comments"}, {5, u"Author"}});
        Rows expected{{u"Comments", u"Author"}};
        for (const std::u16string& text : texts) {
            // The text goes into both columns and is thus tried before a separator as well as at
            // the end of a row.
            Add(u"Text", text, text);
            expected.push_back({text, text});
        }
        // Add takes the author first, but the file has the comments first, so the expected row
        // lists the two the other way round. Both come back with the apostrophe, which is part of
        // the cell.
        Add(u"Text", u"=cmd|' /C calc'!A0", u"-1+1");
        expected.push_back({u"'-1+1", u"'=cmd|' /C calc'!A0"});
        EXPECT_EQ(WriteAndRead(), expected);

        const std::string bytes = Bytes(out);
        EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_NE(bytes.substr(bytes.size() - 2), "\r\n") << "no line end after the last row";
        // After the three bytes of the mark, the header takes 17: eight letters, the separator,
        // six letters and CRLF.
        EXPECT_EQ(bytes.substr(3, 17), rightToLeft ? "Comments;Author\r\n" : "Comments,Author\r\n");
        // The reader would accept needless quotes, so the raw bytes are searched: quotes only
        // where the semicolon separates.
        EXPECT_NE(bytes.find(rightToLeft ? "\"semi; colon\";" : "semi; colon,"), std::string::npos);
    }
}

// Each failure has to be reported by the return value and must leave nothing behind. The order
// matters: the empty list is tried before the first record is added, and from then on only the
// arguments or the path can be the cause.
TEST_F(CsvFile, Failures) {
    Columns({{5, u"Author"}});
    EXPECT_FALSE(Write()) << "empty list";
    EXPECT_FALSE(fs::exists(out));

    Add(u"Text", u"Ann", u"a");
    EXPECT_FALSE(WriteCommentsCsv(nullptr, &list, nullptr, nullptr));
    EXPECT_FALSE(WriteCommentsCsv(nullptr, nullptr, &options, nullptr));
    // A file in a folder that does not exist, a folder in place of a file, and an empty path.
    for (const fs::path& bad : {Dir() / "missing" / "out.csv", Dir(), fs::path()}) {
        options.outputPath = bad.empty() ? u"" : Wide(bad);
        EXPECT_FALSE(Write()) << bad;
    }
    EXPECT_FALSE(fs::exists(Dir() / "missing"));
}

// The new content is 14 bytes long: three for the mark, eight for the header line and three for
// Ann. Any leftover of the 4096 old bytes would show up in the comparison.
TEST_F(CsvFile, ReplacesALongerFile) {
    std::ofstream(out) << std::string(4096, 'x');
    Columns({{5, u"Author"}});
    Add(u"Text", u"Ann", u"a");
    ASSERT_TRUE(Write());
    EXPECT_EQ(Bytes(out),
              "\xEF\xBB\xBF"
              "Author\r\nAnn");
}

// Hangs one very long chain of replies and a single sibling below one record. Visiting them and
// freeing them must both work without one nested call per level.
TEST(CsvReplies, CountAllLevelsAndAnyDepth) {
    CommentRecord* top = NewCommentRecord();
    CommentRecord* last = top;
    constexpr int kDepth = 200000;  // far deeper than the call stack would take
    for (int i = 0; i < kDepth; ++i) {
        CommentRecord* reply = NewCommentRecord();
        reply->parent = last;
        // Only the last link is named, which lets its place in the visiting order be checked.
        reply->author = i == kDepth - 1 ? u"deepest" : u"";
        last->replies.Add(reply);
        last = reply;
    }
    CommentRecord* sibling = NewCommentRecord();
    sibling->author = u"sibling";
    top->replies.Add(sibling);
    // Must not be visited or counted; it would make the result one too high.
    top->reviewStates.Add(NewCommentRecord());

    std::vector<std::u16string> authors;
    // The count covers the chain and the sibling, but not the record the walk starts from.
    EXPECT_EQ(ForEachReply(*top, [&](const CommentRecord& reply) { authors.push_back(reply.author); }), kDepth + 1);
    ASSERT_EQ(authors.size(), size_t{kDepth + 1});
    // The whole chain comes before the sibling: the deepest reply is at 199999, the sibling at
    // 200000.
    EXPECT_EQ(authors[kDepth - 1], u"deepest");
    EXPECT_EQ(authors[kDepth], u"sibling");
    // Frees everything below as well, so one call on the top record is enough.
    FreeCommentRecord(top);
}

// Hosts the tests that need a loaded module and an open document rather than records made by hand.
class CsvOfADocument : public module_test::ModuleHost {};

TEST_F(CsvOfADocument, CollectedCommentsAndReplies) {
    ASSERT_NE(Load(), nullptr);
    fixtures::PdfBuilder builder;
    const int square = builder.Reserve();
    const int reply = builder.Reserve();
    // The backslashes escape the inner parentheses of the PDF string, so the contents read =1+2,
    // (really). Such a text needs the apostrophe for its start and quotes for its comma.
    builder.Set(square,
                "<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /T (Ann) /Subj (Rectangle) "
                "/Contents (=1+2, \\(really\\)) >>");
    builder.Set(reply, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Bob) /Contents (I agree) /IRT " +
                           fixtures::PdfBuilder::Ref(square) + " >>");
    // An empty page in front puts the annotations on page index 1, which is collected below and
    // written as 2.
    builder.AddPage();
    builder.AddPage({square, reply});
    auto doc = fixtures::Open(builder);
    ASSERT_NE(doc, nullptr);

    SummaryOptions options;
    options.sortBy = 3;
    for (auto [value, name] : {std::pair{kExportSubject, u"Subject"}, std::pair{kExportComments, u"Comments"},
                               std::pair{kExportPageIndex, u"Page"}, std::pair{kExportAuthor, u"Author"},
                               std::pair{kExportCapture, u"Capture"}})
        options.exportItems[value] = std::u16string(u"     ") + name;
    const fs::path out = TempDir() / "review.csv";
    options.outputPath = Wide(out);

    CommentList list;
    ASSERT_TRUE(CollectPageComments(editor::ToHandle(doc.get()), 1, &list, &options, true));
    EXPECT_TRUE(WriteCommentsCsv(editor::ToHandle(doc.get()), &list, &options, nullptr));
    // The file is complete once the writer returns, so the records can go before it is read.
    FreeCommentList(&list);
    // The reply appears only under its square, not as a comment of its own, although both are
    // annotations of the page. The title is in the third column whatever that column holds, here
    // Page.
    EXPECT_EQ(ReadCsv(out, ','), (Rows{{u"Subject", u"Comments", u"Page", u"Author", u"Capture"},
                                       {u"", u"", u"Square (1)", u"", u""},
                                       {u"Rectangle", u"'=1+2, (really)", u"2", u"Ann", u"No"},
                                       {u"", u"I agree", u"2", u"Bob", u"No"}}));
}

// Words of every markup: its page's number, the pages noted as asked.
class PageWords : public editor::MarkedTextSource {
public:
    // Keeps a reference, so the vector has to outlive this object, which the application owns once
    // it is set.
    explicit PageWords(std::vector<int>& asked) : asked_(asked) {}
    std::u16string Text(editor::PdfDocument&, int pageIndex, const editor::MarkupArea&) override {
        asked_.push_back(pageIndex);
        // The index counts from zero, the words from one.
        return u"words of page " + Decimal(pageIndex + 1);
    }

private:
    std::vector<int>& asked_;
};

TEST_F(CsvOfADocument, MarkedTextsAreAskedPageByPageInEveryOrder) {
    // Sorted by author, the markups of three pages take turns; a page's
    // words are read once for the markups asked of it in a row.
    ASSERT_NE(Load(), nullptr);
    fixtures::PdfBuilder builder;
    // By author the order is Ann, Bea, Cy, Dan, Eve, Fay, which lies on pages 2, 1, 3, 2, 1, 3.
    // Reading the words in row order would go back to every page a second time.
    const char* authors[3][2] = {{"Bea", "Eve"}, {"Ann", "Dan"}, {"Cy", "Fay"}};
    std::vector<std::vector<int>> pages(3);
    for (int p = 0; p < 3; ++p)
        for (const char* author : authors[p])
            pages[p].push_back(builder.Add(std::string("<< /Type /Annot /Subtype /Highlight /Rect [10 10 90 30] /T (") +
                                           author + ") /QuadPoints [10 30 90 30 10 10 90 10] >>"));
    for (const std::vector<int>& annots : pages) builder.AddPage(annots);
    auto doc = fixtures::Open(builder);
    ASSERT_NE(doc, nullptr);
    std::vector<int> asked;
    App().SetMarkedTextSource(std::make_unique<PageWords>(asked));

    SummaryOptions options;
    // Added to the columns new options already hold; in the rows read back, the words come first
    // and the author second.
    options.exportItems[kExportAuthor] = u"Author";
    const fs::path out = TempDir() / "marked.csv";
    options.outputPath = Wide(out);
    for (int sortBy : {0, 2}) {
        SCOPED_TRACE(sortBy);
        // Both orders note their questions in the same vector, so the second must start with an
        // empty one.
        asked.clear();
        options.sortBy = sortBy;
        CommentList list;
        for (int p = 0; p < 3; ++p) CollectPageComments(editor::ToHandle(doc.get()), p, &list, &options, true);
        // Collecting page by page already gives the order of 2; the other one has to be sorted
        // before writing, as the writer is handed the finished order.
        if (sortBy != 2) SortComments(&list, sortBy);
        EXPECT_TRUE(WriteCommentsCsv(editor::ToHandle(doc.get()), &list, &options, nullptr));
        FreeCommentList(&list);
        // Equal neighbours are allowed, so 0, 0, 1, 1, 2, 2 passes, while coming back to an
        // earlier page, as in 1, 0, 2, 1, fails.
        EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end())) << "a page asked again after another";
        // Three pages with two markups each, and each markup is asked for once.
        EXPECT_EQ(asked.size(), 6u);
        const Rows rows = ReadCsv(out, ',');
        ASSERT_EQ(rows.size(), 7u);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const std::u16string& author = rows[r][1];
            // Finds the page from the author, so the check that words and author belong together
            // holds in either order.
            const int page = author == u"Bea" || author == u"Eve" ? 1 : author == u"Ann" || author == u"Dan" ? 2 : 3;
            EXPECT_EQ(rows[r][0], u"words of page " + Decimal(page)) << win32::ToUtf8(author);
            // Row 0 is the header and row 1 has no comment before it, so comparing starts at row
            // 2.
            if (sortBy == 0 && r > 1) {
                EXPECT_LT(rows[r - 1][1], author);
            }
        }
    }
    // The source refers to the local vector, so the application must let go of it before the test
    // returns.
    App().SetMarkedTextSource(nullptr);
}

}  // namespace
}  // namespace csv_test
