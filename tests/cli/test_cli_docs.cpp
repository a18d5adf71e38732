// The manual page and the shell completions against the program: every
// command and option of --help is in the page (which renders without a
// warning) and in both completions, and the completions offer the values
// the program takes.
#include <regex>
#include <set>

#include "annotix_ui/choices.h"
#include "cli_test.h"

namespace {

using namespace clitest;

const fs::path kCompletion = fs::path(ANNOTIX_SOURCE_DIR) / "editor" / "cli" / "completion";

// The first group wants the start, a blank or one of [ ( , | before the hyphen, so "free-text"
// does not yield "-text". The second group is the option itself, and the set drops repeats.
std::set<std::string> Options(const std::string& text) {
    static const std::regex option(R"((^|[\s\[(,|])(--?[a-z][a-z-]*))");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) found.insert((*it)[2]);
    return found;
}

std::vector<std::string> Commands(const std::string& help) {
    // The lines of the commands' part that start a command.
    std::vector<std::string> commands;
    // From the heading to the first blank line after it. If the heading is missing, substr throws
    // and the test fails.
    const std::string part = help.substr(
        help.find("\nCommands:\n"), help.find("\n\n", help.find("\nCommands:\n") + 1) - help.find("\nCommands:\n"));
    // Exactly two blanks before the name: a line indented deeper has a third blank where a letter
    // is needed and is not taken for a command.
    static const std::regex start(R"(\n  ([a-z][a-z-]+)[ \n])");
    for (std::sregex_iterator it(part.begin(), part.end(), start), end; it != end; ++it) commands.push_back((*it)[1]);
    return commands;
}

std::string Unroff(std::string text) {
    // Drops the backslash of "\-" and searches on from the hyphen, so "\-\-columns" becomes
    // "--columns". Font marks such as \fB stay, since the check for command names looks for them.
    for (auto at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) text.erase(at, 1);
    return text;
}

TEST_F(Cli, TheManualPageHasEveryCommandAndOptionOfTheHelp) {
    const std::string help = Annotix({"--help"}).out;
    const std::string page = Unroff(ReadFile(ANNOTIX_MAN_PAGE));
    ASSERT_FALSE(page.empty());
    const auto commands = Commands(help);
    // Guards the loops below, which would pass without checking anything if no command were found.
    EXPECT_GE(commands.size(), 5u);
    for (const std::string& command : commands)
        EXPECT_NE(page.find("\\fB" + command + "\\fR"), std::string::npos) << command;
    for (const std::string& option : Options(help)) EXPECT_NE(page.find(option), std::string::npos) << option;
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH COMMANDS", ".SH OPTIONS", ".SH EXIT STATUS"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    // groff says nothing about the page with every warning on.
    const std::string command = "groff -man -Tutf8 -ww -z '" + std::string(ANNOTIX_MAN_PAGE) + "' > '" +
                                (dir_ / "groff.txt").string() + "' 2>&1";
    // -z suppresses the rendered page, so the file receives just the messages. It is checked apart
    // from the status because a warning alone need not make groff fail.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir_ / "groff.txt"), "");
}

// What bash completion offers after the words (the last one is completed).
std::vector<std::string> Complete(const fs::path& dir, const std::string& words) {
    // Plays the part of the shell: sets COMP_WORDS and COMP_CWORD, calls _annotix and prints
    // COMPREPLY one entry to a line. The words are pasted in as bash source, so '' stands for an
    // empty last word. "annotix su" has two words, which makes the index 1.
    const fs::path script = dir / "complete.sh", out = dir / "offered.txt";
    std::ofstream(script) << "source '" << (kCompletion / "annotix.bash").string() << "'\n"
                          << "COMP_WORDS=(" << words << "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                          << "_annotix; printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    EXPECT_EQ(std::system(("bash '" + script.string() + "' > '" + out.string() + "'").c_str()), 0);
    std::vector<std::string> offered;
    std::istringstream in(ReadFile(out));
    // printf writes one blank line even for an empty COMPREPLY; dropping it turns "no offers" into
    // an empty list.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) offered.push_back(line);
    return offered;
}

std::string Escaped(std::string text) {  // as bash inserts a word with blanks
    // After the insertion the found character stands at at + 1, so the search goes on at at + 2; a
    // smaller step would find it again without end.
    for (std::size_t at = 0; (at = text.find_first_of(" ()", at)) != std::string::npos; at += 2) text.insert(at, "\\");
    return text;
}

TEST_F(Cli, CompletionsOfferTheCommandsOptionsAndValues) {
    const std::string help = Annotix({"--help"}).out;
    const std::string bash = ReadFile(kCompletion / "annotix.bash"), zsh = ReadFile(kCompletion / "_annotix");
    for (const std::string& command : Commands(help)) {
        EXPECT_NE(bash.find(command), std::string::npos) << command;
        EXPECT_NE(zsh.find("'" + command + ":"), std::string::npos) << command;
    }
    for (const std::string& option : Options(help)) {
        EXPECT_NE(bash.find(option), std::string::npos) << option;
        EXPECT_NE(zsh.find(option), std::string::npos) << option;
    }

    EXPECT_EQ(Complete(dir_, "annotix su"), std::vector<std::string>{"summarize"});
    EXPECT_EQ(Complete(dir_, "annotix summarize x.pdf --layout ''"),
              (std::vector<std::string>{"connectors-separate", "connectors-single", "comments-only", "numbers-separate",
                                        "numbers-single"}));
    // The paper sizes as the dialog lists them, blanks escaped.
    std::vector<std::string> papers;
    // Taken from the table of the dialog, so a paper size added, renamed or moved there must be
    // changed in the bash completion too.
    for (const annotix_ui::PaperRow& paper : annotix_ui::kPaperRows) papers.push_back(Escaped(paper.name));
    EXPECT_EQ(Complete(dir_, "annotix summarize --paper ''"), papers);
    // Just the part after the last comma is completed, and what stands before it is kept in the
    // offer.
    EXPECT_EQ(Complete(dir_, "annotix csv --columns Author,Cr"), std::vector<std::string>{"Author,Creation\\ Date"});
    const auto kinds = Complete(dir_, "annotix csv --type ''");
    EXPECT_EQ(kinds.size(), 16u);
    for (const std::string& kind : kinds) EXPECT_NE(help.find(kind), std::string::npos) << kind;
    EXPECT_EQ(Complete(dir_, "annotix --lang z"), (std::vector<std::string>{"zh_CN", "zh_TW"}));

    // zsh may not be installed, and then the syntax check is skipped. -n parses the script without
    // running it.
    if (std::system("command -v zsh > /dev/null") == 0) {
        EXPECT_EQ(std::system(("zsh -n '" + (kCompletion / "_annotix").string() + "'").c_str()), 0);
    }
}

}  // namespace
