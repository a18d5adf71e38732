/*
 * Keeps windows as records in one table keyed by handle, and delivers messages to their
 * procedures. Accessors go through Read and Write, which look the handle up under the lock, so a
 * dead handle yields a fallback or false. SendMessage copies the procedure out and calls it after
 * its own lock is released. Enabling, showing and focusing store the new state first and then send
 * the message, so a procedure that asks sees the new state. Destroying sends its messages first
 * and erases the records afterwards.
 */
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "winsys/internal.h"

namespace winsys {
namespace {

// Handles are serial numbers dressed as pointers, so a stale handle can be
// recognised and is never dereferenced.
using HandleValue = uintptr_t;

struct WindowRecord {
    // 0 when there is none. For a top-level window this is its owner.
    HandleValue parent = 0;
    std::vector<HandleValue> children;
    std::u16string className;
    std::u16string name;
    std::u16string text;
    uint32_t id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;
    // Shared so that a procedure can replace itself or destroy its window while it runs.
    std::shared_ptr<WindowProc> proc;
    void* userData = nullptr;
};

// Procedures run without the lock held: they call back into winsys.
struct WindowTable {
    std::recursive_mutex mutex;
    // Only grows, so a handle is not given out twice, and 0 is never a live window.
    HandleValue lastHandle = 0;
    std::unordered_map<HandleValue, std::unique_ptr<WindowRecord>> windows;

