// The one way into an implementation of a host operation: a noexcept
// function of the catalogue's exact type that calls it and, when it throws,
// records the fault (hft/op_faults.h) and returns what the catalogue names
// as the operation's failure result. Nothing is thrown into a module.
#pragma once

#include <cstdarg>
#include <exception>
#include <new>
#include <type_traits>

#include "annotix/host_catalog.h"
#include "app/languages.h"
#include "app/messages.h"
#include "hft/op_faults.h"
#include "pdf/geometry.h"

namespace editor {

template <typename Fn>
struct ReturnOfFn;
template <typename R, typename... A>
struct ReturnOfFn<R (*)(A...)> {
    using type = R;
};
template <typename R, typename... A>
struct ReturnOfFn<R (*)(A..., ...)> {
    using type = R;
};
template <typename Op>
using ReturnOf = typename ReturnOfFn<typename Op::Fn>::type;

// What an operation returns when its implementation threw: null, zero or
// nothing, unless the catalogue names another result below.
template <typename Op>
struct FailureResult {
    template <typename... A>
    static ReturnOf<Op> Of(A...) noexcept {
        return ReturnOf<Op>();
    }
};

#define ANNOTIX_FAILS_WITH(NAME, VALUE)                                 \
    template <>                                                         \
    struct FailureResult<annotix_sdk::catalog::NAME> {                  \
        template <typename... A>                                        \
        static ReturnOf<annotix_sdk::catalog::NAME> Of(A...) noexcept { \
            return VALUE;                                               \
        }                                                               \
    };

ANNOTIX_FAILS_WITH(PageGetIndex, -1)
ANNOTIX_FAILS_WITH(PDDocGetPageIndexByObjNum, -1)
ANNOTIX_FAILS_WITH(FontMapAddFont, -1)
ANNOTIX_FAILS_WITH(WStrCompare, -1)
ANNOTIX_FAILS_WITH(WStrIsEmpty, 1)
ANNOTIX_FAILS_WITH(BStrGetText, "")
ANNOTIX_FAILS_WITH(BStrGetChars, "")
ANNOTIX_FAILS_WITH(WStrGetChars, u"")
ANNOTIX_FAILS_WITH(ObjGetType, annotix_sdk::kObjNull)
ANNOTIX_FAILS_WITH(ViewDocGetSecurityState, annotix_sdk::kSecurityNone)
ANNOTIX_FAILS_WITH(LangGetUILanguage, EnglishLanguage().hostId)
// A message box that could not be shown was not answered: OK, its only button.
ANNOTIX_FAILS_WITH(UiMessageBox, kMessageAnswerOk)
ANNOTIX_FAILS_WITH(UiMessageBoxEx, kMessageAnswerOk)

#undef ANNOTIX_FAILS_WITH

// "`fallback` when absent": the fallback is the last argument.
#define ANNOTIX_FAILS_WITH_FALLBACK(NAME)                                                           \
    template <>                                                                                     \
    struct FailureResult<annotix_sdk::catalog::NAME> {                                              \
        static int32_t Of(const char*, const char*, int32_t fallback) noexcept { return fallback; } \
    };
ANNOTIX_FAILS_WITH_FALLBACK(ProfileGetInt)
#undef ANNOTIX_FAILS_WITH_FALLBACK

template <>
struct FailureResult<annotix_sdk::catalog::DictGetIntegerOr> {
    static int32_t Of(PDObj, const char*, int32_t fallback) noexcept { return fallback; }
};

// "Returns out": the caller's value, set to what an absent value gives.
#define ANNOTIX_FAILS_INTO_OUT(NAME, TYPE, CLEARED)    \
    template <>                                        \
    struct FailureResult<annotix_sdk::catalog::NAME> { \
        template <typename... A>                       \
        static TYPE* Of(TYPE* out, A...) noexcept {    \
            if (out != nullptr) *out = CLEARED;        \
            return out;                                \
        }                                              \
    };
ANNOTIX_FAILS_INTO_OUT(MatrixTransformRect, FloatRect, FloatRect{})
ANNOTIX_FAILS_INTO_OUT(DictGetRect, FloatRect, FloatRect{})
ANNOTIX_FAILS_INTO_OUT(ArrayGetRect, FloatRect, FloatRect{})
ANNOTIX_FAILS_INTO_OUT(TextLayoutGetContentRect, FloatRect, FloatRect{})
ANNOTIX_FAILS_INTO_OUT(MatrixConcat, Matrix, geometry::kIdentity)
ANNOTIX_FAILS_INTO_OUT(MatrixRectToRect, Matrix, geometry::kIdentity)
ANNOTIX_FAILS_INTO_OUT(MatrixRotate, Matrix, geometry::kIdentity)
ANNOTIX_FAILS_INTO_OUT(DictGetMatrix, Matrix, geometry::kIdentity)
ANNOTIX_FAILS_INTO_OUT(PageObjGetDisplayMatrix, Matrix, geometry::kIdentity)
#undef ANNOTIX_FAILS_INTO_OUT

inline void RecordCurrentFault(const char* op) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        HostOpFaults().Record(op, e.what());
    } catch (...) {
        HostOpFaults().Record(op, nullptr);
    }
}

template <typename Op, auto Impl>
struct Trampoline;

template <typename Op, typename R, typename... A, R (*Impl)(A...)>
struct Trampoline<Op, Impl> {
    static R Call(A... args) noexcept {
        try {
            return Impl(args...);
        } catch (...) {
            RecordCurrentFault(Op::name);
        }
        return FailureResult<Op>::Of(args...);
    }
};

// A printf-style operation: the implementation takes the arguments after
// the format as a va_list. The catalogue's have two fixed parameters.
template <typename Op, auto Impl>
struct VariadicTrampoline;

template <typename Op, typename R, typename A1, typename A2, R (*Impl)(A1, A2, std::va_list)>
struct VariadicTrampoline<Op, Impl> {
    static R Call(A1 a1, A2 a2, ...) noexcept {
        std::va_list args;
        va_start(args, a2);
        try {
            if constexpr (std::is_void_v<R>) {
                Impl(a1, a2, args);
                va_end(args);
                return;
            } else {
                R result = Impl(a1, a2, args);
                va_end(args);
                return result;
            }
        } catch (...) {
            RecordCurrentFault(Op::name);
        }
        va_end(args);
        return FailureResult<Op>::Of(a1, a2);
    }
};

}  // namespace editor
