// What the summary dialog asks of the host: its preferences, the registry
// key of its custom colours, usage events, translated texts, message boxes
// through the window system, and the registrations whose results it does not use.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_texts.h"
#include "app/messages.h"
#include "app/usage_events.h"
#include "editor_test.h"
#include "text/unicode.h"
#include "win32/resource_module.h"
#include "win32/windows.h"
#include "winsys/winsys.h"

namespace editor_test {
namespace {

// Usage events, shown messages and the window backend are reached through global functions, not
// through the host object, so SetUp empties them; otherwise the counts in a test could include
// what an earlier one left.
class DialogHostTest : public HostTest {
protected:
    void SetUp() override {
        UseConfig(scratch_.Path() / "config");
        editor::ClearUsageEvents();
        editor::ClearShownMessages();
        Backend().ClearShown();
        Backend().ClearScripts();
        Backend().SetPrinting(false);
    }
    // Printing is switched back on and the scripts and dialog texts are dropped, so that a later
    // test does not inherit them. The base class cleans up last.
    void TearDown() override {
        Backend().SetPrinting(true);
        Backend().ClearScripts();
        editor::ClearDialogTexts();
        HostTest::TearDown();
    }

    // An empty dir stands for a host without a configuration folder, which the registry and usage
    // tests need. The language decides what a language handle opened afterwards translates into.
    void UseConfig(const std::filesystem::path& dir, std::string language = "en") {
        editor::HostOptions options;
        options.configDir = dir;
        options.language = std::move(language);
        ResetHost(options);
    }
    std::filesystem::path ConfigDir() const { return App().Options().configDir; }
    static winsys::HeadlessBackend& Backend() { return winsys::HeadlessBackend::Instance(); }

    // The handle given to the host functions is the address of the view document itself, so the
    // tests can compare it with pointers they get from the application.
    ViewDoc OpenWindow() {
        return reinterpret_cast<ViewDoc>(App().AddDocument(editor::ViewDocument::Untitled(u"review.pdf")));
    }
    // The length comes from strlen, so the text must not contain zero bytes. The caller frees the
    // result with BStrFree.
    BStr Bytes(const char* text) const { return HOST(BStrNewFromBuffer)(text, static_cast<int>(std::strlen(text))); }
};

TEST_F(DialogHostTest, PreferencesTellFirstUseFromStoredChoices) {
    // What the dialog reads: does "Annotix" exist, and what is "Layout".
    struct Case {
        const char* file;  // preferences.ini; null: no file
        bool exists;
        int32_t layout;
    };
    const Case cases[] = {
        {nullptr, false, 0},
        {"[Annotix]\nLayout=1\nPagesNoComments=0\n", true, 1},
        {"[Annotix]\n", true, 0},                  // the section without keys is not first use
        {"[Annotix]\nLayout=one\n", true, 0},      // an unreadable number reads as 0
        {"[Annotix\\CSV]\nLayout=4\n", false, 0},  // another section
        // A damaged line is skipped, the rest stands.
        {"Layout=1\n[Annotix]\nLayout=2\n", true, 2},  // before any section
        {"[Annotix]\nLayout=2\n\xff\n", true, 2},      // no UTF-8
        {"[Annotix\nLayout=2\n", false, 0},            // section not closed: its keys have none
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(ConfigDir());
        if (c.file != nullptr) {
            std::filesystem::create_directories(ConfigDir());
            WriteFile(ConfigDir() / "preferences.ini", c.file);
        }
        UseConfig(ConfigDir());
        EXPECT_EQ(HOST(AppPrefSectionExists)("Annotix") > 0, c.exists) << (c.file ? c.file : "(none)");
        EXPECT_EQ(HOST(AppGetPrefInt)("Annotix", "Layout"), c.layout) << (c.file ? c.file : "(none)");
    }

    // OK stores the nine choices; the next run finds them, and the first
    // store drops the damaged lines.
    const std::pair<const char*, int32_t> stored[] = {
        {"Layout", 0},       {"CommentType", 15},    {"PageSize", 43},        {"FontSize", 2},      {"SortBy", 3},
        {"IncludePages", 2}, {"PagesNoComments", 0}, {"LineColor", 0x0000FF}, {"LineOpacity", 100},
    };
    for (const auto& [key, value] : stored) HOST(AppSetPrefInt)("Annotix", key, value);
    UseConfig(ConfigDir());
    EXPECT_GT(HOST(AppPrefSectionExists)("Annotix"), 0);
    for (const auto& [key, value] : stored) EXPECT_EQ(HOST(AppGetPrefInt)("Annotix", key), value) << key;
    EXPECT_EQ(ReadFile(ConfigDir() / "preferences.ini").find("[Annotix\n"), std::string::npos);
}

TEST_F(DialogHostTest, TheCustomColoursKeyLivesInTheEditorsConfigFolder) {
    WStr root = nullptr;
    HOST(AppGetRegistryRoot)(&root);
    const std::u16string text = TakeText(root);
    ASSERT_EQ(text, u"HKEY_CURRENT_USER\\Software\\Annotix\\Editor");

    // The key the dialog builds: the hive's name dropped, "GlobalData" added.
    const std::u16string path = text.substr(text.find(u'\\') + 1) + u"\\GlobalData";
    std::string colours;
    for (int i = 0; i < 16; ++i) colours += std::string("\x10\x20\x30\x00", 4);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(key, u"ColorPanelCusSave", 0, REG_BINARY, reinterpret_cast<const BYTE*>(colours.data()), 64),
        ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string file = ReadFile(ConfigDir() / "registry.ini");
    EXPECT_NE(file.find("[Software\\Annotix\\Editor\\GlobalData]\nColorPanelCusSave=3:10203000"), std::string::npos)
        << file;

    // Another folder for the next run: the registry follows the editor there.
    UseConfig(scratch_.Path() / "elsewhere");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    UseConfig(scratch_.Path() / "config");
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"ColorPanelCusSave", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 64u);
    RegCloseKey(key);

