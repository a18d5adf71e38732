// The module's use of the user-interface library's bitmap scaling.
#pragma once

#include "win32/windows.h"

namespace uilib {

// A new bitmap of the bitmap's size times factor, smoothly resampled; null
// when it cannot be made. The caller owns both bitmaps.
HBITMAP ScaleBitmap(HBITMAP bitmap, double factor);

}  // namespace uilib