    WindowRecord* Find(Window* window) {
        // Only the pointer's value is used as a key, which makes any stale or null handle fine to
        // ask about.
        auto it = windows.find(reinterpret_cast<HandleValue>(window));
        return it == windows.end() ? nullptr : it->second.get();
    }
};

WindowTable& Table() {
    static WindowTable* table = new WindowTable;
    return *table;
}

Window* ToWindow(HandleValue h) { return reinterpret_cast<Window*>(h); }

// The type of fallback decides the result type, hence typed ones such as uint32_t{0} in the
// callers. get runs under the lock and returns a copy, so nothing points into the record
// afterwards.
template <typename T, typename Get>
T Read(Window* window, T fallback, Get get) {
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    WindowRecord* w = t.Find(window);
    return w ? get(*w) : fallback;
}

// set runs under the lock and should only change the record; callers send messages after Write has
// returned.
template <typename Set>
bool Write(Window* window, Set set) {
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    WindowRecord* w = t.Find(window);
    if (!w) return false;
    set(*w);
    return true;
}

// The window and its descendants, parents first.
void CollectTree(WindowTable& t, HandleValue h, std::vector<HandleValue>& out) {
    // An explicit stack instead of recursion. Children are pushed last to first so that the first
    // is taken next: A with children B and C, and D under B, gives A, B, D, C.
    std::vector<HandleValue> pending{h};
    while (!pending.empty()) {
        HandleValue next = pending.back();
        pending.pop_back();
        auto it = t.windows.find(next);
        if (it == t.windows.end()) continue;
        out.push_back(next);
        const auto& children = it->second->children;
        for (auto c = children.rbegin(); c != children.rend(); ++c) pending.push_back(*c);
    }
}

std::vector<Window*> Descendants(Window* root) {
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    std::vector<HandleValue> all;
    if (t.Find(root)) CollectTree(t, reinterpret_cast<HandleValue>(root), all);
    std::vector<Window*> out;
    // Starts at 1 because the first entry is root itself. A dead root gives an empty list.
    for (size_t i = 1; i < all.size(); ++i) out.push_back(ToWindow(all[i]));
    return out;
}

Window* g_focus = nullptr;

}  // namespace

Window* CreateWindow(const WindowSpec& spec) {
    Window* window = nullptr;
    {
        WindowTable& t = Table();
        std::lock_guard lock(t.mutex);
        WindowRecord* parentRecord = nullptr;
        if (spec.parent) {
            parentRecord = t.Find(spec.parent);
            // A dead parent is refused before a handle is used up.
            if (!parentRecord) return nullptr;
        }
        // Steps of 16 keep the values looking like aligned pointers and away from
        // the small integers and -1 that Windows code treats specially.
        const HandleValue h = (t.lastHandle += 16);
        auto record = std::make_unique<WindowRecord>();
        record->parent = reinterpret_cast<HandleValue>(spec.parent);
        record->className = spec.className;
        record->name = spec.name;
        record->text = spec.text;
        record->id = spec.id;
        record->style = spec.style;
        record->exStyle = spec.exStyle;
        record->rect = spec.rect;
        // An empty procedure stays null, and SendMessage then falls back to DefWindowProc.
        if (spec.proc) record->proc = std::make_shared<WindowProc>(spec.proc);
        t.windows.emplace(h, std::move(record));
        // Owned top-level windows are listed as well as real children, so destroying an owner
        // takes them along.
        if (parentRecord) parentRecord->children.push_back(h);
        window = ToWindow(h);
    }
    // The record is in the table and the lock released by now, so the procedure can already use
    // the handle and create children.
    if (SendMessage(window, msg::kCreate) == -1) {
        // A refused window goes the normal way out, so it and any children it made get kDestroy.
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

Window* CreateWindow(Window* parent, const std::u16string& title, uint32_t style, uint32_t exStyle) {
    WindowSpec spec;
    spec.parent = parent;
    spec.text = title;
    spec.style = style;
    spec.exStyle = exStyle;
    return CreateWindow(spec);
}

bool DestroyWindow(Window* window) {
    std::vector<HandleValue> tree;
    {
        WindowTable& t = Table();
        std::lock_guard lock(t.mutex);
        if (!t.Find(window)) return false;
        CollectTree(t, reinterpret_cast<HandleValue>(window), tree);
    }
    // These are handles noted beforehand; if one procedure destroys another window of the tree,
    // SendMessage finds it dead and returns 0.
    for (HandleValue h : tree) SendMessage(ToWindow(h), msg::kDestroy);
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    WindowRecord* w = t.Find(window);
    if (!w) return true;  // a procedure destroyed it meanwhile
    if (auto parent = t.windows.find(w->parent); parent != t.windows.end())
        std::erase(parent->second->children, reinterpret_cast<HandleValue>(window));
    tree.clear();
    // Collected afresh, since the procedures may have added or removed windows while the lock was
    // free.
    CollectTree(t, reinterpret_cast<HandleValue>(window), tree);
    for (HandleValue h : tree) {
        // Cleared without kKillFocus, as the window has had its last message.
        if (ToWindow(h) == g_focus) g_focus = nullptr;
        t.windows.erase(h);
    }
    return true;
}

std::vector<Window*> TopLevelWindows() {
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    // The table has no order of its own, so the handles are gathered and sorted.
    std::vector<HandleValue> handles;
    for (const auto& [h, w] : t.windows)
        if ((w->style & kStyleChild) == 0) handles.push_back(h);
    std::sort(handles.begin(), handles.end());  // handles grow with every window made
    std::vector<Window*> out;
    for (HandleValue h : handles) out.push_back(ToWindow(h));
    return out;
}

bool IsWindow(Window* window) {
    return Read(window, false, [](const WindowRecord&) { return true; });
}

Window* GetParent(Window* window) {
    return Read(window, static_cast<Window*>(nullptr), [](const WindowRecord& w) { return ToWindow(w.parent); });
}

std::vector<Window*> GetChildren(Window* window) {
    return Read(window, std::vector<Window*>{}, [](const WindowRecord& w) {
        std::vector<Window*> out;
        out.reserve(w.children.size());
        for (HandleValue c : w.children) out.push_back(ToWindow(c));
        return out;
    });
}

Window* GetTopLevel(Window* window) {
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    WindowRecord* w = t.Find(window);
    if (!w) return nullptr;
    // Only the child style leads upwards. A button in an owned dialog gives the dialog, not the
    // dialog's owner.
    while ((w->style & kStyleChild) != 0) {
        WindowRecord* parent = t.Find(ToWindow(w->parent));
        // A child without a live parent counts as its own top.
        if (!parent) break;
        window = ToWindow(w->parent);
        w = parent;
    }
    return window;
}

Window* FindChild(Window* root, const std::u16string& name) {
    // Unnamed windows have an empty name, so searching for one would find an arbitrary unnamed
    // window.
    if (name.empty()) return nullptr;
    for (Window* w : Descendants(root))
        if (GetName(w) == name) return w;
    return nullptr;
}

Window* FindChild(Window* root, uint32_t id) {
    // 0 stands for no id, and it is also what GetId gives for a window that has died.
    if (id == 0) return nullptr;
    for (Window* w : Descendants(root))
        if (GetId(w) == id) return w;
    return nullptr;
}

std::u16string GetTitle(Window* window) {
    return Read(window, std::u16string{}, [](const WindowRecord& w) { return w.text; });
}

bool SetTitle(Window* window, const std::u16string& title) {
    return Write(window, [&](WindowRecord& w) { w.text = title; });
}

bool SetWindowText(Window* window, const std::u16string& text) {
    if (!IsWindow(window)) return false;
    // The pointer is good only during the call, so a procedure that keeps the text must copy it.
    // The text ends at its first null character.
    SendMessage(window, msg::kSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
    return true;
}

std::u16string GetClassName(Window* window) {
    return Read(window, std::u16string{}, [](const WindowRecord& w) { return w.className; });
}

std::u16string GetName(Window* window) {
    return Read(window, std::u16string{}, [](const WindowRecord& w) { return w.name; });
}

uint32_t GetId(Window* window) {
    return Read(window, uint32_t{0}, [](const WindowRecord& w) { return w.id; });
}

uint32_t GetStyle(Window* window) {
    return Read(window, uint32_t{0}, [](const WindowRecord& w) { return w.style; });
}

bool SetStyle(Window* window, uint32_t style) {
    // Stores the bits and nothing more: no kEnable or kShowWindow is sent and the focus stays.
    // EnableWindow and ShowWindow do those steps.
    return Write(window, [&](WindowRecord& w) { w.style = style; });
}

uint32_t GetExStyle(Window* window) {
    return Read(window, uint32_t{0}, [](const WindowRecord& w) { return w.exStyle; });
}

bool SetExStyle(Window* window, uint32_t exStyle) {
    return Write(window, [&](WindowRecord& w) { w.exStyle = exStyle; });
}

Rect GetRect(Window* window) {
    return Read(window, Rect{}, [](const WindowRecord& w) { return w.rect; });
}

bool SetRect(Window* window, const Rect& rect) {
    return Write(window, [&](WindowRecord& w) { w.rect = rect; });
}

// An empty procedure brings back DefWindowProc. A call already under way finishes in the old
// procedure.
bool SetWindowProc(Window* window, WindowProc proc) {
    return Write(window,
                 [&](WindowRecord& w) { w.proc = proc ? std::make_shared<WindowProc>(std::move(proc)) : nullptr; });
}

void* GetUserData(Window* window) {
    return Read(window, static_cast<void*>(nullptr), [](const WindowRecord& w) { return w.userData; });
}

bool SetUserData(Window* window, void* data) {
    return Write(window, [&](WindowRecord& w) { w.userData = data; });
}

bool EnableWindow(Window* window, bool enable) {
    bool changed = false;
    if (!Write(window, [&](WindowRecord& w) {
            // Looks at the window's own bit, not its ancestors', so repeating a call sends no
            // second kEnable.
            const bool was = (w.style & kStyleDisabled) == 0;
            changed = was != enable;
            w.style = enable ? (w.style & ~kStyleDisabled) : (w.style | kStyleDisabled);
        }))
        return false;
    if (changed) {
        SendMessage(window, msg::kEnable, enable ? 1 : 0);
        // A window that can no longer take input loses the focus, as on Windows.
        if (!enable && g_focus && (g_focus == window || !IsWindowEnabled(g_focus))) SetFocus(nullptr);
    }
    // True means that the window is live, whether or not its state changed.
    return true;
}

namespace {
// The window and all its ancestors up to and including the top-level one.
template <typename Test>
bool AllUp(Window* window, Test test) {
    WindowTable& t = Table();
    std::lock_guard lock(t.mutex);
    WindowRecord* w = t.Find(window);
    if (!w) return false;
    while (true) {
        if (!test(*w)) return false;
        // An owner is not tested, which is why a modal dialog stays usable while its owner is
        // disabled.
        if ((w->style & kStyleChild) == 0) return true;
        WindowRecord* parent = t.Find(ToWindow(w->parent));
        // With no live parent left to ask, the windows tested so far decide.
        if (!parent) return true;
        w = parent;
    }
}
}  // namespace

bool IsWindowEnabled(Window* window) {
    return AllUp(window, [](const WindowRecord& w) { return (w.style & kStyleDisabled) == 0; });
}

bool ShowWindow(Window* window, bool show) {
    bool changed = false;
    if (!Write(window, [&](WindowRecord& w) {
            const bool was = (w.style & kStyleVisible) != 0;
            changed = was != show;
            w.style = show ? (w.style | kStyleVisible) : (w.style & ~kStyleVisible);
        }))
        return false;
    if (changed) {
        SendMessage(window, msg::kShowWindow, show ? 1 : 0);
        // The second test catches a focus on a descendant, which is hidden along with this window.
        if (!show && g_focus && (g_focus == window || !IsWindowVisible(g_focus))) SetFocus(nullptr);
    }
    return true;
}

bool IsWindowVisible(Window* window) {
    return AllUp(window, [](const WindowRecord& w) { return (w.style & kStyleVisible) != 0; });
}

Window* SetFocus(Window* window) {
    Window* previous = g_focus;
    // Null passes this test, since clearing the focus is allowed at any time.
    if (window != nullptr && (!IsWindow(window) || !IsWindowEnabled(window))) return previous;
    if (window == previous) return previous;
    // Set before either message, so that GetFocus called from a procedure already gives the new
    // window.
    g_focus = window;
    if (previous && IsWindow(previous)) SendMessage(previous, msg::kKillFocus, reinterpret_cast<uintptr_t>(window));
    // The kKillFocus procedure may have moved the focus elsewhere; this window then never had it
    // for good and is not told.
    if (window && g_focus == window) SendMessage(window, msg::kSetFocus, reinterpret_cast<uintptr_t>(previous));
    return previous;
}

Window* GetFocus() {
    // Guards against a handle that died while it had the focus.
    if (g_focus && !IsWindow(g_focus)) g_focus = nullptr;
    return g_focus;
}

Window* NextTabStop(Window* dialog, Window* from, bool backwards) {
    // Tab order is the order of Descendants: each parent before its children, siblings as they
    // were created.
    std::vector<Window*> stops;
    for (Window* w : Descendants(dialog))
        if ((GetStyle(w) & kStyleTabStop) != 0 && IsWindowEnabled(w) && IsWindowVisible(w)) stops.push_back(w);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), from);
    // Null or a control that is no tab stop starts from the end that the direction leads away
    // from.
    if (it == stops.end()) return backwards ? stops.back() : stops.front();
    const size_t i = static_cast<size_t>(it - stops.begin());
    const size_t n = stops.size();
    // Adding n - 1 steps back without going below zero in unsigned arithmetic. With three stops,
    // back from 0 is (0 + 2) % 3 = 2, and forward from 2 is 3 % 3 = 0.
    return stops[backwards ? (i + n - 1) % n : (i + 1) % n];
}

intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::shared_ptr<WindowProc> proc;
    {
        WindowTable& t = Table();
        std::lock_guard lock(t.mutex);
        WindowRecord* w = t.Find(window);
        if (!w) return 0;
        // This copy keeps the procedure alive even if the call destroys the window or replaces its
        // procedure.
        proc = w->proc;
    }
    if (proc) return (*proc)(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t /*wParam*/, intptr_t lParam) {
    switch (message) {
        case msg::kSetText: {
            const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
            // A null pointer stores an empty title. SetTitle sends nothing, so this cannot loop
            // back into kSetText.
            return SetTitle(window, text ? std::u16string(text) : std::u16string()) ? 1 : 0;
        }
        case msg::kFindItem:
        // 0 would be a real answer to both questions: the first item, or a box that is not
        // checked.
        case msg::kGetCheck: return -1;
        default: return 0;
    }
}

}  // namespace winsys
