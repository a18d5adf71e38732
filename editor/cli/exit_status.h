// Exit statuses of the command line; each failure kind has its own.
#pragma once

namespace cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,        // an unexpected failure inside the editor
    kExitUsage = 2,          // the command line itself is wrong
    kExitInputMissing = 3,   // the input file is missing or cannot be read
    kExitNotPdf = 4,         // the input is empty or not a PDF file
    kExitDamaged = 5,        // the input is damaged beyond recovery
    kExitPassword = 6,       // the input is encrypted and the password is missing or wrong
    kExitModule = 7,         // the comment module cannot be found or refuses the handshake
    kExitNoComments = 8,     // the document (or the chosen pages) has no comments
    kExitCannotWrite = 9,    // the CSV file cannot be written where it was asked for
    kExitSummary = 10,       // the summary could not be built or written
    kExitNotPermitted = 11,  // the document does not permit the command
    kExitNoDisplay = 12,     // windows were asked for and there is no display to show them
    kExitCancelled = 13,     // the person cancelled the dialog
};

}  // namespace cli
