// Typed calls of every host operation, expanded from the catalogue:
// host::DictGetText(dict, "T", &text) fetches table 67, entry 4 through the
// HFT manager and calls it. An operation the host does not serve gives the
// zero value of its result (null, 0, nothing done).
#pragma once

#include <type_traits>

#include "annotix/host_catalog.h"
#include "host/hft_access.h"

namespace host {
namespace detail {

template <class R>
inline R Fallback() {
    if constexpr (!std::is_void_v<R>) return R{};
}

template <class Op>
inline typename Op::Fn Fetch() {
    return reinterpret_cast<typename Op::Fn>(GetEntry(Op::table, Op::entry));
}

// Only values that C's variable arguments carry unchanged.
template <class A>
inline constexpr bool kIsVarArg = std::is_arithmetic_v<A> || std::is_pointer_v<A>;

}  // namespace detail

#define ANNOTIX_HOST_OP(T, E, NAME, RET, PARAMS, ARGS)         \
    inline RET NAME PARAMS {                                   \
        auto fn = detail::Fetch<annotix_sdk::catalog::NAME>(); \
        if (!fn) return detail::Fallback<RET>();               \
        return fn ARGS;                                        \
    }
#define ANNOTIX_HOST_OP_VARIADIC(T, E, NAME, RET, PARAMS, ARGS)                                       \
    template <class... A>                                                                             \
    inline RET NAME(ANNOTIX_SDK_UNPAREN PARAMS, A... rest) {                                          \
        static_assert((detail::kIsVarArg<A> && ...), "format arguments must be numbers or pointers"); \
        auto fn = detail::Fetch<annotix_sdk::catalog::NAME>();                                        \
        if (!fn) return detail::Fallback<RET>();                                                      \
        return fn(ANNOTIX_SDK_UNPAREN ARGS, rest...);                                                 \
    }
#include "annotix/host_ops.inc"
#undef ANNOTIX_HOST_OP
#undef ANNOTIX_HOST_OP_VARIADIC

}  // namespace host
