#include "csv/csv_writer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <unordered_map>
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

// Must agree with the switch in FillCommentRow: a column accepted here but without a case there
// would add no cell and shift the later cells under the wrong names.
bool GivesCell(ExportItemData column) {
    return column >= kExportSubject && column <= kExportCheckmark && column != kExportX && column != kExportY;
}

std::u16string RiseDropCell(const CommentRecord& record) {
    if (!record.riseDropText.empty()) return record.riseDropText;
    // Written as a negation so that a NaN gives "0" as well, like zero and negative values.
    if (!(record.riseDrop > 0.00001f)) return u"0";
    // Independent of the process locale, unlike printf.
    char buffer[64];
    // One decimal: 12.34 becomes "12.3mm".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, record.riseDrop, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return u"0";
    std::u16string text(buffer, result.ptr);
    return text + u"mm";
}

// Removes only the space character, at both ends; a text of nothing but spaces becomes empty.
std::u16string TrimSpaces(const std::u16string& text) {
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Optional sign, digits, optional point and digits; at least one digit.
bool IsPlainDecimal(std::u16string_view text) {
    // "-12.5", "+.5" and "-5." pass; "-" has no digit, and "-1+2" stops at the second sign before
    // the end.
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

std::vector<ExportItemData> CsvColumns(const SummaryOptions& options) {
    std::vector<ExportItemData> columns;
    for (const auto& [column, name] : options.exportItems)
        if (GivesCell(column)) columns.push_back(column);
    return columns;
}

std::optional<std::u16string_view> CommentCell(ExportItemData column, const CommentRecord& record,
                                               std::u16string& scratch) {
    switch (column) {
        case kExportSubject: return record.subject;
        case kExportPageLabel: return record.pageLabel;
        case kExportComments: return record.contents;
        case kExportPageIndex: return scratch = Decimal(int64_t{record.pageIndex} + 1);
        case kExportAuthor: return record.author;
        case kExportCreateDate: return record.creationDate;
        case kExportModifyDate: return record.modDate;
        case kExportLayer: return record.layerName;
        case kExportLabel: return record.label;
        case kExportCapture: return record.attachments.empty() ? std::u16string_view(u"No") : record.attachments;
        case kExportCount: return scratch = Decimal(record.numCounts);
        case kExportRiseDrop: return scratch = RiseDropCell(record);
        case kExportSlope: return record.slopeText;
        case kExportLock: return record.lockState;
        case kExportCheckmark: return record.checkState;
        default: return std::nullopt;
    }
}

int ForEachReply(const CommentRecord& record, const std::function<void(const CommentRecord&)>& visit) {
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
        visit(*reply);
        ++count;
        if (!reply->replies.IsEmpty()) pending.push_back({&reply->replies, 0});
    }
    return count;
}

void AppendCsvField(std::string& out, std::u16string_view text, char16_t separator) {
    bool quote = false;
    bool ascii = true;
    std::size_t quotes = 0;
    for (char16_t c : text) {
        quote = quote || c == separator || c == u'\r' || c == u'\n';
        quotes += c == u'"';
        ascii = ascii && c < 0x80;
    }
    quote = quote || quotes > 0;
    if (quote) out += '"';
    if (NeedsApostrophe(text)) out += '\'';
    if (ascii) {
        // Most cells: written in one piece, each quote doubled.
        std::size_t at = out.size();
        out.resize(at + text.size() + quotes);
        for (char16_t c : text) {
            out[at++] = static_cast<char>(c);
            if (c == u'"') out[at++] = '"';
        }
    } else if (quotes == 0) {
        out += win32::ToUtf8(text);
    } else {
        // Quotes are ASCII: doubling them first leaves every other unit,
        // and so every pair of surrogates, as it was.
        std::u16string doubled;
        doubled.reserve(text.size() + quotes);
        for (char16_t c : text) {
            doubled += c;
            if (c == u'"') doubled += u'"';
        }
        out += win32::ToUtf8(doubled);
    }
    if (quote) out += '"';
}

namespace {

// The file's bytes go out in pieces of this size.
constexpr std::size_t kFlushSize = std::size_t{1} << 16;

// "Type (n)": the type of the comment at `start` and how many comments of
// that type follow from there before another type begins. Comments without
// a type (reply rows have none either) neither count nor end the group.
std::u16string GroupTitle(const std::vector<std::u16string_view>& types, size_t start) {
    const std::u16string_view type = start < types.size() ? types[start] : std::u16string_view();
    int64_t count = 0;
    for (size_t r = start; r < types.size(); ++r) {
        if (types[r].empty()) continue;
        if (types[r] != type) break;
        ++count;
    }
    return std::u16string(type) + u" (" + Decimal(count) + u")";
}

}  // namespace

struct CsvFileWriter::State {
    PDDoc document = nullptr;
    const SummaryOptions& options;
    std::vector<ExportItemData> columns;
    std::vector<std::u16string> names;
    bool marked = false;
    std::size_t markedColumn = 0;
    char16_t separator = u',';
    CFile file;
    bool open = false;
    bool failed = false;
    std::string out;
    std::u16string scratch;

    explicit State(const SummaryOptions& o) : options(o) {}

    void Flush() {
        for (size_t done = 0; done < out.size();) {
            const UINT chunk = static_cast<UINT>(std::min<size_t>(out.size() - done, UINT_MAX));
            file.Write(out.data() + done, chunk);
            done += chunk;
        }
        out.clear();
    }

    // Rows are joined by CR LF, none after the last.
    template <typename CellAt>
    void Cells(size_t count, const CellAt& cellAt) {
        out += "\r\n";
        for (size_t c = 0; c < count; ++c) {
            if (c) out += static_cast<char>(separator);
            AppendCsvField(out, cellAt(c), separator);
        }
        if (out.size() >= kFlushSize) Flush();
    }

    void CommentRow(const CommentRecord& record, std::u16string_view markedText) {
        Cells(names.size(), [&](size_t c) -> std::u16string_view {
            if (marked && c == markedColumn) return markedText;
            const ExportItemData column = columns[marked && c > markedColumn ? c - 1 : c];
            return CommentCell(column, record, scratch).value_or(std::u16string_view());
        });
    }

    std::u16string MarkedTextOf(const CommentRecord& record) const {
        auto words = host::ScopedWStr::New();
        return host::AnnotGetMarkedText(document, record.pageIndex, record.annotDict, words.out()) ? words.Text()
                                                                                                   : std::u16string();
    }

    void Rows(const CommentList& comments);
};

CsvFileWriter::CsvFileWriter(PDDoc document, const SummaryOptions& options) : state_(std::make_unique<State>(options)) {
    state_->document = document;
}

CsvFileWriter::~CsvFileWriter() {
    if (state_->open) state_->file.Abort();
}

bool CsvFileWriter::Begin() {
    State& s = *state_;
    const SummaryOptions& options = s.options;
    if (options.outputPath.empty()) return false;
    s.columns = CsvColumns(options);
    s.names.reserve(s.columns.size());
    for (ExportItemData column : s.columns) s.names.push_back(TrimSpaces(options.exportItems.at(column)));

    // The host may offer the words each text markup marks, as a column
    // after the comment text; the dialog has no such column to tick.
    s.marked = s.document && host::AnnotGetMarkedText(s.document, 0, nullptr, nullptr) != 0;
    if (s.marked) {
        for (ExportItemData column : s.columns)
            if (column <= kExportComments) ++s.markedColumn;
        std::u16string name = uilib::Tr(u"IDS_STR_MARKED_TEXT");
        s.names.insert(s.names.begin() + static_cast<std::ptrdiff_t>(s.markedColumn),
                       name.empty() ? u"Marked Text" : name);
    }

    if (!s.file.Open(options.outputPath.c_str(),
                     CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    s.open = true;
    s.separator = options.rightToLeft ? u';' : u',';
    s.out = "\xEF\xBB\xBF";
    s.out.reserve(kFlushSize + 4096);
    for (size_t c = 0; c < s.names.size(); ++c) {
        if (c) s.out += static_cast<char>(s.separator);
        AppendCsvField(s.out, s.names[c], s.separator);
    }
    return true;
}

void CsvFileWriter::State::Rows(const CommentList& comments) {
    // Group rows name the type of the comments that follow and their number.
    const bool groups = options.sortBy == kSortByType;
    std::vector<const CommentRecord*> records;
    std::vector<std::u16string_view> types;
    for (INT_PTR i = 0; i < comments.GetSize(); ++i)
        if (const CommentRecord* record = RecordAt(comments, i)) {
            records.push_back(record);
            types.push_back(record->subtypeName);
        }

    // The host reads a page's words once for the markups asked of it in a
    // row; in another order than the pages' (by author, date or type) the
    // texts are asked page by page first, so that no page is read again
    // for each of its markups.
    std::unordered_map<const CommentRecord*, std::u16string> markedTexts;
    const bool pageOrder = std::is_sorted(records.begin(), records.end(),
                                          [](const auto* a, const auto* b) { return a->pageIndex < b->pageIndex; });
    if (marked && !pageOrder) {
        std::vector<const CommentRecord*> byPage = records;
        std::stable_sort(byPage.begin(), byPage.end(),
                         [](const auto* a, const auto* b) { return a->pageIndex < b->pageIndex; });
        for (const CommentRecord* record : byPage)
            if (std::u16string text = MarkedTextOf(*record); !text.empty()) markedTexts[record] = std::move(text);
    }

    const std::u16string_view* lastType = nullptr;  // of the nearest earlier comment that has one
    for (size_t r = 0; r < records.size(); ++r) {
        const CommentRecord& record = *records[r];
        const std::u16string_view& type = types[r];
        if (groups && (r == 0 || (!type.empty() && (!lastType || type != *lastType)))) {
            const std::u16string title = GroupTitle(types, r);
            const size_t at = names.size() >= 3 ? 2 : 0;
            Cells(names.size(), [&](size_t c) { return c == at ? std::u16string_view(title) : u""; });
        }
        if (!type.empty()) lastType = &type;
        std::u16string markedText;
        if (marked && pageOrder) {
            markedText = MarkedTextOf(record);
        } else if (auto known = markedTexts.find(&record); known != markedTexts.end()) {
            markedText = std::move(known->second);
            markedTexts.erase(known);
        }
        CommentRow(record, markedText);
        ForEachReply(record, [&](const CommentRecord& reply) { CommentRow(reply, u""); });
    }
}

bool CsvFileWriter::Rows(const CommentList& comments) {
    State& s = *state_;
    if (!s.open || s.failed) return false;
    try {
        s.Rows(comments);
    } catch (CFileException* error) {
        error->Delete();
        s.failed = true;
    }
    return !s.failed;
}

bool CsvFileWriter::Finish() {
    State& s = *state_;
    if (!s.open || s.failed) return false;
    try {
        s.Flush();
        s.file.Flush();
        s.file.Close();
        s.open = false;
    } catch (CFileException* error) {
        error->Delete();
        s.failed = true;
    }
    return !s.failed;
}

bool WriteCommentsCsv(PDDoc document, const CommentList* comments, const SummaryOptions* options,
                      Progress /*progress*/) {
    if (!comments || !options || comments->IsEmpty() || options->outputPath.empty()) return false;
    CsvFileWriter writer(document, *options);
    return writer.Begin() && writer.Rows(*comments) && writer.Finish();
}

}  // namespace annotix
