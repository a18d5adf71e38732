// The catalogue of host operations as C++ descriptors, one per operation:
//   annotix_sdk::catalog::DictGetText::table / ::entry / ::name / ::Fn
// and the list of all of them for checks and registries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "annotix/host_types.h"

namespace annotix_sdk {

struct HostOpInfo {
    int32_t table;
    int32_t entry;
    const char* name;
};

namespace catalog {

// The same list, host_ops.inc, is expanded twice in this header: here each operation becomes a
// struct, further down a row of kHostOps. Both must accept the same six arguments, although ARGS
// goes unused here. NAME serves as the type name and, through #NAME, as the string.
#define ANNOTIX_HOST_OP(T, E, NAME, RET, PARAMS, ARGS) \
    struct NAME {                                      \
        static constexpr int32_t table = T;            \
        static constexpr int32_t entry = E;            \
        static constexpr const char* name = #NAME;     \
        using Fn = RET(*) PARAMS;                      \
    };
// PARAMS arrives with its own parentheses, so they must come off before the ellipsis can follow:
// (int a, int b) has to become (int a, int b, ...).
#define ANNOTIX_HOST_OP_VARIADIC(T, E, NAME, RET, PARAMS, ARGS) \
    struct NAME {                                               \
        static constexpr int32_t table = T;                     \
        static constexpr int32_t entry = E;                     \
        static constexpr const char* name = #NAME;              \
        using Fn = RET (*)(ANNOTIX_SDK_UNPAREN PARAMS, ...);    \
    };
// Placed before a parenthesised list it becomes a macro call that returns the bare list.
#define ANNOTIX_SDK_UNPAREN(...) __VA_ARGS__
#include "annotix/host_ops.inc"
#undef ANNOTIX_HOST_OP
#undef ANNOTIX_HOST_OP_VARIADIC

}  // namespace catalog

inline constexpr HostOpInfo kHostOps[] = {
#define ANNOTIX_HOST_OP(T, E, NAME, RET, PARAMS, ARGS) {T, E, #NAME},
#define ANNOTIX_HOST_OP_VARIADIC(T, E, NAME, RET, PARAMS, ARGS) {T, E, #NAME},
#include "annotix/host_ops.inc"
#undef ANNOTIX_HOST_OP
#undef ANNOTIX_HOST_OP_VARIADIC
};

// Derived from the array, so it follows any change to the list.
inline constexpr std::size_t kHostOpCount = sizeof(kHostOps) / sizeof(kHostOps[0]);

}  // namespace annotix_sdk
