/*
 * Stores the module state pointers, one per thread and one for the process, and the display scale;
 * nothing here owns or reads what the pointers refer to.
 */
#include "winsys/winsys.h"

#include <atomic>

namespace winsys {
namespace {
thread_local void* t_moduleState = nullptr;
std::atomic<void*> g_processModuleState{nullptr};
std::atomic<int> g_displayScale{1};
}  // namespace

void* GetThreadModuleState() { return t_moduleState; }
void SetThreadModuleState(void* state) { t_moduleState = state; }
void* GetProcessModuleState() { return g_processModuleState.load(std::memory_order_acquire); }
void SetProcessModuleState(void* state) { g_processModuleState.store(state, std::memory_order_release); }

// Zero and negative scales become 1, so DisplayScale is at least 1.
void SetDisplayScale(int scale) { g_displayScale.store(scale > 1 ? scale : 1, std::memory_order_relaxed); }
int DisplayScale() { return g_displayScale.load(std::memory_order_relaxed); }

}  // namespace winsys
