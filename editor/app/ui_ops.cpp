// Table 30: message boxes and module windows; 149/424: module combo boxes.
#include "app/messages.h"
#include "hft/host_ops.h"
#include "winsys/winsys.h"

namespace editor::ops {
namespace {

// UiMessageBoxEx's kind 3: an information box whatever icon the flags ask for.
constexpr int32_t kInformationKind = 3;

}  // namespace

// Null text or caption is shown as empty. The flags are used twice, kept in the message as a
// record and passed on as the box type; kind and defaultButton keep their defaults.
int32_t UiMessageBox(const char16_t* text, uint32_t flags, const char16_t* caption, const char16_t* /*reserved*/,
                     HostWindow owner) {
    ShownMessage m;
    m.text = text != nullptr ? text : u"";
    m.caption = caption != nullptr ? caption : u"";
    m.flags = flags;
    m.owner = owner;
    return ShowMessage(std::move(m), flags);
}

int32_t UiMessageBoxEx(const char16_t* text, uint32_t flags, int32_t kind, const char16_t* caption,
                       int32_t defaultButton, HostWindow owner) {
    ShownMessage m;
    m.text = text != nullptr ? text : u"";
    m.caption = caption != nullptr ? caption : u"";
    m.flags = flags;
    m.kind = kind;
    m.defaultButton = defaultButton;
    m.owner = owner;
    // For the information kind just the button bits of the flags survive; the icon and all other
    // bits are replaced by the information icon. The message still records the flags as given, and
    // defaultButton is recorded there without entering the type.
    const uint32_t type =
        kind == kInformationKind ? (flags & winsys::box::kButtonsMask) | winsys::box::kIconInformation : flags;
    return ShowMessage(std::move(m), type);
}

void UiRegisterWindow(HostWindow window) { RegisterModuleWindow(window); }

void UiRegisterComboBox(void* comboBox) { RegisterModuleComboBox(comboBox); }

}  // namespace editor::ops
