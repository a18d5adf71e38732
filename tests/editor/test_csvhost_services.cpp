// Modules by name, message boxes, page views and the desktop.
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include "annotix/docprocess_hft.h"
#include "app/desktop.h"
#include "app/messages.h"
#include "text/unicode.h"
#include "winsys/winsys.h"
#include "pdf_test.h"

namespace editor_test {
namespace {

namespace sdk = annotix_sdk;

// A module linked into the test, standing for the comment module.
bool CommentHandshake(uint32_t, PluginHandshakeData* data) {
    // Modules are found by the first of these names. The test loads this one as "comments", a
    // different text, to show which of the two a lookup goes by.
    data->RegisterNames(data->hostContext, "AnnotixComments", u"Comments");
    return true;
}
// The middle step of three: `CommentMain` hands this function to the host, it hands over the
// handshake callback, and that callback registers the names.
bool CommentConnect(uint32_t, HostHandshakeData* data) {
    data->SetHandshakeCallback(data->hostContext, &CommentHandshake);
    return true;
}
bool CommentMain(uint32_t* version, void** function) {
    *version = sdk::kHandshakeVersion;
    *function = reinterpret_cast<void*>(static_cast<ConnectToHostProc>(&CommentConnect));
    return true;
}
const char* CommentSdkVersion() { return "1"; }

using ModuleByNameTest = HostTest;

// Takes the sibling module through absent, loaded, loaded twice, unloaded and loaded again,
// checking after the main steps whether its function table can be found.
TEST_F(ModuleByNameTest, SiblingModulesLoadByInternalName) {
    EXPECT_EQ(HOST(PluginIsLoaded)("VeltoInnerPluginDocProcess"), 0);
    // The table appears with the module, so a lookup before loading gives null. Callers have to
    // load first and look up second.
    EXPECT_EQ(HOST(HftFindByName)(sdk::kDocProcessHftName, sdk::kDocProcessHftVersion), nullptr);
    EXPECT_EQ(HOST(PluginLoad)(u"NoSuchModule"), 0);
    EXPECT_EQ(HOST(PluginLoad)(u"veltoinnerplugindocprocess"), 0);  // names are exact
    EXPECT_EQ(HOST(PluginLoad)(nullptr), 0);
    EXPECT_EQ(HOST(PluginIsLoaded)(nullptr), 0);

    ASSERT_NE(HOST(PluginLoad)(u"VeltoInnerPluginDocProcess"), 0);
    EXPECT_NE(HOST(PluginIsLoaded)("VeltoInnerPluginDocProcess"), 0);
    EXPECT_NE(HOST(HftFindByName)(sdk::kDocProcessHftName, sdk::kDocProcessHftVersion), nullptr);
    // Loading again is no second copy.
    EXPECT_NE(HOST(PluginLoad)(u"VeltoInnerPluginDocProcess"), 0);
    // Both calls report success, yet the module list has grown by one entry only.
    EXPECT_EQ(App().Modules().size(), 1u);

    // Any loaded module answers by its internal name.
    ASSERT_TRUE(App().LoadModule(&CommentMain, &CommentSdkVersion, "comments"));
    EXPECT_NE(HOST(PluginIsLoaded)("AnnotixComments"), 0);
    EXPECT_NE(HOST(PluginLoad)(u"AnnotixComments"), 0);
    // The name passed to `LoadModule` is not one the module answers to.
    EXPECT_EQ(HOST(PluginIsLoaded)("comments"), 0);

    // Unloaded, its table goes with it; it can come back.
    ASSERT_TRUE(App().UnloadModule(App().FindModule("VeltoInnerPluginDocProcess")));
    EXPECT_EQ(HOST(PluginIsLoaded)("VeltoInnerPluginDocProcess"), 0);
    EXPECT_EQ(HOST(HftFindByName)(sdk::kDocProcessHftName, sdk::kDocProcessHftVersion), nullptr);
    ASSERT_NE(HOST(PluginLoad)(u"VeltoInnerPluginDocProcess"), 0);
    // Looked up again after the reload, as are its entries; pointers from before the unload must
    // not be carried over.
    HFT table = HOST(HftFindByName)(sdk::kDocProcessHftName, sdk::kDocProcessHftVersion);
    ASSERT_NE(table, nullptr);
    auto none =
        reinterpret_cast<DocProcessHasNoPageLabelsProc>(HOST(HftGetEntry)(table, sdk::kDocProcessEntryHasNoPageLabels));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none(nullptr));  // reconnected: it reaches the host again
}

class MessageTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The record of messages is reached through free functions and not through the host
        // object, so it is emptied here to let each test count from zero.
        editor::ClearShownMessages();
    }
};

