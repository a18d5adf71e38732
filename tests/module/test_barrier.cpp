// Nothing the module throws reaches the host: every function the host calls
// gives the failure result the host tests for when a host operation it uses
// throws std::bad_alloc, and the editor stays usable afterwards.
#include <gtest/gtest.h>

#include <new>

#include "annotix/extension_hft.h"
#include "annotix/host_catalog.h"
#include "app/ribbon.h"
#include "module_host.h"
#include "pdf/pdf_handles.h"
#include "pdf_builder.h"
#include "plugin/entry_points.h"
#include "winsys/winsys.h"

namespace module_test {
namespace {

namespace cat = annotix_sdk::catalog;
namespace names = editor::ribbon::names;

// Makes a function with the exact signature of a function-pointer type, so the replaced operation
// can be called with the usual arguments and still throws before giving a result. The primary
// template has no body: an Op whose Fn is not a plain function pointer does not compile.
template <typename Fn>
struct Thrower;
template <typename R, typename... A>
struct Thrower<R (*)(A...)> {
    static R Throw(A...) { throw std::bad_alloc(); }
};

// The host's door to its operations, with one of them replaced by one that throws.
struct Fault {
    int32_t table = -1, entry = -1;
    HostProc proc = nullptr;
    // SetUp saves the host's own lookup here. FaultyGetEntry forwards to it and Heal puts it back.
    HFTManagerGetEntryProc real = nullptr;
} gFault;

// The record holds a bare function pointer, so the fault to apply has to come from the global
// gFault. The real lookup runs first and its result is replaced only when it is not null, so an
// operation the host does not offer still looks absent.
HostProc FaultyGetEntry(const HFTManager* manager, int32_t table, int32_t entry, uint64_t pluginId) {
    HostProc proc = gFault.real(manager, table, entry, pluginId);
    return proc != nullptr && table == gFault.table && entry == gFault.entry ? gFault.proc : proc;
}

class Barrier : public ModuleHost {
protected:
    void SetUp() override {
        ModuleHost::SetUp();
        module_ = Load();
        ASSERT_NE(module_, nullptr);
        record_ = App().Manager().Record();
        // Must be read before the first Break. Read after it, real would be FaultyGetEntry itself,
        // and the lookup would call itself without end.
        gFault.real = record_->GetEntry;
        editor::HftTable* table = App().Hfts().Find("extension HFT", 1);
        ASSERT_NE(table, nullptr);
        // The table gives untyped procedures by position, so the cast has to name the type of the
        // entry at that number.
        print_ = reinterpret_cast<PrintCommentSummaryProc>(table->Get(0));
        get_ = reinterpret_cast<GetDocumentCommentsProc>(table->Get(1));
    }
    void TearDown() override {
        // The lookup is healed before the base class tears down, so that host operations used
        // there do not throw. The headless backend is shared by the whole process, and a script
        // left in it would reach the next test.
        Heal();
        winsys::HeadlessBackend::Instance().ClearScripts();
        ModuleHost::TearDown();
    }

    // There is one fault at a time: a second Break overwrites the first, so the operation broken
    // before works again without a Heal in between.
    template <typename Op>
    void Break() {
        gFault.table = Op::table;
        gFault.entry = Op::entry;
        gFault.proc = reinterpret_cast<HostProc>(&Thrower<typename Op::Fn>::Throw);
        record_->GetEntry = &FaultyGetEntry;
    }
    void Heal() {
        // googletest runs TearDown even when an ASSERT stopped SetUp, so record_ may still be null
        // here while gFault.real is left over from an earlier test.
        if (record_ != nullptr && gFault.real != nullptr) record_->GetEntry = gFault.real;
    }

    // A document with one comment, open as the active document.
    editor::ViewDocument* OpenCommented() {
        fixtures::PdfBuilder builder;
        builder.AddPage(
            {builder.Add("<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /T (Ann) "
                         "/Contents (a note) >>")});
        // Placed beside the temporary folder, not in it, because unloading the module deletes the
        // PDF files lying directly in that folder.
        const std::filesystem::path path = TempDir().parent_path() / "commented.pdf";
        builder.Write(path);
        editor::DocumentOpenResult opened = App().OpenDocument(path);
        EXPECT_TRUE(opened) << opened.message;
        return opened.document;
    }

    editor::LoadedModule* module_ = nullptr;
    HFTManager* record_ = nullptr;
    PrintCommentSummaryProc print_ = nullptr;
    GetDocumentCommentsProc get_ = nullptr;
};

TEST_F(Barrier, EachFunctionTheHostCallsGivesItsFailureResult) {
    editor::ViewDocument* doc = OpenCommented();
    ASSERT_NE(doc, nullptr);

    Break<cat::AppGetActiveDoc>();
    EXPECT_FALSE(App().ClickRibbon(names::kSummarizePdf));  // not enabled
    char16_t path[512];
    uint32_t length = 512;
    // Failure is the number 2 here, not false or null as for the other functions.
    EXPECT_EQ(print_(editor::ToHandle(doc->Pdf()), path, &length), 2u);

    // This also ends the previous fault, so the active document is found again and both buttons
    // are enabled. The click counts as carried out although telling the document about it throws.
    Break<cat::ViewDocNotifyCommand>();
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizeCsv));

