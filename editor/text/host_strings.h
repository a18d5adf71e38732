// Host byte strings (table 17) and wide strings (table 18): heap objects
// the module owns and frees once. Every live string is tracked so that a
// double free or a pointer the host never made is counted and ignored.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"

namespace editor {

struct StringCounters {
    int64_t liveByteStrings = 0;
    int64_t liveWideStrings = 0;
    int64_t badFrees = 0;    // frees of a string that is not live
    int64_t badHandles = 0;  // other uses of a handle that is not a live string
};
StringCounters StringStats();

BStr NewByteString(std::string value = {});
WStr NewWideString(std::u16string value = {});

// The string behind a handle; null for null and for handles that are not
// live strings of that kind.
std::string* ByteStringOf(BStr handle);
std::u16string* WideStringOf(WStr handle);

// False (nothing freed) for a handle that is not live; null is no error.
bool FreeByteString(BStr handle);
bool FreeWideString(WStr handle);

// For "out" strings: fills *out, making the string when *out is null.
// A null `out` or a *out that is not a live string is left alone.
void StoreOut(BStr* out, std::string value);
void StoreOut(WStr* out, std::u16string value);

}  // namespace editor
