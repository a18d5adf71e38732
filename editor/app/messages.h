// Message boxes without a person in front of them: each one is recorded
// (tests read and clear the list) and shown as one line on standard error,
// "annotix: <caption>: <text>", and answered with OK.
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

// Records, prints and answers.
int32_t ShowMessage(ShownMessage message);
const std::vector<ShownMessage>& ShownMessages();
void ClearShownMessages();

// Windows modules registered with UiRegisterWindow, live ones only, once each.
const std::vector<HostWindow>& RegisteredWindows();
bool RegisterModuleWindow(HostWindow window);
void ClearRegisteredWindows();

}  // namespace editor
