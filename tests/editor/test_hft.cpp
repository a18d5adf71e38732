// The HFT manager, the registry of served operations and extension tables.
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "editor_test.h"
#include "hft/op_faults.h"

namespace editor_test {
namespace {

using HftTest = HostTest;

// Checks what a module sees when it asks the host for functions. The first two tests cover the
// built-in catalogue, looked up by table, entry and plugin id through the manager record. The
// third covers tables that extensions create, fill and publish by name and version. The last runs
// several kinds of host object through one make, use, free and reuse cycle. Throughout, a refusal
// shows as a null pointer, a zero or false, and the fixture supplies the issued id and a scratch
// folder.
int gCalls = 0;
// The table test compares these two by address only. Their bodies differ, so a linker that folds
// identical functions cannot give them the same address.
void ProcA() { gCalls += 1; }
void ProcB() { gCalls += 2; }

// Goes through the function pointer in the manager record, with the record itself as first
// argument, instead of asking the operations registry directly. That way the plugin id check is
// part of what is tested.
HostProc Lookup(int32_t table, int32_t entry, uint64_t id) {
    HFTManager* m = editor::Application::Instance().Manager().Record();
    return m->GetEntry(m, table, entry, id);
}

TEST_F(HftTest, EveryServedOperationIsReachableOnlyWithAnIssuedId) {
    const auto served = App().Ops().Served();
    // With nothing served, the loop below would pass without checking anything.
    ASSERT_FALSE(served.empty());
    // An id that was valid once and then withdrawn is a different case from one that was never
    // issued, so both are tried below.
    const uint64_t revoked = App().Manager().IssuePluginId();
    App().Manager().RevokePluginId(revoked);

    // Pairs of table and entry that the SDK declares. The host must not serve an operation that is
    // absent from it.
    std::set<std::pair<int32_t, int32_t>> catalogue;
    for (const auto& op : annotix_sdk::kHostOps) catalogue.insert({op.table, op.entry});

    for (const auto& op : served) {
        SCOPED_TRACE(op.name);
        EXPECT_TRUE(catalogue.count({op.table, op.entry}));
        EXPECT_NE(Lookup(op.table, op.entry, pluginId_), nullptr);
        // Not just any pointer will do: the lookup must return the very function the registry
        // holds for this pair.
        EXPECT_EQ(Lookup(op.table, op.entry, pluginId_), App().Ops().Find(op.table, op.entry));
        // The pair is known to be served, so a null from here on can only come from the id: zero,
        // not issued, or revoked.
        EXPECT_EQ(Lookup(op.table, op.entry, 0), nullptr);
        EXPECT_EQ(Lookup(op.table, op.entry, pluginId_ + 1000), nullptr);
        EXPECT_EQ(Lookup(op.table, op.entry, revoked), nullptr);
    }
    EXPECT_EQ(Lookup(9999, 0, pluginId_), nullptr);
    EXPECT_EQ(Lookup(17, 1, pluginId_), nullptr);  // a gap in a served table

    HFTManager* m = App().Manager().Record();
    EXPECT_EQ(m->size, sizeof(HFTManager));
    // Entry 0 of table 17 is served and the id is good, which leaves the null record as the only
    // reason to refuse.
    EXPECT_EQ(m->GetEntry(nullptr, 17, 0, pluginId_), nullptr);
}

// What the module calls at start-up, for its ribbon commands and for its
// extension table; the rest of its calls arrive with later families.
TEST_F(HftTest, ServesTheModulesStartUpAndCommandOperations) {
    // Each pair is a table followed by an entry in it, so {17, 42} is entry 42 of table 17.
    const std::pair<int32_t, int32_t> needed[] = {
        {0, 0},    {0, 1},   {0, 3},   {17, 0},   {17, 2},  {17, 6},  {17, 42},  {18, 0},   {18, 2},
        {18, 3},   {18, 42}, {20, 3},  {20, 24},  {20, 36}, {20, 80}, {20, 121}, {20, 226}, {20, 229},
        {20, 277}, {21, 0},  {21, 1},  {21, 2},   {21, 3},  {21, 6},  {26, 4},   {26, 27},  {26, 34},
        {26, 59},  {26, 65}, {151, 6}, {152, 11}, {153, 9}, {154, 1}, {154, 2},  {154, 3},  {154, 7},
    };
    // EXPECT rather than ASSERT, so one run names every pair that is not served.
    for (const auto& [table, entry] : needed) EXPECT_TRUE(App().Ops().IsServed(table, entry)) << table << ", " << entry;
}

TEST_F(HftTest, ExtensionTables) {
    // A table needs at least one entry; zero and negative counts give no table.
    EXPECT_EQ(HOST(HftNew)(0), nullptr);
    EXPECT_EQ(HOST(HftNew)(-3), nullptr);

    // Three entries, so the valid indexes are 0 to 2.
    HFT table = HOST(HftNew)(3);
    ASSERT_NE(table, nullptr);
    HostProc a = &ProcA;
    HostProc b = &ProcB;
    EXPECT_NE(HOST(HftSetEntry)(table, 0, a), 0);
    EXPECT_NE(HOST(HftSetEntry)(table, 2, b), 0);
    // Index 3 is the first past the end. Setters report failure as zero and leave the table as it
    // was, which the reads below confirm.
    EXPECT_EQ(HOST(HftSetEntry)(table, 3, a), 0);
    EXPECT_EQ(HOST(HftSetEntry)(table, -1, a), 0);
    EXPECT_EQ(HOST(HftSetEntry)(nullptr, 0, a), 0);
    EXPECT_EQ(HOST(HftGetEntry)(table, 0), a);
    // An entry that was never set reads as null, just like one out of range two lines down, so a
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(HOST(HftGetEntry)(table, 1), nullptr);
    EXPECT_EQ(HOST(HftGetEntry)(table, 2), b);
    EXPECT_EQ(HOST(HftGetEntry)(table, 3), nullptr);

    EXPECT_EQ(HOST(HftFindByName)("extension HFT", 1), nullptr);
    EXPECT_NE(HOST(HftRegister)("extension HFT", 1, table), 0);
    EXPECT_EQ(HOST(HftFindByName)("extension HFT", 1), table);
    // Both parts of the key must match exactly: another version finds nothing, and neither does a
    // name that differs only in case.
    EXPECT_EQ(HOST(HftFindByName)("extension HFT", 2), nullptr);
    EXPECT_EQ(HOST(HftFindByName)("Extension HFT", 1), nullptr);

    // A name and version are published once, whichever table comes second.
    HFT second = HOST(HftNew)(1);
    EXPECT_EQ(HOST(HftRegister)("extension HFT", 1, second), 0);
    // Even the table that already holds the name is refused a second time, so registering is not
    // idempotent.
    EXPECT_EQ(HOST(HftRegister)("extension HFT", 1, table), 0);
    EXPECT_EQ(HOST(HftFindByName)("extension HFT", 1), table);
    // A refused registration does not spoil the table: it can still be published under a free
    // version, next to version 1.
    EXPECT_NE(HOST(HftRegister)("extension HFT", 2, second), 0);
    EXPECT_EQ(HOST(HftFindByName)("extension HFT", 2), second);

    // Tables the host never made are refused.
    int foreign[4] = {};
    EXPECT_EQ(HOST(HftRegister)("forged", 1, reinterpret_cast<HFT>(foreign)), 0);
    EXPECT_EQ(HOST(HftSetEntry)(reinterpret_cast<HFT>(foreign), 0, a), 0);
    EXPECT_EQ(HOST(HftGetEntry)(reinterpret_cast<HFT>(foreign), 0), nullptr);
    EXPECT_EQ(HOST(HftRegister)(nullptr, 1, table), 0);
    EXPECT_EQ(HOST(HftFindByName)(nullptr, 1), nullptr);
}

// Every kind of object a module makes and frees lives in a handle table: a
// handle once freed, or never made, is refused, and freeing it again is
// harmless.
TEST_F(HftTest, FreedAndForgedHandlesAreRefusedByEveryTable) {
    // Real memory that the host never handed out. It is not null, so a plain null check would not
    // be enough to refuse it.
    int forged[16] = {};
    // The saver and the page object are both made from this document, so it stays open until the
    // loop is done.
    PDDoc doc = HOST(PDDocNew)();
    ASSERT_NE(doc, nullptr);
    const std::u16string path = (scratch_.Path() / "saved.pdf").u16string();
    // Handles are passed as void pointers so that one loop can drive every kind; each lambda casts
    // back to its own type.
    struct Kind {
        const char* name;
        std::function<void*()> make;
        std::function<bool(void*)> live;  // true when the handle is served as live
        std::function<void(void*)> free;
    };
    const Kind kinds[] = {
        {"bitmap",
         [&]() -> void* {
             Bitmap b = HOST(BitmapNew)();
             // The width of 3 is what the live check reads back, so the two numbers must change
             // together.
             HOST(BitmapCreate)(b, 3, 2, annotix_sdk::kBitmapRgba32, nullptr, 0);
             return b;
         },
         [&](void* h) { return HOST(BitmapGetWidth)(static_cast<Bitmap>(h)) == 3; },
         [&](void* h) {
             HOST(BitmapDestroy)
             (static_cast<Bitmap>(h));
         }},
        {"saver", [&]() -> void* { return HOST(SaverNew)(doc); },
         [&](void* h) { return HOST(SaverSaveAs)(static_cast<Saver>(h), path.c_str(), 0) != 0; },
         [&](void* h) {
             HOST(SaverDestroy)
             (static_cast<Saver>(h));
         }},
        {"text layout", [&]() -> void* { return HOST(TextLayoutNew)(); },
         [&](void* h) {
             int32_t count = 0;
             BStr content = nullptr;
             const int32_t ok =
                 HOST(TextLayoutGenerateContent)(static_cast<TextLayout>(h), 0, 0, 0, 0, 0, nullptr, &count, &content);
             // The text is handed to the caller, who frees it whatever the call returned.
             if (content != nullptr) HOST(BStrFree)(content);
             return ok != 0;
         },
         [&](void* h) {
             HOST(TextLayoutDestroy)
             (static_cast<TextLayout>(h));
         }},
        {"page object",
         [&]() -> void* {
             PageObj page = HOST(PageObjNew)();
             // Loading a page gives the object a width above zero, which is how the live check
             // recognises it.
             HOST(PageObjLoad)(page, doc, HOST(PDDocCreatePage)(doc, 0), 0);
             return page;
         },
         [&](void* h) { return HOST(PageObjGetWidth)(static_cast<PageObj>(h)) > 0; },
         [&](void* h) {
             HOST(PageObjDestroy)
             (static_cast<PageObj>(h));
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        void* handle = kind.make();
        ASSERT_NE(handle, nullptr);
        // Without this, a live check that always said no would pass the refusals that follow.
        EXPECT_TRUE(kind.live(handle));
        kind.free(handle);
        EXPECT_FALSE(kind.live(handle));
        // The second free of the same handle; reaching the next line is part of the test.
        kind.free(handle);
        EXPECT_FALSE(kind.live(forged));
        kind.free(forged);
    }
    HOST(PDDocClose)(doc);
    // Refusing a stale or forged handle must be an ordinary result, not one that gets counted as a
    // fault.
    EXPECT_EQ(editor::HostOpFaults().Count(), 0u);
}

}  // namespace
}  // namespace editor_test
