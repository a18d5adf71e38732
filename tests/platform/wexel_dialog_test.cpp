// Dialogs built from layout files, driven as a person drives them: through
// the window system's scripted user.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_dir.h"
#include "wexel/wexel.h"
#include "winsys/winsys.h"

namespace {

using winsys::HeadlessBackend;
using winsys::Script;
using winsys::Target;

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Widens byte by byte without decoding UTF-8, so only ASCII text comes out right. The layout paths
// go through here too, which means the temporary directory's path has to be ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class TestDialog : public Wexel::Dialog {
public:
    using Init = std::function<bool(TestDialog&)>;
    explicit TestDialog(const std::u16string& path, Init init = {}, winsys::Window* parent = nullptr,
                        double maxScreenShare = 1.0, const std::u16string& title = u"")
        : Dialog(path, parent, GetDefaultDialogStyle() | 1, maxScreenShare, title), init_(std::move(init)) {}
    int initialisations = 0;

protected:
    bool InitializeControls() override {
        ++initialisations;
        return init_ ? init_(*this) : true;
    }

private:
    Init init_;
};

std::string EventText(Wexel::BaseGUIObject* element, const Wexel::Event& event) {
    static const char* const kNames[] = {"?",      "click",  "check", "select", "text",
                                         "focus+", "double", "down",  "up",     "focus-"};
    std::string out = Narrow(element->GetName()) + ":" + kNames[event.GetType()];
    if (event.GetItem() >= 0) out += " " + std::to_string(event.GetItem());
    if (event.GetType() == Wexel::kEventKeyDown || event.GetType() == Wexel::kEventKeyUp)
        out += " " + std::to_string(event.GetKey());
    return out;
}

// Element names of the common layout.
const std::u16string kOk = u"ok", kCancel = u"cancel", kList = u"list", kCombo = u"combo", kEdit = u"edit",
                     kBox = u"box", kRadio = u"radio";

// The order of the lines matters to the tests. The list comes first and so gets the initial focus,
// Tab follows the order of the elements, and the label stands between the radio button and ok so
// that Tab has something to skip. The list's height of 60 shows three rows, which the scrolling
// test counts on.
constexpr const char* kCommonLayout = R"(dialog width=400 height=300 title="Test"
treeview name=list x=10 y=10 width=200 height=60
combobox name=combo x=10 y=80 width=150 height=24
combobox name=edit x=10 y=110 width=150 height=24
checkbox name=box text="Box" x=220 y=10 width=150 height=20
radio    name=radio text="Radio" x=220 y=40 width=150 height=20
label    text="Caption" x=220 y=70 width=150 height=20
button   name=ok text=OK x=220 y=260 width=80 height=26 default
button   name=cancel text=Cancel x=310 y=260 width=80 height=26
)";

class WexelDialogTest : public testing::Test {
protected:
    void SetUp() override {
        uiDir.Set(ui.str());
        scale.Unset();
        contrast.Unset();
        HeadlessBackend::Instance().ClearScripts();
        HeadlessBackend::Instance().ClearShown();
        HeadlessBackend::Instance().SetPrinting(false);
        Wexel::SetCurrentLanguage(u"en_US", false);
    }
    void TearDown() override {
        HeadlessBackend::Instance().ClearScripts();
        HeadlessBackend::Instance().SetPrinting(true);
    }

    // Writes ui/DlgTest/<name> and returns its full path.
    std::u16string Layout(const std::string& text, const std::string& name = "Test.ui.kz") {
        return Wide(ui.Write("DlgTest/" + name, text).string());
    }

    // Fills the common layout's lists and logs every element's events.
    TestDialog::Init Common(std::function<bool(TestDialog&)> more = {}) {
        return [this, more](TestDialog& d) {
            for (const std::u16string& name : {kOk, kCancel, kList, kCombo, kEdit, kBox, kRadio})
                d.GetElementByName(name)->SetEventProcedure([this](Wexel::BaseGUIObject* e, const Wexel::Event& ev) {
                    log.push_back(EventText(e, ev));
                    return false;
                });
            auto* list = d.GetElement<Wexel::TreeView>(kList);
            list->AddItem(u"     Alpha", true, Wexel::ItemValue::Of(int32_t{10}));
            list->AddItem(u"     Beta", true, Wexel::ItemValue::Of(int32_t{11}));
            list->AddItem(u"     Plain", false, Wexel::ItemValue::Of(int32_t{12}));
            list->SetCheckChangedHandler(
                [this](int32_t item) { log.push_back("check handler " + std::to_string(item)); });
            for (Wexel::ComboBox* combo :
                 {d.GetElement<Wexel::ComboBox>(kCombo), d.GetElement<Wexel::ComboBox>(kEdit)}) {
                combo->AddItem(u"One", Wexel::ItemValue::Of(1.0));
                combo->AddItem(u"Two", Wexel::ItemValue::Of(2.0));
                combo->AddItem(u"Three", Wexel::ItemValue::Of(3.0));
                const std::string name = Narrow(combo->GetName());
                combo->SetSelectionChangedHandler([this, name] { log.push_back(name + " selection handler"); });
                combo->SetTextChangedHandler(
                    [this, name, combo] { log.push_back(name + " text handler " + Narrow(combo->GetText())); });
            }
            d.GetElement<Wexel::ComboBox>(kEdit)->SetEditable(true);
            d.GetElement<Wexel::Button>(kOk)->SetClickHandler([this, &d] {
                log.push_back("ok handler");
                d.Done(1);
            });
            d.GetElement<Wexel::Button>(kCancel)->SetClickHandler([this, &d] {
                log.push_back("cancel handler");
                d.Done(2);
            });
            d.GetElement<Wexel::CheckBox>(kBox)->SetClickHandler([this] { log.push_back("box handler"); });
            d.GetElement<Wexel::RadioButton>(kRadio)->SetClickHandler([this] { log.push_back("radio handler"); });
            return more ? more(d) : true;
        };
    }

