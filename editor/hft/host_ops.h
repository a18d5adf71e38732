// The implementations of the host operations, declared from the catalogue:
// editor::ops::NAME has the operation's exact parameters and result (a
// printf-style operation takes its arguments as a va_list). Each is free to
// throw; the module only ever reaches it through its trampoline, which turns
// an exception into the operation's failure result (hft/trampolines.cpp).
#pragma once

#include <cstdarg>

#include "annotix/host_types.h"
#include "hft/registry.h"

namespace editor {

namespace ops {

#define ANNOTIX_HOST_OP(T, E, NAME, RET, PARAMS, ARGS) RET NAME PARAMS;
#define ANNOTIX_HOST_OP_VARIADIC(T, E, NAME, RET, PARAMS, ARGS) \
    RET NAME(ANNOTIX_EDITOR_UNPAREN PARAMS, std::va_list args);
#define ANNOTIX_EDITOR_UNPAREN(...) __VA_ARGS__
#include "annotix/host_ops.inc"
#undef ANNOTIX_EDITOR_UNPAREN
#undef ANNOTIX_HOST_OP
#undef ANNOTIX_HOST_OP_VARIADIC

}  // namespace ops

// Serves every operation of the catalogue through its trampoline.
void RegisterAllOps(Registry& registry);

}  // namespace editor
