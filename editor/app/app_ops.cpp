// Table 20: the application.
#include "app/application.h"
#include "app/app_handles.h"
#include "app/ribbon.h"
#include "app/view_document.h"
#include "winsys/winsys.h"
#include "hft/host_ops.h"
#include "text/host_strings.h"
#include "text/unicode.h"
#include "win32/stringapi.h"

namespace editor::ops {
namespace {

// The editor's own key in the registry; modules keep their data below it
// (the summary dialog its custom colours in "...\GlobalData").
constexpr char16_t kRegistryRoot[] = u"HKEY_CURRENT_USER\\Software\\Annotix\\Editor";

}  // namespace

void AppGetAppName(WStr* out) { StoreOut(out, u"Annotix Editor"); }

void AppGetTempFolder(WStr* out) { StoreOut(out, win32::WindowsPath(Application::Instance().TempFolder().string())); }

ViewDoc AppGetActiveDoc() { return ToHandle(Application::Instance().ActiveDocument()); }

HostWindow AppGetMainWindow() { return ToHandle(Application::Instance().MainWindow()); }

void AppGetRegistryRoot(WStr* out) { StoreOut(out, kRegistryRoot); }

RibbonBar AppGetRibbonBar(int32_t which) {
    // The editor has one ribbon bar, the main one.
    if (which != 0) return nullptr;
    return ToHandle(Application::Instance().Ribbon());
}

int32_t AppIsLayoutRightToLeft() { return Application::Instance().Options().rightToLeft ? 1 : 0; }

int32_t AppIsWithoutUI() { return Application::Instance().Options().withoutUi ? 1 : 0; }

void AppGetUILanguageName(WStr* out) { StoreOut(out, Utf8ToUtf16(Application::Instance().Language().uiLanguage)); }

int32_t AppUsesNewRibbonLayout() { return Application::Instance().Options().oldRibbon ? 0 : 1; }

}  // namespace editor::ops