    // Runs the common layout with the script; the dialog is given to inspect
    // to the last handler the test installs.
    intptr_t Run(Script script, std::function<bool(TestDialog&)> more = {}) {
        HeadlessBackend::Instance().QueueScript(std::move(script));
        TestDialog dialog(Layout(kCommonLayout), Common(std::move(more)));
        return dialog.DoModal();
    }

    std::vector<std::string> Without(const std::string& prefixToDrop) const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.find(prefixToDrop) == std::string::npos) out.push_back(line);
        return out;
    }

    TempDir ui;
    ScopedEnv uiDir{"WEXEL_UI_DIR"};
    ScopedEnv scale{"WEXEL_SCALE_FACTOR"};
    ScopedEnv contrast{"WEXEL_HIGH_CONTRAST"};
    std::vector<std::string> log;
};

// ---- The layout format -----------------------------------------------------------

TEST_F(WexelDialogTest, MalformedLayoutsFailCreationAtTheirLine) {
    struct Case {
        std::string text;
        int line;
        std::string what;
    };
    const std::string d = "dialog width=100 height=100\n";
    const std::string at = " x=1 y=1 width=10 height=10";
    const Case cases[] = {
        {"", 1, "no 'dialog' line"},
        {"# only a comment\n\n", 2, "no 'dialog' line"},
        {"label text=a" + at + "\n" + d, 1, "the first line must be 'dialog'"},
        {d + "# c\n" + d, 3, "a second 'dialog' line (the first is line 1)"},
        {"dialog height=100\n", 1, "missing attribute 'width'"},
        {"dialog width=100 height=100 name=x\n", 1, "unknown attribute 'name' for dialog"},
        {d + "slider name=s" + at, 2, "unknown kind 'slider'"},
        {d + "button name=b" + at + " colour=red", 2, "unknown attribute 'colour' for button"},
        {d + "button name=b x=1 x=2 y=1 width=10 height=10", 2, "attribute 'x' given twice"},
        {d + "button name=b" + at + " disabled=1", 2, "flag 'disabled' takes no value"},
        {d + "button name=b" + at + " text", 2, "attribute 'text' needs a value"},
        {d + "button name=b" + at + " text=", 2, "attribute 'text' has no value"},
        {d + "button" + at, 2, "missing attribute 'name'"},
        {d + "label x=1 y=1 width=10", 2, "missing attribute 'height'"},
        {d + "label x=-1 y=1 width=10 height=10", 2, "bad number '-1' for 'x'"},
        {d + "label x=10001 y=1 width=10 height=10", 2, "bad number '10001' for 'x'"},
        {d + "label x=1 y=1e2 width=10 height=10", 2, "bad number '1e2' for 'y'"},
        {d + "label" + at + " text=\"open", 2, "unterminated quote"},
        {d + "label" + at + " text=\"ends in \\\"", 2, "unterminated quote"},
        {d + "label" + at + " text=\"a\\tb\"", 2, "unknown escape '\\t'"},
        {d + "label" + at + " text=\"a\"b", 2, "text after the closing quote"},
        {d + "label" + at + " text=a\"b\"", 2, "holds '\"'"},
        {d + "label" + at + " =a", 2, "'=' without an attribute name"},
        {d + "button name=a-b" + at, 2, "bad name 'a-b'"},
        {d + "button name=b" + at + "\n\nbutton name=b" + at, 4, "name 'b' used twice (first on line 2)"},
        {d + "checkbox name=c" + at + " default", 2, "only a button can be the default"},
        {d + "button name=a" + at + " default\nbutton name=b" + at + " default", 3,
         "a second default button (the first is on line 2)"},
        {d + "label text=\"\xC3\x28\"" + at, 2, "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const std::u16string path = Layout(c.text);
        TestDialog dialog(path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dialog.Create()) << c.text;
        const std::string printed = testing::internal::GetCapturedStderr();
        const std::string error = Narrow(dialog.GetCreateError());
        const std::string where = Narrow(path) + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_EQ(printed, "wexel: " + error + "\n");
        EXPECT_FALSE(dialog.IsCreated());
        EXPECT_EQ(dialog.initialisations, 0);
    }
}

TEST_F(WexelDialogTest, GoodLayoutGivesEveryKindScaledTranslatedAndFlagged) {
    ui.Write("DlgTest/translations/en.tr", "TITLE\tSettings\nOK\tAccept\n");
    ASSERT_TRUE(Wexel::Translator::GetInstance().LoadStrings(u"DlgTest"));
    scale.Set("1.5");
    const std::u16string path = Layout(
        "\xEF\xBB\xBF# comments and blank lines anywhere\r\n"
        "\r\n"
        "   dialog width=200 height=100 title=\"@TITLE\"\r\n"
        "label    text=\"say \\\"hi\\\"\\\\\\nthere\" x=1 y=2 width=3 height=4\n"
        "  # indented comment\n"
        "group    name=frame text=@@literal x=0 y=0 width=200 height=100\n"
        "button   name=b text=@OK x=10 y=20 width=30 height=40 default\n"
        "checkbox name=c text=@MISSING x=0 y=0 width=10 height=10 disabled\n"
        "radio    name=r x=0 y=0 width=10 height=10 hidden\n"
        "treeview name=t x=0 y=0 width=10 height=10\n"
        "combobox name=cb text=start x=0 y=0 width=10 height=10\n");
    winsys::Window* owner = winsys::CreateWindow(nullptr, u"owner", 0, 0);
    TestDialog dialog(path, {}, owner);
    ASSERT_TRUE(dialog.Create()) << Narrow(dialog.GetCreateError());
    EXPECT_EQ(dialog.initialisations, 1);

    winsys::Window* window = dialog.GetHandle();
    EXPECT_EQ(winsys::GetClassName(window), u"Wexel.Dialog");
    EXPECT_EQ(winsys::GetParent(window), owner);
    EXPECT_EQ(winsys::GetStyle(window) & winsys::kStyleChild, 0u);
    EXPECT_EQ(dialog.GetTitle(), u"Settings");
    EXPECT_EQ(winsys::GetRect(window).Width(), 300);
    EXPECT_EQ(winsys::GetRect(window).Height(), 150);

    struct Expect {
        std::u16string name;
        std::u16string className;
        std::u16string text;
        bool tabStop;
    };
    const Expect expected[] = {
        {u"frame", u"Wexel.Group", u"@literal", false}, {u"b", u"Wexel.Button", u"Accept", true},
        {u"c", u"Wexel.CheckBox", u"", true},           {u"r", u"Wexel.RadioButton", u"", true},
        {u"t", u"Wexel.TreeView", u"", true},           {u"cb", u"Wexel.ComboBox", u"start", true},
    };
    for (const Expect& e : expected) {
        winsys::Window* child = winsys::FindChild(window, e.name);
        ASSERT_NE(child, nullptr) << Narrow(e.name);
        EXPECT_EQ(winsys::GetParent(child), window);
        EXPECT_EQ(winsys::GetClassName(child), e.className);
        EXPECT_EQ(winsys::GetTitle(child), e.text) << Narrow(e.name);
        EXPECT_NE(winsys::GetStyle(child) & winsys::kStyleChild, 0u);
        EXPECT_EQ((winsys::GetStyle(child) & winsys::kStyleTabStop) != 0, e.tabStop) << Narrow(e.name);
        EXPECT_EQ(dialog.GetElementByName(e.name)->GetHandle(), child);
    }
    const std::vector<winsys::Window*> children = winsys::GetChildren(window);
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(winsys::GetTitle(children[0]), u"say \"hi\"\\\nthere");
    EXPECT_EQ(winsys::GetClassName(children[0]), u"Wexel.Label");

    EXPECT_NE(dialog.GetElement<Wexel::Label>(u"frame"), nullptr);
    EXPECT_NE(dialog.GetElement<Wexel::Button>(u"b"), nullptr);
    EXPECT_TRUE(dialog.GetElement<Wexel::Button>(u"b")->IsDefault());
    EXPECT_EQ(dialog.GetElement<Wexel::CheckBox>(u"b"), nullptr);
    EXPECT_NE(dialog.GetElement<Wexel::CheckBox>(u"c"), nullptr);
    EXPECT_FALSE(dialog.GetElement<Wexel::CheckBox>(u"c")->IsEnabled());
    EXPECT_NE(dialog.GetElement<Wexel::RadioButton>(u"r"), nullptr);
    EXPECT_FALSE(dialog.GetElement<Wexel::RadioButton>(u"r")->IsVisible());
    EXPECT_NE(dialog.GetElement<Wexel::TreeView>(u"t"), nullptr);
    EXPECT_EQ(dialog.GetElement<Wexel::ComboBox>(u"cb")->GetText(), u"start");
    EXPECT_EQ(dialog.GetElementByName(u"nothing"), nullptr);

    const winsys::Rect b = winsys::GetRect(winsys::FindChild(window, u"b"));
    EXPECT_EQ(b.left, 15);
    EXPECT_EQ(b.top, 30);
    EXPECT_EQ(b.right, 60);
    EXPECT_EQ(b.bottom, 90);
    // Focus starts on the first element that takes it.
    EXPECT_EQ(winsys::GetFocus(), winsys::FindChild(window, u"b"));
    winsys::DestroyWindow(owner);
}

TEST_F(WexelDialogTest, TitleAndScreenShareAndLayoutsOutsideTheUiFolder) {
    TempDir elsewhere;
    const std::u16string path = Wide(elsewhere
                                         .Write("Other/Big.ui.kz",
                                                "dialog width=4000 height=2000 title=Layout\n"
                                                "button name=b x=1000 y=500 width=400 height=100\n")
                                         .string());
    TestDialog dialog(path, {}, nullptr, 0.5, u"Given");
    ASSERT_TRUE(dialog.Create()) << Narrow(dialog.GetCreateError());
    EXPECT_EQ(dialog.GetTitle(), u"Given");
    // Half of 1920 x 1080 at most: the width limits, 0.24 of the layout.
    EXPECT_EQ(winsys::GetRect(dialog.GetHandle()).Width(), 960);
    EXPECT_EQ(winsys::GetRect(dialog.GetHandle()).Height(), 480);
    const winsys::Rect b = winsys::GetRect(dialog.GetElementByName(u"b")->GetHandle());
    EXPECT_EQ(b.left, 240);
    EXPECT_EQ(b.top, 120);
    EXPECT_EQ(b.Width(), 96);

    TestDialog missing(path + u".gone");
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.DoModal(), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(Narrow(missing.GetCreateError()).find("cannot be read"), std::string::npos);
}

// ---- Creation and the modal run ------------------------------------------------------

TEST_F(WexelDialogTest, FailedInitialisationShowsNothingAndLeavesNoWindow) {
    HeadlessBackend::Instance().QueueScript(Script().Click(Target::Named(kOk)));
    winsys::Window* made = nullptr;
    winsys::Window* child = nullptr;
    TestDialog dialog(Layout(kCommonLayout), [&](TestDialog& d) {
        made = d.GetHandle();
        child = d.GetElementByName(kOk)->GetHandle();
        return false;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), -1);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("wexel: "), std::string::npos);
    EXPECT_FALSE(dialog.GetCreateError().empty());
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(winsys::IsWindow(made));
    EXPECT_FALSE(winsys::IsWindow(child));
    EXPECT_EQ(dialog.GetElementByName(kOk), nullptr);
    EXPECT_EQ(HeadlessBackend::Instance().PendingScripts(), 1u) << "the dialog never ran";
}

