// BStr and WStr handles are the addresses of the host's string objects.
#pragma once

#include <string>

#include "annotix/host_types.h"

namespace editor {

inline BStr ToHandle(std::string* s) { return reinterpret_cast<BStr>(s); }
inline WStr ToHandle(std::u16string* s) { return reinterpret_cast<WStr>(s); }
inline std::string* FromHandle(BStr h) { return reinterpret_cast<std::string*>(h); }
inline std::u16string* FromHandle(WStr h) { return reinterpret_cast<std::u16string*>(h); }

}  // namespace editor
