/*
 * Connects the host's existing ribbon buttons to the two export dialogs. BuildRibbon finds the
 * panel and picks the buttons by ribbon layout, and BindCommandButton attaches the callbacks to
 * them. The host then asks IsCommandEnabled whether a button is usable and calls one of the two
 * command handlers on a click. Nothing is created here, so binding can be repeated after a ribbon
 * rebuild.
 */
#include "plugin/ribbon.h"

#include "csv/csv_settings_dlg.h"
#include "dialogs/settings_dlg.h"
#include "host/barrier.h"
#include "host/host_ops.h"
#include "mfc/afxwin.h"

namespace annotix {
namespace {

// The buttons are plain commands, so their checked state is constantly 0.
int32_t NoCheckState() noexcept { return 0; }

// What both commands do before their dialog opens.
void PrepareActiveDocument() {
    ViewDoc doc = host::AppGetActiveDoc();
    host::ViewDocGetPDDoc(doc);
    host::ViewDocNotifyCommand(doc);
}

}  // namespace

void BindCommandButton(RibbonPanel panel, const char* name, RibbonExecuteProc execute, RibbonEnabledProc enabled) {
    RibbonElement element = host::RibbonPanelGetElement(panel, name);
    // A button that this ribbon lacks is skipped, and the others are still bound.
    if (!element) return;
    host::RibbonElementSetData(element, element, 0);
    host::RibbonElementSetExecuteProc(element, execute);
    host::RibbonElementSetEnabledProc(element, enabled);
    host::RibbonElementSetStateProc(element, &NoCheckState);
}

void BuildRibbon() {
    RibbonBar bar = host::AppGetRibbonBar(0);
    RibbonCategory category = host::RibbonBarGetCategory(bar, kReviewCategory);
    RibbonPanel panel = host::RibbonCategoryGetPanel(category, kCommentDataPanel);
    if (!panel) return;
    // The old layout has a single button, which opens the summary dialog; only the new layout
    // offers the CSV export, on a button of its own.
    if (host::AppUsesNewRibbonLayout() == 0) {
        BindCommandButton(panel, kSummarizeButton, &OnSummarizeCommand, &IsCommandEnabled);
        return;
    }
    BindCommandButton(panel, kSummarizePdfButton, &OnSummarizeCommand, &IsCommandEnabled);
    BindCommandButton(panel, kSummarizeCsvButton, &OnExportCsvCommand, &IsCommandEnabled);
}

bool IsCommandEnabled() noexcept {
    return Guarded(false, [] {
        ViewDoc doc = host::AppGetActiveDoc();
        if (!doc) return false;
        // The owner may do everything, so the extract permission is asked for only in the other
        // security states. Both commands copy comment text out of the document, which is why that
        // permission decides.
        if (host::ViewDocGetSecurityState(doc) == annotix_sdk::kSecurityOwner) return true;
        return host::ViewDocIsPermitted(doc, annotix_sdk::kPermExtract) != 0;
    });
}

void OnSummarizeCommand() noexcept {
    Guarded([] {
        PrepareActiveDocument();
        // Must come before the dialog is constructed, so that MFC looks for its resources in this
        // module and not in the host; it holds until the lambda returns.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CSettingsDlg dialog;
        dialog.DoModal();
    });
}

void OnExportCsvCommand() noexcept {
    Guarded([] {
        PrepareActiveDocument();
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CsvSettingsDlg dialog(reinterpret_cast<winsys::Window*>(host::AppGetMainWindow()));
        dialog.DoModal();
    });
}

}  // namespace annotix
