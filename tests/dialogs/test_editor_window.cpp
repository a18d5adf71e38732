// The editor's window driven by the scripted user: its buttons run the
// module's commands on the window's document, and its status bar tells what
// came of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/editor_window.h"
#include "app/ribbon.h"
#include "summary_dialog.h"

namespace dialogs_test {
namespace {

namespace fs = std::filesystem;
using winsys::Script;

using EditorWindowCommands = SummaryDialog;

// Return in the window presses its first button (PDF Summary); each summary
// dialog then takes the next script.
std::u16string PressSummary(editor::Application& app, editor::ViewDocument& document, int times,
                            std::vector<std::u16string>* summarised) {
    editor::EditorWindow window(app, document, [&](editor::ViewDocument& made) {
        summarised->push_back(made.FilePath());
        return u"shown";
    });
    Script presses;
    for (int i = 0; i < times; ++i) presses.Ok();
    winsys::HeadlessBackend::Instance().QueueScript(presses);
    for (int i = 0; i < times; ++i) winsys::HeadlessBackend::Instance().QueueScript(Script().Ok());
    window.Run();
    return window.Status();
}

TEST_F(EditorWindowCommands, ChoicesThatCannotBeRememberedAreSaid) {
    editor::ViewDocument* document = Open(Document(2, {1}));
    ASSERT_NE(document, nullptr);
    // Not a file the editor may replace: the choices stay for this run only.
    fs::create_directories(options.configDir / "preferences.ini");
    std::vector<std::u16string> summarised;
    const std::u16string status = PressSummary(App(), *document, 1, &summarised);
    EXPECT_EQ(summarised.size(), 1u);
    EXPECT_NE(status.find(u"shown; the choices made could not be remembered: "), std::u16string::npos) << Utf8(status);
}

}  // namespace
}  // namespace dialogs_test
