/*
 * Destroys the icon bitmaps a summary run still holds, passing over slots that are null.
 */
#include "model/summary_options.h"

#include "host/host_ops.h"

namespace annotix {

SummaryOptions::~SummaryOptions() {
    for (Bitmap& bitmap : iconBitmaps)
        if (bitmap) host::BitmapDestroy(bitmap);
    for (Bitmap& bitmap : markupIconBitmaps)
        if (bitmap) host::BitmapDestroy(bitmap);
}

}  // namespace annotix
