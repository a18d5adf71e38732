// CSV files read back with Python's csv module, a reader independent of ours.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace csv_test {

using Rows = std::vector<std::vector<std::u16string>>;

// The file as Python reads it: utf-8-sig, strict quoting. A failure of the
// reader fails the test and its output is shown.
Rows ReadCsv(const std::filesystem::path& file, char separator = ',');

}  // namespace csv_test
