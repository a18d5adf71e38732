// The catalogue against the host's list of operations, and the module's
// calls against what the editor serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "annotix/host_catalog.h"
#include "editor_serves.h"

namespace {

using TableEntry = std::pair<int, int>;

// Reads whitespace-separated lines of table, entry and name below a header, so "3 7 Foo" gives
// ops["Foo"] = {3, 7}. A file that cannot be opened yields an empty map, which the caller's size
// check turns into a failure.
std::map<std::string, TableEntry> ReadOpsList(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::map<std::string, TableEntry> ops;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        int table = -1, entry = -1;
        std::string name;
        fields >> table >> entry >> name;
        // A table or entry that is not a number puts the stream in a failed state, so the name
        // stays empty and this check covers bad numbers as well as a missing name.
        EXPECT_FALSE(name.empty()) << "malformed line: " << line;
        EXPECT_TRUE(ops.emplace(name, TableEntry{table, entry}).second) << "listed twice: " << name;
    }
    return ops;
}

std::map<std::string, TableEntry> CatalogueOps() {
    std::map<std::string, TableEntry> ops;
    // Assignment by name lets a repeated name overwrite the earlier one, which leaves the map
    // smaller than kHostOpCount; the size check in the test relies on that.
    for (const auto& op : annotix_sdk::kHostOps) ops[op.name] = {op.table, op.entry};
    return ops;
}

TEST(Catalogue, MatchesTheHostsListExactly) {
    const auto listed = ReadOpsList(ANNOTIX_CONTRACT_DIR "/host-ops.tsv");
    const auto catalogued = CatalogueOps();
    // The host's operations and the one of this editor's own (AnnotGetMarkedText).
    ASSERT_EQ(listed.size(), 213u);
    EXPECT_EQ(catalogued.size(), annotix_sdk::kHostOpCount) << "a name is catalogued twice";
    for (const auto& [name, where] : listed) {
        auto found = catalogued.find(name);
        ASSERT_NE(found, catalogued.end()) << name << " is not catalogued";
        EXPECT_EQ(found->second, where) << name << " has the wrong table or entry";
    }
    for (const auto& [name, where] : catalogued)
        EXPECT_TRUE(listed.count(name)) << name << " is catalogued but not a host operation";

    std::set<TableEntry> slots;
    for (const auto& [name, where] : catalogued)
        EXPECT_TRUE(slots.insert(where).second) << name << " shares its table and entry";
}

// The source with its comments blanked out, so that only code is searched.
std::string WithoutComments(const std::string& source) {
    static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(source, comment, " ");
}

// Every operation the module's sources call through host:: is one the
// editor serves, so no call of the module falls on an empty entry.
TEST(Catalogue, EditorServesEveryOperationTheModuleCalls) {
    const auto catalogued = CatalogueOps();
    const std::regex call(R"(\bhost::([A-Z][A-Za-z0-9]*)\s*[(<])");
    std::set<std::string> called;
    for (const auto& file : std::filesystem::recursive_directory_iterator(ANNOTIX_MODULE_DIR)) {
        const auto ext = file.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = WithoutComments(text.str());
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (catalogued.count(name)) called.insert(name);
        }
    }
    ASSERT_FALSE(called.empty()) << "no host calls found under " << ANNOTIX_MODULE_DIR;
    for (const auto& name : called) {
        const auto [table, entry] = catalogued.at(name);
        EXPECT_TRUE(contract::EditorServes(table, entry))
            << "the module calls " << name << " (" << table << "/" << entry << ") but the editor does not serve it";
    }
}

}  // namespace
