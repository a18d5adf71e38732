// Display settings of the system.
#pragma once

#include "wexel/wexel_export.h"
#include "win32/wintypes.h"

namespace Wexel {

class WEXEL_API WexelUtils {
public:
    // $WEXEL_SCALE_FACTOR when it is a positive number, else the display's
    // scale (1 without a desktop, winsys::DisplayScale).
    static double GetScaleFactor();
    // True when $WEXEL_HIGH_CONTRAST is "1".
    static bool IsSystemHighContrastMode();
    // A new bitmap of round(width * factor) by round(height * factor) pixels,
    // at least 1 by 1: each new pixel averages the area it covers when the
    // bitmap shrinks and interpolates between its neighbours when it grows.
    // Null for anything but a live bitmap, for a factor that is not a positive
    // finite number and for a size too large for a bitmap. The caller owns both
    // bitmaps.
    static HBITMAP ScaleBitmap(HBITMAP bitmap, double factor);
};

}  // namespace Wexel