    // Without a configuration folder nothing reaches the disk.
    UseConfig({});
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Run\\Only", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadFile(scratch_.Path() / "config" / "registry.ini").find("Run"), std::string::npos);
}

TEST_F(DialogHostTest, UsageEventsStayOnTheMachineWithTheirProperties) {
    const ViewDoc doc = OpenWindow();
    PropSet set = HOST(PropsNew)(1);
    ASSERT_NE(set, nullptr);
    BStr range = Bytes("3-5"), other = Bytes("tab\there\nnewline \\ back");
    HOST(PropsSetString)(set, "PageRange", range);
    HOST(PropsSetString)(set, "Note", other);
    HOST(PropsSetString)(set, "PageRange", range);  // replaced in place, not added
    HOST(PropsSetString)(set, "a=b", nullptr);
    HOST(PropsSetString)(nullptr, "Lost", range);
    HOST(AppLogUsageEvent)(doc, "Comment", "SummarizeComments", set);
    HOST(PropsClear)(set);
    HOST(AppLogUsageEvent)(nullptr, "Comment", "Empty", set);
    HOST(PropsFree)(set);
    HOST(PropsFree)(set);  // a second free finds nothing
    HOST(AppLogUsageEvent)(doc, "Comment", "Freed", set);
    HOST(AppLogUsageEvent)(doc, nullptr, "NoCategory", nullptr);
    HOST(BStrFree)(range);
    HOST(BStrFree)(other);

    // The host copied the properties: clearing and freeing the set changed no event.
    const auto& events = editor::UsageEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].document, doc);
    EXPECT_EQ(events[0].category, "Comment");
    EXPECT_EQ(events[0].event, "SummarizeComments");
    const editor::Properties expected = {{"PageRange", "3-5"}, {"Note", "tab\there\nnewline \\ back"}, {"a=b", ""}};
    EXPECT_EQ(events[0].properties, expected);
    EXPECT_TRUE(events[1].properties.empty());
    EXPECT_EQ(events[2].event, "Freed");
    EXPECT_TRUE(events[2].properties.empty());

    // One line per event in usage.log, written for the user alone.
    const std::string log = ReadFile(ConfigDir() / "usage.log");
    const std::string line = editor::UsageLogLine(events[0], 0);
    EXPECT_EQ(line,
              "1970-01-01T00:00:00Z\tComment\tSummarizeComments\tPageRange=3-5\t"
              "Note=tab\\there\\nnewline \\\\ back\ta\\=b=\n");
    EXPECT_NE(log.find(line.substr(line.find('\t'))), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
    struct stat st {};
    ASSERT_EQ(::stat((ConfigDir() / "usage.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A later run appends; without a folder the event is kept in memory only.
    UseConfig(ConfigDir());
    HOST(AppLogUsageEvent)(nullptr, "Comment", "NextRun", nullptr);
    const std::string after = ReadFile(ConfigDir() / "usage.log");
    EXPECT_EQ(after.substr(0, log.size()), log);
    EXPECT_NE(after.find("\tComment\tNextRun\n"), std::string::npos);
    UseConfig({});
    HOST(AppLogUsageEvent)(nullptr, "Comment", "NoFolder", nullptr);
    EXPECT_EQ(editor::UsageEvents().back().event, "NoFolder");
    EXPECT_EQ(ReadFile(scratch_.Path() / "config" / "usage.log"), after);
}

// A dialog window whose button, when clicked, asks a question through the
// host, as a module's handler would.
struct QuestionDialog {
    winsys::Window* dialog = nullptr;
    std::optional<int32_t> answer;
    bool ownerEnabledDuringBox = true;

    // The question is passed in as a callable that takes the dialog's handle as owner and returns
    // the answer, so each case can pick the host function it tests.
    template <typename Ask>
    explicit QuestionDialog(Ask ask) {
        winsys::WindowSpec spec;
        spec.className = u"#32770";
        spec.text = u"Question";
        // Closing the window ends the loop with 2, while the button ends it with 1. The value
        // returned by Run therefore tells whether the button's handler ran to its end.
        spec.proc = [](winsys::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == winsys::msg::kClose) return winsys::EndModalLoop(w, 2), 0;
            return winsys::DefWindowProc(w, m, wp, lp);
        };
        dialog = winsys::CreateWindow(spec);
        winsys::WindowSpec button;
        button.parent = dialog;
        button.className = u"Button";
        button.id = 1;
        button.style = winsys::kStyleChild | winsys::kStyleVisible;
        button.rect = {10, 10, 90, 30};
        // The handler holds a pointer to this object, so the object must stay where it was built
        // while the window exists. The box is answered inside the click, and the answer is stored
        // before the dialog's own loop ends.
        button.proc = [this, ask](winsys::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == winsys::msg::kLButtonUp) {
                answer = ask(reinterpret_cast<HostWindow>(dialog));
                winsys::EndModalLoop(dialog, 1);
                return 0;
            }
            return winsys::DefWindowProc(w, m, wp, lp);
        };
        winsys::CreateWindow(button);
    }
    // The window lives as long as the object, so a case can still compare the recorded owner with
    // q.dialog after Run has returned.
    ~QuestionDialog() { winsys::DestroyWindow(dialog); }
    intptr_t Run() { return winsys::RunModalLoop(dialog, nullptr); }
};

TEST_F(DialogHostTest, MessageBoxesReachTheWindowSystem) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t kind;  // 0: UiMessageBox, else UiMessageBoxEx's kind
        std::optional<int32_t> scripted;
        int32_t answer;
    };
    const Case cases[] = {
        {"the summary dialog's warning", 0x30, 0, std::nullopt, winsys::box::kAnswerOk},
        {"a question answered No", winsys::box::kYesNo | winsys::box::kIconQuestion, 0, winsys::box::kAnswerNo,
         winsys::box::kAnswerNo},
        {"a question left to the first button", winsys::box::kYesNo, 0, std::nullopt, winsys::box::kAnswerYes},
        {"the CSV export's information box", 0, 3, std::nullopt, winsys::box::kAnswerOk},
    };
    for (const Case& c : cases) {
        editor::ClearShownMessages();
        Backend().ClearShown();
        winsys::Script script;
        script.Click(winsys::Target::WithId(1));
        if (c.scripted) script.AnswerMessage(*c.scripted);
        Backend().QueueScript(script);
        QuestionDialog q([&](HostWindow owner) {
            return c.kind == 0 ? HOST(UiMessageBox)(u"No comments were found.", c.flags, nullptr, nullptr, owner)
                               : HOST(UiMessageBoxEx)(u"No comments were found.", c.flags, c.kind, u"Editor", 0, owner);
        });
        EXPECT_EQ(q.Run(), 1) << c.what << ": " << editor::Utf16ToUtf8(Backend().LastFailure());
        EXPECT_EQ(q.answer, c.answer) << c.what;
        ASSERT_EQ(Backend().Shown().size(), 1u) << c.what;
        const winsys::ShownBox& shown = Backend().Shown()[0];
        EXPECT_EQ(shown.kind, winsys::ShownBox::Kind::kMessage);
        EXPECT_EQ(shown.text, u"No comments were found.");
        EXPECT_EQ(shown.caption, c.kind == 0 ? u"" : u"Editor") << c.what;
        EXPECT_EQ(shown.answer, c.answer) << c.what;
        // The editor's own record, for tests of the module.
        ASSERT_EQ(editor::ShownMessages().size(), 1u);
        EXPECT_EQ(editor::ShownMessages()[0].flags, c.flags);
        EXPECT_EQ(editor::ShownMessages()[0].owner, reinterpret_cast<HostWindow>(q.dialog));
    }
}

