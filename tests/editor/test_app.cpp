// Application services: languages and resources, the temporary folder, the
// ribbon and the main window.
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "app/languages.h"
#include "app/temp_folder.h"
#include "editor_test.h"
#include "win32/windows.h"
#include "winsys/winsys.h"

namespace editor_test {
namespace {

using AppTest = HostTest;
namespace names = editor::ribbon::names;

// Exercises application services partly through direct calls into the `editor` namespace and
// partly through host operations fetched with `HOST`. Tests that need a host configure it with
// `ResetHost`, which builds the state anew from the given options, so a window or ribbon handle
// taken earlier goes stale, and several tests check exactly that. The language tests go from
// locale text to a table entry and on to strings loaded from a resource module. The temporary
// folder tests work on real directories under a scratch folder and compare permission bits. The
// ribbon tests bind callbacks to elements and then click them through the application object.
TEST(Languages, LocaleNamesMapByLanguageAndChineseRegion) {
    struct Case {
        const char* locale;
        int32_t hostId;
    };
    // Encoding, modifier, letter case and the choice of `_` or `-` make no difference:
    // "de_DE.UTF-8", "de-DE", "DE" and "de_AT@euro" all give 49010. Chinese is the one language
    // here whose region counts: TW and HK give 49019, while CN, SG and a bare "zh" give 49021. A
    // locale without an entry, the empty one included, gets 49000.
    const Case cases[] = {
        {"en_US.UTF-8", 49000},
        {"de_DE.UTF-8", 49010},
        {"de-DE", 49010},
        {"DE", 49010},
        {"de_AT@euro", 49010},
        {"ko_KR", 49008},
        {"nl_BE", 49014},
        {"da", 49016},
        {"fr_CA.UTF-8", 49018},
        {"it_IT", 49020},
        {"ja_JP.eucJP", 49033},
        {"es_MX", 49037},
        {"zh_TW.UTF-8", 49019},
        {"zh_HK", 49019},
        {"zh-Hant-TW", 49019},
        {"zh_CN.GB2312", 49021},
        {"zh", 49021},
        {"zh_SG", 49021},
        {"C", 49000},
        {"POSIX", 49000},
        {"", 49000},
        {"pt_BR", 49000},
        {"xx", 49000},
    };
    for (const Case& c : cases) EXPECT_EQ(editor::LanguageForLocale(c.locale).hostId, c.hostId) << c.locale;
}

// Compares addresses, not contents, so each lookup has to lead back to the very row it started
// from. Two rows sharing a host id or a UI language could not both pass.
TEST(Languages, TableIsConsistent) {
    for (const editor::HostLanguage& l : editor::HostLanguages()) {
        EXPECT_EQ(editor::LanguageByHostId(l.hostId), &l);
        EXPECT_EQ(&editor::LanguageForLocale(l.uiLanguage), &l) << l.uiLanguage;
    }
    // An unknown host id gives null, whereas an unknown locale name falls back to a real entry, so
    // callers of this lookup must check the result.
    EXPECT_EQ(editor::LanguageByHostId(12345), nullptr);
    EXPECT_EQ(editor::LanguageByHostId(49019)->langId, 0x0404);
    EXPECT_EQ(editor::LanguageByHostId(49037)->langId, 0x0C0A);
}

// Walks down the precedence of the three variables by setting them to different languages and then
// removing them. They belong to the whole process, so the values found at the start are put back
// at the end.
TEST(Languages, EnvironmentOrder) {
    const char* saved[3];
    const char* vars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The pointer from `getenv` may stop being valid once `setenv` changes the variable, so the
    // text is copied first. After that `saved` serves only to tell a variable that was set from
    // one that was not.
    std::string copies[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(vars[i]);
        if (saved[i] != nullptr) copies[i] = saved[i];
    }
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    // The empty `LC_ALL` counts as not set, so `LC_MESSAGES` decides and Japanese wins over the
    // French in `LANG`.
    EXPECT_EQ(editor::LanguageFromEnvironment().hostId, 49033);
    ::setenv("LC_ALL", "it_IT", 1);
    // With a value in it `LC_ALL` beats the other two, which still name Japanese and French. The
    // options hold the UI language "it", not the locale text "it_IT".
    EXPECT_EQ(editor::HostOptions::FromEnvironment().language, "it");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(editor::LanguageFromEnvironment().hostId, 49000);
    // A variable that was unset at the start needs no step here, since all three were removed
    // above.
    for (int i = 0; i < 3; ++i)
        if (saved[i] != nullptr) ::setenv(vars[i], copies[i].c_str(), 1);
}

TEST_F(AppTest, LanguageOperationsFollowTheOptions) {
    // The option takes a full locale, encoding included; the name reported back below is the plain
    // "ko_KR".
    ResetHost({.language = "ko_KR.UTF-8"});
    EXPECT_EQ(HOST(LangGetUILanguage)(), 49008);
    WStr name = nullptr;
    HOST(AppGetUILanguageName)(&name);
    EXPECT_EQ(TakeText(name), u"ko_KR");
    ResetHost({.language = "zh_TW"});
    name = nullptr;
    HOST(AppGetUILanguageName)(&name);
    EXPECT_EQ(TakeText(name), u"zh_TW");
}

// A resource record as the resource compiler lays it out: string 7 in
// English and German, string 8 in English only.
struct StringResources {
    // The number before the text is its length in bytes without the terminator: "Hello" is 5 units
    // of 2 bytes, so 10, and "Only" is 4 units, so 8. Change it together with the text.
    win32::ResourceEntry entries[3] = {
        {{nullptr, 6}, {nullptr, 7}, 0x0409, 10, u"Hello"},
        {{nullptr, 6}, {nullptr, 7}, 0x0407, 10, u"Hallo"},
        {{nullptr, 6}, {nullptr, 8}, 0x0409, 8, u"Only"},
    };
    // The module refers to the array beside it, so `entries` has to be declared first and the
    // struct must outlive the handle opened on it. The count of 3 has to match the array.
    win32::ResourceModule module{win32::kResourceModuleMagic, 3, u"strings", entries};
};

// Follows one module handle from opening to closing. The language belongs to the handle: it starts
// as the host's and can then be changed without resetting the host.
TEST_F(AppTest, StringsLoadInTheHandlesLanguage) {
    ResetHost({.language = "de"});
    StringResources res;
    LangHandle h = HOST(LangOpenModule)(&res.module);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HOST(LangOpenModule)(nullptr), nullptr);

