#include "csv/csv_writer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <unordered_set>

#include "host/host_ops.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "mfc/afx.h"
#include "uilib/ui_language.h"
#include "win32/stringapi.h"

namespace annotix {

namespace {

constexpr int32_t kSortByType = 3;  // sortBy value of the type order

bool GivesCell(ExportItemData column) {
    return column >= kExportSubject && column <= kExportCheckmark && column != kExportX && column != kExportY;
}

std::u16string RiseDropCell(const CommentRecord& record) {
    if (!record.riseDropText.empty()) return record.riseDropText;
    if (!(record.riseDrop > 0.00001f)) return u"0";
    // Independent of the process locale, unlike printf.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, record.riseDrop, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return u"0";
    std::u16string text(buffer, result.ptr);
    return text + u"mm";
}

std::u16string TrimSpaces(const std::u16string& text) {
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

CsvRow RowFor(const std::vector<ExportItemData>& columns, const CommentRecord& record) {
    CsvRow row;
    row.reserve(columns.size());
    for (ExportItemData column : columns) FillCommentRow(column, record, row);
    return row;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Optional sign, digits, optional point and digits; at least one digit.
bool IsPlainDecimal(std::u16string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    return i == text.size() && digits > 0;
}

// Comment texts come from whoever wrote the document; a spreadsheet would
// evaluate these as formulas.
bool NeedsApostrophe(std::u16string_view text) {
    if (text.empty()) return false;
    switch (text[0]) {
        case u'=':
        case u'@':
        case u'\t':
        case u'\r': return true;
        case u'+':
        case u'-': return !IsPlainDecimal(text);
        default: return false;
    }
}

}  // namespace

void CsvTable::AddRowByNames(const CsvRow& values, const std::vector<std::u16string>& names) {
    if (rows_.empty()) rows_.emplace_back();
    CsvRow& header = rows_[0];
    CsvRow row(header.size());
    // Which cells this row has set: an empty value still takes its column,
    // so a later value of the same name goes to the next such column.
    std::vector<bool> taken(header.size(), false);
    const size_t count = std::min(values.size(), names.size());
    for (size_t i = 0; i < count; ++i) {
        size_t column = 0;
        while (column < header.size() && (taken[column] || header[column] != names[i])) ++column;
        if (column == header.size()) {
            header.push_back(names[i]);
            for (size_t r = 1; r < rows_.size(); ++r) rows_[r].emplace_back();
            row.emplace_back();
            taken.push_back(false);
        }
        row[column] = values[i];
        taken[column] = true;
    }
    rows_.push_back(std::move(row));
}

std::vector<ExportItemData> CsvColumns(const SummaryOptions& options) {
    std::vector<ExportItemData> columns;
    for (const auto& [column, name] : options.exportItems)
        if (GivesCell(column)) columns.push_back(column);
    return columns;
}

void FillCommentRow(ExportItemData column, const CommentRecord& record, CsvRow& row) {
    switch (column) {
        case kExportSubject: row.push_back(record.subject); break;
        case kExportPageLabel: row.push_back(record.pageLabel); break;
        case kExportComments: row.push_back(record.contents); break;
        case kExportPageIndex: row.push_back(Decimal(int64_t{record.pageIndex} + 1)); break;
        case kExportAuthor: row.push_back(record.author); break;
        case kExportCreateDate: row.push_back(record.creationDate); break;
        case kExportModifyDate: row.push_back(record.modDate); break;
        case kExportLayer: row.push_back(record.layerName); break;
        case kExportLabel: row.push_back(record.label); break;
        case kExportCapture: row.push_back(record.attachments.empty() ? u"No" : record.attachments); break;
        case kExportCount: row.push_back(Decimal(record.numCounts)); break;
        case kExportRiseDrop: row.push_back(RiseDropCell(record)); break;
        case kExportSlope: row.push_back(record.slopeText); break;
        case kExportLock: row.push_back(record.lockState); break;
        case kExportCheckmark: row.push_back(record.checkState); break;
        default: break;
    }
}

int AddReplyRows(const CommentRecord& record, const SummaryOptions& options, std::vector<CsvRow>& rows) {
    const std::vector<ExportItemData> columns = CsvColumns(options);
    struct Level {
        const CommentList* list;
        INT_PTR next;
    };
    // An explicit stack: a document can chain replies deeper than the call
    // stack would take. A record met twice (a damaged tree) is written once.
    std::vector<Level> pending{{&record.replies, 0}};
    std::unordered_set<const CommentRecord*> seen{&record};
    int count = 0;
    while (!pending.empty()) {
        Level& level = pending.back();
        if (level.next >= level.list->GetSize()) {
            pending.pop_back();
            continue;
        }
        const CommentRecord* reply = RecordAt(*level.list, level.next++);
        if (!reply || !seen.insert(reply).second) continue;
        rows.push_back(RowFor(columns, *reply));
        ++count;
        if (!reply->replies.IsEmpty()) pending.push_back({&reply->replies, 0});
    }
    return count;
}

std::u16string BuildGroupTitle(const std::vector<std::u16string>& rowTypes, size_t start) {
    const std::u16string type = start < rowTypes.size() ? rowTypes[start] : std::u16string();
    int64_t count = 0;
    for (size_t r = start; r < rowTypes.size(); ++r) {
        if (rowTypes[r].empty()) continue;
        if (rowTypes[r] != type) break;
        ++count;
    }
    return type + u" (" + Decimal(count) + u")";
}

std::u16string EscapeCsvField(std::u16string_view text, char16_t separator) {
    std::u16string out;
    out.reserve(text.size() + 3);
    if (NeedsApostrophe(text)) out += u'\'';
    bool quote = false;
    for (char16_t c : text) {
        if (c == separator || c == u'\r' || c == u'\n' || c == u'"') quote = true;
        out += c;
        if (c == u'"') out += u'"';
    }
    if (quote) out = u'"' + out + u'"';
    return out;
}

bool WriteCsvFile(const CsvTable& table, const std::u16string& path, char16_t separator) {
    if (path.empty()) return false;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary))
        return false;

