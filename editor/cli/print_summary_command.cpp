#include "cli/print_summary_command.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "annotix/extension_hft.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "pdf/pdf_handles.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Longer than any path the module's temporary folder gives.
constexpr uint32_t kPathCapacity = 4096;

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
    if (auto o = OptionValue(operands, "-o", "--output")) output = *o;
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

    if (!fs::is_regular_file(summary, ec) || fs::file_size(summary, ec) == 0) {
        fs::remove(summary, ec);
        Error("the summary could not be read back");
        return kExitSummary;
    }
    if (output == "-") {
        const bool copied = CopyToStdout(summary);
        fs::remove(summary, ec);
        if (!copied) {
            Error("cannot write to standard output");
            return kExitSummary;
        }
        return kExitOk;
    }
    std::string error;
    if (!MoveReplacing(summary, output, error)) {
        fs::remove(summary, ec);
        Error(error);
        return kExitSummary;
    }
    return kExitOk;
}

}  // namespace cli
