/*
 * Checks the arguments and the output name first, then loads the module, opens the PDF and asks
 * the module's function table for a summary. The module writes that summary to a file of its own
 * and hands back the path, and MoveOutput makes the file the content of the output. Several inputs
 * leave early through RunBatchIfMany. Each stage that fails returns its own exit status, and the
 * Session's destructor tidies up on the way out.
 */
#include "cli/print_summary_command.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "annotix/extension_hft.h"
#include "cli/batch.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "annotix/host_types.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_saver.h"
#include "text/font_face.h"
#include "winsys/winsys.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Longer than any path the module's temporary folder gives.
constexpr uint32_t kPathCapacity = 4096;

// The folder of the input is dropped: docs/report.pdf gives "report comments.pdf" in the working
// directory.
fs::path DefaultOutput(const std::string& input) { return fs::path(fs::path(input).stem().string() + " comments.pdf"); }

}  // namespace

int RunPrintSummary(const Arguments& args) {
    CommandOperands operands =
        ParseCommandOperands(args.operands, WithBatchValued({"-o", "--output"}), WithBatchFlags({}));
    if (!operands.error.empty()) return UsageError("print-summary: " + operands.error);
    if (auto batch = RunBatchIfMany(args, operands, WithBatchFlags({}), {BatchOutput::DefaultName, ".pdf"}))
        return *batch;
    if (operands.files.size() != 1) return UsageError("print-summary takes one PDF file");
    const std::string& input = operands.files[0];
    const std::optional<std::string> named = OptionValue(operands, "-o", "--output");
    if (named && named->empty()) return UsageError("print-summary: -o needs a file name or -");
    if (!named && input == "-")
        return UsageError("print-summary: a PDF from standard input has no name to give the summary",
                          "give -o OUT.pdf or -o -");
    // A default name never takes another file's place.
    const std::string output = named ? *named : UnusedName(DefaultOutput(input)).string();
    std::error_code ec;
    // Compares the files themselves, not their names, so a link to the input is caught too. An
    // output that does not exist yet only sets ec and counts as different.
    if (output != "-" && input != "-" && fs::equivalent(input, output, ec))
        return UsageError("print-summary: the output would overwrite the input");
    // Asked before the module is loaded, so no summary is built just to be refused.
    if (RefuseBinaryOnTerminal("print-summary", output)) return kExitUsage;

    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    editor::text::PrepareFonts();
    if (auto failed = session.OpenDocument(input)) return *failed;
    // Needs the opened document, and must come before the module is asked, since the summary hands
    // the comments out.
    if (!session.Document()->IsPermitted(annotix_sdk::kPermExtract)) {
        FileError(input, kNotPermitted, kNotPermittedFix);
        return kExitNotPermitted;
    }

    editor::HftTable* table =
        session.App().Hfts().Find(annotix_sdk::kExtensionHftName, annotix_sdk::kExtensionHftVersion);
    auto print =
        table ? reinterpret_cast<PrintCommentSummaryProc>(table->Get(annotix_sdk::kEntryPrintCommentSummary)) : nullptr;
    if (!print) {
        Error("the comment module offers no summary entry");
        return kExitModule;
    }

    char16_t buffer[kPathCapacity];
    // Goes in as the room in buffer and comes back as the length of the path, both in char16_t
    // units.
    uint32_t length = kPathCapacity;
    const uint32_t status = print(editor::ToHandle(session.Document()->Pdf()), buffer, &length);
    session.ShowNewWarnings();
    if (status == 0) {
        FileError(input, "the document has no comments");
        return kExitNoComments;
    }
    // The length is checked before the string_view below is made, which would otherwise reach past
    // the end of buffer.
    if (status != 1 || length > kPathCapacity) {
        FileError(input, "the summary could not be built");
        return kExitSummary;
    }
    const fs::path summary = editor::PathFromModule(std::u16string_view(buffer, length));

    // An empty file counts as a failure as well, and what there is of it is removed before the
    // cause is looked up.
    if (!fs::is_regular_file(summary, ec) || fs::file_size(summary, ec) == 0) {
        fs::remove(summary, ec);
        // The temporary folder refused the summary (full, say): a write
        // failure like any other, named with its file.
        const std::string why = winsys::OutputFailureFor(summary.string());
        if (!why.empty()) {
            OutputError(summary.string(), why);
            return kExitCannotWrite;
        }
        FileError(input, "the summary could not be read back");
        return kExitSummary;
    }
    // The module's file is moved or copied, not written a second time.
    if (!MoveOutput(summary, output)) return kExitCannotWrite;
    if (output != "-") Wrote(output);
    return kExitOk;
}

}  // namespace cli
