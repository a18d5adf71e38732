/*
 * Keeps process-wide lists of the messages shown and of the windows and combo boxes modules
 * registered. Each list is a static inside an accessor, built on first use. The public getters
 * return references to the lists themselves, so a later add or clear shows through them and may
 * invalidate iterators. Nothing here locks, so calls must not overlap between threads.
 */
#include "app/messages.h"

#include <algorithm>

#include "app/app_handles.h"
#include "winsys/winsys.h"

namespace editor {
namespace {

std::vector<ShownMessage>& Messages() {
    static std::vector<ShownMessage> list;
    return list;
}

std::vector<HostWindow>& Windows() {
    static std::vector<HostWindow> list;
    return list;
}

std::vector<const void*>& ComboBoxes() {
    static std::vector<const void*> list;
    return list;
}

}  // namespace

int32_t ShowMessage(ShownMessage message, uint32_t type) {
    winsys::MessageBoxRequest request;
    // An owner that is no longer a window is replaced by none, so the box still opens.
    request.owner = winsys::IsWindow(FromHandle(message.owner)) ? FromHandle(message.owner) : nullptr;
    request.text = message.text;
    request.caption = message.caption;
    request.type = type;
    // Recorded before the box opens, so the list already holds the message while it is up.
    Messages().push_back(std::move(message));
    return winsys::MessageBox(request);
}

const std::vector<ShownMessage>& ShownMessages() { return Messages(); }
void ClearShownMessages() { Messages().clear(); }

const std::vector<HostWindow>& RegisteredWindows() {
    // Destroyed windows drop out.
    std::erase_if(Windows(), [](HostWindow w) { return !winsys::IsWindow(FromHandle(w)); });
    return Windows();
}

// Registering the same window twice succeeds but keeps one entry; only a handle that is no window
// gives false.
bool RegisterModuleWindow(HostWindow window) {
    if (!winsys::IsWindow(FromHandle(window))) return false;
    auto& list = Windows();
    if (std::find(list.begin(), list.end(), window) == list.end()) list.push_back(window);
    return true;
}

void ClearRegisteredWindows() { Windows().clear(); }

const std::vector<const void*>& RegisteredComboBoxes() { return ComboBoxes(); }
// Unlike windows, combo boxes are neither checked for duplicates nor dropped later: each non-null
// pointer stays until the list is cleared.
void RegisterModuleComboBox(const void* comboBox) {
    if (comboBox != nullptr) ComboBoxes().push_back(comboBox);
}
void ClearRegisteredComboBoxes() { ComboBoxes().clear(); }

}  // namespace editor
