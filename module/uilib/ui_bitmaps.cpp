/*
 * Hands bitmap scaling to Wexel, whose header callers needn't include.
 */
#include "uilib/ui_bitmaps.h"

#include "wexel/wexel.h"

namespace uilib {

HBITMAP ScaleBitmap(HBITMAP bitmap, double factor) { return Wexel::WexelUtils::ScaleBitmap(bitmap, factor); }

}  // namespace uilib
