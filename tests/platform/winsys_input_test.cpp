// Messages, focus, modal loops and the scripted user of the headless back end,
// on small controls written here the way a toolkit writes its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsys/winsys.h"

namespace {

using winsys::HeadlessBackend;
using winsys::Script;
using winsys::Target;
using winsys::Window;
namespace msg = winsys::msg;

// Everything a window was sent, as "name:message" lines, in order.
std::vector<std::string> g_log;

// Copies each UTF-16 unit into one char, which is right only for ASCII names such as those used
// here.
std::string Name(Window* w) {
    std::u16string n = winsys::GetName(w);
    return std::string(n.begin(), n.end());
}

// Wraps a window procedure so that the messages listed are written to g_log before the inner one
// runs. A message is therefore logged even when the inner procedure refuses it, as with a create
// that returns -1.
winsys::WindowProc Logging(winsys::WindowProc inner = {}) {
    return [inner](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        switch (m) {
            case msg::kCreate: g_log.push_back(Name(w) + ":create"); break;
            case msg::kDestroy: g_log.push_back(Name(w) + ":destroy"); break;
            case msg::kSetFocus: g_log.push_back(Name(w) + ":setfocus"); break;
            case msg::kKillFocus: g_log.push_back(Name(w) + ":killfocus"); break;
            case msg::kEnable: g_log.push_back(Name(w) + (wp ? ":enabled" : ":disabled")); break;
            default: break;
        }
        // An empty procedure tests false, so a control made without one gets the default handling.
        if (inner) return inner(w, m, wp, lp);
        return winsys::DefWindowProc(w, m, wp, lp);
    };
}

// Creates a control whose procedure is wrapped in Logging, so whatever is made here shows up in
// g_log. With a parent it becomes a child window; without one it stays top level. The result is
// null if the procedure refuses creation.
Window* Make(Window* parent, const char16_t* name, uint32_t id = 0, winsys::WindowProc proc = {},
             winsys::Rect rect = {0, 0, 80, 20}, uint32_t style = winsys::kStyleVisible | winsys::kStyleTabStop) {
    winsys::WindowSpec spec;
    spec.parent = parent;
    spec.name = name;
    spec.id = id;
    spec.rect = rect;
    spec.style = style | (parent && parent != nullptr ? winsys::kStyleChild : 0);
    spec.proc = Logging(std::move(proc));
    return winsys::CreateWindow(spec);
}

// Goes round Logging on purpose of its callers' expected logs: the dialog's own messages do not
// appear in g_log. Its title matters, because failure texts quote it as in "Test Dialog".
Window* MakeDialog(Window* owner = nullptr) {
    winsys::WindowSpec spec;
    spec.parent = owner;
    spec.name = u"dialog";
    spec.text = u"Test Dialog";
    spec.rect = {0, 0, 300, 200};
    return winsys::CreateWindow(spec);
}

// The back end is a single instance shared by the tests, so scripts, shown dialogs and the log are
// emptied before each one. A script left over from one test would otherwise be played in the next
// dialog.
class WinsysInput : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        HeadlessBackend::Instance().ClearScripts();
        HeadlessBackend::Instance().ClearShown();
        HeadlessBackend::Instance().SetPrinting(false);
    }
    // Restores printing and the empty prefix, since both settings would otherwise carry over into
    // later tests.
    void TearDown() override {
        HeadlessBackend::Instance().SetPrinting(true);
        HeadlessBackend::Instance().SetMessagePrefix(u"");
    }
};

