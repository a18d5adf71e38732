// The module's buttons in the editor's ribbon and when they are enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ribbon.h"
#include "module_host.h"

namespace module_test {
namespace {

using editor::ViewDocument;
namespace names = editor::ribbon::names;

// Joins name and state into one text, such as a name followed by " on", so a single vector
// comparison checks the buttons, their order and whether they are enabled.
std::vector<std::string> CommandNames(editor::Application& app) {
    std::vector<std::string> out;
    for (const auto& c : app.RibbonCommands()) out.push_back(c.name + (c.enabled ? " on" : " off"));
    return out;
}

class Ribbon : public ModuleHost {};

TEST_F(Ribbon, NewerLayoutBindsPdfAndCsvButtons) {
    ASSERT_NE(Load(), nullptr);
    // Without an open document both buttons are bound but off; opening one turns them on with no
    // rebuild in between.
    EXPECT_EQ(CommandNames(App()), (std::vector<std::string>{std::string(names::kSummarizePdf) + " off",
                                                             std::string(names::kSummarizeCsv) + " off"}));
    App().AddDocument(ViewDocument::Untitled(u"a.pdf"));
    EXPECT_EQ(CommandNames(App()), (std::vector<std::string>{std::string(names::kSummarizePdf) + " on",
                                                             std::string(names::kSummarizeCsv) + " on"}));
}

TEST_F(Ribbon, EnabledFollowsSecurityStateAndExtractPermission) {
    struct Case {
        int32_t state;
        uint32_t permissions;
        bool enabled;
    };
    // 16 is the extract permission. The second case has all other bits set and stays off, the
    // third has this bit alone and is on.
    const Case cases[] = {
        {annotix_sdk::kSecurityNone, editor::PdfDocument::kAllPermissions, true},
        {annotix_sdk::kSecurityUser, 0xFFFFFFFFu & ~16u, false},
        {annotix_sdk::kSecurityUser, 16u, true},
        {annotix_sdk::kSecurityOwner, 0u, true},  // state 5 wins over the permissions
    };
    ASSERT_NE(Load(), nullptr);
    for (const Case& c : cases) {
        ViewDocument* doc = App().AddDocument(ViewDocument::Untitled(u"x.pdf", c.state, c.permissions));
        for (const auto& command : App().RibbonCommands())
            EXPECT_EQ(command.enabled, c.enabled) << command.name << " state " << c.state;
        // Closed at the end of each round, so the next case is judged with its own document alone.
        App().CloseDocument(doc);
    }
}

TEST_F(Ribbon, OlderLayoutBindsOnlyTheSummaryButton) {
    options.oldRibbon = true;
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(CommandNames(App()), (std::vector<std::string>{std::string(names::kSummarize) + " off"}));

    // Even a ribbon that also has the CSV button leaves it alone.
    auto bar = editor::ribbon::Bar::Build({.newLayout = false});
    // The extra button goes in before the ribbon is handed over, since bar is empty after the
    // move.
    bar->FindCategory(names::kReviewCategory)->FindPanel(names::kCommentPanel)->AddElement(names::kSummarizeCsv);
    App().ReplaceRibbon(std::move(bar));
    App().Modules().front()->RebuildRibbon();
    EXPECT_EQ(CommandNames(App()), (std::vector<std::string>{std::string(names::kSummarize) + " off"}));
}

TEST_F(Ribbon, RibbonWithoutThePanelGetsNoCallbacks) {
    ASSERT_NE(Load(), nullptr);
    App().ReplaceRibbon(editor::ribbon::Bar::Build({.newLayout = true, .commentPanel = false}));
    // A missing panel is no error: the rebuild reports success and binds nothing.
    EXPECT_TRUE(App().Modules().front()->RebuildRibbon());
    EXPECT_TRUE(App().RibbonCommands().empty());
}

TEST_F(Ribbon, BindingAgainKeepsTheSameCallbacks) {
    ASSERT_NE(Load(), nullptr);
    // The pointer stays good for the whole test because the ribbon is rebound but not replaced.
    const editor::ribbon::Element* pdf = App().Ribbon()->FindElement(names::kSummarizePdf);
    ASSERT_NE(pdf, nullptr);
    const auto execute = pdf->Execute();
    const auto enabled = pdf->Enabled();
    // Load has already bound the buttons once, so these are the second and third time. The
    // callbacks must be the same ones, and the list must still have two commands, not four or six.
    EXPECT_TRUE(App().Modules().front()->RebuildRibbon());
    EXPECT_TRUE(App().Modules().front()->RebuildRibbon());
    EXPECT_EQ(pdf->Execute(), execute);
    EXPECT_EQ(pdf->Enabled(), enabled);
    EXPECT_EQ(pdf->Data(), static_cast<const void*>(pdf));
    EXPECT_EQ(App().RibbonCommands().size(), 2u);
}

TEST_F(Ribbon, ClickingACommandTellsTheDocument) {
    ASSERT_NE(Load(), nullptr);
    ViewDocument* doc = App().AddDocument(ViewDocument::Untitled(u"a.pdf"));
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizeCsv));
    // One notification for each click, whichever of the two buttons it was.
    EXPECT_EQ(doc->CommandNotifications(), 2);
}

}  // namespace
}  // namespace module_test
