// Connecting, registering, initialising and unloading the module.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "annotix/extension_hft.h"
#include "host/hft_access.h"
#include "module_host.h"
#include "host/module_strings.h"
#include "plugin/entry_points.h"

namespace module_test {
namespace {

namespace fs = std::filesystem;

// What a host sees of the registration calls.
struct Recorder {
    // Each callback appends one entry, so comparing the whole vector checks which calls came, how
    // often and in what order.
    std::vector<std::string> calls;
    std::string internalName;
    std::u16string displayName;
    UICallbacks callbacks{};
    PluginHandshakeProc handshake = nullptr;
};

// Fills the struct a host passes to RegisterPlugin. Its fields are plain function pointers, so the
// lambdas capture nothing and get the recorder back from hostContext; r must therefore outlive
// every use of the returned data.
PluginHandshakeData RecordingHandshake(Recorder& r) {
    PluginHandshakeData data{};
    data.size = sizeof data;
    data.hostContext = &r;
    data.RegisterNames = [](void* c, const char* internal, const char16_t* display) {
        auto& rec = *static_cast<Recorder*>(c);
        rec.calls.push_back("names");
        rec.internalName = internal;
        rec.displayName = display;
    };
    // Notes that the call came; the procedure itself is not kept or run.
    data.RegisterExportHftsProc = [](void* c, PluginBoolProc) { static_cast<Recorder*>(c)->calls.push_back("export"); };
    data.RegisterUiCallbacks = [](void* c, const UICallbacks* cb) {
        auto& rec = *static_cast<Recorder*>(c);
        rec.calls.push_back("ui");
        // Copied byte by byte, padding included, because a test looks at the raw bytes after the
        // call has returned.
        std::memcpy(&rec.callbacks, cb, sizeof(UICallbacks));
    };
    data.RegisterInitProc = [](void* c, PluginBoolProc) { static_cast<Recorder*>(c)->calls.push_back("init"); };
    data.RegisterUnloadProc = [](void* c, PluginBoolProc) { static_cast<Recorder*>(c)->calls.push_back("unload"); };
    return data;
}

// The counterpart for ConnectToHost, with the same recorder behind hostContext. The manager is
// borrowed, so it has to live as long as the connection made with it.
HostHandshakeData RecordingConnection(Recorder& r, HFTManager* manager) {
    HostHandshakeData data{};
    data.size = sizeof data;
    data.hostContext = &r;
    data.hftManager = manager;
    data.pluginId = 7;
    data.SetHandshakeCallback = [](void* c, PluginHandshakeProc proc) {
        auto& rec = *static_cast<Recorder*>(c);
        rec.calls.push_back("handshake");
        rec.handshake = proc;
    };
    data.SetSdkVersion = [](void* c, uint32_t v) {
        // The number is recorded in decimal: 0xB000000 becomes "sdk 184549376", and expected
        // values must be built the same way.
        static_cast<Recorder*>(c)->calls.push_back("sdk " + std::to_string(v));
    };
    data.SetSdkVersionText = [](void* c, const char* text) {
        static_cast<Recorder*>(c)->calls.push_back(std::string("text ") + text);
    };
    return data;
}

TEST(Handshake, EntryPointsAndConnectionInTheirOrder) {
    uint32_t version = 0;
    void* function = nullptr;
    ASSERT_TRUE(PlugInMain(&version, &function));
    EXPECT_EQ(version, 0x10000u);
    // PlugInMain hands out the address of ConnectToHost, which in turn hands out RegisterPlugin.
    // That is how the editor gets from one exported function to the rest.
    EXPECT_EQ(function, reinterpret_cast<void*>(&annotix::ConnectToHost));
    EXPECT_STREQ(VeltoGetPluginSDKVersion(), "2026.2.0");

    Recorder r;
    HFTManager manager{};
    HostHandshakeData data = RecordingConnection(r, &manager);
    ASSERT_TRUE(annotix::ConnectToHost(0x10000, &data));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"handshake", "sdk " + std::to_string(0xB000000), "text 2026.2.0"}));
    EXPECT_EQ(r.handshake, &annotix::RegisterPlugin);
    // Ends the connection while manager, a local variable, still exists.
    host::Disconnect();
}

TEST(Handshake, AnyOtherVersionRegistersNothing) {
    // 0xFFFF and 0x10001 are the direct neighbours of the accepted 0x10000, so the match has to be
    // exact, not "at least" or "at most".
    for (uint32_t version : {0u, 0xFFFFu, 0x10001u, 0x20000u}) {
        Recorder r;
        HFTManager manager{};
        HostHandshakeData connection = RecordingConnection(r, &manager);
        EXPECT_FALSE(annotix::ConnectToHost(version, &connection)) << version;
        PluginHandshakeData registration = RecordingHandshake(r);
        EXPECT_FALSE(annotix::RegisterPlugin(version, &registration)) << version;
        // The version is checked before any callback is used, so a refused host has seen no call
        // at all from either function.
        EXPECT_TRUE(r.calls.empty()) << version;
    }
}