TEST_F(WinsysInput, CreationDestructionTextAndFocusSendTheirMessages) {
    Window* top = Make(nullptr, u"top", 0, {}, {0, 0, 100, 100}, winsys::kStyleVisible);
    Window* a = Make(top, u"a", 1);
    Window* b = Make(top, u"b", 2);
    // Answering kCreate with -1 refuses the window. The caller gets null and the parent keeps no
    // child, yet the window is still sent kDestroy, as the log at the end shows.
    Window* refuses = Make(top, u"refuses", 3, [](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        return m == msg::kCreate ? -1 : winsys::DefWindowProc(w, m, wp, lp);
    });
    EXPECT_EQ(refuses, nullptr);
    EXPECT_EQ(winsys::FindChild(top, u"refuses"), nullptr);

    EXPECT_TRUE(winsys::SetWindowText(a, u"hello"));
    EXPECT_EQ(winsys::GetTitle(a), u"hello");
    // The unsigned literal picks the lookup by id; the next line uses the one by name.
    EXPECT_EQ(winsys::FindChild(top, 2u), b);
    EXPECT_EQ(winsys::FindChild(top, u"a"), a);
    EXPECT_EQ(winsys::GetTopLevel(b), top);

    winsys::SetFocus(a);
    winsys::SetFocus(b);
    EXPECT_EQ(winsys::GetFocus(), b);
    // Disabling the focused control takes the focus away; a disabled one does not take it.
    winsys::EnableWindow(b, false);
    EXPECT_EQ(winsys::GetFocus(), nullptr);
    winsys::SetFocus(b);
    EXPECT_EQ(winsys::GetFocus(), nullptr);
    // A disabled parent disables its children for input.
    winsys::EnableWindow(b, true);
    winsys::EnableWindow(top, false);
    EXPECT_FALSE(winsys::IsWindowEnabled(a));
    winsys::EnableWindow(top, true);

    winsys::DestroyWindow(top);
    // The order is part of the contract. Disabling b reports the new state before the focus goes,
    // focusing the disabled b adds no line, and disabling top sends nothing to its children. On
    // destruction the parent hears first, then the children in creation order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"top:create", "a:create", "b:create", "refuses:create",
                                               "refuses:destroy", "a:setfocus", "a:killfocus", "b:setfocus",
                                               "b:disabled", "b:killfocus", "b:enabled", "top:disabled", "top:enabled",
                                               "top:destroy", "a:destroy", "b:destroy"}));
}

TEST_F(WinsysInput, TabStopsSkipDisabledAndHiddenControlsAndWrap) {
    Window* top = MakeDialog();
    Window* a = Make(top, u"a");
    // Has the tab stop style but not the visible one, while the label further down has the
    // reverse. Each lacks one of the two things a stop needs.
    Window* hidden = Make(top, u"hidden", 0, {}, {}, winsys::kStyleTabStop);
    Window* b = Make(top, u"b");
    Window* off = Make(top, u"off");
    Make(top, u"label", 0, {}, {}, winsys::kStyleVisible);
    winsys::EnableWindow(off, false);
    winsys::ShowWindow(top, true);
    // In creation order the controls are a, hidden, b, off, label, so only a and b qualify.
    // Forward from b passes off and label and wraps to a; backward from a wraps to b; a null start
    // gives the first stop.
    EXPECT_EQ(winsys::NextTabStop(top, a, false), b);
    EXPECT_EQ(winsys::NextTabStop(top, b, false), a);
    EXPECT_EQ(winsys::NextTabStop(top, a, true), b);
    EXPECT_EQ(winsys::NextTabStop(top, nullptr, false), a);
    (void)hidden;
    winsys::DestroyWindow(top);
}

// A push button: a press and a release inside it ends the dialog with its id.
winsys::WindowProc Button(Window* dialog) {
    // Holds the dialog pointer, so the dialog must be created before its buttons. The press only
    // moves the focus; it is the release that is logged and tested.
    return [dialog](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (m == msg::kLButtonDown) winsys::SetFocus(w);
        if (m == msg::kLButtonUp) {
            const winsys::Point p = winsys::PointFrom(lp);
            // The point is relative to the button, so it is compared with the width and height and
            // not with the button's place in the dialog. A release outside is logged but leaves
            // the loop running.
            const winsys::Rect r = winsys::GetRect(w);
            g_log.push_back("click " + std::to_string(p.x) + "," + std::to_string(p.y));
            if (p.x >= 0 && p.y >= 0 && p.x < r.Width() && p.y < r.Height())
                winsys::EndModalLoop(dialog, winsys::GetId(w));
        }
        return winsys::DefWindowProc(w, m, wp, lp);
    };
}

