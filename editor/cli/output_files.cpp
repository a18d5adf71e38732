/*
 * Checks, opens and fills a command's output, turning a failure into one reported line.
 * WriteOutput and MoveOutput both start with OpenOutput, which refuses read-only files and reports
 * its own errors, so they report only what fails after the opening. UnusedName picks a free name
 * before any of this.
 */
#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "cli/session.h"

namespace cli {

namespace fs = std::filesystem;

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool IsReadOnlyFile(const fs::path& output) {
    const fs::path target = win32::FollowLinks(output);
    struct stat st {};
    // A missing target, a folder or a device does not count as read-only, so OpenOutput goes on to
    // file.Open for it.
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // AT_EACCESS asks for the effective user, as a real open would. Errors other than EACCES, such
    // as a read-only file system, are left for the opening to report.
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool OpenOutput(win32::OutputFile& file, const std::string& output) {
    if (output == "-") {
        file.Adopt(STDOUT_FILENO);
        return true;
    }
    if (IsReadOnlyFile(output)) {
        OutputError(output, kReadOnlyOutput);
        return false;
    }
    if (file.Open(output)) return true;
    OutputError(output, file.Error());
    return false;
}

bool WriteOutput(const std::string& output, std::string_view bytes) {
    win32::OutputFile file;
    if (!OpenOutput(file, output)) return false;
    if (file.Write(bytes) && file.Commit()) return true;
    OutputError(output, file.Error());
    return false;
}

bool MoveOutput(const fs::path& finished, const std::string& output) {
    win32::OutputFile file;
    const bool opened = OpenOutput(file, output);
    const bool moved = opened && file.CommitFile(finished);
    std::error_code ec;
    // Runs even when the output could not be opened, so a failed run leaves no finished file
    // behind.
    fs::remove(finished, ec);
    // When the opening failed, OpenOutput has already reported it.
    if (opened && !moved) OutputError(output, file.Error());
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
