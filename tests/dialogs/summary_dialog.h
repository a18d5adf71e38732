// The summary button clicked in the editor with the module loaded: a
// scripted user plays the "PDF Summary" dialog while a back end in front of
// the headless one looks at the dialog each time it waits for input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "annotix_ui/resource.h"
#include "app/view_document.h"
#include "module_host.h"
#include "pdf_builder.h"
#include "win32/commctrl.h"
#include "win32/windows.h"
#include "winsys/winsys.h"

namespace dialogs_test {

// Controls of the summary dialog.
enum Control : uint32_t {
    kLayout0 = IDC_LAYOUT_CONNECTORS_SEPARATE,
    kEmptyPages = IDC_PAGES_NO_COMMENTS,
    kTypeList = IDC_COMMENT_TYPE,
    kFontList = IDC_FONT_SIZE,
    kPreview = IDC_PREVIEW,
    kColourButton = IDC_LINE_COLOR,
    kOpacitySlider = IDC_OPACITY_SLIDER,
    kOpacityEdit = IDC_OPACITY_EDIT,
    kPaperList = IDC_PAPER_SIZE,
    kAllPages = IDC_ALL_PAGES,
    kVisiblePages = IDC_VISIBLE_PAGES,
    kFromPages = IDC_FROM_PAGES,
    kSortList = 22664,
    kFromList = IDC_FIRST_PAGE,
    kToList = IDC_LAST_PAGE,
};
inline constexpr uint32_t kConnectorGroup[] = {IDC_CONNECTOR_GROUP, IDC_COLOR_LABEL,   IDC_LINE_COLOR,
                                               IDC_OPACITY_LABEL,   IDC_PERCENT_LABEL, IDC_OPACITY_SLIDER,
                                               IDC_OPACITY_EDIT};

// What the dialog showed at one moment.
struct DialogState {
    HWND window = nullptr;
    DWORD exStyle = 0;
    int layout = -1;     // the checked layout radio as 0..4; -1 none
    int pagesMode = -1;  // the checked page radio (all, visible, from) as 0..2; -1 none
    int typeRow = -1, paperRow = -1, fontRow = -1, sortRow = -1;
    int pageEntries = 0;
    std::u16string fromText, toText;
    bool pageListsEnabled = false;
    bool emptyPagesChecked = false;
    int connectorControlsShown = 0;  // of the seven
    std::u16string opacityText;
    int sliderPos = -1;
    int preview = 0;  // the layout preview (IDB_LAYOUT_...) the picture shows; 0 none of them
    SIZE previewSize{};
    // Texts of the comment type, paper, font and sort lists.
    std::vector<std::u16string> typeItems, paperItems, fontItems, sortItems;
    // The colour button's latest paint: the fill of its inside, where, and
    // whether a push-button frame and a focus rectangle were drawn.
    COLORREF buttonInside = CLR_INVALID;
    RECT insideRect{};
    RECT buttonRect{};
    bool buttonFramed = false;
    bool buttonFocusRect = false;
};

// Sees every input request of the summary dialog and every colour dialog,
// then lets the headless back end answer.
class ProbingBackend : public winsys::Backend {
public:
    std::function<void(HWND dialog)> onInput;
    std::vector<std::vector<uint32_t>> offeredCustomColours;

    bool NextInput(winsys::Window* dialog) override;
    int32_t ShowMessageBox(const winsys::MessageBoxRequest& request) override;
    std::optional<std::u16string> ShowFileDialog(const winsys::FileDialogRequest& request) override;
    std::optional<uint32_t> ShowColourDialog(winsys::ColourDialogRequest& request) override;
};

class SummaryDialog : public module_test::ModuleHost {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new editor, configuration and temporary folder, for the next case of a table.
    void Fresh() {
        TearDown();
        SetUp();
    }

    // Pages 1..pageCount; each page in `commented` holds one note by Ann.
    static fixtures::PdfBuilder Document(int pageCount, const std::vector<int>& commented);
    editor::ViewDocument* Open(const fixtures::PdfBuilder& builder, const std::string& fileName = "review.pdf");

    // Plays the script in the dialog the summary button opens. `poke`, when
    // given, runs once on the dialog before the first action.
    void Run(winsys::Script script, std::function<void(HWND)> poke = {});
    // The dialog as it first waited for input, and as the script left it.
    const DialogState& First() const;
    const DialogState& Last() const;

    void Store(const std::string& key, int32_t value);
    std::optional<int32_t> Pref(const std::string& key);
    bool HasSection();

    // The 16 custom colours' registry value, or nothing when there is none.
    std::optional<std::vector<uint8_t>> StoredCustomColours();
    void StoreCustomColours(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> ColourBytes(const std::vector<uint32_t>& colours);

    // The PageRange properties of the usage events, in order.
    std::vector<std::string> PageRanges();
    // Documents the summary opened, after the source documents.
    std::vector<editor::ViewDocument*> Summaries();
    std::filesystem::path Temp() { return App().TempFolder(); }

    ProbingBackend backend;
    std::vector<DialogState> states;

private:
    std::filesystem::path docs_;
    std::size_t sourceDocuments_ = 0;
};

// Shell commands for the output checks.
struct ToolRun {
    int status = -1;
    std::string output;
};
ToolRun RunTool(const std::string& command);
std::string Quoted(const std::filesystem::path& path);
std::string Utf8(const std::u16string& text);

}  // namespace dialogs_test