TEST_F(WinsysInput, AScriptedClickEndsTheLoopWithTheOwnerDisabledMeanwhile) {
    Window* owner = Make(nullptr, u"owner", 0, {}, {}, winsys::kStyleVisible);
    Window* dialog = MakeDialog(owner);
    Make(dialog, u"ok", 7, Button(dialog), {10, 10, 60, 24});  // 50 by 14

    // Starts as true so that the test also fails if the callback is never run.
    bool ownerEnabledInside = true;
    HeadlessBackend::Instance().QueueScript(Script().Click(Target::Named(u"ok")));
    // Drops the creation messages, so the expected log covers just the modal loop.
    g_log.clear();
    const intptr_t result = winsys::RunModalLoop(dialog, [&](const winsys::Message&) {
        ownerEnabledInside = winsys::IsWindowEnabled(owner);
        return false;
    });
    // The loop's result is the id that Button passed to EndModalLoop.
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(winsys::IsWindowEnabled(owner));
    EXPECT_EQ(HeadlessBackend::Instance().LastFailure(), u"");
    // The click lands in the middle of the button: 60 - 10 = 50 wide gives x 25, and 24 - 10 = 14
    // high gives y 7. The owner is disabled before any input arrives and enabled again only after
    // the button has lost the focus.
    EXPECT_EQ(g_log, (std::vector<std::string>{"owner:disabled", "ok:setfocus", "click 25,7", "ok:killfocus",
                                               "owner:enabled"}));
    winsys::DestroyWindow(owner);
}

TEST_F(WinsysInput, PreTranslateSeesInputFirstAndCanSwallowIt) {
    Window* dialog = MakeDialog();
    Make(dialog, u"ok", 1, Button(dialog));
    // Two actions are queued because the first is made to fail in its effect: the click's release
    // is swallowed, so the loop has to go on to Ok, which arrives as a press of Return.
    HeadlessBackend::Instance().QueueScript(Script().Click(Target::Named(u"ok")).Ok());
    std::vector<uint32_t> seen;
    const intptr_t result = winsys::RunModalLoop(dialog, [&](const winsys::Message& m) {
        seen.push_back(m.message);
        if (m.message == msg::kLButtonUp) return true;  // swallowed: the button never hears it
        if (m.message == msg::kKeyDown && m.wParam == winsys::key::kReturn) winsys::EndModalLoop(dialog, 42);
        return false;
    });
    // Had the release reached the button, the result would be its id, 1. Getting 42 shows that the
    // callback both swallowed it and ended the loop itself.
    EXPECT_EQ(result, 42);
    EXPECT_EQ(seen, (std::vector<uint32_t>{msg::kLButtonDown, msg::kLButtonUp, msg::kKeyDown}));
    winsys::DestroyWindow(dialog);
}

TEST_F(WinsysInput, UsedUpScriptsCloseTheDialogAndStubbornDialogsAreAbandoned) {
    struct Case {
        bool endsOnClose;
        intptr_t expected;
    };
    // No script is queued, so the loop has nothing to play and sends kClose. The first dialog ends
    // itself with 2; the second leaves the message to the default handling, which does not end the
    // loop, and is given up on.
    for (const Case c : {Case{true, 2}, Case{false, winsys::kModalAbandoned}}) {
        winsys::WindowSpec spec;
        spec.name = u"closing";
        Window* dialog = nullptr;
        // Takes dialog by reference because the procedure is needed before CreateWindow returns
        // the pointer. Messages sent during creation still see null, which does no harm since the
        // pointer is used on kClose alone.
        spec.proc = [&dialog, c](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == msg::kClose && c.endsOnClose) winsys::EndModalLoop(dialog, 2);
            return winsys::DefWindowProc(w, m, wp, lp);
        };
        dialog = winsys::CreateWindow(spec);
        EXPECT_EQ(winsys::RunModalLoop(dialog, {}), c.expected);
        winsys::DestroyWindow(dialog);
    }
}

