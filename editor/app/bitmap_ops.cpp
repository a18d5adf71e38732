// Table 2: bitmaps. Handles are the addresses of live HostBitmap objects;
// anything else is refused.
#include <memory>

#include "app/app_handles.h"
#include "app/bitmaps.h"
#include "hft/handle_table.h"
#include "hft/host_ops.h"

namespace editor {
namespace {

// Null for a handle that is not in the table, which the operations below turn into 0, null or no
// action.
HostBitmap* Find(Bitmap handle) { return LiveHandles<HostBitmap>().Find(handle); }

}  // namespace

namespace ops {

// The table owns the new bitmap; it has no size and no pixels until BitmapCreate succeeds.
Bitmap BitmapNew(void) { return ToHandle(LiveHandles<HostBitmap>().Add(std::make_unique<HostBitmap>())); }

int32_t BitmapCreate(Bitmap bitmap, int32_t width, int32_t height, int32_t format, uint8_t* buffer, int32_t pitch) {
    HostBitmap* b = Find(bitmap);
    return b && b->Create(width, height, format, buffer, pitch) ? 1 : 0;
}

void BitmapDestroy(Bitmap bitmap) { LiveHandles<HostBitmap>().Destroy(bitmap); }

int32_t BitmapGetWidth(Bitmap bitmap) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Width() : 0;
}

int32_t BitmapGetHeight(Bitmap bitmap) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Height() : 0;
}

int32_t BitmapGetPitch(Bitmap bitmap) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Pitch() : 0;
}

// Points at the caller's own rows or into the bitmap's storage; in the second case it dies with
// BitmapDestroy.
uint8_t* BitmapGetBuffer(Bitmap bitmap) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Buffer() : nullptr;
}

// A dead handle also reads as 0, so the result alone cannot tell it from a pixel whose value is 0.
uint32_t BitmapGetPixel(Bitmap bitmap, int32_t x, int32_t y) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Pixel(x, y) : 0;
}

void BitmapSetPixel(Bitmap bitmap, int32_t x, int32_t y, uint32_t value) {
    if (HostBitmap* b = Find(bitmap)) b->SetPixel(x, y, value);
}

}  // namespace ops

}  // namespace editor
