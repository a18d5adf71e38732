// The CSV file of the export: a header row of the chosen column names, one
// row per comment followed by its replies, and group rows when sorted by
// type; UTF-8 with a byte-order mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotix/host_types.h"
#include "model/comment_record.h"
#include "model/summary_options.h"

// Hidden, as the records it takes are.
WIN32_HIDDEN_BEGIN

namespace annotix {

using CsvRow = std::vector<std::u16string>;

// Rows of equal length; row 0 holds the column names. Columns are created
// by the rows placed into the table, so the header lists exactly the
// columns that some row filled.
class CsvTable {
public:
    // The i-th value goes to the first column named names[i] that this row
    // has not filled yet; a new column of that name is appended when there
    // is none. Values without a name are dropped.
    void AddRowByNames(const CsvRow& values, const std::vector<std::u16string>& names);

    const std::vector<CsvRow>& Rows() const { return rows_; }

private:
    std::vector<CsvRow> rows_;
};

// Writes the file at options->outputPath. False when the list is empty or
// the file cannot be written; the caller then removes whatever was left.
// The document is asked for the words of its text markups when the host
// offers them (a column the dialog does not list); the progress bar is
// not used.
bool WriteCommentsCsv(PDDoc document, const CommentList* comments, const SummaryOptions* options, Progress progress);

// The columns that the options' map gives cells for, in file order.
std::vector<ExportItemData> CsvColumns(const SummaryOptions& options);

// Appends the record's cell for the column; a value that is no column
// (the check-all item, X, Y, anything unknown) appends nothing.
void FillCommentRow(ExportItemData column, const CommentRecord& record, CsvRow& row);

// Appends one row per reply of the record, each followed by its own
// replies, depth first; review states are not written. Returns the number
// of rows appended. Safe on reply trees of any depth.
int AddReplyRows(const CommentRecord& record, const SummaryOptions& options, std::vector<CsvRow>& rows);

// "Type (n)": the type of row `start` and how many rows of that type
// follow from there before another type begins. Empty types (reply rows)
// neither count nor end the group.
std::u16string BuildGroupTitle(const std::vector<std::u16string>& rowTypes, size_t start);

// The cell as the file holds it. A text that a spreadsheet would run as a
// formula gets a leading apostrophe; double quotes are doubled; a text
// holding the separator, a quote or a line break is enclosed in quotes.
std::u16string EscapeCsvField(std::u16string_view text, char16_t separator);

// Creates or truncates the file and writes the escaped rows joined by CR LF
// (none after the last), as UTF-8 after a byte-order mark.
bool WriteCsvFile(const CsvTable& table, const std::u16string& path, char16_t separator);

}  // namespace annotix

WIN32_HIDDEN_END