    // Loads in two steps, as a module would: a null buffer asks for the length, then a buffer with
    // one more unit for the terminator takes the text. Both calls must report the same length,
    // which leaves the terminator out.
    auto load = [&](int32_t id) {
        const int32_t length = HOST(LangLoadString)(h, id, nullptr, 0);
        // Filled with a visible character, so that units the call fails to write show up in the
        // comparison.
        std::u16string text(static_cast<std::size_t>(length) + 1, u'#');
        const int32_t copied = HOST(LangLoadString)(h, id, text.data(), length + 1);
        EXPECT_EQ(copied, length);
        text.resize(static_cast<std::size_t>(copied));
        return text;
    };
    EXPECT_EQ(load(7), u"Hallo");  // opened in the host's language
    EXPECT_EQ(load(8), u"Only");   // falls back to English
    HOST(LangSetLanguage)(h, 49000);
    EXPECT_EQ(load(7), u"Hello");
    HOST(LangSetLanguage)(h, 49010);
    EXPECT_EQ(load(7), u"Hallo");
    // The handle was on German just before, so getting "Hello" below shows that an unknown
    // language leads to English and does not leave the previous choice in place.
    HOST(LangSetLanguage)(h, 4711);  // a language the host lacks
    EXPECT_EQ(load(7), u"Hello");

    char16_t small[3] = {u'#', u'#', u'#'};
    HOST(LangSetLanguage)(h, 49010);
    // Room for 3 units means 2 characters and the terminator, so "Hallo" is cut to "Ha" and the
    // count returned is 2, not the full length of 5.
    EXPECT_EQ(HOST(LangLoadString)(h, 7, small, 3), 2);
    EXPECT_EQ(std::u16string(small), u"Ha");
    // A size of zero asks for the length only when the buffer is null. With a real buffer it means
    // there is no room, and the answer is 0.
    EXPECT_EQ(HOST(LangLoadString)(h, 7, small, 0), 0);
    // A string that does not exist has length 0, and a negative id is treated the same way.
    EXPECT_EQ(HOST(LangLoadString)(h, 99, nullptr, 0), 0);
    EXPECT_EQ(HOST(LangLoadString)(h, -1, nullptr, 0), 0);

