// Window-system input as the library's events see it.
#pragma once

#include <cstdint>

#include "wexel/widgets.h"

namespace Wexel {

Key KeyFromCode(uint32_t keyCode);

inline Event KeyEvent(uint32_t message, uintptr_t keyCode) {
    const uint32_t code = static_cast<uint32_t>(keyCode);
    return Event(message == winsys::msg::kKeyUp ? kEventKeyUp : kEventKeyDown, -1, KeyFromCode(code), code);
}

}  // namespace Wexel
