/*
 * Runs modal dialogs on a message queue that each thread has for itself. PostMessage appends to
 * the queue; RunModalLoop takes messages from its front, offers them to preTranslate and sends
 * what is left to the window's procedure, and asks the back end for input when the queue is empty.
 * Running loops form a stack of frames. EndModalLoop only marks a frame, so a loop leaves when
 * control comes back to its own test.
 */
#include <deque>
#include <unordered_set>

#include "winsys/internal.h"

namespace winsys {
namespace {

// One user-interface thread drives the windows; its queue and loops are its own.
thread_local std::deque<Message> t_queue;

// Lives inside its RunModalLoop call; t_frames holds a bare pointer that is good until that call
// pops it.
struct ModalFrame {
    Window* dialog = nullptr;
    bool ended = false;
    intptr_t result = kModalAbandoned;
};
thread_local std::vector<ModalFrame*> t_frames;

// Fed by messages taken from the queue, so a key message given straight to SendMessage does not
// count.
thread_local std::unordered_set<uint32_t> t_keysDown;

void NoteKeys(const Message& m) {
    if (m.message == msg::kKeyDown) t_keysDown.insert(static_cast<uint32_t>(m.wParam));
    if (m.message == msg::kKeyUp) t_keysDown.erase(static_cast<uint32_t>(m.wParam));
}

}  // namespace

bool PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!IsWindow(window)) return false;
    t_queue.push_back({window, message, wParam, lParam});
    return true;
}

bool IsKeyDown(uint32_t keyCode) { return t_keysDown.count(keyCode) != 0; }

intptr_t RunModalLoop(Window* dialog, PreTranslate preTranslate) {
    if (!IsWindow(dialog)) return kModalAbandoned;
    ModalFrame frame;
    frame.dialog = dialog;
    t_frames.push_back(&frame);

    Window* owner = (GetStyle(dialog) & kStyleChild) == 0 ? GetParent(dialog) : nullptr;
    // An owner that is already disabled, say by an outer dialog, must stay so after this one ends.
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    Window* ownerFocus = GetFocus();
    if (disableOwner) EnableWindow(owner, false);
    ShowWindow(dialog, true);

    bool closeSent = false;
    while (!frame.ended) {
        if (!IsWindow(dialog)) break;
        if (!t_queue.empty()) {
            Message m = t_queue.front();
            t_queue.pop_front();
            // The window may have been destroyed since the message was queued.
            if (!IsWindow(m.window)) continue;
            NoteKeys(m);
            if (preTranslate && preTranslate(m)) continue;
            SendMessage(m.window, m.message, m.wParam, m.lParam);
            continue;
        }
        if (CurrentBackend().NextInput(dialog)) continue;
        // Nobody will answer: close it as a window manager would, once.
        if (closeSent) break;
        // When input runs dry a second time the loop gives up with kModalAbandoned.
        closeSent = true;
        PostMessage(dialog, msg::kClose);
    }

    t_frames.pop_back();
    // Hiding drops a focus held inside the dialog, which lets the test below give it back.
    if (IsWindow(dialog)) ShowWindow(dialog, false);
    CurrentBackend().DialogEnded(dialog);
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, true);
    // The focus goes back to where it was before the dialog, unless that was
    // inside the dialog itself (set while it was being built).
    if (ownerFocus && IsWindow(ownerFocus) && GetTopLevel(ownerFocus) != dialog && IsWindowEnabled(ownerFocus) &&
        (GetFocus() == nullptr || !IsWindowVisible(GetFocus())))
        SetFocus(ownerFocus);
    return frame.ended ? frame.result : kModalAbandoned;
}

bool EndModalLoop(Window* dialog, intptr_t result) {
    for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it) {
        // Ended frames are skipped: if one dialog runs in two nested loops, a second call reaches
        // the outer one.
        if ((*it)->dialog != dialog || (*it)->ended) continue;
        (*it)->ended = true;
        (*it)->result = result;
        return true;
    }
    return false;
}

Window* ModalDialog() {
    for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it)
        if (!(*it)->ended && IsWindow((*it)->dialog)) return (*it)->dialog;
    return nullptr;
}

namespace internal {
Window* InnermostModal() { return ModalDialog(); }
}  // namespace internal

}  // namespace winsys