TEST_F(WexelDialogTest, ClosingEndsWithZeroAndEachRunBuildsTheDialogAnew) {
    TestDialog dialog(Layout(kCommonLayout), Common());
    EXPECT_EQ(dialog.DoModal(), 0) << "no script: the window is closed";
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(dialog.GetElementByName(kOk), nullptr);

    HeadlessBackend::Instance().QueueScript(Script().Click(Target::Named(kOk)));
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.initialisations, 2);
    EXPECT_EQ(HeadlessBackend::Instance().LastFailure(), u"");
}

TEST_F(WexelDialogTest, BackgroundFollowsHighContrast) {
    TestDialog dialog(Layout(kCommonLayout));
    EXPECT_EQ(dialog.GetBackgroundColor(), 0xF0F0F0u);
    contrast.Set("1");
    EXPECT_EQ(dialog.GetBackgroundColor(), 0x000000u);
}

// ---- Input reaching the elements ------------------------------------------------------

TEST_F(WexelDialogTest, ClickGoesToTheEventProcedureThenTheHandler) {
    EXPECT_EQ(Run(Script().Click(Target::Named(kOk))), 1);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"ok:click", "ok handler"}));
}

TEST_F(WexelDialogTest, ConsumedEventsGoNoFurther) {
    HeadlessBackend::Instance().QueueScript(Script()
                                                .Click(Target::Named(kOk))
                                                .CheckItem(Target::Named(kList), u"Alpha", true)
                                                .SetCheck(Target::Named(kBox), true));
    TestDialog dialog(
        Layout(kCommonLayout), Common([this](TestDialog& d) {
            for (const std::u16string& name : {kOk, kList, kBox})
                d.GetElementByName(name)->SetEventProcedure([this](Wexel::BaseGUIObject* e, const Wexel::Event& ev) {
                    log.push_back(EventText(e, ev));
                    return ev.GetType() == Wexel::kEventClick || ev.GetType() == Wexel::kEventCheckChanged;
                });
            return true;
        }));
    // The check box cannot be checked while its clicks are consumed, which
    // ends the script; the dialog is then closed.
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"ok:click", "list:check 0", "box:click", "box:click"}));
    EXPECT_NE(Narrow(HeadlessBackend::Instance().LastFailure()).find("does not take that state"), std::string::npos);
}

