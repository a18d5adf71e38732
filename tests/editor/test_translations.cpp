// Every text of the module and of the summary dialog in every language the
// editor knows: the string table, the CSV dialog's translations and the
// dialog texts have each English key, and a translation keeps what the
// code relies on (format placeholders in order, one accelerator mark, the
// blank after a label).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog_texts.h"
#include "app/languages.h"
#include "text/unicode.h"

namespace {

namespace fs = std::filesystem;
using Table = std::map<std::string, std::string>;

const fs::path kResources = ANNOTIX_MODULE_RESOURCES;

// "<key>\t<text>" lines; '#' starts a comment line.
Table ReadTable(const fs::path& path) {
    // Binary mode keeps line ends as they are on every platform; the carriage return is removed
    // below, before the test for an empty line, so that a blank line with a Windows ending is
    // skipped too.
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is reported but does not stop the function, which returns an
    // empty table. The callers then report the missing keys or fail their size check.
    EXPECT_TRUE(in) << path;
    Table table;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Only the first tab separates, so "KEY\ta\tb" gives the key "KEY" and the text "a\tb".
        const auto tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << path << ": " << line;
        if (tab == std::string::npos) continue;
        // emplace keeps the first text of a repeated key and returns false, which turns the second
        // line into a failure.
        EXPECT_TRUE(table.emplace(line.substr(0, tab), line.substr(tab + 1)).second) << path << ": twice " << line;
    }
    return table;
}

// The texts the summary dialog's template shows (not its bitmaps, font or
// the lone "%" beside the opacity).
std::set<std::string> TemplateTexts() {
    std::ifstream in(kResources / "dialogs" / "settings_8006.dlg");
    std::set<std::string> texts;
    std::string line;
    const std::regex quoted("\"([^\"]*)\"");
    while (std::getline(in, line)) {
        // A FONT line quotes a typeface name, which is not a text to translate.
        if (line.starts_with("FONT") || line.starts_with("#")) continue;
        for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it) {
            const std::string text = (*it)[1];
            // Quoted strings that begin with '#' are resource numbers. The set holds a text once
            // however many controls show it.
            if (!text.empty() && text[0] != '#' && text != "%") texts.insert(text);
        }
    }
    return texts;
}

std::vector<std::string> Placeholders(const std::string& text) {
    // A match is '%', any flags, width or precision, then one letter or a second '%': "%d of %s"
    // gives "%d" and "%s". The blank counts as a flag, so "5 % of" gives "% o". Order matters
    // because arguments are passed by position.
    static const std::regex placeholder(R"(%[-+ #0-9.]*[a-zA-Z%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.push_back(it->str());
    return found;
}

int Accelerators(const std::string& text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        // Skipping the second '&' keeps it from being counted as a mark of its own: "A && B &C"
        // gives 1.
        if (i + 1 < text.size() && text[i + 1] == '&') ++i;  // "&&" is an ampersand
        else ++n;
    }
    return n;
}

// What a translation must keep of its English text.
void ExpectKeeps(const std::string& english, const std::string& text, const std::string& where) {
    EXPECT_FALSE(text.empty()) << where;
    EXPECT_EQ(Placeholders(text), Placeholders(english)) << where << ": " << text;
    EXPECT_EQ(Accelerators(text), Accelerators(english)) << where << ": " << text;
    // The English text must hold at least one character, because back() is called on it directly.
    // The translation is tested first, since the check for an empty one above reports and carries
    // on.
    EXPECT_EQ(!text.empty() && text.back() == ' ', english.back() == ' ') << where << ": \"" << text << "\"";
}

std::vector<std::string> OtherLanguages() {
    std::vector<std::string> codes;
    for (const editor::HostLanguage& l : editor::HostLanguages())
        if (std::string(l.code) != "en") codes.push_back(l.code);
    return codes;
}

