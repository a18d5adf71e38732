// Running the CSV export once the settings dialog has the user's choices:
// the page-label module when that column is wanted, the comments of the
// chosen pages, the file name, the writer, and opening the file.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
#include "model/summary_options.h"
#include "win32/wintypes.h"

namespace annotix {

class CsvSettingsDlg;

// Sets options->rightToLeft and exports the active document's comments.
// True when the file was written (and opened by the shell when the
// dialog's auto-open box is checked); the dialog then closes.
bool RunCsvExport(CsvSettingsDlg* dialog, SummaryOptions* options);

// False when nothing was attempted or the user cancelled (status untouched).
// True when the attempt ran: status 1 when there were no comments in the
// range or the file could not be written, unchanged on success.
bool ExportCommentsCsv(HWND parent, PDDoc document, SummaryOptions* options, int32_t* status);

// Creates the file when it does not exist, so an empty file is left
// behind (*created says so). Tells the user when it cannot be opened for
// writing.
bool CheckCsvPathWritable(HWND parent, const std::u16string& path, bool* created = nullptr);

// Beside the document with the extension ".csv": "name.csv", else the
// first of "name(1).csv", "name(2).csv", ... of which nothing exists yet.
// Empty for an empty path.
std::u16string ProposeCsvPath(const std::u16string& documentPath);

}  // namespace annotix
