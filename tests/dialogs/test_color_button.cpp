// The connector-line colour button: how it paints, Return on it, the colour
// dialog behind it, and the sixteen custom colours kept in the registry.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "summary_dialog.h"

namespace dialogs_test {
namespace {

using winsys::Script;
using winsys::Target;

const Target kButton = Target::WithId(kColourButton);
// What the colour dialog is offered when the registry holds no usable value.
const std::vector<uint32_t> kWhite(16, 0xFFFFFF);

class ColourButton : public SummaryDialog {
protected:
    // Fresh calls SetUp virtually, so each case that uses it also gets a new document and the
    // stored layout. The note on page 1 gives OK something to summarise.
    void SetUp() override {
        SummaryDialog::SetUp();
        Open(Document(1, {1}));
        // A connector-line layout, so that the button is shown.
        Store("Layout", 0);
    }
};

// One document serves all cases: each run is cancelled, so no summary becomes the active document,
// and only the stored line colour changes between them.
TEST_F(ColourButton, PaintsAFramedButtonFilledWithItsColourAndGreyWhenDisabled) {
    struct Case {
        const char* name;
        uint32_t stored;
        std::function<void(HWND)> poke;
        COLORREF inside;
        bool focusRect;
    };
    // Both pokes act on the live dialog before its first capture, which is why the checks below
    // read First().
    const auto disable = [](HWND dialog) { EnableWindow(GetDlgItem(dialog, kColourButton), FALSE); };
    const auto focus = [](HWND dialog) { SetFocus(GetDlgItem(dialog, kColourButton)); };
    // The two disabled cases differ only in the stored colour and expect the same grey, so the
    // disabled fill does not depend on the colour.
    const Case cases[] = {
        {"enabled", 0x123456, {}, 0x123456, false},
        {"focused", 0x123456, focus, 0x123456, true},
        {"disabled", 0x123456, disable, 0x7D7D7D, false},
        {"disabled white", 0xFFFFFF, disable, 0x7D7D7D, false},
    };
    for (const Case& c : cases) {
        Store("LineColor", static_cast<int32_t>(c.stored));
        Run(Script().Cancel(), c.poke);
        SCOPED_TRACE(c.name);
        const DialogState& s = First();
        EXPECT_TRUE(s.buttonFramed);
        EXPECT_EQ(s.buttonInside, c.inside);
        EXPECT_EQ(s.buttonFocusRect, c.focusRect);
        // Inside the frame's edges.
        const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
        EXPECT_EQ(s.insideRect.left, s.buttonRect.left + edgeX);
        EXPECT_EQ(s.insideRect.top, s.buttonRect.top + edgeY);
        EXPECT_EQ(s.insideRect.right, s.buttonRect.right - edgeX);
        EXPECT_EQ(s.insideRect.bottom, s.buttonRect.bottom - edgeY);
    }
}

// Covers both ways into the colour dialog. `kept` is checked twice: on the button while the dialog
// is still open, and in the preferences after OK.
TEST_F(ColourButton, ClickOrReturnOpensTheColourDialogAndOkTakesTheColour) {
    struct Case {
        const char* name;
        Script script;
        uint32_t kept;
        int dialogs;
    };
    const Case cases[] = {
        {"click", Script().Click(kButton).AnswerColour(0x00FF00), 0x00FF00, 1},
        {"Return", Script().Key(kButton, VK_RETURN).AnswerColour(0x00FF00), 0x00FF00, 1},
        {"cancelled", Script().Click(kButton).CancelColour(), 0x123456, 1},
        {"picked twice", Script().Click(kButton).AnswerColour(0x00FF00).Click(kButton).AnswerColour(0xFF0000), 0xFF0000,
         2},
    };
    for (const Case& c : cases) {
        // Each case on the source document: the summary of the one before would be the active document.
        Fresh();
        Store("LineColor", 0x123456);
        // A copy, because the cases are const and the closing click is appended to the script.
        Script script = c.script;
        // OK by its button: Return on the focused colour button would open the colour dialog again.
        Run(script.Click(Target::WithId(1)));
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backend.offeredCustomColours.size(), static_cast<size_t>(c.dialogs));
        // The last capture comes before the click on OK is delivered, so it shows the colour that
        // the colour dialog left behind.
        EXPECT_EQ(Last().buttonInside, c.kept);
        EXPECT_EQ(Pref("LineColor"), static_cast<int32_t>(c.kept));
    }
}

// The custom colours are saved separately from the dialog's choices: the cases that end in Cancel
// also expect them in the registry, even an edited one.
TEST_F(ColourButton, CustomColoursComeFromTheRegistryAndGoBackAsSixtyFourBytes) {
    std::vector<uint32_t> saved(16);
    // Sixteen different greys, from 0x000000 to 0x0F0F0F, so a colour that lands in the wrong slot
    // is noticed.
    for (uint32_t i = 0; i < 16; ++i) saved[i] = 0x010101 * i;
    std::vector<uint32_t> savedWithBlue = saved;
    // Colours are 0x00BBGGRR, so 0xFF0000 is blue and 0x0000FF below is red. The slots 5 and 3 are
    // the second argument of AnswerColour in the cases.
    savedWithBlue[5] = 0xFF0000;
    std::vector<uint32_t> whiteWithRed = kWhite;
    whiteWithRed[3] = 0x0000FF;

    struct Case {
        const char* name;
        // Without a value nothing is written to the registry, which is the state of a first run.
        std::optional<std::vector<uint8_t>> stored;
        Script script;
        std::vector<uint32_t> offered;
        std::vector<uint32_t> kept;
    };
    const Case cases[] = {
        {"first run", std::nullopt, Script().Click(kButton).AnswerColour(0x0000FF, 3).Cancel(), kWhite, whiteWithRed},
        {"stored", ColourBytes(saved), Script().Click(kButton).CancelColour().Cancel(), saved, saved},
        {"edited then OK", ColourBytes(saved),
         Script().Click(kButton).AnswerColour(0xFF0000, 5).Click(Target::WithId(1)), saved, savedWithBlue},
        // A value of another size is ignored, and replaced when the dialog goes.
        {"60 bytes", std::vector<uint8_t>(60, 0x11), Script().Click(kButton).CancelColour().Cancel(), kWhite, kWhite},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.stored) StoreCustomColours(*c.stored);
        Run(c.script);
        SCOPED_TRACE(c.name);
        // Stops the test when no colour dialog was recorded, since the next line indexes the first
        // entry.
        ASSERT_EQ(backend.offeredCustomColours.size(), 1u);
        EXPECT_EQ(backend.offeredCustomColours[0], c.offered);
        // Compares an optional with a vector, so a missing value fails as well as a wrong one.
        // `kept` has 16 colours, which makes the expected value 64 bytes.
        EXPECT_EQ(StoredCustomColours(), ColourBytes(c.kept));
    }
}

}  // namespace
}  // namespace dialogs_test