// A module resource record with no resources: enough to open a language handle.
struct NoResources {
    win32::ResourceModule module{win32::kResourceModuleMagic, 0, u"dialogs", nullptr};
};

TEST_F(DialogHostTest, DialogTextsAreTranslatedIntoTheHandlesLanguage) {
    UseConfig(ConfigDir(), "de_DE.UTF-8");
    auto& german = editor::DialogTexts(editor::LanguageForLocale("de"));
    german[u"PDF Summary"] = u"PDF-Zusammenfassung";  // as shipped
    german[u"Co&lor:"] = u"&Farbe:";
    german[u"Cancel"] = u"Abbrechen";

    auto child = [](winsys::Window* parent, const char16_t* text, uint32_t id) {
        winsys::WindowSpec spec;
        spec.parent = parent;
        spec.className = u"Button";
        spec.text = text;
        spec.id = id;
        return winsys::CreateWindow(spec);
    };
    auto makeDialog = [&] {
        winsys::Window* dialog = winsys::CreateWindow(nullptr, u"PDF Summary", 0, 0);
        winsys::Window* group = child(dialog, u"Connector Line", 8018);
        child(dialog, u"Co&lor:", 8019);
        child(group, u"Cancel", 2);  // deeper down
        return dialog;
    };
    auto texts = [](winsys::Window* dialog) {
        return std::vector<std::u16string>{winsys::GetTitle(dialog), winsys::GetTitle(winsys::FindChild(dialog, 8018u)),
                                           winsys::GetTitle(winsys::FindChild(dialog, 8019u)),
                                           winsys::GetTitle(winsys::FindChild(dialog, 2u))};
    };

    NoResources res;
    LangHandle handle = HOST(LangOpenModule)(&res.module);
    ASSERT_NE(handle, nullptr);
    winsys::Window* dialog = makeDialog();
    HOST(LangTranslateDialog)(handle, reinterpret_cast<HostWindow>(dialog), 8006);
    // What the test's table leaves alone comes from the shipped one.
    EXPECT_EQ(texts(dialog),
              (std::vector<std::u16string>{u"PDF-Zusammenfassung", u"Verbindungslinie", u"&Farbe:", u"Abbrechen"}));
    winsys::DestroyWindow(dialog);

    // English needs no table: nothing changes, as for a language without one.
    HOST(LangSetLanguage)(handle, editor::EnglishLanguage().hostId);
    dialog = makeDialog();
    const auto before = texts(dialog);
    HOST(LangTranslateDialog)(handle, reinterpret_cast<HostWindow>(dialog), 8006);
    EXPECT_EQ(texts(dialog), before);
    HOST(LangTranslateDialog)(nullptr, reinterpret_cast<HostWindow>(dialog), 8006);
    HOST(LangTranslateDialog)(handle, nullptr, 8006);
    EXPECT_EQ(texts(dialog), before);
    winsys::DestroyWindow(dialog);
    HOST(LangCloseModule)(handle);
}

