#include "winsys/winsys.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace winsys {
namespace {

// Handles are serial numbers dressed as pointers, so a stale handle can be
// recognised and is never dereferenced.
using HandleValue = uintptr_t;

struct WindowRecord {
  HandleValue parent = 0;
  std::vector<HandleValue> children;
  std::u16string title;
  uint32_t style = 0;
  uint32_t exStyle = 0;
};

struct WindowTable {
  std::mutex mutex;
  HandleValue lastHandle = 0;
  std::unordered_map<HandleValue, std::unique_ptr<WindowRecord>> windows;

  WindowRecord* Find(Window* window) {
    auto it = windows.find(reinterpret_cast<HandleValue>(window));
    return it == windows.end() ? nullptr : it->second.get();
  }
};

WindowTable& Table() {
  static WindowTable* table = new WindowTable;
  return *table;
}

Window* ToWindow(HandleValue h) { return reinterpret_cast<Window*>(h); }

// Caller holds the table lock.
void DestroyTree(WindowTable& t, HandleValue h) {
  auto it = t.windows.find(h);
  if (it == t.windows.end()) return;
  std::unique_ptr<WindowRecord> record = std::move(it->second);
  t.windows.erase(it);
  for (HandleValue child : record->children) DestroyTree(t, child);
}

template <typename T, typename Get>
T Read(Window* window, T fallback, Get get) {
  WindowTable& t = Table();
  std::lock_guard lock(t.mutex);
  WindowRecord* w = t.Find(window);
  return w ? get(*w) : fallback;
}

template <typename Set>
bool Write(Window* window, Set set) {
  WindowTable& t = Table();
  std::lock_guard lock(t.mutex);
  WindowRecord* w = t.Find(window);
  if (!w) return false;
  set(*w);
  return true;
}

}  // namespace

Window* CreateWindow(Window* parent, const std::u16string& title, uint32_t style,
                     uint32_t exStyle) {
  WindowTable& t = Table();
  std::lock_guard lock(t.mutex);
  WindowRecord* parentRecord = nullptr;
  if (parent) {
    parentRecord = t.Find(parent);
    if (!parentRecord) return nullptr;
  }
  // Steps of 16 keep the values looking like aligned pointers and away from
  // the small integers and -1 that Windows code treats specially.
  const HandleValue h = (t.lastHandle += 16);
  auto record = std::make_unique<WindowRecord>();
  record->parent = reinterpret_cast<HandleValue>(parent);
  record->title = title;
  record->style = style;
  record->exStyle = exStyle;
  t.windows.emplace(h, std::move(record));
  if (parentRecord) parentRecord->children.push_back(h);
  return ToWindow(h);
}

bool DestroyWindow(Window* window) {
  WindowTable& t = Table();
  std::lock_guard lock(t.mutex);
  WindowRecord* w = t.Find(window);
  if (!w) return false;
  const HandleValue h = reinterpret_cast<HandleValue>(window);
  if (auto parent = t.windows.find(w->parent); parent != t.windows.end())
    std::erase(parent->second->children, h);
  DestroyTree(t, h);
  return true;
}

bool IsWindow(Window* window) {
  return Read(window, false, [](const WindowRecord&) { return true; });
}

Window* GetParent(Window* window) {
  return Read(window, static_cast<Window*>(nullptr),
              [](const WindowRecord& w) { return ToWindow(w.parent); });
}

std::vector<Window*> GetChildren(Window* window) {
  return Read(window, std::vector<Window*>{}, [](const WindowRecord& w) {
    std::vector<Window*> out;
    out.reserve(w.children.size());
    for (HandleValue c : w.children) out.push_back(ToWindow(c));
    return out;
  });
}

std::u16string GetTitle(Window* window) {
  return Read(window, std::u16string{}, [](const WindowRecord& w) { return w.title; });
}

bool SetTitle(Window* window, const std::u16string& title) {
  return Write(window, [&](WindowRecord& w) { w.title = title; });
}

uint32_t GetStyle(Window* window) {
  return Read(window, uint32_t{0}, [](const WindowRecord& w) { return w.style; });
}

bool SetStyle(Window* window, uint32_t style) {
  return Write(window, [&](WindowRecord& w) { w.style = style; });
}

uint32_t GetExStyle(Window* window) {
  return Read(window, uint32_t{0}, [](const WindowRecord& w) { return w.exStyle; });
}

bool SetExStyle(Window* window, uint32_t exStyle) {
  return Write(window, [&](WindowRecord& w) { w.exStyle = exStyle; });
}

}  // namespace winsys
