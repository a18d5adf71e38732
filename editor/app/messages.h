// Message boxes of modules: each one is recorded (tests read and clear the
// list) and shown through the window system, whose back end answers it; the
// headless one prints it as one line on standard error ("annotix: " first
// on the command line) and answers as its script says, else with the first
// button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annotix/host_types.h"

namespace editor {

struct ShownMessage {
    std::u16string text;
    std::u16string caption;
    uint32_t flags = 0;
    int32_t kind = 0;           // UiMessageBoxEx's; 0 for UiMessageBox
    int32_t defaultButton = 0;  // UiMessageBoxEx's
    HostWindow owner = nullptr;
};

inline constexpr int32_t kMessageAnswerOk = 1;

// Records, shows and returns the answer (winsys::box::kAnswer*). `type`
// is what the window system is asked to show: buttons and icon.
int32_t ShowMessage(ShownMessage message, uint32_t type);
const std::vector<ShownMessage>& ShownMessages();
void ClearShownMessages();

// Windows modules registered with UiRegisterWindow, live ones only, once each.
const std::vector<HostWindow>& RegisteredWindows();
bool RegisterModuleWindow(HostWindow window);
void ClearRegisteredWindows();

// Combo box objects of modules registered with UiRegisterComboBox, in
// order. They are the modules' own objects: the editor only keeps their
// addresses and never looks inside.
const std::vector<const void*>& RegisteredComboBoxes();
void RegisterModuleComboBox(const void* comboBox);
void ClearRegisteredComboBoxes();

}  // namespace editor