TEST_F(WexelDialogTest, CheckBoxesToggleAndRadiosNeverUncheck) {
    bool box = false, radio = false;
    EXPECT_EQ(Run(Script()
                      .SetCheck(Target::Named(kBox), true)
                      .SetCheck(Target::Named(kRadio), true)
                      .SetCheck(Target::Named(kBox), false)
                      .SetCheck(Target::Named(kRadio), false),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::CheckBox>(kBox)->SetClickHandler([&] {
                          log.push_back("box handler");
                          box = d.GetElement<Wexel::CheckBox>(kBox)->IsChecked();
                      });
                      d.GetElement<Wexel::RadioButton>(kRadio)->SetClickHandler([&] {
                          log.push_back("radio handler");
                          radio = d.GetElement<Wexel::RadioButton>(kRadio)->IsChecked();
                      });
                      return true;
                  }),
              0);
    EXPECT_FALSE(box) << "the handler sees the toggled state";
    EXPECT_TRUE(radio);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"box:click", "box handler", "radio:click", "radio handler",
                                                          "box:click", "box handler", "radio:click", "radio handler",
                                                          "radio:click", "radio handler"}));
    EXPECT_NE(Narrow(HeadlessBackend::Instance().LastFailure()).find("\"radio\" does not take that state"),
              std::string::npos);
}

