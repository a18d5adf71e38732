// The CSV file of the export: a header row of the chosen column names, one
// row per comment followed by its replies, and group rows when sorted by
// type; UTF-8 with a byte-order mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotix/host_types.h"
#include "model/comment_record.h"
#include "model/summary_options.h"

// Hidden, as the records it takes are.
WIN32_HIDDEN_BEGIN

namespace annotix {

// Writes the file at options->outputPath. False when the list is empty or
// the file cannot be written; the caller then removes whatever was left.
// The document is asked for the words of its text markups when the host
// offers them (a column the dialog does not list); the progress bar is
// not used. Rows are written as they are made: the file's text is never
// held whole.
bool WriteCommentsCsv(PDDoc document, const CommentList* comments, const SummaryOptions* options, Progress progress);

// The same file written in parts: the header when it begins, then the
// rows of each list given, as WriteCommentsCsv writes them for the lists
// one after the other. For an export that need not hold every comment of
// the document at once. What was written stays in the old file's place
// only when Finish succeeds.
class CsvFileWriter {
public:
    CsvFileWriter(PDDoc document, const SummaryOptions& options);
    ~CsvFileWriter();
    CsvFileWriter(const CsvFileWriter&) = delete;
    CsvFileWriter& operator=(const CsvFileWriter&) = delete;

    // Opens options.outputPath and writes the header row. False when the
    // file cannot be written.
    bool Begin();
    // The rows of the list's records, each followed by its replies. False
    // once anything could not be written.
    bool Rows(const CommentList& comments);
    // Writes what is left and closes the file.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The columns that the options' map gives cells for, in file order.
std::vector<ExportItemData> CsvColumns(const SummaryOptions& options);

// The record's cell for the column: a view of the record's own text, or of
// `scratch` for a cell made from a number. Nothing for a value that is no
// column (the check-all item, X, Y, anything unknown).
std::optional<std::u16string_view> CommentCell(ExportItemData column, const CommentRecord& record,
                                               std::u16string& scratch);

// Calls `visit` for every reply of the record, each followed by its own
// replies, depth first; review states are left out. Returns the number of
// replies visited. Safe on reply trees of any depth.
int ForEachReply(const CommentRecord& record, const std::function<void(const CommentRecord&)>& visit);

// Appends the cell as the file holds it, in UTF-8. A text that a
// spreadsheet would run as a formula gets a leading apostrophe; double
// quotes are doubled; a text holding the separator, a quote or a line
// break is enclosed in quotes.
void AppendCsvField(std::string& out, std::u16string_view text, char16_t separator);

}  // namespace annotix

WIN32_HIDDEN_END
