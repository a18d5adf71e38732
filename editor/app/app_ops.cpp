// Table 20: the application.
#include "app/application.h"
#include "app/ribbon_handles.h"
#include "app/view_handles.h"
#include "app/window_handles.h"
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

void AppGetAppName(WStr* out) {
    try {
        StoreOut(out, u"Annotix Editor");
    } catch (...) {
    }
}

void AppGetTempFolder(WStr* out) {
    try {
        StoreOut(out, win32::WindowsPath(Application::Instance().TempFolder().string()));
    } catch (...) {
    }
}

ViewDoc AppGetActiveDoc() {
    try {
        return ToHandle(Application::Instance().ActiveDocument());
    } catch (...) {
        return nullptr;
    }
}

HostWindow AppGetMainWindow() {
    try {
        return ToHandle(Application::Instance().MainWindow());
    } catch (...) {
        return nullptr;
    }
}

void AppGetRegistryRoot(WStr* out) {
    try {
        StoreOut(out, kRegistryRoot);
    } catch (...) {
    }
}

RibbonBar AppGetRibbonBar(int32_t which) {
    try {
        // The editor has one ribbon bar, the main one.
        if (which != 0) return nullptr;
        return ToHandle(Application::Instance().Ribbon());
    } catch (...) {
        return nullptr;
    }
}

int32_t AppIsLayoutRightToLeft() {
    try {
        return Application::Instance().Options().rightToLeft ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t AppIsWithoutUI() {
    try {
        return Application::Instance().Options().withoutUi ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void AppGetUILanguageName(WStr* out) {
    try {
        StoreOut(out, Utf8ToUtf16(Application::Instance().Language().uiLanguage));
    } catch (...) {
    }
}

int32_t AppUsesNewRibbonLayout() {
    try {
        return Application::Instance().Options().oldRibbon ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace editor::ops
