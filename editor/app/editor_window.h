// The editor's window for the active document, for a person at a desktop:
// the document's name and pages, and the ribbon's review category with the
// buttons the loaded modules bound, enabled as they say. A click on an
// enabled button runs its command, with whatever dialog the module shows.
#pragma once

#include <functional>
#include <string>

#include "winsys/winsys.h"

namespace editor {

class Application;
class ViewDocument;

class EditorWindow {
public:
    // A document a command made (the summary): what the window does with
    // it, and the line its status bar then shows.
    using ShowDocument = std::function<std::u16string(ViewDocument& made)>;

    EditorWindow(Application& app, ViewDocument& document, ShowDocument show);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Shows the window and runs its messages until the person closes it.
    void Run();

    winsys::Window* Handle() const { return window_; }
    // The ribbon button's place in the window, by element name; empty when
    // it is not shown. For tests that click it.
    winsys::Rect ButtonRect(const std::string& element) const;
    // What the status bar says.
    const std::u16string& Status() const { return status_; }

private:
    struct Button {
        std::string element;
        std::u16string label;
        bool enabled = false;
        winsys::Rect rect;
    };
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Refresh();
    void Paint(winsys::Painter& painter);
    void Press(size_t index);
    int ButtonAt(winsys::Point p) const;

    Application& app_;
    ViewDocument& document_;
    ShowDocument show_;
    winsys::Window* window_ = nullptr;
    std::vector<Button> buttons_;
    int focus_ = 0;
    int pressed_ = -1;
    bool running_ = false;
    std::u16string status_;
    int32_t pages_ = 0;
    double scale_ = 1;
};

}  // namespace editor