TEST(Handshake, RegistersNamesAndCallbacksInOrder) {
    Recorder r;
    PluginHandshakeData data = RecordingHandshake(r);
    ASSERT_TRUE(annotix::RegisterPlugin(0x10000, &data));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"names", "export", "ui", "init", "unload"}));
    EXPECT_EQ(r.internalName, "VeltoInnerPluginAnnotix");
    EXPECT_EQ(r.displayName, u"Annotix");

    // 80 bytes: the size, the rebuild callback at 40, a do-nothing callback
    // at 48, zeros everywhere else.
    unsigned char bytes[80];
    std::memcpy(bytes, &r.callbacks, sizeof bytes);
    uint32_t size = 0;
    std::memcpy(&size, bytes, 4);
    EXPECT_EQ(size, 80u);
    EXPECT_EQ(r.callbacks.rebuildRibbon, &annotix::RebuildRibbon);
    ASSERT_NE(r.callbacks.uiIdle, nullptr);
    r.callbacks.uiIdle();
    // Bytes 0 to 3 hold the size and 40 to 55 the two eight-byte pointers. That leaves 4 to 39 and
    // 56 to 79, 60 bytes in all, which must be zero.
    for (int i = 4; i < 80; ++i) {
        if (i < 40 || i >= 56) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
}

class Lifecycle : public ModuleHost {};

TEST_F(Lifecycle, EditorLoadsTheModuleAndFindsItsTable) {
    editor::LoadedModule* module = Load();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->InternalName(), "VeltoInnerPluginAnnotix");
    EXPECT_EQ(module->DisplayName(), u"Annotix");
    EXPECT_EQ(module->SdkVersion(), 0xB000000u);
    EXPECT_EQ(module->SdkVersionText(), "2026.2.0");
    editor::HftTable* table = App().Hfts().Find("extension HFT", 1);
    ASSERT_NE(table, nullptr);
    // The three entries are the ones other tests fetch by number: 0 prints a summary, 1 gets the
    // comments, 2 frees them. A changed order or count breaks callers that use these numbers.
    EXPECT_EQ(table->Count(), 3);
}

TEST_F(Lifecycle, StringTableTextsInTheHostLanguage) {
    struct Case {
        int id;
        std::u16string en, de, ja;
    };
    // Paper sizes keep their names; unknown ids are empty in every language.
    const Case cases[] = {
        {1, u"A0", u"A0", u"A0"},
        {9, u"", u"", u""},
        {15, u"Letter", u"Letter", u"Letter"},
        {45, u"B0 (JIS)", u"B0 (JIS)", u"B0 (JIS)"},
        {46, u"No comments were found in the selected page range.",
         u"Im ausgewählten Seitenbereich wurden keine Kommentare gefunden.",
         u"選択したページ範囲に注釈が見つかりませんでした。"},
        {53, u"All", u"Alle", u"すべて"},
        {71, u"Author: ", u"Autor: ", u"作成者: "},
        {78, u"Summary of Comments on %s", u"Kommentarübersicht zu %s", u"%s の注釈の概要"},
        {84, u"Comments on %s", u"Kommentare zu %s", u"%s の注釈"},
        {97, u"", u"", u""},
        {-1, u"", u"", u""},
    };
    for (const char* language : {"en", "de", "ja"}) {
        // The language is set before each Load, and the module is loaded anew for each one, so the
        // texts have to follow the latest load and not keep those of the first.
        options.language = language;
        ASSERT_NE(Load(), nullptr);
        for (const Case& c : cases) {
            // The first letter is enough to tell the three languages apart; a fourth one would
            // need a case of its own here.
            const std::u16string& want = language[0] == 'e' ? c.en : language[0] == 'd' ? c.de : c.ja;
            EXPECT_EQ(annotix::LoadModuleString(c.id), want) << language << " " << c.id;
        }
    }
}

TEST_F(Lifecycle, WithoutUiInitialisesResourcesButAddsNoInterface) {
    options.withoutUi = true;
    ASSERT_NE(Load(), nullptr);
    // A text from the string table shows that the resources are there, while the empty command
    // list shows that no button was bound.
    EXPECT_EQ(annotix::LoadModuleString(15), u"Letter");
    EXPECT_TRUE(App().RibbonCommands().empty());
}

TEST_F(Lifecycle, UnloadDeletesThePdfFilesDirectlyInTheTemporaryFolder) {
    editor::LoadedModule* module = Load();
    ASSERT_NE(module, nullptr);
    const fs::path t = TempDir();
    // The names probe the rule from several sides: several dots in a name, an extension in
    // capitals, .pdf that is not the last extension, and a PDF one folder down.
    for (const char* name : {"AnnotixPrint.pdf", "Summary of Comments on a.b.pdf", "old.PDF", "notes.txt",
                             "report.pdf.txt", "sub/inner.pdf"}) {
        // Makes "sub" for the last name; for the others the parent is the temporary folder itself,
        // which already exists.
        fs::create_directories((t / name).parent_path());
        std::ofstream(t / name) << "x";
    }
    // A folder whose name ends in .pdf must survive, as only files are to be deleted.
    fs::create_directory(t / "folder.pdf");
    // The deletion happens as part of unloading, so the files are looked at only after this has
    // succeeded.
    ASSERT_TRUE(App().UnloadModule(module));

    for (const char* gone : {"AnnotixPrint.pdf", "Summary of Comments on a.b.pdf", "old.PDF"})
        EXPECT_FALSE(fs::exists(t / gone)) << gone;
    for (const char* kept : {"notes.txt", "report.pdf.txt", "sub/inner.pdf", "folder.pdf"})
        EXPECT_TRUE(fs::exists(t / kept)) << kept;
}

}  // namespace
}  // namespace module_test
