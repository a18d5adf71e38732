/*
 * Expands the catalogue into one registration per operation, each pairing the catalogue's numbers
 * and name with a trampoline instantiated for that implementation, so a listed operation without
 * an implementation does not build.
 */
#include "hft/host_ops.h"
#include "hft/trampoline.h"

namespace editor {

namespace {

template <typename Op, typename Fn>
void ServeAs(Registry& registry, Fn proc) {
    // The trampoline's type is the catalogue's, checked here.
    const typename Op::Fn exact = proc;
    // The cast drops the signature, so a caller has to convert the pointer back to Op::Fn before
    // calling it.
    registry.Serve(Op::table, Op::entry, Op::name, reinterpret_cast<HostProc>(exact));
}

}  // namespace

void RegisterAllOps(Registry& registry) {
#define ANNOTIX_HOST_OP(T, E, NAME, RET, PARAMS, ARGS) \
    ServeAs<annotix_sdk::catalog::NAME>(registry, &Trampoline<annotix_sdk::catalog::NAME, &ops::NAME>::Call);
#define ANNOTIX_HOST_OP_VARIADIC(T, E, NAME, RET, PARAMS, ARGS) \
    ServeAs<annotix_sdk::catalog::NAME>(registry, &VariadicTrampoline<annotix_sdk::catalog::NAME, &ops::NAME>::Call);
#include "annotix/host_ops.inc"
#undef ANNOTIX_HOST_OP
#undef ANNOTIX_HOST_OP_VARIADIC
}

}  // namespace editor