TEST_F(WinsysInput, ActionsThatCannotBePlayedStopTheScriptWithAReason) {
    struct Case {
        Script script;
        std::u16string failure;
    };
    // Each script meets the same dialog: "ok" is usable, "off" has id 9 and is disabled, "hidden"
    // is not visible. The last two pick actions that a plain button does not answer, so they fail
    // on the control's abilities and not on its state.
    const Case cases[] = {
        {Script().Click(Target::Named(u"missing")), u"in \"Test Dialog\": there is no control \"missing\""},
        {Script().Click(Target::WithId(9)), u"in \"Test Dialog\": the control #9 is disabled"},
        {Script().Click(Target::Named(u"hidden")), u"in \"Test Dialog\": the control \"hidden\" is hidden"},
        {Script().AnswerFile(u"/tmp/x"), u""},  // no failure: the file dialog just never came
        {Script().Select(Target::Named(u"ok"), u"x"), u"in \"Test Dialog\": the control \"ok\" has no item \"x\""},
        {Script().SetCheck(Target::Named(u"ok"), true), u"in \"Test Dialog\": the control \"ok\" cannot be checked"},
    };
    for (const Case& c : cases) {
        Window* dialog = MakeDialog();
        Make(dialog, u"ok", 1, Button(dialog));
        Window* off = Make(dialog, u"off", 9, Button(dialog));
        winsys::EnableWindow(off, false);
        // Style 0 leaves out the visible flag, which is what makes this control hidden.
        Make(dialog, u"hidden", 3, Button(dialog), {}, 0);
        HeadlessBackend::Instance().QueueScript(c.script);
        // The dialog has no procedure that ends the loop, so every case is abandoned, whether the
        // script failed or merely ran out.
        EXPECT_EQ(winsys::RunModalLoop(dialog, {}), winsys::kModalAbandoned);
        // The fourth case expects an empty text right after three failures, so the reason must not
        // carry over from one run to the next.
        EXPECT_EQ(HeadlessBackend::Instance().LastFailure(), c.failure);
        winsys::DestroyWindow(dialog);
    }
}

// A drop-down list of three items, 16 pixels each, shown below its 20-pixel box.
struct DropList {
    bool open = false;
    // -1 means that nothing has been picked yet.
    int selected = -1;
    std::vector<std::u16string> items{u"Small", u"Medium", u"Large"};
    // The procedure keeps a pointer to this object, so the list must outlive its window. The tests
    // destroy the dialog before the list goes out of scope.
    winsys::WindowProc Proc() {
        return [this](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            switch (m) {
                // Here lp points to the wanted text. The comparison is exact, so "small" does not
                // find "Small"; the answer is the index, or -1.
                case msg::kFindItem:
                    for (size_t i = 0; i < items.size(); ++i)
                        if (items[i] == reinterpret_cast<const char16_t*>(lp)) return static_cast<intptr_t>(i);
                    return -1;
                case msg::kGetItemText:
                    // Past the last item the answer is 0 and nothing is written through lp.
                    if (wp >= items.size()) return 0;
                    *reinterpret_cast<std::u16string*>(lp) = items[wp];
                    return 1;
                case msg::kIsListOpen: return open ? 1 : 0;
                // The arrow part is the right 20 pixels of the 80-pixel box. It must agree with
                // the x test in the release handler, or a click aimed here would not open the
                // list.
                case msg::kGetOpenRect: *reinterpret_cast<winsys::Rect*>(lp) = {60, 0, 80, 20}; return 1;
                case msg::kGetItemRect:
                    // Items have a place only while the list is open. Item 2 then spans y 20 + 32
                    // = 52 to 36 + 32 = 68.
                    if (!open || wp >= items.size()) return 0;
                    *reinterpret_cast<winsys::Rect*>(lp) = {0, 20 + 16 * static_cast<int>(wp), 80,
                                                            36 + 16 * static_cast<int>(wp)};
                    return 1;
                case msg::kLButtonUp: {
                    const winsys::Point p = winsys::PointFrom(lp);
                    // A closed list opens only from x 60 on, so a click in the middle of the box,
                    // at x 40, changes nothing.
                    if (!open) {
                        open = p.x >= 60;
                    } else {
                        // Undoes the item rectangle: the middle of item 2 is y 60, and (60 - 20) /
                        // 16 gives 2. A release on the box itself, above y 20, closes the list and
                        // keeps the selection.
                        if (p.y >= 20) selected = (p.y - 20) / 16;
                        open = false;
                    }
                    return 0;
                }
                default: return winsys::DefWindowProc(w, m, wp, lp);
            }
        };
    }
};