TEST_F(DialogHostTest, RegistrationsAreKeptAndNeverLookedInto) {
    const ViewDoc doc = OpenWindow();
    HOST(ViewDocPrepareSourcePages)(doc, 1);
    HOST(ViewDocPrepareSourcePages)(nullptr, 1);
    // The address of an int is passed as a document. The host has to compare it with the documents
    // it has open before using it, or it would read memory that is no document.
    int notADocument = 0;
    HOST(ViewDocPrepareSourcePages)(reinterpret_cast<ViewDoc>(&notADocument), 1);
    // Of three calls only the one with a real document is recorded, with the value it passed.
    EXPECT_EQ(App().ActiveDocument()->SourcePagePreparations(), std::vector<int32_t>{1});

    // The combo boxes are the module's objects: only their addresses are kept.
    int comboBoxes[4] = {};
    editor::ClearRegisteredComboBoxes();
    // The addresses are kept in the order of the calls, and the null passed afterwards is not
    // added. Plain ints will do, since the host never reads through these pointers.
    for (int& c : comboBoxes) HOST(UiRegisterComboBox)(&c);
    HOST(UiRegisterComboBox)(nullptr);
    EXPECT_EQ(editor::RegisteredComboBoxes(),
              (std::vector<const void*>{&comboBoxes[0], &comboBoxes[1], &comboBoxes[2], &comboBoxes[3]}));
    // A new host starts with an empty list, so it holds no addresses of objects that may be gone
    // by then.
    UseConfig(ConfigDir());
    EXPECT_TRUE(editor::RegisteredComboBoxes().empty());
}

}  // namespace
}  // namespace editor_test