TEST_F(WexelDialogTest, TreeViewChecksSelectsAndTakesKeys) {
    std::vector<int32_t> checked;
    int32_t selected = -2;
    EXPECT_EQ(Run(Script()
                      .CheckItem(Target::Named(kList), u"Beta", true)
                      .Select(Target::Named(kList), u"  Alpha ")
                      .Key(Target::Named(kList), winsys::key::kSpace)
                      .Key(Target::Named(kList), winsys::key::kDown)
                      .Key(Target::Named(kList), winsys::key::kSpace)
                      .Click(Target::Named(kOk)),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler([&] {
                          checked = d.GetElement<Wexel::TreeView>(kList)->GetCheckedItems();
                          selected = d.GetElement<Wexel::TreeView>(kList)->GetSelectedItem();
                          d.Done(1);
                      });
                      return true;
                  }),
              1);
    EXPECT_EQ(checked, (std::vector<int32_t>{0}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{
                                    "list:check 1", "check handler 1", "list:select 0", "list:down 16", "list:check 0",
                                    "check handler 0", "list:up 16", "list:down 23", "list:select 1", "list:up 23",
                                    "list:down 16", "list:check 1", "check handler 1", "list:up 16", "ok:click"}));
}

TEST_F(WexelDialogTest, TreeViewScrollsToItemsBelowItsHeight) {
    std::vector<int32_t> checked;
    EXPECT_EQ(Run(Script()
                      .CheckItem(Target::Named(kList), u"Item 9", true)
                      .CheckItem(Target::Named(kList), u"Alpha", true)
                      .Click(Target::Named(kOk))
                      .CheckItem(Target::Named(kList), u"Plain", true),
                  [&](TestDialog& d) {
                      auto* list = d.GetElement<Wexel::TreeView>(kList);  // 60 high: three rows
                      for (int i = 3; i < 10; ++i)
                          list->AddItem(u"Item " + Wide(std::to_string(i)), true, Wexel::ItemValue::Of(i));
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler(
                          [&checked, list] { checked = list->GetCheckedItems(); });
                      return true;
                  }),
              0);
    EXPECT_EQ(checked, (std::vector<int32_t>{0, 9}));
    EXPECT_NE(Narrow(HeadlessBackend::Instance().LastFailure()).find("\"Plain\" of \"list\" has no check box"),
              std::string::npos);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"list:check 9", "check handler 9", "list:check 0",
                                                          "check handler 0", "ok:click"}));
}

// Rows aimed at by place or by a name as typed (case, blanks, '-' and '_'
// not counting); CheckOnly ticks the rows named and unticks the others,
// ticks first, and leaves rows without a check box alone.
TEST_F(WexelDialogTest, ItemsByPlaceAndByNameAndCheckOnly) {
    std::vector<int32_t> checked;
    double chosen = 0;
    EXPECT_EQ(Run(Script()
                      .CheckItem(Target::Named(kList), winsys::Item::At(0), true)
                      .CheckOnly(Target::Named(kList), {winsys::Item::Named(u"be-ta")})
                      .Select(Target::Named(kCombo), winsys::Item::At(2))
                      .Select(Target::Named(kCombo), winsys::Item::Named(u"TWO"))
                      .Click(Target::Named(kOk)),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler([&] {
                          checked = d.GetElement<Wexel::TreeView>(kList)->GetCheckedItems();
                          auto* combo = d.GetElement<Wexel::ComboBox>(kCombo);
                          combo->GetItemValue(combo->GetCurSel(), chosen);
                          d.Done(1);
                      });
                      return true;
                  }),
              1);
    EXPECT_EQ(HeadlessBackend::Instance().LastFailure(), u"");
    EXPECT_EQ(checked, (std::vector<int32_t>{1}));
    EXPECT_EQ(chosen, 2.0);
    std::vector<std::string> checks;
    for (const std::string& line : log)
        if (line.starts_with("list:check")) checks.push_back(line);
    EXPECT_EQ(checks, (std::vector<std::string>{"list:check 0", "list:check 1", "list:check 0"}));
}