    // The request is recorded with its template id even though the dialog handle is null, which
    // lets the test look at it without a window.
    HOST(LangTranslateDialog)(h, nullptr, 8006);
    ASSERT_EQ(App().DialogTranslations().size(), 1u);
    EXPECT_EQ(App().DialogTranslations()[0].templateId, 8006);

    HOST(LangCloseModule)(h);
    // The handle is looked up, not followed blindly, so a closed one yields an empty result.
    EXPECT_EQ(HOST(LangLoadString)(h, 7, nullptr, 0), 0);
    HOST(LangCloseModule)(h);  // a second close finds nothing
    HOST(LangCloseModule)(nullptr);
}

// Needs no host, because the folder logic takes its environment as arguments. Each test gets a
// scratch folder of its own in place of the system's temporary one.
class TempFolderTest : public ::testing::Test {
protected:
    // Uses `lstat` so that a symbolic link is measured itself and not its target. The mask keeps
    // the set-id and sticky bits, so comparing with 0700 rules those out too.
    static mode_t Mode(const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // The preferred name carries the user id, for example "annotix-1000" for user 1000, so users
    // sharing one temporary directory do not collide.
    std::filesystem::path Expected() const { return scratch_.Path() / ("annotix-" + std::to_string(::getuid())); }
    ScratchDir scratch_;
};

TEST_F(TempFolderTest, MadePrivateUnderTmpdir) {
    const std::string base = scratch_.Path().string() + "/";
    // Creating a folder with mode 0700 under this umask would leave 0500, without the owner's
    // write bit. The expected 0700 is reached only if the mode is set explicitly afterwards. The
    // umask is process-wide, so it is restored right after the call.
    const mode_t old = ::umask(0077 | 0200);  // even an umask that takes owner bits
    const std::filesystem::path got = editor::ResolvePrivateTempFolder(nullptr, base.c_str(), ::getuid());
    ::umask(old);
    EXPECT_EQ(got, Expected());
    EXPECT_NE(got.string().back(), '/');
    EXPECT_EQ(Mode(got), 0700u);
    // An existing private folder is used again.
    EXPECT_EQ(editor::ResolvePrivateTempFolder(nullptr, base.c_str(), ::getuid()), got);
}

// Puts something unsuitable at the expected path before each call. The resolver must neither use
// it nor repair it, but make a private folder next to it under a longer name.
TEST_F(TempFolderTest, PreparedFoldersAreRefused) {
    const std::filesystem::path target = scratch_.Path() / "elsewhere";
    // The link's target is itself private and owned by the user, so a check that followed the link
    // would accept it. The case passes only if the link is noticed.
    std::filesystem::create_directory(target);
    ::chmod(target.c_str(), 0700);
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing;
        // that is why both paths come in as arguments.
        void (*prepare)(const std::filesystem::path& expected, const std::filesystem::path& target);
    };
    const Case cases[] = {
        {"world-writable",
         [](const auto& p, const auto&) {
             // The mode at creation is subject to the umask, so the wanted bits are set by a
             // separate `chmod`.
             std::filesystem::create_directory(p);
             ::chmod(p.c_str(), 0777);
         }},
        {"group-readable",
         [](const auto& p, const auto&) {
             std::filesystem::create_directory(p);
             ::chmod(p.c_str(), 0740);
         }},
        {"symlink to a private folder",
         [](const auto& p, const auto& t) { std::filesystem::create_directory_symlink(t, p); }},
        {"a file", [](const auto& p, const auto&) { WriteFile(p, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left at the path. For a symbolic link this removes the
        // link and keeps the target for later use.
        std::filesystem::remove_all(Expected());
        c.prepare(Expected(), target);
        const std::filesystem::path got =
            editor::ResolvePrivateTempFolder(nullptr, scratch_.Path().c_str(), ::getuid());
        ASSERT_FALSE(got.empty());
        EXPECT_NE(got, Expected());
        EXPECT_EQ(got.parent_path(), scratch_.Path());
        EXPECT_TRUE(got.filename().string().starts_with(Expected().filename().string() + "-"));
        EXPECT_TRUE(editor::IsPrivateDirectory(got, ::getuid()));
        EXPECT_NE(Mode(Expected()), 0700u);  // left as it was
    }
}

TEST_F(TempFolderTest, RuntimeDirCountsOnlyWhenPrivate) {
    const std::filesystem::path runtime = scratch_.Path() / "run";
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0755);
    // A runtime folder that others can read, here 0755, is passed over and the folder under the
    // temporary directory is used.
    EXPECT_EQ(editor::ResolvePrivateTempFolder(runtime.c_str(), scratch_.Path().c_str(), ::getuid()), Expected());
    ::chmod(runtime.c_str(), 0700);
    // Now 0700, the runtime folder wins even though the fallback from the call above exists and is
    // private.
    const auto got = editor::ResolvePrivateTempFolder(runtime.c_str(), scratch_.Path().c_str(), ::getuid());
    EXPECT_EQ(got, runtime / "annotix");
    EXPECT_EQ(Mode(got), 0700u);
}

TEST_F(AppTest, TempFolderOperation) {
    const std::filesystem::path dir = scratch_.Path() / "override";
    // The trailing slash is there on purpose: the operation has to return the path without it. The
    // test does not create the folder itself, so its existence below is the host's doing.
    ResetHost({.tempDir = dir.string() + "/"});
    WStr out = nullptr;
    HOST(AppGetTempFolder)(&out);
    EXPECT_EQ(TakeText(out), dir.u16string());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST_F(AppTest, OptionsAndWindow) {
    EXPECT_EQ(HOST(AppIsWithoutUI)(), 0);
    EXPECT_NE(HOST(AppUsesNewRibbonLayout)(), 0);
    EXPECT_EQ(HOST(AppIsLayoutRightToLeft)(), 0);
    HostWindow main = HOST(AppGetMainWindow)();
    ASSERT_NE(main, nullptr);
    // Asking again gives the same window and does not create another.
    EXPECT_EQ(HOST(AppGetMainWindow)(), main);
    auto* window = reinterpret_cast<winsys::Window*>(main);
    EXPECT_TRUE(winsys::IsWindow(window));
    EXPECT_EQ(winsys::GetTitle(window), u"Annotix Editor");
    // This extended style bit follows the `rightToLeft` option: clear here, set after the reset
    // below.
    EXPECT_EQ(winsys::GetExStyle(window) & 0x00400000u, 0u);

    ResetHost({.oldRibbon = true, .rightToLeft = true});
    EXPECT_FALSE(winsys::IsWindow(window));  // the old window went with the reset
    EXPECT_EQ(HOST(AppUsesNewRibbonLayout)(), 0);
    EXPECT_NE(HOST(AppIsLayoutRightToLeft)(), 0);
    EXPECT_NE(winsys::GetExStyle(reinterpret_cast<winsys::Window*>(HOST(AppGetMainWindow)())) & 0x00400000u, 0u);

    // Without a user interface there is neither a window nor a ribbon, so modules have to expect
    // null from both operations.
    ResetHost({.withoutUi = true});
    EXPECT_NE(HOST(AppIsWithoutUI)(), 0);
    EXPECT_EQ(HOST(AppGetMainWindow)(), nullptr);
    EXPECT_EQ(HOST(AppGetRibbonBar)(0), nullptr);
}

class RibbonTest : public HostTest {
protected:
    // Looks the panel up from the current ribbon on each call, so tests can call it again after a
    // reset or a replacement to get a live handle.
    RibbonPanel CommentPanel() const {
        RibbonCategory review = HOST(RibbonBarGetCategory)(HOST(AppGetRibbonBar)(0), names::kReviewCategory);
        return HOST(RibbonCategoryGetPanel)(review, names::kCommentPanel);
    }
    // The callbacks are plain functions without a context argument, so the count has to be static.
    // It outlives a single test; set it to 0 before counting.
    static inline int executed = 0;
    // The two callbacks add different amounts, so one number tells which ran and how often: 11 is
    // one run of each.
    static void ExecuteA() { executed += 1; }
    static void ExecuteB() { executed += 10; }
    static bool Yes() { return true; }
    static bool No() { return false; }
};

// The new layout offers the two summaries as separate elements, the old one a single combined
// element, and no layout holds both forms. Looking for an absent element is how a module can tell
// them apart.
TEST_F(RibbonTest, LayoutsOfTheCommentPanel) {
    RibbonBar bar = HOST(AppGetRibbonBar)(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(HOST(AppGetRibbonBar)(0), bar);
    EXPECT_EQ(HOST(RibbonBarGetCategory)(bar, "Ribbon_Category_Nothing"), nullptr);
    RibbonPanel panel = CommentPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(HOST(RibbonPanelGetElement)(panel, names::kSummarizePdf), nullptr);
    EXPECT_NE(HOST(RibbonPanelGetElement)(panel, names::kSummarizeCsv), nullptr);
    EXPECT_EQ(HOST(RibbonPanelGetElement)(panel, names::kSummarize), nullptr);
    EXPECT_EQ(HOST(RibbonPanelGetElement)(panel, nullptr), nullptr);

    ResetHost({.oldRibbon = true});
    panel = CommentPanel();
    EXPECT_NE(HOST(RibbonPanelGetElement)(panel, names::kSummarize), nullptr);
    EXPECT_EQ(HOST(RibbonPanelGetElement)(panel, names::kSummarizePdf), nullptr);
    EXPECT_EQ(HOST(RibbonPanelGetElement)(panel, names::kSummarizeCsv), nullptr);

    // Removes just the panel. The category is still found, so the null below comes from the panel
    // lookup.
    App().ReplaceRibbon(editor::ribbon::Bar::Build({.newLayout = true, .commentPanel = false}));
    RibbonCategory review = HOST(RibbonBarGetCategory)(HOST(AppGetRibbonBar)(0), names::kReviewCategory);
    EXPECT_NE(review, nullptr);
    EXPECT_EQ(HOST(RibbonCategoryGetPanel)(review, names::kCommentPanel), nullptr);
    // Handles of the ribbon that was replaced find nothing.
    EXPECT_EQ(HOST(RibbonPanelGetElement)(panel, names::kSummarize), nullptr);
    EXPECT_EQ(HOST(RibbonBarGetCategory)(bar, names::kReviewCategory), nullptr);
}

TEST_F(RibbonTest, BindingClickingAndRebinding) {
    RibbonElement pdf = HOST(RibbonPanelGetElement)(CommentPanel(), names::kSummarizePdf);
    RibbonElement csv = HOST(RibbonPanelGetElement)(CommentPanel(), names::kSummarizeCsv);
    EXPECT_TRUE(App().RibbonCommands().empty());
    EXPECT_FALSE(App().ClickRibbon(names::kSummarizePdf));

    // Stores the element's own handle as its data, a value that is easy to recognise when it is
    // read back further down.
    HOST(RibbonElementSetData)(pdf, pdf, 0);
    HOST(RibbonElementSetExecuteProc)(pdf, &ExecuteA);
    HOST(RibbonElementSetExecuteProc)(csv, &ExecuteA);
    HOST(RibbonElementSetEnabledProc)(csv, &No);
    auto commands = App().RibbonCommands();
    // An element is listed once it has been bound, whether or not it is enabled. The click below
    // is refused because no enabled callback has said yes.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].name, names::kSummarizePdf);
    EXPECT_EQ(commands[0].panel, names::kCommentPanel);
    EXPECT_FALSE(commands[0].enabled);  // no enabled callback yet
    EXPECT_FALSE(commands[1].enabled);
    EXPECT_FALSE(App().ClickRibbon(names::kSummarizePdf));

    executed = 0;
    HOST(RibbonElementSetEnabledProc)(pdf, &Yes);
    EXPECT_TRUE(App().RibbonCommands()[0].enabled);
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    EXPECT_FALSE(App().ClickRibbon(names::kSummarizeCsv));
    // The refused click on the CSV element must not have run its callback, which is also
    // `ExecuteA` and would have made this 2.
    EXPECT_EQ(executed, 1);

    // Binding again replaces the callbacks, it does not add to them.
    HOST(RibbonElementSetExecuteProc)(pdf, &ExecuteB);
    HOST(RibbonElementSetEnabledProc)(pdf, &Yes);
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    // 1 from the first click plus 10 from `ExecuteB`. Had the old callback been kept beside the
    // new one, the sum would be 12.
    EXPECT_EQ(executed, 11);
    EXPECT_EQ(App().RibbonCommands().size(), 2u);

    const editor::ribbon::Element* element = App().Ribbon()->FindElement(names::kSummarizePdf);
    EXPECT_EQ(element->Data(), static_cast<void*>(pdf));
    HOST(RibbonElementSetStateProc)(pdf, [] { return int32_t{0}; });
    // Checks the pointer before the call, since a state of 0 alone would not show that a callback
    // was stored.
    ASSERT_NE(element->State(), nullptr);
    EXPECT_EQ(element->State()(), 0);

    // A forged element handle changes nothing.
    int forged = 0;
    HOST(RibbonElementSetExecuteProc)(reinterpret_cast<RibbonElement>(&forged), &ExecuteA);
    EXPECT_EQ(App().RibbonCommands().size(), 2u);
}

}  // namespace
}  // namespace editor_test
