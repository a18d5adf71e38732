#include "cli/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "cli/session.h"
#include "win32/output_file.h"

namespace cli {

namespace fs = std::filesystem;

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteOutput(const std::string& output, std::string_view bytes) {
    win32::OutputFile file;
    if (output == "-") file.Adopt(STDOUT_FILENO);
    else file.Open(output);
    if (file.IsOpen() && file.Write(bytes) && file.Commit()) return true;
    OutputError(output, file.Error());
    return false;
}

bool MoveOutput(const fs::path& finished, const std::string& output) {
    win32::OutputFile file;
    if (output == "-") file.Adopt(STDOUT_FILENO);
    else file.Open(output);
    const bool moved = file.IsOpen() && file.CommitFile(finished);
    std::error_code ec;
    fs::remove(finished, ec);
    if (!moved) OutputError(output, file.Error());
    return moved;
}

fs::path UnusedName(const fs::path& proposed) {
    struct stat st {};
    if (::lstat(proposed.c_str(), &st) != 0 && errno == ENOENT) return proposed;
    const fs::path folder = proposed.parent_path();
    const std::string stem = proposed.stem().string(), extension = proposed.extension().string();
    for (int n = 1;; ++n) {
        const fs::path candidate = folder / (stem + "(" + std::to_string(n) + ")" + extension);
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
    }
}

bool RefuseBinaryOnTerminal(const std::string& command, const std::string& output) {
    if (output != "-" || !::isatty(STDOUT_FILENO)) return false;
    UsageError(command + ": -o - would write a binary PDF onto the terminal",
               "redirect standard output to a file or a program, or give -o FILE.pdf");
    return true;
}

}  // namespace cli
