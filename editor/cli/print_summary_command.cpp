#include "cli/print_summary_command.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "annotix/extension_hft.h"
#include "cli/session.h"
#include "pdf/pdf_handles.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Longer than any path the module's temporary folder gives.
constexpr uint32_t kPathCapacity = 4096;

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAllToFd(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Written beside the target and renamed into place, so the target is
// either the old file or the whole new one.
bool WriteReplacing(const fs::path& target, const std::string& bytes, std::string& error) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder.string();
        return false;
    }
    // mkstemp makes the file private; a new file gets what the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool written = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAllToFd(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written && closed) {
        fs::rename(pattern, target, ec);
        if (!ec) return true;
    }
    error = "cannot write " + target.string();
    fs::remove(pattern, ec);
    return false;
}

fs::path DefaultOutput(const std::string& input) {
    return fs::path(fs::path(input).stem().string() + " comments.pdf");
}

}  // namespace

int RunPrintSummary(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(args.operands, {"-o", "--output"});
    if (!operands.error.empty()) return UsageError("print-summary: " + operands.error);
    if (operands.files.size() != 1) return UsageError("print-summary takes one PDF file");
    const std::string& input = operands.files[0];
    std::string output = DefaultOutput(input).string();
    if (auto o = operands.options.find("-o"); o != operands.options.end()) output = o->second;
    if (auto o = operands.options.find("--output"); o != operands.options.end()) output = o->second;
    if (output.empty()) return UsageError("print-summary: -o needs a file name or -");
    std::error_code ec;
    if (output != "-" && fs::equivalent(input, output, ec))
        return UsageError("print-summary: the output would overwrite the input");

    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(input)) return *failed;

    editor::HftTable* table =
        session.App().Hfts().Find(annotix_sdk::kExtensionHftName, annotix_sdk::kExtensionHftVersion);
    auto print = table ? reinterpret_cast<PrintCommentSummaryProc>(table->Get(annotix_sdk::kEntryPrintCommentSummary))
                       : nullptr;
    if (!print) {
        Error("the comment module offers no summary entry");
        return kExitModule;
    }

    char16_t buffer[kPathCapacity];
    uint32_t length = kPathCapacity;
    const uint32_t status = print(editor::ToHandle(session.Document()->Pdf()), buffer, &length);
    session.ShowNewWarnings();
    if (status == 0) {
        Error("the document has no comments");
        return kExitNoComments;
    }
    if (status != 1 || length > kPathCapacity) {
        Error("the summary could not be built");
        return kExitSummary;
    }
    // The module writes Windows separators, which the platform layer maps.
    std::u16string modulePath(buffer, length);
    for (char16_t& c : modulePath)
        if (c == u'\\') c = u'/';
    const fs::path summary(modulePath);

    std::string bytes;
    const bool read = ReadAll(summary, bytes) && !bytes.empty();
    fs::remove(summary, ec);
    if (!read) {
        Error("the summary could not be read back");
        return kExitSummary;
    }
    if (output == "-") {
        if (!WriteAllToFd(STDOUT_FILENO, bytes)) {
            Error("cannot write to standard output");
            return kExitSummary;
        }
        return kExitOk;
    }
    std::string error;
    if (!WriteReplacing(output, bytes, error)) {
        Error(error);
        return kExitSummary;
    }
    return kExitOk;
}

}  // namespace cli