TEST_F(MessageTest, MessagesAreRecordedPrintedAndAnsweredOk) {
    WStr name = nullptr;
    HOST(AppGetAppName)(&name);
    const std::u16string app = TakeText(name);
    EXPECT_FALSE(app.empty());
    HostWindow main = HOST(AppGetMainWindow)();

    // The window system prints them; the command line puts "annotix: " first.
    winsys::HeadlessBackend::Instance().SetMessagePrefix(u"annotix: ");
    testing::internal::CaptureStderr();
    // The answer is 1, the OK button, without anyone pressing it, so a module waiting on a message
    // carries on.
    EXPECT_EQ(HOST(UiMessageBoxEx)(u"No comments.\nTry another range.", 0, 3, app.c_str(), 0, main), 1);
    EXPECT_EQ(HOST(UiMessageBox)(u"Plain \u00e9", 0x30, nullptr, nullptr, nullptr), 1);
    const std::string printed = testing::internal::GetCapturedStderr();
    winsys::HeadlessBackend::Instance().SetMessagePrefix(u"");
    // Each message is printed on one line: the line break becomes a space, and the caption is
    // followed by a colon. The second message has no caption, so its text follows the prefix
    // directly. The output is UTF-8.
    EXPECT_EQ(printed,
              "annotix: " + editor::Utf16ToUtf8(app) + ": No comments. Try another range.\nannotix: Plain \xc3\xa9\n");

    const auto& shown = editor::ShownMessages();
    ASSERT_EQ(shown.size(), 2u);
    // The record keeps the line break that printing replaced, so the text can be compared exactly
    // as the module sent it.
    EXPECT_EQ(shown[0].text, u"No comments.\nTry another range.");
    EXPECT_EQ(shown[0].caption, app);
    EXPECT_EQ(shown[0].kind, 3);
    EXPECT_EQ(shown[0].owner, main);
    EXPECT_EQ(shown[1].flags, 0x30u);
    // A null caption is recorded as an empty string.
    EXPECT_EQ(shown[1].caption, u"");
    editor::ClearShownMessages();
    EXPECT_TRUE(editor::ShownMessages().empty());
}

TEST_F(MessageTest, RegisteredWindowsAreLiveOnes) {
    editor::ClearRegisteredWindows();
    winsys::Window* w = winsys::CreateWindow(nullptr, u"dialog", 0, 0);
    const HostWindow handle = reinterpret_cast<HostWindow>(w);
    HOST(UiRegisterWindow)(handle);
    HOST(UiRegisterWindow)(handle);
    HOST(UiRegisterWindow)(nullptr);
    // Registering the same window twice leaves one entry, and null adds none.
    EXPECT_EQ(editor::RegisteredWindows(), std::vector<HostWindow>{handle});
    winsys::DestroyWindow(w);
    // Destroying the window is enough to drop it from the list; no call takes it out by hand.
    EXPECT_TRUE(editor::RegisteredWindows().empty());
    HOST(UiRegisterWindow)(handle);  // a destroyed window is not taken
    EXPECT_TRUE(editor::RegisteredWindows().empty());
}

class PageViewTest : public PdfTest {
protected:
    // The application takes ownership of the document, and the handle is its pointer under another
    // type. It stays valid until the window is closed or the host is reset.
    ViewDoc Window(int pages) {
        fixtures::PdfBuilder builder;
        for (int i = 0; i < pages; ++i) builder.AddPage();
        auto doc = std::make_unique<editor::ViewDocument>(fixtures::Open(builder), "/tmp/pages.pdf");
        return reinterpret_cast<ViewDoc>(App().AddDocument(std::move(doc)));
    }
    // Reads the range through host operations alone, from view to count to page to index, so it
    // sees what a module would see.
    std::vector<int32_t> Shown(ViewDoc doc) const {
        PageView view = HOST(ViewDocGetPageView)(doc);
        std::vector<int32_t> indices;
        for (int32_t i = 0, n = HOST(PageViewCountVisible)(view); i < n; ++i)
            indices.push_back(HOST(PageGetIndex)(HOST(PageViewGetVisible)(view, i)));
        return indices;
    }
    // Turns the handle back into the editor's own object, which is where these tests change the
    // visible range.
    static editor::ShownPages& Pages(ViewDoc doc) { return reinterpret_cast<editor::ViewDocument*>(doc)->Pages(); }
};

