// Exit statuses of the command line, each failure kind its own, and the
// table --help prints them from (the README repeats it; a test compares).
#pragma once

namespace cli {

// The numbers are written out because scripts depend on them: inserting an entry must not shift
// the others. The enum is unscoped, so a status converts to int without a cast, as
// DesktopWindows::Open does when it returns kExitNoDisplay.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitInputMissing = 3,
    kExitNotPdf = 4,
    kExitDamaged = 5,
    kExitPassword = 6,
    kExitModule = 7,
    kExitNoComments = 8,
    kExitCannotWrite = 9,
    kExitSummary = 10,
    kExitNotPermitted = 11,
    kExitNoDisplay = 12,
    kExitCancelled = 13,
    kExitOutOfMemory = 14,
    // This and the next follow the shell's convention of 128 plus the signal number: SIGINT is 2,
    // SIGPIPE is 13. SIGTERM shares the 130.
    kExitInterrupted = 130,
    kExitBrokenPipe = 141,
};

struct ExitStatusText {
    ExitStatus status;
    const char* meaning;
};

// One row per enumerator, in the same order. The compiler does not check this: a status added
// above stays out of the help until it has a row here.
inline constexpr ExitStatusText kExitStatusTable[] = {
    {kExitOk, "success"},
    {kExitFailure, "unexpected failure"},
    {kExitUsage, "wrong command line"},
    {kExitInputMissing, "the input file is missing or cannot be read"},
    {kExitNotPdf, "the input file is empty or not a PDF file"},
    {kExitDamaged, "the input file is damaged beyond repair"},
    {kExitPassword, "the input file is encrypted and the password is missing or wrong"},
    {kExitModule, "the comment module cannot be found or loaded"},
    {kExitNoComments, "no comment in the document or the chosen pages (after the type filter)"},
    {kExitCannotWrite, "an output file or standard output cannot be written"},
    {kExitSummary, "the summary could not be built"},
    {kExitNotPermitted, "the document's permissions forbid extracting its comments"},
    {kExitNoDisplay, "--gui: windows were asked for and there is no display to show them"},
    {kExitCancelled, "--gui: the person cancelled the dialog; nothing was written"},
    {kExitOutOfMemory, "memory ran out: the input needs more than the process may use"},
    {kExitInterrupted, "interrupted (Ctrl-C or SIGTERM); no file was written"},
    {kExitBrokenPipe, "standard output was closed by its reader (SIGPIPE)"},
};

}  // namespace cli
