// The window system shared by every binary of the process: loaded resource
// modules, per-thread state that must be visible across binaries, and windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define WINSYS_API __attribute__((visibility("default")))

namespace winsys {

// ---- Loaded modules -------------------------------------------------------
// A binary that carries resources registers its resource record here while it
// is loaded. Several records may share a name (a static and a shared copy of
// the same module); the most recently registered one is found first.
WINSYS_API void RegisterModule(const std::u16string& name, const void* instance);
WINSYS_API void UnregisterModule(const void* instance);
// Name comparison ignores ASCII case. Null when no module of that name is loaded.
WINSYS_API const void* FindModule(const std::u16string& name);

// ---- Per-thread module state ---------------------------------------------
// Every binary links its own copy of the MFC layer, yet switching the current
// module state on a thread must be seen by all of them, so the pointers live here.
WINSYS_API void* GetThreadModuleState();
WINSYS_API void SetThreadModuleState(void* state);
// The state used on threads that never switched: the main program's.
WINSYS_API void* GetProcessModuleState();
WINSYS_API void SetProcessModuleState(void* state);

// ---- Windows --------------------------------------------------------------
// Opaque handle. Handles are never reused within a process, so a handle of a
// destroyed window stays invalid.
class Window;

// Null when parent is given but is not a live window.
WINSYS_API Window* CreateWindow(Window* parent, const std::u16string& title,
                                uint32_t style, uint32_t exStyle);
// Destroys the window and all its descendants. False for a handle that is not live.
WINSYS_API bool DestroyWindow(Window* window);
WINSYS_API bool IsWindow(Window* window);

// Accessors return null / empty / 0 and setters return false for a handle that
// is not live.
WINSYS_API Window* GetParent(Window* window);
WINSYS_API std::vector<Window*> GetChildren(Window* window);
WINSYS_API std::u16string GetTitle(Window* window);
WINSYS_API bool SetTitle(Window* window, const std::u16string& title);
WINSYS_API uint32_t GetStyle(Window* window);
WINSYS_API bool SetStyle(Window* window, uint32_t style);
WINSYS_API uint32_t GetExStyle(Window* window);
WINSYS_API bool SetExStyle(Window* window, uint32_t exStyle);

}  // namespace winsys