TEST_F(WexelDialogTest, ComboBoxPicksFromItsList) {
    EXPECT_EQ(Run(Script()
                      .Select(Target::Named(kCombo), u"Two")
                      .Select(Target::Named(kEdit), u"Three")
                      .Click(Target::Named(kOk)),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler([&] {
                          auto* combo = d.GetElement<Wexel::ComboBox>(kCombo);
                          double value = 0;
                          EXPECT_EQ(combo->GetCurSel(), 1);
                          EXPECT_TRUE(combo->GetItemValue(combo->GetCurSel(), value));
                          EXPECT_EQ(value, 2.0);
                          EXPECT_EQ(d.GetElement<Wexel::ComboBox>(kEdit)->GetCurSel(), 2);
                          d.Done(1);
                      });
                      return true;
                  }),
              1);
    EXPECT_EQ(Without("focus"),
              (std::vector<std::string>{"combo:select 1", "combo selection handler", "combo:text",
                                        "combo text handler Two", "edit:select 2", "edit selection handler",
                                        "edit:text", "edit text handler Three", "ok:click"}));
}

TEST_F(WexelDialogTest, ComboBoxArrowsPickTheNeighbouringItem) {
    EXPECT_EQ(Run(Script()
                      .Select(Target::Named(kCombo), u"Two")
                      .Key(Target::Named(kCombo), winsys::key::kDown)
                      .Key(Target::Named(kCombo), winsys::key::kDown)  // the last item stays
                      .Key(Target::Named(kCombo), winsys::key::kUp)
                      .Click(Target::Named(kOk)),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler([&] {
                          EXPECT_EQ(d.GetElement<Wexel::ComboBox>(kCombo)->GetCurSel(), 1);
                          EXPECT_EQ(d.GetElement<Wexel::ComboBox>(kCombo)->GetText(), u"Two");
                          d.Done(1);
                      });
                      return true;
                  }),
              1);
    EXPECT_EQ(Without("focus"),
              (std::vector<std::string>{
                  "combo:select 1", "combo selection handler", "combo:text", "combo text handler Two", "combo:down 23",
                  "combo:select 2", "combo selection handler", "combo:text", "combo text handler Three", "combo:up 23",
                  "combo:down 23", "combo:up 23", "combo:down 21", "combo:select 1", "combo selection handler",
                  "combo:text", "combo text handler Two", "combo:up 21", "ok:click"}));
}

TEST_F(WexelDialogTest, ComboBoxListClosesOnAClickElsewhereOrLosingFocus) {
    std::vector<intptr_t> open;
    EXPECT_EQ(
        Run(Script()
                .Click(Target::Named(kCombo))  // a box that cannot be edited opens anywhere
                .Key(Target::Named(kCombo), 'X')
                .Click(Target::Named(kCombo))
                .Key(Target::Named(kCombo), 'X')
                .Click(Target::Named(kEdit))  // an editable box opens only at its button
                .Key(Target::Named(kEdit), 'X')
                .Click(Target::Named(kCombo))
                .Click(Target::Named(kBox))
                .Key(Target::Named(kCombo), 'X'),
            [&](TestDialog& d) {
                for (const std::u16string& name : {kCombo, kEdit})
                    d.GetElementByName(name)->SetEventProcedure([&](Wexel::BaseGUIObject* e, const Wexel::Event& ev) {
                        if (ev.GetType() == Wexel::kEventKeyDown)
                            open.push_back(winsys::SendMessage(e->GetHandle(), winsys::msg::kIsListOpen));
                        return false;
                    });
                return true;
            }),
        0);
    EXPECT_EQ(open, (std::vector<intptr_t>{1, 0, 0, 0}));
}

TEST_F(WexelDialogTest, EditableComboBoxTakesTyping) {
    std::u16string text;
    int32_t selection = -2;
    EXPECT_EQ(Run(Script()
                      .Type(Target::Named(kEdit), u"Tw")
                      .Type(Target::Named(kEdit), u"Two")
                      .Key(Target::Named(kEdit), winsys::key::kBack)
                      .Type(Target::Named(kCombo), u"ignored")
                      .Click(Target::Named(kOk)),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler([&] {
                          text = d.GetElement<Wexel::ComboBox>(kEdit)->GetText();
                          selection = d.GetElement<Wexel::ComboBox>(kEdit)->GetCurSel();
                          EXPECT_EQ(d.GetElement<Wexel::ComboBox>(kCombo)->GetText(), u"");
                          d.Done(1);
                      });
                      return true;
                  }),
              1);
    EXPECT_EQ(text, u"Tw");
    EXPECT_EQ(selection, -1);
    std::vector<std::string> texts;
    for (const std::string& line : log)
        if (line.starts_with("edit text handler") || line.starts_with("edit selection")) texts.push_back(line);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"edit text handler T", "edit text handler Tw", "edit text handler T",
                                        "edit text handler Tw", "edit text handler Two", "edit text handler Tw"}));
}

