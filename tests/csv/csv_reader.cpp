#include "csv_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "win32/stringapi.h"

namespace csv_test {

namespace {

// Each row comes back as one line of hex-encoded cells, so that any text
// survives the trip. Given with -c, so no script file lands beside the CSV.
constexpr const char* kReader =
    "import csv, sys\n"
    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
    "    for row in csv.reader(f, delimiter=sys.argv[2], strict=True):\n"
    "        print(' '.join('.' + c.encode('utf-8').hex() for c in row))\n";

}  // namespace

Rows ReadCsv(const std::filesystem::path& file, char separator) {
    const std::string command =
        std::string("python3 -c \"") + kReader + "\" '" + file.string() + "' '" + std::string(1, separator) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;

    Rows rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::u16string>& row = rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; cells >> cell;) {
            std::string utf8;
            for (size_t i = 1; i + 1 < cell.size(); i += 2)
                utf8 += static_cast<char>(std::stoi(cell.substr(i, 2), nullptr, 16));
            row.push_back(win32::FromUtf8(utf8));
        }
    }
    return rows;
}

}  // namespace csv_test
