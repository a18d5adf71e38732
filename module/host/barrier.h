// The barrier on every function of the module that the host calls (entry
// points, handshake callbacks, ribbon commands, table entries): whatever the
// body throws, std::bad_alloc above all, stops here, and the host gets the
// failure result it tests for. Nothing may unwind into the host, which is
// not built to pass exceptions through.
#pragma once

#include <utility>

namespace annotix {

template <typename R, typename Body>
R Guarded(R failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {}
}

}  // namespace annotix