// An edit that knows Ctrl+A, Backspace and typing.
struct Edit {
    // Starts with some text, so a test can tell replacing from appending.
    std::u16string text = u"old";
    // Stands for "everything is selected". Ctrl+A sets it, and the next Backspace or character
    // uses it up.
    bool all = false;
    winsys::WindowProc Proc() {
        return [this](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == msg::kLButtonDown) winsys::SetFocus(w);
            // Control is not part of the key message; it is read from the key state, so it has to
            // be held down while the A arrives.
            if (m == msg::kKeyDown && wp == 'A' && winsys::IsKeyDown(winsys::key::kControl)) all = true;
            if (m == msg::kKeyDown && wp == winsys::key::kBack) {
                // Removes the whole text when all of it is selected, otherwise the last character.
                // The empty check is needed because pop_back on an empty string is undefined.
                if (all) text.clear();
                else if (!text.empty()) text.pop_back();
                all = false;
            }
            if (m == msg::kChar) {
                // Only the first character after Ctrl+A replaces the text, since the flag is
                // cleared straight after: "old" becomes "1", then "12".
                if (all) text.clear();
                all = false;
                text += static_cast<char16_t>(wp);
            }
            return winsys::DefWindowProc(w, m, wp, lp);
        };
    }
};

TEST_F(WinsysInput, SelectOpensTheListAndTypeReplacesTheText) {
    Window* dialog = MakeDialog();
    DropList list;
    Edit edit, cleared;
    Make(dialog, u"list", 1, list.Proc());
    Make(dialog, u"edit", 2, edit.Proc(), {0, 40, 80, 60});
    Make(dialog, u"cleared", 3, cleared.Proc(), {0, 70, 80, 90});
    // This button and the list share the same default rectangle, so the script's clicks must go to
    // the control it names and not to whichever one lies at that point.
    Make(dialog, u"ok", 4, Button(dialog));
    HeadlessBackend::Instance().QueueScript(Script()
                                                .Select(Target::Named(u"list"), u"Large")
                                                .Type(Target::Named(u"edit"), u"12")
                                                .Type(Target::Named(u"cleared"), u"")
                                                .Click(Target::Named(u"ok")));
    // 4 is the id of "ok", the last action, so the three actions before it were played without a
    // failure.
    EXPECT_EQ(winsys::RunModalLoop(dialog, {}), 4);
    EXPECT_EQ(list.selected, 2);
    EXPECT_FALSE(list.open);
    EXPECT_EQ(edit.text, u"12");
    // Typing an empty string sends no character to replace the old text. In Edit only Backspace
    // can leave the text empty, so the script has to press it.
    EXPECT_EQ(cleared.text, u"");
    // The Control key used for selecting everything must not stay down after the script.
    EXPECT_FALSE(winsys::IsKeyDown(winsys::key::kControl));
    winsys::DestroyWindow(dialog);
}

