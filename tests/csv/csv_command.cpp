/*
 * Drives the module's CSV button with scripted input instead of a real user. SetUp loads the
 * module with a recording desktop shell and with the script, dialog and message records emptied;
 * Open then writes a built PDF and opens it, and Run queues the user's actions before clicking the
 * button. Afterwards a test reads the outcome from the stored settings, the boxes shown and the
 * messages. The shell and the backend outlive a single test, so TearDown puts the shell and the
 * printing switch back.
 */
#include "csv_command.h"

#include "app/messages.h"
#include "app/ribbon.h"
#include "app/settings_store.h"
#include "win32/stringapi.h"

namespace csv_test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Annotix\\CSV";

// The strings go into the PDF unescaped, so they must hold no backslash or unbalanced parenthesis.
// A top of 720 gives the rectangle [100 700 120 720].
std::string Note(const std::string& author, const std::string& contents, int top) {
    return "<< /Type /Annot /Subtype /Text /Rect [100 " + std::to_string(top - 20) + " 120 " + std::to_string(top) +
           "] /T (" + author + ") /Contents (" + contents + ") >>";
}

}  // namespace

std::u16string Wide(const fs::path& path) { return win32::FromUtf8(path.string()); }
std::string Name(const std::u16string& text) { return win32::ToUtf8(text); }

void CsvCommand::SetUp() {
    ModuleHost::SetUp();
    docs_ = TempDir().parent_path() / "docs";
    fs::create_directory(docs_);
    shell.desktop = Wide(TempDir().parent_path() / "Desktop");
    fs::create_directory(TempDir().parent_path() / "Desktop");
    previousShell_ = winsys::CurrentShell();
    winsys::SetShell(&shell);
    auto& backend = winsys::HeadlessBackend::Instance();
    backend.ClearScripts();
    backend.ClearShown();
    backend.SetPrinting(false);
    editor::ClearShownMessages();
    ASSERT_NE(Load(), nullptr);
}

void CsvCommand::TearDown() {
    // The installed shell is a member of this fixture, so it has to be replaced before the fixture
    // is destroyed.
    winsys::SetShell(previousShell_);
    auto& backend = winsys::HeadlessBackend::Instance();
    backend.ClearScripts();
    backend.SetPrinting(true);
    ModuleHost::TearDown();
}

fixtures::PdfBuilder CsvCommand::ReviewDocument() {
    fixtures::PdfBuilder builder;
    for (int page = 1; page <= 12; ++page) {
        std::vector<int> annots;
        if (page != 5) annots.push_back(builder.Add(Note(page == 1 ? "Zoe" : "Ann", "p" + std::to_string(page), 720)));
        if (page == 2)
            annots.push_back(
                builder.Add("<< /Type /Annot /Subtype /Square /Rect [100 300 200 400] /T (Bob) /Contents (box) >>"));
        builder.AddPage(annots);
    }
    return builder;
}

editor::ViewDocument* CsvCommand::Open(const fixtures::PdfBuilder& builder, const std::string& fileName) {
    const fs::path path = docs_ / fileName;
    builder.Write(path);
    editor::DocumentOpenResult opened = App().OpenDocument(path);
    EXPECT_TRUE(opened) << opened.message;
    return opened.document;
}

void CsvCommand::Run(winsys::Script script) {
    winsys::HeadlessBackend::Instance().QueueScript(std::move(script));
    EXPECT_TRUE(App().ClickRibbon(editor::ribbon::names::kSummarizeCsv));
    // The dialog takes its script while the click is handled, so one still queued now was not
    // played.
    EXPECT_EQ(winsys::HeadlessBackend::Instance().PendingScripts(), 0u) << "the dialog did not open";
}

// nullopt means the key was never stored, which the tests tell apart from a stored empty string.
std::optional<std::string> CsvCommand::Setting(const std::string& key) {
    return editor::ProfileSettings().Get(kSection, key);
}

void CsvCommand::Store(const std::string& key, const std::string& value) {
    editor::ProfileSettings().Set(kSection, key, value);
}

std::vector<std::u16string> CsvCommand::Column(const Rows& rows, const std::u16string& name) {
    std::vector<std::u16string> cells;
    if (rows.empty()) return cells;
    size_t column = 0;
    while (column < rows[0].size() && rows[0][column] != name) ++column;
    if (column == rows[0].size()) {
        ADD_FAILURE() << "no column " << win32::ToUtf8(name);
        return cells;
    }
    // Row 0 is the header. A row too short for the column yields "?", so the result keeps one cell
    // per data row and a comparison shows where the gap is.
    for (size_t r = 1; r < rows.size(); ++r) cells.push_back(column < rows[r].size() ? rows[r][column] : u"?");
    return cells;
}

std::vector<std::u16string> CsvCommand::ProposedPaths() const {
    std::vector<std::u16string> paths;
    for (const winsys::ShownBox& box : winsys::HeadlessBackend::Instance().Shown())
        if (box.kind == winsys::ShownBox::Kind::kFile) paths.push_back(box.text);
    return paths;
}

std::vector<std::u16string> CsvCommand::Messages() const {
    std::vector<std::u16string> texts;
    for (const editor::ShownMessage& m : editor::ShownMessages()) texts.push_back(m.text);
    return texts;
}

std::u16string CsvCommand::OutPath() const { return Wide(Out()); }

}  // namespace csv_test