TEST_F(WexelDialogTest, TextSetByTheHandlerReplacesWhatIsTyped) {
    std::u16string final;
    int32_t selection = -2;
    EXPECT_EQ(Run(Script()
                      .Type(Target::Named(kEdit), u"500")
                      .Key(Target::Named(kEdit), winsys::key::kBack)
                      .Type(Target::Named(kEdit), u"")
                      .Type(Target::Named(kEdit), u"2")
                      .Click(Target::Named(kOk)),
                  [&](TestDialog& d) {
                      auto* edit = d.GetElement<Wexel::ComboBox>(kEdit);
                      edit->SetTextChangedHandler([this, edit] {
                          log.push_back("edit text handler " + Narrow(edit->GetText()));
                          const std::u16string text = edit->GetText();
                          if (!text.empty() && std::stoi(Narrow(text)) > 12) edit->SetText(u"12");
                      });
                      d.GetElement<Wexel::Button>(kOk)->SetClickHandler([&, edit] {
                          final = edit->GetText();
                          selection = edit->GetCurSel();
                      });
                      return true;
                  }),
              0);
    EXPECT_EQ(final, u"2");
    EXPECT_EQ(selection, -1);
    std::vector<std::string> texts;
    for (const std::string& line : log)
        if (line.starts_with("edit text handler")) texts.push_back(line);
    // "50" becomes "12"; the next character goes at its end.
    EXPECT_EQ(texts, (std::vector<std::string>{"edit text handler 5", "edit text handler 50", "edit text handler 120",
                                               "edit text handler 1", "edit text handler ", "edit text handler 2"}));
}

TEST_F(WexelDialogTest, NumberInputStepsWithinItsRange) {
    std::vector<std::string> texts;
    EXPECT_EQ(Run(Script()
                      .Type(Target::Named(kEdit), u"5 pages")
                      .Key(Target::Named(kEdit), winsys::key::kUp)
                      .Key(Target::Named(kEdit), winsys::key::kUp)
                      .Key(Target::Named(kEdit), winsys::key::kDown)
                      .Type(Target::Named(kEdit), u"x")
                      .Key(Target::Named(kEdit), winsys::key::kDown)
                      .Type(Target::Named(kEdit), u"-3")
                      .Key(Target::Named(kEdit), winsys::key::kDown),
                  [&](TestDialog& d) {
                      auto* edit = d.GetElement<Wexel::ComboBox>(kEdit);
                      edit->SetNumberInput(1, -4, 6);
                      edit->SetTextChangedHandler([&texts, edit] { texts.push_back(Narrow(edit->GetText())); });
                      return true;
                  }),
              0);
    const std::vector<std::string> typed = {"5", "5 ", "5 p", "5 pa", "5 pag", "5 page", "5 pages"};
    std::vector<std::string> expected = typed;
    for (const char* t : {"6 pages", "5 pages", "x", "-1", "-", "-3", "-4"}) expected.push_back(t);
    EXPECT_EQ(texts, expected) << "the second Up stays at 6 and reports nothing";
}

// ---- The dialog's keyboard ----------------------------------------------------------------

TEST_F(WexelDialogTest, ReturnClicksTheFocusedButtonElseTheDefault) {
    struct Case {
        std::u16string focus;  // empty: the first element that takes the focus
        bool defaultEnabled;
        intptr_t result;
    };
    const Case cases[] = {
        {u"", true, 1},      // the list comes first in the layout: the default button
        {kCancel, true, 2},  // a focused button
        {kBox, true, 1},     // a check box is not a button here
        {kList, false, 0},   // a disabled default button is not pressed
    };
    for (const Case& c : cases) {
        log.clear();
        Script script;
        if (!c.focus.empty()) script.Key(Target::Named(c.focus), 'X');
        script.Ok();
        EXPECT_EQ(Run(std::move(script),
                      [&](TestDialog& d) {
                          d.GetElementByName(kOk)->Enable(c.defaultEnabled);
                          return true;
                      }),
                  c.result)
            << Narrow(c.focus);
    }
}

TEST_F(WexelDialogTest, EscapeEndsTheDialogUnlessTheElementConsumesIt) {
    EXPECT_EQ(Run(Script().Cancel()), 0);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"list:down 17"}));

    log.clear();
    EXPECT_EQ(Run(Script().Cancel(),
                  [this](TestDialog& d) {
                      d.GetElementByName(kList)->SetEventProcedure(
                          [this, &d](Wexel::BaseGUIObject* e, const Wexel::Event& ev) {
                              log.push_back(EventText(e, ev));
                              if (ev.GetType() != Wexel::kEventKeyDown || ev.GetKey() != Wexel::kKeyEscape)
                                  return false;
                              d.Done(5);
                              return true;
                          });
                      return true;
                  }),
              5);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"list:down 17"}));
}