// An item the control does not have stops the script at that action, and
// the back end keeps which action it was and what the control showed.
TEST_F(WinsysInput, AMissingItemIsToldWithItsActionAndTheItemsShown) {
    struct Case {
        winsys::Item item;
        int selected;  // -1: the item is not there
        std::u16string failure;
    };
    // At counts from 0, so 1 is "Medium" and 3 is just past the end. Named is loose about case,
    // spaces and punctuation, so " l-A_rGe" finds "Large"; Text has to match exactly, so "small"
    // fails against "Small".
    const Case cases[] = {
        {winsys::Item::At(1), 1, u""},
        {winsys::Item::Named(u" l-A_rGe"), 2, u""},
        {winsys::Item::At(3), -1, u"the control \"list\" has no item number 3"},
        {winsys::Item::Named(u"huge"), -1, u"the control \"list\" has no item named \"huge\""},
        {winsys::Item::Text(u"small"), -1, u"the control \"list\" has no item \"small\""},
    };
    for (const Case& c : cases) {
        Window* dialog = MakeDialog();
        DropList list;
        Make(dialog, u"list", 1, list.Proc());
        Make(dialog, u"ok", 4, Button(dialog));
        // The two clicks hit the middle of the box, which does not open the list. They are there
        // to move the Select to position 2, so that the reported action number means something.
        HeadlessBackend::Instance().QueueScript(Script()
                                                    .Click(Target::Named(u"list"))
                                                    .Click(Target::Named(u"list"))
                                                    .Select(Target::Named(u"list"), c.item)
                                                    .Click(Target::Named(u"ok")));
        const intptr_t result = winsys::RunModalLoop(dialog, {});
        const HeadlessBackend& backend = HeadlessBackend::Instance();
        if (c.selected >= 0) {
            EXPECT_EQ(result, 4);
            EXPECT_EQ(list.selected, c.selected);
            EXPECT_EQ(backend.LastFailedAction(), std::nullopt);
            EXPECT_TRUE(backend.LastFailureItems().empty());
        } else {
            EXPECT_EQ(result, winsys::kModalAbandoned);
            EXPECT_EQ(backend.LastFailure(), u"in \"Test Dialog\": " + c.failure);
            // Actions are counted from 0: two clicks, then the Select at 2. The final click on
            // "ok" is not played, which is why the loop is abandoned.
            EXPECT_EQ(backend.LastFailedAction(), std::optional<size_t>(2));
            // The items are kept by the back end, so they can still be read after the loop has
            // ended.
            EXPECT_EQ(backend.LastFailureItems(), list.items);
        }
        winsys::DestroyWindow(dialog);
    }
}

TEST_F(WinsysInput, KeysArriveAtTheirControlWithTheModifierHeld) {
    Window* dialog = MakeDialog();
    std::vector<std::string> keys;
    auto record = [&](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        // Shift is looked up while Tab is being handled, because it is held only around that key.
        // Other keys are not recorded, so a message for Shift itself would not disturb the list.
        if (m == msg::kKeyDown && wp == winsys::key::kTab)
            keys.push_back(winsys::IsKeyDown(winsys::key::kShift) ? "shift+tab" : "tab");
        // Gives the script a way to end the loop, so the result 2 also proves that the third key
        // arrived.
        if (m == msg::kKeyDown && wp == winsys::key::kEscape) winsys::EndModalLoop(dialog, 2);
        return winsys::DefWindowProc(w, m, wp, lp);
    };
    Window* field = Make(dialog, u"field", 1, record);
    HeadlessBackend::Instance().QueueScript(
        Script()
            .Key(Target::Named(u"field"), winsys::key::kTab)
            .KeyWith(Target::Named(u"field"), winsys::key::kShift, winsys::key::kTab)
            .Key(Target::Named(u"field"), winsys::key::kEscape));
    EXPECT_EQ(winsys::RunModalLoop(dialog, {}), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"tab", "shift+tab"}));
    EXPECT_FALSE(winsys::IsKeyDown(winsys::key::kShift));
    (void)field;
    winsys::DestroyWindow(dialog);
}

