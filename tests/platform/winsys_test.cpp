/*
 * Tests the window-system layer through its public calls: a registry that finds a module instance
 * by name, a module state pointer held per thread, and a tree of windows reached by handle.
 * Registry entries outlive the call that adds them and can be seen from other threads, so a test
 * removes what it registered before it ends. Windows are released by destroying the top one, which
 * takes its descendants along.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "winsys/winsys.h"

namespace {

// Distinct addresses to stand for resource records.
const int kFirst = 1, kSecond = 2;

TEST(ModuleRegistry, FindsByNameIgnoringAsciiCase) {
    winsys::RegisterModule(u"RegistryCase", &kFirst);
    EXPECT_EQ(winsys::FindModule(u"RegistryCase"), &kFirst);
    EXPECT_EQ(winsys::FindModule(u"registrycase"), &kFirst);
    EXPECT_EQ(winsys::FindModule(u"REGISTRYCASE"), &kFirst);
    // One character fewer and one more: the lookup has to compare whole names, not a prefix in
    // either direction.
    EXPECT_EQ(winsys::FindModule(u"RegistryCas"), nullptr);
    EXPECT_EQ(winsys::FindModule(u"RegistryCase2"), nullptr);
    winsys::UnregisterModule(&kFirst);
    EXPECT_EQ(winsys::FindModule(u"RegistryCase"), nullptr);
}

TEST(ModuleRegistry, LatestRegistrationOfANameWinsAndUnregisteringUncoversTheOlder) {
    winsys::RegisterModule(u"Shadowed", &kFirst);
    winsys::RegisterModule(u"Shadowed", &kSecond);
    EXPECT_EQ(winsys::FindModule(u"Shadowed"), &kSecond);
    // Removal goes by instance, not by name, so the older entry of the same name stays and is
    // found again.
    winsys::UnregisterModule(&kSecond);
    EXPECT_EQ(winsys::FindModule(u"Shadowed"), &kFirst);
    winsys::UnregisterModule(&kFirst);
    EXPECT_EQ(winsys::FindModule(u"Shadowed"), nullptr);
}

TEST(ModuleRegistry, ReRegisteringAnInstanceRenamesIt) {
    winsys::RegisterModule(u"OldName", &kFirst);
    // An instance has one name at a time: the second call replaces the first, and one unregister
    // at the end is enough.
    winsys::RegisterModule(u"NewName", &kFirst);
    EXPECT_EQ(winsys::FindModule(u"OldName"), nullptr);
    EXPECT_EQ(winsys::FindModule(u"NewName"), &kFirst);
    winsys::UnregisterModule(&kFirst);
}

// Gives each thread and index its own name, for example (1, 2) becomes "MB" followed by U+0102.
// Neighbours such as U+0100 and U+0101 are the capital and small form of one letter, so a registry
// that folded case beyond ASCII would mix up two modules here.
std::u16string ModuleName(int thread, int index) {
    std::u16string name = u"M";
    name += char16_t(u'A' + thread);
    name += char16_t(0x100 + index);
    return name;
}

TEST(ModuleRegistry, ConcurrentRegistrationKeepsEveryModule) {
    constexpr int kThreads = 8, kPerThread = 200;
    // The array only lends 1600 distinct addresses to register; nothing is written to its
    // elements.
    static char slots[kThreads][kPerThread];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                winsys::RegisterModule(ModuleName(t, i), &slots[t][i]);
                // Mixes lookups with the other threads' registrations. The registered names have
                // three characters, so this one matches none, and its result is not used.
                winsys::FindModule(u"MA");
            }
        });
    }
    // The checks below need all registrations finished.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(winsys::FindModule(ModuleName(t, i)), &slots[t][i]);
            winsys::UnregisterModule(&slots[t][i]);
        }
    }
}

TEST(ThreadModuleState, IsPerThread) {
    int mine = 0;
    winsys::SetThreadModuleState(&mine);
    // Starts as a non-null value, so the null expected below must have come from the other thread.
    void* seenElsewhere = &mine;
    // Joining in the same statement keeps the captured locals alive for the thread and makes its
    // write visible to the check.
    std::thread([&] { seenElsewhere = winsys::GetThreadModuleState(); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(winsys::GetThreadModuleState(), &mine);
    // Without this the thread's state would go on pointing at a local of a finished test.
    winsys::SetThreadModuleState(nullptr);
}

TEST(Window, KeepsTitleStylesAndParent) {
    winsys::Window* top = winsys::CreateWindow(nullptr, u"Top", 0x10000000u, 0x8u);
    ASSERT_NE(top, nullptr);
    winsys::Window* child = winsys::CreateWindow(top, u"Child", 0x40000000u, 0);
    ASSERT_NE(child, nullptr);

    EXPECT_EQ(winsys::GetParent(top), nullptr);
    EXPECT_EQ(winsys::GetParent(child), top);
    EXPECT_EQ(winsys::GetChildren(top), std::vector<winsys::Window*>{child});
    EXPECT_EQ(winsys::GetTitle(top), u"Top");
    EXPECT_EQ(winsys::GetStyle(top), 0x10000000u);
    EXPECT_EQ(winsys::GetExStyle(top), 0x8u);

    EXPECT_TRUE(winsys::SetTitle(child, u"Renamed"));
    EXPECT_TRUE(winsys::SetStyle(child, 0x50000000u));
    EXPECT_TRUE(winsys::SetExStyle(child, 0x200u));
    EXPECT_EQ(winsys::GetTitle(child), u"Renamed");
    EXPECT_EQ(winsys::GetStyle(child), 0x50000000u);
    EXPECT_EQ(winsys::GetExStyle(child), 0x200u);

    EXPECT_TRUE(winsys::DestroyWindow(top));
}

TEST(Window, DestroyingAWindowDestroysItsDescendants) {
    winsys::Window* top = winsys::CreateWindow(nullptr, u"Top", 0, 0);
    winsys::Window* child = winsys::CreateWindow(top, u"Child", 0, 0);
    winsys::Window* grandchild = winsys::CreateWindow(child, u"Grandchild", 0, 0);
    winsys::Window* sibling = winsys::CreateWindow(top, u"Sibling", 0, 0);

    // Destroys a middle node: the grandchild has to go with it, while the parent and the sibling
    // stay and the parent's list of children shrinks to the sibling.
    ASSERT_TRUE(winsys::DestroyWindow(child));
    EXPECT_FALSE(winsys::IsWindow(child));
    EXPECT_FALSE(winsys::IsWindow(grandchild));
    EXPECT_TRUE(winsys::IsWindow(top));
    EXPECT_EQ(winsys::GetChildren(top), std::vector<winsys::Window*>{sibling});

    ASSERT_TRUE(winsys::DestroyWindow(top));
    EXPECT_FALSE(winsys::IsWindow(top));
    EXPECT_FALSE(winsys::IsWindow(sibling));
}

TEST(Window, StaleAndForeignHandlesAreRejected) {
    winsys::Window* gone = winsys::CreateWindow(nullptr, u"Gone", 0, 0);
    ASSERT_TRUE(winsys::DestroyWindow(gone));

    // A new window must not take over the handle of a destroyed one.
    winsys::Window* fresh = winsys::CreateWindow(nullptr, u"Fresh", 0, 0);
    EXPECT_NE(fresh, gone);

    int notAWindow = 0;
    // A destroyed window, the address of a plain int and null. Setters must answer false and
    // getters an empty value.
    for (winsys::Window* bad :
         {gone, reinterpret_cast<winsys::Window*>(&notAWindow), static_cast<winsys::Window*>(nullptr)}) {
        EXPECT_FALSE(winsys::IsWindow(bad));
        EXPECT_FALSE(winsys::DestroyWindow(bad));
        EXPECT_FALSE(winsys::SetTitle(bad, u"x"));
        EXPECT_FALSE(winsys::SetStyle(bad, 1));
        EXPECT_EQ(winsys::GetTitle(bad), u"");
        EXPECT_EQ(winsys::GetStyle(bad), 0u);
        EXPECT_EQ(winsys::GetParent(bad), nullptr);
    }
    // A destroyed parent is refused; it is not treated like null, which asks for a top-level
    // window.
    EXPECT_EQ(winsys::CreateWindow(gone, u"Orphan", 0, 0), nullptr);
    winsys::DestroyWindow(fresh);
}

}  // namespace