TEST_F(PageViewTest, VisibleRangesAreCutToTheDocument) {
    const ViewDoc doc = Window(5);
    EXPECT_EQ(Shown(doc), std::vector<int32_t>{0});  // the first page until told otherwise

    struct Case {
        int32_t first, last;
        bool accepted;
        std::vector<int32_t> shown;
    };
    // The cases run on one window and depend on their order. With 5 pages, 3 to 9 is cut to 3 and
    // 4, and 7 to 9 is accepted but shows nothing. The refused range after it therefore still
    // shows nothing, being what was there before.
    const Case cases[] = {
        {1, 3, true, {1, 2, 3}},       {4, 2, true, {2, 3, 4}},                      // either order
        {3, 9, true, {3, 4}},          {7, 9, true, {}},        {-1, 2, false, {}},  // refused: the range before stays
        {0, 4, true, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pages(doc).SetVisible(c.first, c.last), c.accepted) << c.first << "-" << c.last;
        EXPECT_EQ(Shown(doc), c.shown) << c.first << "-" << c.last;
    }

    PageView view = HOST(ViewDocGetPageView)(doc);
    // The last case left all 5 pages visible, so position 5 is the first one past the end.
    EXPECT_EQ(HOST(PageViewGetVisible)(view, 5), nullptr);
    EXPECT_EQ(HOST(PageViewGetVisible)(view, -1), nullptr);
    // A page taken before the range changed still knows its index.
    ViewPage third = HOST(PageViewGetVisible)(view, 2);
    Pages(doc).SetVisible(0, 0);
    EXPECT_EQ(HOST(PageGetIndex)(third), 2);

    // Handles the host never gave, or of a closed window, answer nothing.
    EXPECT_EQ(HOST(PageGetIndex)(nullptr), -1);
    // A handle of the wrong kind is refused like an unknown one. Here a view is passed as a page,
    // and below a document as a view.
    EXPECT_EQ(HOST(PageGetIndex)(reinterpret_cast<ViewPage>(view)), -1);
    EXPECT_EQ(HOST(PageViewCountVisible)(reinterpret_cast<PageView>(doc)), 0);
    EXPECT_EQ(HOST(ViewDocGetPageView)(nullptr), nullptr);
    // Closing the window ends the handles that belong to it, so the page, the view and the
    // document itself are each tried afterwards.
    ASSERT_TRUE(App().CloseDocument(reinterpret_cast<editor::ViewDocument*>(doc)));
    EXPECT_EQ(HOST(PageGetIndex)(third), -1);
    EXPECT_EQ(HOST(PageViewCountVisible)(view), 0);
    EXPECT_EQ(HOST(ViewDocGetPageView)(doc), nullptr);
}

TEST_F(PageViewTest, AWindowWithoutPagesShowsNone) {
    // An untitled window comes without a PDF, so even the usual default of showing the first page
    // does not apply.
    auto untitled = editor::ViewDocument::Untitled(u"Untitled 1");
    const ViewDoc doc = reinterpret_cast<ViewDoc>(App().AddDocument(std::move(untitled)));
    EXPECT_TRUE(Shown(doc).empty());
}

