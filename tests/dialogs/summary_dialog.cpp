/*
 * Drives the summary dialog with queued scripts and records what it showed, so that a test can
 * compare states after the dialog has closed. SetUp puts the probing back end in front of the
 * headless one and then loads the module. Run queues a script, clicks the summary command and
 * takes a DialogState whenever the dialog asks for input. The capture helpers read the real
 * controls by window messages, while the remaining methods read or seed preferences, registry,
 * usage events and opened documents. Much of that state is process-wide, so SetUp clears it and
 * TearDown takes the back end out again.
 */
#include "summary_dialog.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "app/messages.h"
#include "app/ribbon.h"
#include "app/settings_store.h"
#include "app/usage_events.h"

namespace dialogs_test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Annotix";
constexpr const char16_t* kCustomColourKey = u"Software\\Annotix\\Editor\\GlobalData";
constexpr const char16_t* kCustomColourValue = u"ColorPanelCusSave";

winsys::HeadlessBackend& Headless() { return winsys::HeadlessBackend::Instance(); }

// Returns the offset of the first checked button from `first`, not its control id. The group's ids
// must be consecutive: with five layouts, a check on `first` + 3 gives 3, and no check at all
// gives -1.
int CheckedOf(HWND dialog, uint32_t first, int count) {
    for (int i = 0; i < count; ++i)
        if (SendDlgItemMessageW(dialog, static_cast<int>(first) + i, BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
    return -1;
}

int Selection(HWND dialog, uint32_t id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, static_cast<int>(id), CB_GETCURSEL, 0, 0));
}

// The zeroed buffer keeps the result a valid empty string when nothing is written. Texts longer
// than 255 characters are cut.
std::u16string TextOf(HWND dialog, uint32_t id) {
    char16_t buffer[256] = {};
    GetDlgItemTextW(dialog, static_cast<int>(id), buffer, 256);
    return buffer;
}