// Keys are compared both ways, so a translation can neither lack a key nor keep one that English
// has dropped. A missing key is reported and passed over, so that one run lists all the gaps.
void ExpectSameKeys(const Table& english, const Table& table, const std::string& where) {
    for (const auto& [key, text] : english) {
        auto found = table.find(key);
        if (found == table.end()) {
            ADD_FAILURE() << where << " lacks " << key;
            continue;
        }
        ExpectKeeps(text, found->second, where + " " + key);
    }
    for (const auto& [key, text] : table)
        EXPECT_TRUE(english.count(key)) << where << " has " << key << " that English lacks";
}

TEST(Translations, TheStringTableHasEveryTextInEveryLanguage) {
    const Table english = ReadTable(kResources / "strings" / "en.txt");
    // An unreadable or cut-off English file would leave little or nothing to compare and the loop
    // could pass by accident, so a minimum size is required first.
    ASSERT_GT(english.size(), 70u);
    for (const std::string& code : OtherLanguages())
        ExpectSameKeys(english, ReadTable(kResources / "strings" / (code + ".txt")), "strings/" + code + ".txt");
}

TEST(Translations, TheCsvDialogHasEveryTextInEveryLanguage) {
    const Table english = ReadTable(kResources / "ui" / "translations" / "en.tr");
    ASSERT_GT(english.size(), 40u);
    // The columns a person ticks and a command line names must differ.
    const char* const columns[] = {"SUBJECT",     "PAGE_LABEL", "COMMENTS",  "PAGE_INDEX", "AUTHOR", "CREATE_DATE",
                                   "MODIFY_DATE", "LAYER",      "LABEL",     "CAPTURE",    "COUNT",  "RISE_DROP",
                                   "SLOPE",       "LOCK",       "CHECKMARK", "MARKED_TEXT"};
    for (const std::string& code : OtherLanguages()) {
        const Table table = ReadTable(kResources / "ui" / "translations" / (code + ".tr"));
        ExpectSameKeys(english, table, "translations/" + code + ".tr");
        // The set is new for each language: two columns must differ within one language but may
        // share a name across languages.
        std::set<std::string> names;
        for (const char* column : columns) {
            auto found = table.find(std::string("IDS_STR_") + column);
            // If English has this key, ExpectSameKeys has already reported the gap.
            if (found == table.end()) continue;
            EXPECT_TRUE(names.insert(found->second).second) << code << ": " << found->second;
        }
    }
}

TEST(Translations, TheSummaryDialogHasEveryTextInEveryLanguage) {
    const std::set<std::string> texts = TemplateTexts();
    ASSERT_GT(texts.size(), 15u);
    Table english;
    // The dialog has no separate keys; the English text is its own key. A changed wording in the
    // template therefore makes the old entry in each table surplus and the new one missing.
    for (const std::string& text : texts) english[text] = text;
    std::set<std::string> shipped;
    for (const editor::BuiltInDialogTexts& table : editor::BuiltInDialogTextTables()) {
        // The codes are collected while each shipped table is checked; the loop at the end uses
        // them to find languages that have no table.
        EXPECT_TRUE(shipped.insert(table.code).second) << table.code;
        Table translated;
        // The tables hold UTF-16, while the template was read as bytes, so both sides are
        // converted before keys are compared.
        for (const auto& [from, to] : table.texts) translated[editor::Utf16ToUtf8(from)] = editor::Utf16ToUtf8(to);
        ExpectSameKeys(english, translated, std::string("dialog texts ") + table.code);
    }
    for (const std::string& code : OtherLanguages()) EXPECT_TRUE(shipped.count(code)) << "no dialog texts in " << code;
}

TEST(Translations, TheModuleShipsEveryTableItHas) {
    std::ifstream in(kResources / "annotix.rc");
    std::stringstream script;
    // The script is searched as plain text, so paths must be written with forward slashes exactly
    // as built here. If the file cannot be read, the text is empty and each search fails.
    script << in.rdbuf();
    for (const std::string& code : OtherLanguages()) {
        EXPECT_NE(script.str().find("strings/" + code + ".txt"), std::string::npos) << code;
        EXPECT_NE(script.str().find("ui/translations/" + code + ".tr"), std::string::npos) << code;
    }
}

}  // namespace