TEST_F(WexelDialogTest, TabMovesTheFocusOverElementsThatTakeIt) {
    EXPECT_EQ(Run(Script()
                      .Key(Target::Named(kBox), winsys::key::kTab)
                      .Key(Target::Named(kCancel), winsys::key::kTab)
                      .Key(Target::Named(kList), winsys::key::kSpace)
                      .Key(Target::Named(kCombo), winsys::key::kTab),
                  [](TestDialog& d) {
                      d.GetElementByName(kRadio)->Enable(false);
                      d.GetElementByName(kOk)->Show(false);
                      return true;
                  }),
              0);
    std::vector<std::string> focus;
    for (const std::string& line : log)
        if (line.find(":focus+") != std::string::npos) focus.push_back(line);
    // box -> (radio disabled, label, ok hidden) cancel -> wraps to list; combo -> edit.
    // What the window system does with the focus once the run is over is its own affair.
    ASSERT_GE(focus.size(), 6u);
    focus.resize(6);
    EXPECT_EQ(focus, (std::vector<std::string>{"list:focus+", "box:focus+", "cancel:focus+", "list:focus+",
                                               "combo:focus+", "edit:focus+"}));
}

TEST_F(WexelDialogTest, SpaceOnAButtonClicksItAndKeysAreOfferedOnce) {
    EXPECT_EQ(Run(Script().Key(Target::Named(kCancel), winsys::key::kSpace)), 2);
    EXPECT_EQ(Without("focus"), (std::vector<std::string>{"cancel:down 16", "cancel:click", "cancel handler"}));
}

TEST_F(WexelDialogTest, DisabledAndHiddenElementsDoNotTakeTheScript) {
    struct Case {
        std::u16string target;
        std::string failure;
    };
    for (const Case& c : {Case{kOk, "\"ok\" is disabled"}, Case{kBox, "\"box\" is hidden"}}) {
        log.clear();
        EXPECT_EQ(Run(Script().Click(Target::Named(c.target)).Click(Target::Named(kCancel)),
                      [](TestDialog& d) {
                          d.GetElementByName(kOk)->Enable(false);
                          d.GetElementByName(kBox)->Show(false);
                          return true;
                      }),
                  0);
        EXPECT_EQ(Without("focus"), std::vector<std::string>{});
        EXPECT_NE(Narrow(HeadlessBackend::Instance().LastFailure()).find(c.failure), std::string::npos)
            << Narrow(HeadlessBackend::Instance().LastFailure());
    }
}

// ---- Typed item values and the file dialog ---------------------------------------------------

TEST_F(WexelDialogTest, ItemValuesReadAsAnotherTypeFail) {
    enum class Colour : int32_t { kRed = 4 };
    TestDialog dialog(Layout(kCommonLayout));
    ASSERT_TRUE(dialog.Create());
    auto* list = dialog.GetElement<Wexel::TreeView>(kList);
    auto* combo = dialog.GetElement<Wexel::ComboBox>(kCombo);
    list->AddItem(u"a", true, Wexel::ItemValue::Of(Colour::kRed));
    combo->AddItem(u"b", Wexel::ItemValue::Of(int32_t{7}));
    combo->AddItem(u"c", Wexel::ItemValue());

    Colour colour{};
    int32_t number = 0;
    double real = 0;
    EXPECT_TRUE(list->GetItemValue(0, colour));
    EXPECT_EQ(colour, Colour::kRed);
    EXPECT_TRUE(combo->GetItemValue(0, number));
    EXPECT_EQ(number, 7);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(list->GetItemValue(0, number)) << "same size, other type";
    EXPECT_FALSE(combo->GetItemValue(0, real));
    EXPECT_FALSE(combo->GetItemValue(1, number));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Colour read as int\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("wexel: item value of type int read as double\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("wexel: item value of type (none) read as int\n"), std::string::npos) << printed;
    EXPECT_FALSE(list->GetItemValue(5, number)) << "no such item";
    EXPECT_EQ(real, 0.0);
}

TEST_F(WexelDialogTest, FileDialogIsAnsweredOrCancelled) {
    std::vector<std::u16string> chosen;
    EXPECT_EQ(Run(Script()
                      .Click(Target::Named(kCancel))
                      .AnswerFile(u"/tmp/out.csv")
                      .Click(Target::Named(kCancel))
                      .CancelFile(),
                  [&](TestDialog& d) {
                      d.GetElement<Wexel::Button>(kCancel)->SetClickHandler([&] {
                          chosen.push_back(Wexel::FileDialog(d.GetHandle(), Wexel::kFileDialogSave, u"",
                                                             u"/home/doc.csv", u"CSV(*.csv) |*.csv"));
                      });
                      return true;
                  }),
              0);
    EXPECT_EQ(chosen, (std::vector<std::u16string>{u"/tmp/out.csv", u""}));
    const auto& shown = HeadlessBackend::Instance().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, winsys::ShownBox::Kind::kFile);
    EXPECT_EQ(shown[0].text, u"/home/doc.csv");
    EXPECT_EQ(shown[0].answer, 1);
    EXPECT_EQ(shown[1].answer, 0);
}

}  // namespace