// Reads the bitmap row by row from the top, so two results can be compared as plain vectors. A
// null or unreadable handle gives an empty vector and leaves `size` untouched. The bitmap stays
// the caller's.
std::vector<COLORREF> Pixels(HBITMAP bitmap, SIZE* size) {
    BITMAP info{};
    std::vector<COLORREF> pixels;
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return pixels;
    if (size) *size = {info.bmWidth, info.bmHeight};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    // The bitmap has to leave the DC before the DC goes, because it can be selected into only one
    // DC at a time and its owner still uses it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

// Which layout preview of the module the picture shows, pixel for pixel.
int PreviewShown(HWND dialog, SIZE* size) {
    const auto shown = reinterpret_cast<HBITMAP>(SendDlgItemMessageW(dialog, kPreview, STM_GETIMAGE, IMAGE_BITMAP, 0));
    const std::vector<COLORREF> pixels = Pixels(shown, size);
    // No picture must end here: an empty vector would otherwise equal that of a preview that
    // failed to load.
    if (pixels.empty()) return 0;
    // The preview ids must be consecutive between these two. A new layout picture outside the
    // range would be reported as 0.
    for (int id = IDB_LAYOUT_COMMENTS_ONLY; id <= IDB_LAYOUT_NUMBERS_SINGLE; ++id) {
        HBITMAP preview = LoadBitmapW(GetModuleHandleW(u"Annotix"), MAKEINTRESOURCEW(id));
        const bool same = Pixels(preview, nullptr) == pixels;
        // Each loaded preview belongs to this loop and is freed before the early return. The
        // handle in `shown` is the dialog's and is not freed.
        DeleteObject(preview);
        if (same) return id;
    }
    return 0;
}

std::vector<std::u16string> Items(HWND dialog, uint32_t id) {
    std::vector<std::u16string> items;
    const int count = static_cast<int>(SendDlgItemMessageW(dialog, static_cast<int>(id), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char16_t buffer[256] = {};
        SendDlgItemMessageW(dialog, static_cast<int>(id), CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(buffer));
        items.emplace_back(buffer);
    }
    return items;
}

// Works from the recorded drawing operations of the button rather than from pixels. A later fill
// replaces an earlier one, so buttonInside and insideRect describe the last fill, while the two
// flags stay set once a matching operation is seen.
void CaptureButton(HWND dialog, DialogState& s) {
    HWND button = GetDlgItem(dialog, kColourButton);
    // Forces any pending paint now. Without it the recorded drawing could still show the state
    // before the last change of colour, focus or enabling.
    UpdateWindow(button);
    GetClientRect(button, &s.buttonRect);
    for (const win32::DrawOp& op : win32::WindowDrawing(button)) {
        if (op.kind == win32::DrawOp::Kind::kFill) {
            s.buttonInside = op.colour;
            s.insideRect = op.rect;
        }
        if (op.kind == win32::DrawOp::Kind::kFrameControl && op.type == DFC_BUTTON && (op.flags & DFCS_BUTTONPUSH))
            s.buttonFramed = true;
        if (op.kind == win32::DrawOp::Kind::kFocusRect) s.buttonFocusRect = true;
    }
}

// Takes everything by value, since the dialog's controls are gone by the time a test looks at the
// state.
DialogState Capture(HWND dialog) {
    DialogState s;
    s.window = dialog;
    s.exStyle = winsys::GetExStyle(dialog);
    s.layout = CheckedOf(dialog, kLayout0, 5);
    s.pagesMode = CheckedOf(dialog, kAllPages, 3);
    s.typeRow = Selection(dialog, kTypeList);
    s.paperRow = Selection(dialog, kPaperList);
    s.fontRow = Selection(dialog, kFontList);
    s.sortRow = Selection(dialog, kSortList);
    s.pageEntries = static_cast<int>(SendDlgItemMessageW(dialog, kFromList, CB_GETCOUNT, 0, 0));
    s.fromText = TextOf(dialog, kFromList);
    s.toText = TextOf(dialog, kToList);
    // True only when both lists are enabled, so a single disabled list also reads as false.
    s.pageListsEnabled =
        winsys::IsWindowEnabled(GetDlgItem(dialog, kFromList)) && winsys::IsWindowEnabled(GetDlgItem(dialog, kToList));
    s.emptyPagesChecked = IsDlgButtonChecked(dialog, kEmptyPages) == BST_CHECKED;
    for (uint32_t id : kConnectorGroup)
        if (winsys::IsWindowVisible(GetDlgItem(dialog, static_cast<int>(id)))) ++s.connectorControlsShown;
    s.opacityText = TextOf(dialog, kOpacityEdit);
    s.sliderPos = static_cast<int>(SendDlgItemMessageW(dialog, kOpacitySlider, TBM_GETPOS, 0, 0));
    s.preview = PreviewShown(dialog, &s.previewSize);
    s.typeItems = Items(dialog, kTypeList);
    s.paperItems = Items(dialog, kPaperList);
    s.fontItems = Items(dialog, kFontList);
    s.sortItems = Items(dialog, kSortList);
    CaptureButton(dialog, s);
    return s;
}

}  // namespace

bool ProbingBackend::NextInput(winsys::Window* dialog) {
    // The probe runs before the request is passed on, so a recorded state shows the effect of
    // earlier inputs but not of the one about to be delivered.
    if (onInput) onInput(dialog);
    return Headless().NextInput(dialog);
}

int32_t ProbingBackend::ShowMessageBox(const winsys::MessageBoxRequest& request) {
    return Headless().ShowMessageBox(request);
}

std::optional<std::u16string> ProbingBackend::ShowFileDialog(const winsys::FileDialogRequest& request) {
    return Headless().ShowFileDialog(request);
}

std::optional<uint32_t> ProbingBackend::ShowColourDialog(winsys::ColourDialogRequest& request) {
    // Copied before the headless back end answers, because the request is passed by mutable
    // reference and an answer may edit the colours in it.
    offeredCustomColours.push_back(request.customColours);
    return Headless().ShowColourDialog(request);
}

// The base set-up comes first because TempDir is needed for the documents folder. The back end is
// installed before Load, so the module meets the probing one from the start.
void SummaryDialog::SetUp() {
    ModuleHost::SetUp();
    docs_ = TempDir().parent_path() / "docs";
    fs::create_directory(docs_);
    Headless().ClearScripts();
    Headless().ClearShown();
    Headless().SetPrinting(false);
    editor::ClearShownMessages();
    editor::ClearUsageEvents();
    backend.offeredCustomColours.clear();
    winsys::SetBackend(&backend);
    ASSERT_NE(Load(), nullptr);
}

void SummaryDialog::TearDown() {
    // The back end is a member of this fixture, so the global pointer to it must be dropped before
    // the fixture is destroyed.
    winsys::SetBackend(nullptr);
    Headless().ClearScripts();
    Headless().SetPrinting(true);
    ModuleHost::TearDown();
}

fixtures::PdfBuilder SummaryDialog::Document(int pageCount, const std::vector<int>& commented) {
    fixtures::PdfBuilder builder;
    for (int page = 1; page <= pageCount; ++page) {
        std::vector<int> annots;
        // Page numbers count from 1. Numbers in `commented` outside 1..pageCount match no page and
        // add nothing.
        if (std::find(commented.begin(), commented.end(), page) != commented.end())
            annots.push_back(
                builder.Add("<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /T (Ann) "
                            "/Contents (note on page " +
                            std::to_string(page) + ") /M (D:20260301100000Z) >>"));
        builder.AddPage(annots);
    }
    return builder;
}

editor::ViewDocument* SummaryDialog::Open(const fixtures::PdfBuilder& builder, const std::string& fileName) {
    const fs::path path = docs_ / fileName;
    builder.Write(path);
    editor::DocumentOpenResult opened = App().OpenDocument(path);
    EXPECT_TRUE(opened) << opened.message;
    // Marks where the source documents end. Summaries returns what comes after this count, so
    // opening another source after a Run would hide that Run's summaries.
    sourceDocuments_ = App().Documents().size();
    return opened.document;
}

// Queues the script before the click, because the dialog consumes it while the click is being
// handled. An unused script or a failure noted by the headless back end fails the test here, so
// callers need not check either.
void SummaryDialog::Run(winsys::Script script, std::function<void(HWND)> poke) {
    states.clear();
    backend.onInput = [this, poke](HWND dialog) {
        // Only the summary dialog itself, not the message boxes over it.
        if (!GetDlgItem(dialog, kLayout0)) return;
        // `states` is empty only at the first request, which makes the poke run once and ahead of
        // the first capture. First() therefore already shows its effect.
        if (states.empty() && poke) poke(dialog);
        states.push_back(Capture(dialog));
    };
    Headless().QueueScript(std::move(script));
    EXPECT_TRUE(App().ClickRibbon(editor::ribbon::names::kSummarizePdf));
    backend.onInput = nullptr;
    EXPECT_EQ(Headless().PendingScripts(), 0u) << "the dialog did not open";
    EXPECT_EQ(Utf8(Headless().LastFailure()), "");
}

// With no state recorded the test fails but still gets a default DialogState, so callers can go on
// reading fields. The reference is good only until the next Run clears `states`.
const DialogState& SummaryDialog::First() const {
    static const DialogState none;
    EXPECT_FALSE(states.empty());
    return states.empty() ? none : states.front();
}

const DialogState& SummaryDialog::Last() const {
    static const DialogState none;
    EXPECT_FALSE(states.empty());
    return states.empty() ? none : states.back();
}

void SummaryDialog::Store(const std::string& key, int32_t value) {
    editor::Preferences().Set(kSection, key, std::to_string(value));
}

std::optional<int32_t> SummaryDialog::Pref(const std::string& key) {
    const std::optional<std::string> text = editor::Preferences().Get(kSection, key);
    if (!text) return std::nullopt;
    // A stored text that does not begin with a number makes std::stoi throw, which fails the test
    // instead of passing for a missing key.
    return std::stoi(*text);
}

bool SummaryDialog::HasSection() { return editor::Preferences().HasSection(kSection); }

// Asks for the size first and then for the data. A missing key, a missing value and a value that
// is not REG_BINARY all give nullopt; the length is not checked, so the caller sees whatever was
// stored.
std::optional<std::vector<uint8_t>> SummaryDialog::StoredCustomColours() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCustomColourKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD size = 0, type = 0;
    std::optional<std::vector<uint8_t>> bytes;
    if (RegQueryValueExW(key, kCustomColourValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<uint8_t> data(size);
        if (RegQueryValueExW(key, kCustomColourValue, nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
            type == REG_BINARY)
            bytes = std::move(data);
    }
    RegCloseKey(key);
    return bytes;
}

void SummaryDialog::StoreCustomColours(const std::vector<uint8_t>& bytes) {
    HKEY key = nullptr;
    // ASSERT returns at once on failure, so the null key is never written to or closed.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kCustomColourKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, kCustomColourValue, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Lays out each colour as four bytes, lowest first: 0x123456 becomes 56 34 12 00. Sixteen colours
// make 64 bytes.
std::vector<uint8_t> SummaryDialog::ColourBytes(const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> bytes;
    for (uint32_t c : colours)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(c >> (8 * b)));
    return bytes;
}

std::vector<std::string> SummaryDialog::PageRanges() {
    std::vector<std::string> ranges;
    for (const editor::UsageEvent& e : editor::UsageEvents()) {
        if (e.category != "Comment" || e.event != "SummarizeComments") continue;
        // An event without the property still yields an entry, so a test that compares the whole
        // list notices it.
        std::string range = "(none)";
        for (const auto& [key, value] : e.properties)
            if (key == "PageRange") range = value;
        ranges.push_back(range);
    }
    return ranges;
}

// The pointers are borrowed from the application's document list and must not be kept beyond the
// documents themselves.
std::vector<editor::ViewDocument*> SummaryDialog::Summaries() {
    std::vector<editor::ViewDocument*> out;
    const auto& documents = App().Documents();
    for (std::size_t i = sourceDocuments_; i < documents.size(); ++i) out.push_back(documents[i].get());
    return out;
}

// Runs the command through the shell with its error output joined to `output`, so a failing check
// can print the reason. The status stays -1 when the pipe cannot be opened or the process did not
// exit normally.
ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep the shell from interpreting spaces and other characters. A quote inside the
// path closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Utf8(const std::u16string& text) { return win32::ToUtf8(text); }

}  // namespace dialogs_test
