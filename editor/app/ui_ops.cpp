// Table 30: message boxes and module windows.
#include "app/messages.h"
#include "hft/families.h"
#include "hft/serve.h"

namespace editor::ops {

int32_t UiMessageBox(const char16_t* text, uint32_t flags, const char16_t* caption, const char16_t* /*reserved*/,
                     HostWindow owner) {
    try {
        ShownMessage m;
        m.text = text != nullptr ? text : u"";
        m.caption = caption != nullptr ? caption : u"";
        m.flags = flags;
        m.owner = owner;
        return ShowMessage(std::move(m));
    } catch (...) {
        return kMessageAnswerOk;
    }
}

int32_t UiMessageBoxEx(const char16_t* text, uint32_t flags, int32_t kind, const char16_t* caption,
                       int32_t defaultButton, HostWindow owner) {
    try {
        ShownMessage m;
        m.text = text != nullptr ? text : u"";
        m.caption = caption != nullptr ? caption : u"";
        m.flags = flags;
        m.kind = kind;
        m.defaultButton = defaultButton;
        m.owner = owner;
        return ShowMessage(std::move(m));
    } catch (...) {
        return kMessageAnswerOk;
    }
}

void UiRegisterWindow(HostWindow window) {
    try {
        RegisterModuleWindow(window);
    } catch (...) {
    }
}

}  // namespace editor::ops

namespace editor {

void RegisterUiOps(Registry& registry) {
    ANNOTIX_SERVE(registry, UiMessageBox);
    ANNOTIX_SERVE(registry, UiRegisterWindow);
    ANNOTIX_SERVE(registry, UiMessageBoxEx);
}

}  // namespace editor