    Break<cat::PDDocGetPageCount>();
    EXPECT_EQ(get_(editor::ToHandle(doc->Pdf())), nullptr);

    Break<cat::HftNew>();
    // The first call fetches the procedure the module registered, the second runs it, without the
    // editor's own loading steps around it.
    EXPECT_FALSE(module_->ExportHftsProc()());
    Break<cat::LangOpenModule>();
    EXPECT_FALSE(module_->InitProc()());
    Break<cat::AppGetRibbonBar>();
    // There is no result to compare: an exception that got out would itself fail the test.
    module_->UiCallbacks().rebuildRibbon();
    Break<cat::LangCloseModule>();
    EXPECT_FALSE(module_->UnloadProc()());

    Heal();
    // The same pointer that gave null above must give full records once the lookup is healed, so
    // the failed calls have left nothing broken behind.
    DocumentComments* comments = get_(editor::ToHandle(doc->Pdf()));
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->pages[0].comments->count, 1);
    reinterpret_cast<FreeDocumentCommentsProc>(App().Hfts().Find("extension HFT", 1)->Get(2))(comments);
}

TEST_F(Barrier, AFaultInADialogsHandlerIsShownAndLeavesTheEditorUsable) {
    ASSERT_NE(OpenCommented(), nullptr);
    // The count before any click, against which a failed summary must add nothing and a good one
    // exactly one document.
    const std::size_t documents = App().Documents().size();
    auto& headless = winsys::HeadlessBackend::Instance();

    // The CSV dialog's OK (the other user-interface library), then the summary's.
    const std::filesystem::path csv = TempDir().parent_path() / "commented.csv";
    Break<cat::ViewDocIsUntitled>();
    headless.ClearShown();
    headless.SetPrinting(false);
    // The script presses OK and answers the file question, so the fault strikes in the OK handler,
    // after the dialog is up. One message must follow and no CSV file.
    headless.QueueScript(winsys::Script().Ok().AnswerFile(csv.u16string()));
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizeCsv));
    headless.SetPrinting(true);
    ASSERT_EQ(headless.Shown().size(), 1u);
    EXPECT_EQ(headless.Shown()[0].text, u"Out of memory.");
    EXPECT_FALSE(std::filesystem::exists(csv));

    Heal();
    // The same script again without the fault: no pending script means a dialog took it, and now
    // the file is there.
    headless.QueueScript(winsys::Script().Ok().AnswerFile(csv.u16string()));
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizeCsv));
    EXPECT_EQ(headless.PendingScripts(), 0u);
    EXPECT_TRUE(std::filesystem::exists(csv));

    Break<cat::PDDocNew>();
    headless.ClearShown();
    headless.SetPrinting(false);
    headless.QueueScript(winsys::Script().Ok());
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    headless.SetPrinting(true);
    EXPECT_EQ(App().Documents().size(), documents);
    ASSERT_EQ(headless.Shown().size(), 1u);  // the user is told
    EXPECT_EQ(headless.Shown()[0].text, u"Out of memory.");

    Heal();
    headless.QueueScript(winsys::Script().Ok());
    EXPECT_TRUE(App().ClickRibbon(names::kSummarizePdf));
    EXPECT_EQ(headless.PendingScripts(), 0u);
    EXPECT_EQ(App().Documents().size(), documents + 1);
}

TEST_F(Barrier, ADialogThatCannotBeSetUpIsNotShown) {
    ASSERT_NE(OpenCommented(), nullptr);
    auto& headless = winsys::HeadlessBackend::Instance();
    headless.SetPrinting(false);
    for (const char* button : {names::kSummarizePdf, names::kSummarizeCsv}) {
        SCOPED_TRACE(button);
        // Comparing pointers is enough, as button takes its values from these same constants. Each
        // dialog gets a fault in an operation it uses while being set up.
        if (button == names::kSummarizePdf) Break<cat::AppPrefSectionExists>();
        else Break<cat::ProfileGetInt>();
        headless.ClearShown();
        headless.QueueScript(winsys::Script().Ok());
        EXPECT_TRUE(App().ClickRibbon(button));
        ASSERT_EQ(headless.Shown().size(), 1u);
        EXPECT_EQ(headless.Shown()[0].text, u"Out of memory.");
        EXPECT_EQ(headless.PendingScripts(), 1u);  // no dialog took the script
        // Left in place, the unused script would make the next round count two pending ones.
        headless.ClearScripts();
    }
    headless.SetPrinting(true);
}

// Needs no loaded editor, since both functions take plain structs that can be filled by hand.
// 0x10000 is the version the handshake accepts, so the refusal does not come from the version
// check.
TEST(BarrierHandshake, CallbacksThatThrowFailTheHandshake) {
    HFTManager manager{};
    HostHandshakeData connection{};
    connection.size = sizeof connection;
    connection.hftManager = &manager;
    connection.pluginId = 7;
    connection.SetSdkVersion = [](void*, uint32_t) { throw std::bad_alloc(); };
    EXPECT_FALSE(annotix::ConnectToHost(0x10000, &connection));

    PluginHandshakeData registration{};
    registration.size = sizeof registration;
    registration.RegisterNames = [](void*, const char*, const char16_t*) { throw std::bad_alloc(); };
    EXPECT_FALSE(annotix::RegisterPlugin(0x10000, &registration));
}

}  // namespace
}  // namespace module_test
