#include "app/messages.h"

#include <algorithm>
#include <cstdio>

#include "app/window_handles.h"
#include "text/unicode.h"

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

// A message is one line however many the text has.
std::string OneLine(const std::u16string& text) {
    std::string line = Utf16ToUtf8(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

}  // namespace

int32_t ShowMessage(ShownMessage message) {
    std::string line = "annotix: ";
    if (!message.caption.empty()) line += OneLine(message.caption) + ": ";
    line += OneLine(message.text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    Messages().push_back(std::move(message));
    return kMessageAnswerOk;
}

const std::vector<ShownMessage>& ShownMessages() { return Messages(); }
void ClearShownMessages() { Messages().clear(); }

const std::vector<HostWindow>& RegisteredWindows() {
    // Destroyed windows drop out.
    std::erase_if(Windows(), [](HostWindow w) { return !winsys::IsWindow(FromHandle(w)); });
    return Windows();
}

bool RegisterModuleWindow(HostWindow window) {
    if (!winsys::IsWindow(FromHandle(window))) return false;
    auto& list = Windows();
    if (std::find(list.begin(), list.end(), window) == list.end()) list.push_back(window);
    return true;
}

void ClearRegisteredWindows() { Windows().clear(); }

}  // namespace editor
