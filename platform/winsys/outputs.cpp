/*
 * Holds what the process must know about its output files: temporary files not yet committed,
 * failures noted so far, and files open as documents. A temporary file is added first, then either
 * committed by renaming it over its target or removed. Abandoning deletes whatever is still
 * registered and is final: later additions and commits are refused. One lock covers it all, so a
 * commit and an abandonment cannot overlap.
 */
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "winsys/winsys.h"

namespace winsys {
namespace {

struct Outputs {
    // Recursive: memory can run out while an output is being noted, and
    // ending the process then abandons the outputs from the same thread.
    std::recursive_mutex lock;
    std::set<std::string> temps;
    bool abandoned = false;
    std::string lastFailure;
    std::vector<std::string> failures;
    // Goes on counting after the list of failures is full.
    std::size_t failureCount = 0;
    // A multiset of device and inode, so that each hold needs its own release.
    std::multiset<std::pair<uint64_t, uint64_t>> held;
};
Outputs& State() {
    // Allocated once and never destroyed, so it can still be used while static objects are being
    // torn down.
    static Outputs* outputs = new Outputs;
    return *outputs;
}

}  // namespace

bool AddPendingOutput(const std::string& temp) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    if (state.abandoned) {
        ::unlink(temp.c_str());
        return false;
    }
    state.temps.insert(temp);
    return true;
}

void RemovePendingOutput(const std::string& temp) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    ::unlink(temp.c_str());
    state.temps.erase(temp);
}

int CommitPendingOutput(const std::string& temp, const std::string& target, bool keepOnFailure) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    // Abandonment is reported as EINTR, and the target is left untouched.
    int err = state.abandoned ? EINTR : 0;
    // errno is saved at once, before the unlink below can change it.
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0 && !keepOnFailure) ::unlink(temp.c_str());
    // Forgotten even when the rename failed: a file kept on failure is then the caller's, and a
    // later abandonment leaves it alone.
    state.temps.erase(temp);
    return err;
}

void AbandonPendingOutputs() {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    state.abandoned = true;
    for (const std::string& temp : state.temps) ::unlink(temp.c_str());
    state.temps.clear();
}

void NoteOutputFailure(const std::string& text) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    state.lastFailure = text;
    ++state.failureCount;
    // Kept whole as well: a later failure of another file (a settings file
    // written after an export) must not hide what became of the export.
    if (state.failures.size() < 64) state.failures.push_back(text);
}

std::string OutputFailureFor(const std::string& path) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    // Failures are matched by their text: for "/a/b.csv", the note "/a/b.csv: disk full" gives
    // "disk full". The list is in order of noting, so the first failure is found.
    const std::string prefix = path + ": ";
    for (const std::string& failure : state.failures)
        if (failure.rfind(prefix, 0) == 0) return failure.substr(prefix.size());
    return {};
}

std::string LastOutputFailure() {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    return state.lastFailure;
}

void HoldFile(uint64_t device, uint64_t inode) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    state.held.emplace(device, inode);
}

void ReleaseFile(uint64_t device, uint64_t inode) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    // Erasing by iterator drops one hold; erasing by value would drop every hold on the file.
    if (auto it = state.held.find({device, inode}); it != state.held.end()) state.held.erase(it);
}

std::size_t OutputFailureCount() {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    return state.failureCount;
}

bool IsFileHeld(uint64_t device, uint64_t inode) {
    Outputs& state = State();
    std::lock_guard guard(state.lock);
    return state.held.count({device, inode}) != 0;
}

}  // namespace winsys
