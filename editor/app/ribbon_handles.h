// Ribbon handles are the addresses of the ribbon model's objects.
#pragma once

#include "annotix/host_types.h"
#include "app/ribbon.h"

namespace editor {

// Casts only: nothing is checked and null stays null, so the null result of a failed lookup
// becomes a null handle.
inline RibbonBar ToHandle(ribbon::Bar* p) { return reinterpret_cast<RibbonBar>(p); }
inline RibbonCategory ToHandle(ribbon::Category* p) { return reinterpret_cast<RibbonCategory>(p); }
inline RibbonPanel ToHandle(ribbon::Panel* p) { return reinterpret_cast<RibbonPanel>(p); }
inline RibbonElement ToHandle(ribbon::Element* p) { return reinterpret_cast<RibbonElement>(p); }

// The result is just an address until it has been found in the current ribbon; compare it first
// and use its members only after that.
inline ribbon::Bar* FromHandle(RibbonBar h) { return reinterpret_cast<ribbon::Bar*>(h); }
inline ribbon::Category* FromHandle(RibbonCategory h) { return reinterpret_cast<ribbon::Category*>(h); }
inline ribbon::Panel* FromHandle(RibbonPanel h) { return reinterpret_cast<ribbon::Panel*>(h); }
inline ribbon::Element* FromHandle(RibbonElement h) { return reinterpret_cast<ribbon::Element*>(h); }

}  // namespace editor