// Sets or unsets a variable for one test.
class ScopedEnv {
public:
    // A null `value` unsets the variable. The old value is copied because the text behind `getenv`
    // may change with the next `setenv`; the name is kept as a bare pointer and has to outlive the
    // object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // A variable that was unset goes back to unset, not to empty. Nested objects for one variable
    // undo each other correctly because they are destroyed in reverse order.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopFolder, UserDirsFileLines) {
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> expected;
    };
    // The last matching line wins. An escaped quote is unescaped, and a carriage return or a
    // trailing slash is dropped. Values that are relative or unquoted give nothing. `$HOME` has to
    // end at a slash, so "$HOMEWORK/x" is refused, and a longer variable name does not match a
    // shorter one.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/u/Schreibtisch"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"/data/desk top\"\n", "/data/desk top"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/u"},
        {"XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\r\n", "/home/u/a\"b"},
        {"XDG_DESKTOP_DIR=\"$HOME/one\"\nXDG_DESKTOP_DIR=\"$HOME/two\"\n", "/home/u/two"},
        {"XDG_DESKTOP_DIR=relative\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"relative/path\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
        {"XDG_DESKTOP_DIRX=\"/x\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::UserDirFromText(c.text, "XDG_DESKTOP_DIR", "/home/u"), c.expected) << c.text;
}

// Goes through the sources from strongest to weakest and back. The variable wins outright, then
// comes the user directories file, and "Desktop" in the home folder is the last resort.
TEST(DesktopFolder, EnvironmentThenUserDirsThenDesktop) {
    ScratchDir home;
    ScopedEnv homeVar("HOME", home.Path().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    {
        // The inner scope removes this setting again before the file and the fallback are tried.
        ScopedEnv desktop("XDG_DESKTOP_DIR", "/srv/desk");
        EXPECT_EQ(editor::DesktopFolder(), "/srv/desk");
    }
    ScopedEnv desktop("XDG_DESKTOP_DIR", nullptr);
    EXPECT_EQ(editor::DesktopFolder(), home.Path() / "Desktop");

    std::filesystem::create_directories(home.Path() / ".config");
    WriteFile(home.Path() / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(editor::DesktopFolder(), home.Path() / "Bureau");

    std::filesystem::create_directories(home.Path() / "elsewhere");
    WriteFile(home.Path() / "elsewhere" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"/opt/desk\"\n");
    // The temporary path lives to the end of this statement, which suffices because `setenv`
    // copies the value. On leaving, this object puts back the unset state made by `config`, and
    // `config` then restores the original.
    ScopedEnv moved("XDG_CONFIG_HOME", (home.Path() / "elsewhere").c_str());
    EXPECT_EQ(editor::DesktopFolder(), "/opt/desk");
}

TEST(OpenWithDesktop, PathArrivesAsOneArgumentWithoutAShell) {
    ScratchDir dir;
    const auto bin = dir.Path() / "bin";
    std::filesystem::create_directories(bin);
    const auto record = dir.Path() / "record";
    // Stands in for the real program and records two things: the number of arguments on the first
    // line, then the first argument exactly as received.
    WriteFile(bin / "xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$CSVHOST_RECORD\"\n"
              "printf '%s' \"$1\" >> \"$CSVHOST_RECORD\"\n");
    ::chmod((bin / "xdg-open").c_str(), 0755);
    // Replaces the whole search path, so the script above is the one found and no desktop program
    // starts.
    ScopedEnv path("PATH", bin.c_str());
    ScopedEnv rec("CSVHOST_RECORD", record.c_str());

    const std::string tricky = (dir.Path() / "my file; $(touch pwned) `x` 'q'.csv").string();
    EXPECT_TRUE(editor::OpenWithDesktop(tricky));
    // A count of 1 shows that the spaces and quotes did not split the name, and the rest shows
    // that nothing in it was expanded. The record is read straight after the call, so the call has
    // to wait for the program to end.
    EXPECT_EQ(ReadFile(record), "1\n" + tricky);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "pwned"));

    // A name that looks like an option is not taken for one.
    EXPECT_TRUE(editor::OpenWithDesktop("-x.csv"));
    // The added "./" names the same file but no longer begins with a dash.
    EXPECT_EQ(ReadFile(record), "1\n./-x.csv");

    // xdg-open failing is reported.
    WriteFile(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
    EXPECT_FALSE(editor::OpenWithDesktop(tricky));
}

TEST(OpenWithDesktop, WithoutXdgOpenThePathIsPrinted) {
    ScratchDir dir;
    // The scratch folder is empty, so no xdg-open can be found. Printing the path then counts as
    // success, unlike a program that ran and failed.
    ScopedEnv path("PATH", dir.Path().c_str());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(editor::OpenWithDesktop("/tmp/out file.csv"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/tmp/out file.csv\n");
}

}  // namespace
}  // namespace editor_test
