#include "csv/csv_export.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "annotix/docprocess_hft.h"
#include "csv/csv_settings_dlg.h"
#include "csv/csv_writer.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "model/comment_collect.h"
#include "model/comment_sort.h"
#include "host/module_state.h"
#include "uilib/ui_language.h"
#include "wexel/wexel.h"
#include "win32/shellapi.h"
#include "win32/windows.h"

namespace annotix {
namespace {

constexpr const char* kDocProcessModule = "VeltoInnerPluginDocProcess";
constexpr const char16_t* kDocProcessModuleWide = u"VeltoInnerPluginDocProcess";
constexpr int32_t kInformationBox = 3;

HostWindow ToHostWindow(HWND window) { return reinterpret_cast<HostWindow>(window); }

void ShowMessage(const char16_t* key, HostWindow owner) {
    auto appName = host::ScopedWStr::New();
    host::AppGetAppName(appName.out());
    const std::u16string caption = appName.Text();
    const std::u16string text = uilib::Tr(key);
    host::UiMessageBoxEx(text.c_str(), 0, kInformationBox, caption.c_str(), 0, owner);
}

// The sibling module fills the page-label column; it is loaded only when
// that column is wanted.
void PreparePageLabels() {
    // The lookup also runs when the module was loaded already but no table is held. A failed
    // lookup leaves the field null, so the next export tries again.
    ModuleState& state = GetModuleState();
    if (host::PluginIsLoaded(kDocProcessModule) == 0) {
        // A table kept from before belonged to a copy of the module that has
        // been unloaded since; the one loaded now publishes its own.
        state.docProcessHft = nullptr;
        host::PluginLoad(kDocProcessModuleWide);
    }
    if (!state.docProcessHft)
        state.docProcessHft = host::HftFindByName(annotix_sdk::kDocProcessHftName, annotix_sdk::kDocProcessHftVersion);
}

// Frees the records and the progress bar of one export on every path.
struct ExportScope {
    CommentList list;
    Progress bar = nullptr;
    // The bar is still null when the export ends before the progress is created.
    ~ExportScope() {
        FreeCommentList(&list);
        if (bar) host::ProgressDestroy(bar);
    }
};

// Whether a record of the list, or one under it, stands for a comment of
// another page: a reply's page holds such a copy when its comment is not
// on it, and the copy's rows go under that comment, wherever it stands
// (MergeCommentCopies). Without any, each page's rows are final once the
// page is read.
bool HoldsCopies(const CommentList& list) {
    std::vector<const CommentRecord*> pending;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (const CommentRecord* r = RecordAt(list, i)) pending.push_back(r);
    std::unordered_set<const CommentRecord*> seen;
    while (!pending.empty()) {
        const CommentRecord* r = pending.back();
        pending.pop_back();
        if (!seen.insert(r).second) continue;
        if (r->fromOtherPage) return true;
        for (const CommentList* children : {&r->replies, &r->reviewStates})
            for (INT_PTR i = 0; i < children->GetSize(); ++i)
                if (const CommentRecord* child = RecordAt(*children, i)) pending.push_back(child);
    }
    return false;
}

void CollectPages(PDDoc document, int64_t from, int64_t to, CommentList* list, const SummaryOptions* options) {
    // 64 bits: a last page of INT32_MAX must not wrap the counter.
    for (int64_t page = from; page <= to; ++page)
        CollectPageComments(document, static_cast<int32_t>(page), list, options, true);
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A folder of that name counts as existing too, since attributes are returned for folders as well.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool RunCsvExport(CsvSettingsDlg* dialog, SummaryOptions* options) {
    if (!options) return false;
    options->rightToLeft = host::AppIsLayoutRightToLeft() != 0 ? 1 : 0;
    ViewDoc doc = host::AppGetActiveDoc();
    PDDoc pdDoc = doc ? host::ViewDocGetPDDoc(doc) : nullptr;
    if (!pdDoc) return false;

    // Must start at 0: ExportCommentsCsv leaves it alone on success, and a nonzero value after a
    // true return means that no file was written.
    int32_t status = 0;
    HWND parent = dialog ? dialog->GetHandle() : nullptr;
    if (!ExportCommentsCsv(parent, pdDoc, options, &status) || status != 0) return false;
    if (dialog && dialog->IsAutoOpenChecked())
        ShellExecuteW(nullptr, u"open", options->outputPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
}

bool ExportCommentsCsv(HWND parent, PDDoc document, SummaryOptions* options, int32_t* status) {
    if (!document || !options || !status || options->outputPath.empty()) return false;
    if (options->exportItems.count(kExportPageLabel) != 0) PreparePageLabels();

    ExportScope scope;
    bool found = false;
    // In the pages' order, rows are written page by page as the pages are
    // read, so that the document's comments are never all held at once,
    // for as long as no page holds a copy of another page's comment; from
    // the first copy on, every page is read first, as for another order.
    bool byPages = options->sortBy == kSortByPage;
    // 64 bits: a last page of INT32_MAX must not wrap the counter.
    int64_t page = options->firstPage;
    for (; page <= options->lastPage && !(byPages && found); ++page)
        found = CollectPageComments(document, static_cast<int32_t>(page), &scope.list, options, true) || found;
    if (byPages && HoldsCopies(scope.list)) {
        byPages = false;
        CollectPages(document, page, options->lastPage, &scope.list, options);
    }
    // A row per comment and reply: a reply on another page than its comment
    // is written after that comment's rows.
    MergeCommentCopies(&scope.list);
    if (!found) {
        ShowMessage(u"IDS_STR_NO_COMMENTS", host::AppGetMainWindow());
        *status = 1;
        return true;
    }

    const std::u16string chosen =
        Wexel::FileDialog(parent, Wexel::kFileDialogSave, u"", options->outputPath, u"Excel(*.csv) |*.csv");
    bool created = false;
    if (chosen.empty() || !CheckCsvPathWritable(parent, chosen, &created)) return false;
    options->outputPath = chosen;

    scope.bar = host::ProgressNew(host::AppGetMainWindow(), 1);
    host::ProgressSetTitle(scope.bar, options->progressTitle.c_str());
    host::ProgressSetRange(scope.bar, 0, 15);
    host::ProgressSetPos(scope.bar, 3);

    // The collection already runs in page order.
    if (options->sortBy != kSortByPage) SortComments(&scope.list, options->sortBy);
    bool written = false;
    bool copies = false;
    if (byPages) {
        CsvFileWriter writer(document, *options);
        written = writer.Begin() && writer.Rows(scope.list);
        for (; written && !copies && page <= options->lastPage; ++page) {
            FreeCommentList(&scope.list);
            CollectPageComments(document, static_cast<int32_t>(page), &scope.list, options, true);
            copies = HoldsCopies(scope.list);
            if (!copies) written = writer.Rows(scope.list);
        }
        // What was written stays unwritten when the writer goes unfinished.
        written = written && !copies && writer.Finish();
    }
    if (!byPages || copies) {
        if (copies) {
            // Rows written so far may take replies from here on.
            FreeCommentList(&scope.list);
            CollectPages(document, options->firstPage, options->lastPage, &scope.list, options);
            MergeCommentCopies(&scope.list);
        }
        written = WriteCommentsCsv(document, &scope.list, options, scope.bar);
    }
    if (!written) {
        // Only the empty file the check made goes: a failed write never
        // takes the user's file (or a device the path names) with it.
        if (created) DeleteFileW(options->outputPath.c_str());
        *status = 1;
    }
    return true;
}

bool CheckCsvPathWritable(HWND parent, const std::u16string& path, bool* created) {
    if (created) *created = false;
    if (path.empty()) return false;
    // A link whose file is missing is there: the check makes that file, and
    // removing the path afterwards would take the link instead.
    const bool named = Exists(path);
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        if (created) *created = !named && GetLastError() != ERROR_ALREADY_EXISTS;
        CloseHandle(file);
        return true;
    }
    ShowMessage(u"IDS_STR_CSV_PATH_INVALID", ToHostWindow(parent));
    return false;
}

std::u16string ProposeCsvPath(const std::u16string& documentPath) {
    if (documentPath.empty()) return {};
    // Drive and folder stay as they are; the extension is the last dot's
    // part of the file name, as Windows splits a path.
    size_t nameStart = 0;
    for (size_t i = 0; i < documentPath.size(); ++i)
        if (IsSeparator(documentPath[i])) nameStart = i + 1;
    const size_t dot = documentPath.find_last_of(u'.');
    // A dot before the file name belongs to a folder. In "C:\a.b\report" the dot is at 4 and the
    // name starts at 7, so the whole text is the stem and the result is "C:\a.b\report.csv".
    const size_t nameEnd = dot != std::u16string::npos && dot >= nameStart ? dot : documentPath.size();

    const std::u16string stem = documentPath.substr(0, nameEnd);
    std::u16string candidate = stem + u".csv";
    for (int64_t n = 1; Exists(candidate); ++n) candidate = stem + u"(" + Decimal(n) + u").csv";
    return candidate;
}

}  // namespace annotix