    std::u16string text;
    const std::vector<CsvRow>& rows = table.Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) text += u"\r\n";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (c) text += separator;
            text += EscapeCsvField(rows[r][c], separator);
        }
    }

    std::string bytes = "\xEF\xBB\xBF";
    if (!text.empty()) {
        if (text.size() > static_cast<size_t>(INT_MAX)) return false;
        const int chars = static_cast<int>(text.size());
        const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), chars, nullptr, 0, nullptr, nullptr);
        if (size <= 0) return false;
        bytes.resize(3 + static_cast<size_t>(size));
        if (WideCharToMultiByte(CP_UTF8, 0, text.data(), chars, bytes.data() + 3, size, nullptr, nullptr) != size)
            return false;
    }

    try {
        for (size_t done = 0; done < bytes.size();) {
            const UINT chunk = static_cast<UINT>(std::min<size_t>(bytes.size() - done, UINT_MAX));
            file.Write(bytes.data() + done, chunk);
            done += chunk;
        }
        file.Flush();
        file.Close();
    } catch (CFileException* error) {
        error->Delete();
        file.Abort();
        return false;
    }
    return true;
}

bool WriteCommentsCsv(PDDoc document, const CommentList* comments, const SummaryOptions* options,
                      Progress /*progress*/) {
    if (!comments || !options || comments->IsEmpty()) return false;

    const std::vector<ExportItemData> columns = CsvColumns(*options);
    std::vector<std::u16string> names;
    names.reserve(columns.size());
    for (ExportItemData column : columns) names.push_back(TrimSpaces(options->exportItems.at(column)));

    // The host may offer the words each text markup marks, as a column
    // after the comment text; the dialog has no such column to tick.
    const bool marked = document && host::AnnotGetMarkedText(document, 0, nullptr, nullptr) != 0;
    std::size_t markedColumn = 0;
    if (marked) {
        for (ExportItemData column : columns)
            if (column <= kExportComments) ++markedColumn;
        std::u16string name = uilib::Tr(u"IDS_STR_MARKED_TEXT");
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(markedColumn), name.empty() ? u"Marked Text" : name);
    }

    std::vector<CsvRow> rows;
    std::vector<std::u16string> rowTypes;  // subtype of a comment row, empty for a reply row
    for (INT_PTR i = 0; i < comments->GetSize(); ++i) {
        const CommentRecord* record = RecordAt(*comments, i);
        if (!record) continue;
        rows.push_back(RowFor(columns, *record));
        rowTypes.push_back(record->subtypeName);
        const std::size_t first = rows.size() - 1;
        AddReplyRows(*record, *options, rows);
        rowTypes.resize(rows.size());
        if (!marked) continue;
        for (std::size_t r = first; r < rows.size(); ++r) {
            std::u16string text;
            if (r == first) {
                auto words = host::ScopedWStr::New();
                if (host::AnnotGetMarkedText(document, record->pageIndex, record->annotDict, words.out()))
                    text = words.Text();
            }
            rows[r].insert(rows[r].begin() + static_cast<std::ptrdiff_t>(markedColumn), std::move(text));
        }
    }

    CsvTable table;
    const bool groups = options->sortBy == kSortByType;
    const std::u16string* lastType = nullptr;  // of the nearest earlier row that has one
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::u16string& type = rowTypes[r];
        if (groups && (r == 0 || (!type.empty() && (!lastType || type != *lastType)))) {
            CsvRow group(names.size());
            if (!group.empty()) group[group.size() >= 3 ? 2 : 0] = BuildGroupTitle(rowTypes, r);
            table.AddRowByNames(group, names);
        }
        if (!type.empty()) lastType = &type;
        table.AddRowByNames(rows[r], names);
    }
    return WriteCsvFile(table, options->outputPath, options->rightToLeft ? u';' : u',');
}

}  // namespace annotix
