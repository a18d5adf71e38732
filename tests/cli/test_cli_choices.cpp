// Remembered choices as scripts meet them, and the help that documents the
// command line: what a run stores, what it says when a remembered choice
// narrowed it to nothing, settings show and reset, --help against README.
#include "cli_test.h"

#include <map>

namespace {

using namespace clitest;

// Runs within a test share the settings below dir_/config, so what one run stores steers the next
// and the order of the Annotix calls is part of each test. The fake xdg-open leaves its trace in
// dir_/opened, where a test can see whether a program was started.
class Choices : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        sample_ = dir_ / "review.pdf";
        fs::copy_file(ANNOTIX_SAMPLE, sample_);
        // A desktop opener that notes what it was asked to open.
        fs::create_directories(dir_ / "bin");
        // The unnamed stream closes at the end of the statement, so the script is complete before
        // it is made executable. It appends with >>, so a second opening would add a line instead
        // of hiding the first.
        std::ofstream(dir_ / "bin" / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (dir_ / "opened").string() << "'\n";
        fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
        // The folder of the fake comes first, so it is found before an xdg-open of the system;
        // /usr/bin and /bin stay for the shell and its tools.
        env_.push_back("PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin");
    }
    // Reads from disk at each call, so a copy taken before a run can be compared with the state
    // after it.
    std::string Config(const char* name) { return ReadFile(dir_ / "config" / name); }
    fs::path sample_;
};

// The first run stores Highlight. The second names pages but no type, so the stored type still
// narrows it, and pages 2-3 hold no highlight: status 8. The message blames the remembered type
// alone, not the page range typed on this command line.
TEST_F(Choices, ARememberedFilterThatLeavesNothingIsNamed) {
    ASSERT_EQ(Annotix({"summarize", sample_.string(), "--type", "Highlight", "-o", (dir_ / "a.pdf").string()}).status,
              0);
    // The sample's only highlight is on page 1.
    Outcome run = Annotix({"summarize", sample_.string(), "--pages", "2-3", "-o", (dir_ / "b.pdf").string()});
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.err, "annotix: " + sample_.string() +
                           ": No comments were found in the selected page range: the remembered comment type "
                           "Highlight applied: run with --type all, or with --defaults\n");
    // The same pages with --type all succeed, which shows that they do have comments and that the
    // type alone had emptied the run.
    EXPECT_EQ(
        Annotix({"summarize", sample_.string(), "--pages", "2-3", "--type", "all", "-o", (dir_ / "b.pdf").string()})
            .status,
        0);

    // Stores two choices at once, type Ink and the visible pages. The next run repeats neither but
    // moves the visible page from 2 to 1, so both stored choices apply and the message has to name
    // both, with a flag to undo each.
    ASSERT_EQ(
        Annotix({"csv", sample_.string(), "--type", "Ink", "--pages", "visible", "--visible-pages", "2", "-o", "-"})
            .status,
        0);
    run = Annotix({"csv", sample_.string(), "--visible-pages", "1", "-o", "-"});
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("the remembered comment type Ink, pages: the visible pages applied: run with --type all "
                           "--pages all, or with --defaults"),
              std::string::npos)
        << run.err;
}

