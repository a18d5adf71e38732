// Table 21: module resources in the host's language.
#include "app/application.h"
#include "app/dialog_texts.h"
#include "app/lang_module.h"
#include "app/app_handles.h"
#include "winsys/winsys.h"
#include "hft/host_ops.h"
#include "win32/windows.h"

namespace editor::ops {
namespace {

// The cast proves nothing about the handle, so the pointer is not dereferenced until the
// application confirms it. Callers treat null as a handle to ignore.
LanguageModule* Live(LangHandle handle) {
    LanguageModule* m = FromHandle(handle);
    return Application::Instance().IsLive(m) ? m : nullptr;
}

}  // namespace

LangHandle LangOpenModule(ModuleInstance instance) {
    return ToHandle(Application::Instance().OpenLanguageModule(instance));
}

void LangCloseModule(LangHandle handle) { Application::Instance().CloseLanguageModule(FromHandle(handle)); }

void LangSetLanguage(LangHandle handle, int32_t languageId) {
    LanguageModule* m = Live(handle);
    if (m == nullptr) return;
    // A language the host does not have falls back to English, as the
    // host's own interface does.
    const HostLanguage* language = LanguageByHostId(languageId);
    m->language = language != nullptr ? language : &EnglishLanguage();
}

int32_t LangGetUILanguage() { return Application::Instance().Language().hostId; }

void LangTranslateDialog(LangHandle handle, HostWindow dialog, int32_t templateId) {
    LanguageModule* m = Live(handle);
    if (m == nullptr) return;
    Application::Instance().DialogTranslations().push_back({handle, dialog, templateId});
    // Into the language the module's resources are in, as its strings are.
    TranslateDialogTexts(FromHandle(dialog), *m->language);
}

int32_t LangLoadString(LangHandle handle, int32_t id, char16_t* buffer, int32_t size) {
    LanguageModule* m = Live(handle);
    if (m == nullptr || id < 0) return 0;
    if (buffer != nullptr && size <= 0) return 0;
    const auto instance = static_cast<HINSTANCE>(m->instance);
    return LoadStringExW(instance, static_cast<UINT>(id), m->language->langId, buffer, buffer != nullptr ? size : 0);
}

}  // namespace editor::ops