TEST_F(WinsysInput, SystemDialogsTakeTheScriptsAnswersOrTheirDefaults) {
    Window* dialog = MakeDialog();
    std::vector<std::string> answers;
    // Opens the system dialogs from inside a message handler, so they run nested in the modal loop
    // and draw on the script that is being played there.
    auto ask = [&](Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (m != msg::kLButtonUp) return winsys::DefWindowProc(w, m, wp, lp);
        answers.push_back(
            std::to_string(winsys::MessageBox({dialog, u"Replace it?", u"Caption", winsys::box::kYesNo})));
        answers.push_back(std::to_string(winsys::MessageBox({dialog, u"Really?", u"", winsys::box::kOkCancel})));
        // Three file dialogs meet two file answers: the first gets the scripted path, the second
        // accepts the proposed one, and the third finds nothing left.
        std::optional<std::u16string> file = winsys::FileDialog({dialog, true, u"", u"/tmp/a.csv", u""});
        answers.push_back(file ? std::string(file->begin(), file->end()) : "cancelled");
        file = winsys::FileDialog({dialog, true, u"", u"/tmp/b.csv", u""});
        answers.push_back(file ? std::string(file->begin(), file->end()) : "cancelled");
        file = winsys::FileDialog({dialog, true, u"", u"/tmp/proposed.csv", u""});
        answers.push_back(file ? std::string(file->begin(), file->end()) : "cancelled");
        // The custom colours start at zero, so a value in slot 3 afterwards can only have come
        // from the answer.
        winsys::ColourDialogRequest colour{dialog, 0, {}};
        std::optional<uint32_t> chosen = winsys::ColourDialog(colour);
        answers.push_back(chosen ? std::to_string(*chosen) + " custom " + std::to_string(colour.customColours[3])
                                 : "none");
        winsys::EndModalLoop(dialog, 1);
        return 0;
    };
    Make(dialog, u"go", 1, ask);
    HeadlessBackend::Instance().QueueScript(Script()
                                                .Click(Target::Named(u"go"))
                                                .AnswerMessage(winsys::box::kAnswerNo)
                                                .AnswerFile(u"/tmp/chosen.csv")
                                                .AcceptFile()
                                                .AnswerColour(0x0000FF, 3));
    // SetUp turned printing off; it is needed here because the message texts are compared through
    // stderr.
    HeadlessBackend::Instance().SetPrinting(true);
    HeadlessBackend::Instance().SetMessagePrefix(u"annotix: ");
    testing::internal::CaptureStderr();
    EXPECT_EQ(winsys::RunModalLoop(dialog, {}), 1);
    // A box with a caption prints it before the text, and one without prints the text alone. File
    // and colour dialogs print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "annotix: Caption: Replace it?\nannotix: Really?\n");
    // The second box and the third file dialog had no answer in the script:
    // the box takes its first button, the file dialog counts as cancelled.
    // The script's next answers wait for the dialogs they fit.
    EXPECT_EQ(answers,
              (std::vector<std::string>{"7", "1", "/tmp/chosen.csv", "/tmp/b.csv", "cancelled", "255 custom 255"}));
    // Two message boxes, three file dialogs and one colour dialog make six, in the order they came
    // up. Entry 2 is the first file dialog and holds the proposed path, not the one the script
    // chose.
    ASSERT_EQ(HeadlessBackend::Instance().Shown().size(), 6u);
    EXPECT_EQ(HeadlessBackend::Instance().Shown()[2].text, u"/tmp/a.csv");
    // The dialog owned the system dialogs, so it must be usable again once they are gone.
    EXPECT_TRUE(winsys::IsWindowEnabled(dialog));
    winsys::DestroyWindow(dialog);
}

// There is no owner, loop or script here, so the calls must return at once instead of waiting for
// an answer.
TEST_F(WinsysInput, WithoutAModalDialogSystemDialogsTakeDefaults) {
    EXPECT_EQ(winsys::MessageBox({nullptr, u"Saved.", u"", winsys::box::kOk}), winsys::box::kAnswerOk);
    EXPECT_FALSE(winsys::FileDialog({nullptr, true, u"", u"/tmp/x", u""}).has_value());
}

}  // namespace