TEST_F(Choices, AFailedRunRemembersNothingAndDefaultsTouchNothing) {
    ASSERT_EQ(Annotix({"csv", sample_.string(), "--columns", "Author", "-o", (dir_ / "a.csv").string()}).status, 0);
    ASSERT_EQ(
        Annotix({"summarize", sample_.string(), "--layout", "comments-only", "-o", (dir_ / "a.pdf").string()}).status,
        0);
    // One csv run and one summarize run come first so that both files hold choices. The ASSERT
    // makes sure the columns were really stored; otherwise the comparisons below could pass on
    // settings that never held anything.
    const std::string settings = Config("settings.ini"), prefs = Config("preferences.ini");
    ASSERT_NE(settings.find("ExportItems=5;"), std::string::npos) << settings;

    // The dialogs' OK stores the choices; the failed write puts them back.
    const fs::path nowhere = dir_ / "no-folder" / "x";
    // The parent folder is never created, so the options are accepted and the write fails with 9.
    // The flags differ from the stored choices on purpose: anything left behind would change the
    // files.
    EXPECT_EQ(Annotix({"csv", sample_.string(), "--columns", "all", "--type", "Ink", "-o", nowhere.string()}).status,
              9);
    EXPECT_EQ(Annotix({"summarize", sample_.string(), "--layout", "numbers-single", "-o", nowhere.string()}).status, 9);
    EXPECT_EQ(Config("settings.ini"), settings);
    EXPECT_EQ(Config("preferences.ini"), prefs);

    // --defaults: the first-use choices, nothing remembered is read or
    // written, and no scratch folder is left.
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    // An empty folder of the test's own takes the temporary files, so leftovers of other programs
    // cannot disturb the search below.
    env_.push_back("TMPDIR=" + tmp.string());
    Outcome run = Annotix({"csv", sample_.string(), "--defaults", "-o", (dir_ / "d.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The stored choice is the Author column alone, so a Subject column shows that it was not
    // read.
    EXPECT_NE(ReadFile(dir_ / "d.csv").find("Subject"), std::string::npos) << "the first-use columns";
    EXPECT_EQ(Config("settings.ini"), settings);
    for (const auto& entry : fs::recursive_directory_iterator(tmp)) {
        const std::string name = entry.path().filename();
        // rfind with position 0 tests for a prefix. Entries with other names are tolerated, and an
        // empty folder passes.
        EXPECT_TRUE(name.rfind("annotix-defaults-", 0) != 0 && name.rfind("run-", 0) != 0) << entry.path();
    }
}

TEST_F(Choices, CsvStartsAProgramOnlyWithOpen) {
    // First use: the dialog's box is ticked, and still nothing is started.
    Outcome run = Annotix({"csv", sample_.string(), "-o", (dir_ / "a.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "opened"));
    // Ticking the box and starting a program are separate: the choice is stored as on although
    // nothing was opened.
    EXPECT_NE(Config("settings.ini").find("AutoOpen=1"), std::string::npos) << "the remembered choice is kept";
    run = Annotix({"csv", sample_.string(), "-o", (dir_ / "b.csv").string(), "--open"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Comparing the whole content also proves that a.csv of the first run was never passed to the
    // opener.
    EXPECT_EQ(ReadFile(dir_ / "opened"), (dir_ / "b.csv").string() + "\n");
}

// Layout and paper come from the summarize run, columns and comment type from the csv run, and
// show puts them together. Values appear in the program's own spelling: a4 was typed, A4 is shown.
TEST_F(Choices, SettingsAreShownInWordsAndReset) {
    Outcome run = Annotix({"settings"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("nothing remembered"), std::string::npos) << run.out;
    ASSERT_EQ(Annotix({"summarize", sample_.string(), "--layout", "connectors-single", "--paper", "a4", "--sort",
                       "author", "-o", (dir_ / "a.pdf").string()})
                  .status,
              0);
    ASSERT_EQ(Annotix({"csv", sample_.string(), "--columns", "comments,author", "--type", "Stamp", "-o",
                       (dir_ / "a.csv").string()})
                  .status,
              0);
    run = Annotix({"settings", "show"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The added line break makes the value end its line, so a longer value that merely starts the
    // same does not pass.
    for (const std::string& line : std::vector<std::string>{
             "Remembered choices in " + (dir_ / "config").string(), "  layout: connectors-single", "  paper: A4",
             "  sort: author", "  columns: Comments, Author", "  comment type: Stamp"})
        EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;

    ASSERT_EQ(Annotix({"settings", "reset"}).status, 0);
    EXPECT_FALSE(fs::exists(dir_ / "config" / "preferences.ini"));
    EXPECT_FALSE(fs::exists(dir_ / "config" / "settings.ini"));
    EXPECT_EQ(Annotix({"settings", "forget"}).status, 2);
}

// The rows of the first table after a line that starts with `heading`:
// "  N  meaning" in the help, "| N | meaning |" in the README.
std::map<int, std::string> StatusRows(const std::string& text, const std::string& heading, bool markdown) {
    // Keyed by status, so the two tables are compared by number and meaning whatever the order of
    // their rows.
    std::map<int, std::string> rows;
    // A heading that is not found makes substr throw, so the test fails instead of comparing two
    // empty tables.
    std::istringstream in(text.substr(text.find(heading)));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        // The head, the rule and blank lines before the first row are skipped; a blank line after
        // a row ends the table.
        if (markdown && (line.rfind("| status", 0) == 0 || line.rfind("|---", 0) == 0 || line.empty())) {
            if (line.empty() && !rows.empty()) break;
            continue;
        }
        // "| 8 | text |" loses its first bar, 8 is read as the status and " | text |" remains. The
        // part between the first and the last bar is then trimmed to "text". A line without a
        // number in that place ends the table.
        std::istringstream row(markdown ? line.substr(1) : line);
        int status = -1;
        if (!(row >> status)) break;
        std::string meaning;
        std::getline(row, meaning);
        if (markdown) meaning = meaning.substr(meaning.find('|') + 1, meaning.rfind('|') - meaning.find('|') - 1);
        meaning.erase(0, meaning.find_first_not_of(' '));
        meaning.erase(meaning.find_last_not_of(' ') + 1);
        rows[status] = meaning;
    }
    return rows;
}

TEST_F(Choices, HelpAndReadmeAgree) {
    const Outcome help = Annotix({"--help"});
    ASSERT_EQ(help.status, 0);
    const std::string readme = ReadFile(fs::path(ANNOTIX_SAMPLE).parent_path().parent_path() / "README.md");
    const auto fromHelp = StatusRows(help.out, "Exit statuses:", false);
    // Two tables cut short in the same way would still agree, so a least size is asked for as
    // well.
    EXPECT_GE(fromHelp.size(), 14u);
    EXPECT_EQ(fromHelp, StatusRows(readme, "Exit statuses:", true));

    // One command's part, two ways.
    const Outcome part = Annotix({"help", "csv"});
    ASSERT_EQ(part.status, 0);
    EXPECT_EQ(Annotix({"csv", "--help"}).out, part.out);
    EXPECT_NE(part.out.find("--columns"), std::string::npos);
    // --layout belongs to summarize, so its absence shows that the help was cut down to the one
    // command, while the exit statuses stay in it.
    EXPECT_EQ(part.out.find("--layout"), std::string::npos);
    EXPECT_NE(part.out.find("Exit statuses:"), std::string::npos);
    EXPECT_EQ(Annotix({"help", "frobnicate"}).status, 2);

    // Languages it does not know are refused with those it does.
    Outcome run = Annotix({"--lang", "tlh", "comments", sample_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("zh_TW"), std::string::npos) << run.err;
    // A locale name with a region and an encoding is accepted, not just a bare language code.
    EXPECT_EQ(Annotix({"--lang", "de_AT.UTF-8", "comments", sample_.string()}).status, 0);
}

}  // namespace
