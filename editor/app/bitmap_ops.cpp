// Table 2: bitmaps. Handles are the addresses of live HostBitmap objects;
// anything else is refused.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "app/bitmaps.h"
#include "hft/host_ops.h"

namespace editor {
namespace {

std::mutex g_lock;
std::unordered_map<Bitmap, std::unique_ptr<HostBitmap>>& Live() {
    static std::unordered_map<Bitmap, std::unique_ptr<HostBitmap>> live;
    return live;
}

HostBitmap* Find(Bitmap handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Live().find(handle);
    return it != Live().end() ? it->second.get() : nullptr;
}

}  // namespace

namespace ops {

Bitmap BitmapNew(void) {
    auto bitmap = std::make_unique<HostBitmap>();
    Bitmap handle = reinterpret_cast<Bitmap>(bitmap.get());
    std::lock_guard<std::mutex> guard(g_lock);
    Live().emplace(handle, std::move(bitmap));
    return handle;
}

int32_t BitmapCreate(Bitmap bitmap, int32_t width, int32_t height, int32_t format, uint8_t* buffer, int32_t pitch) {
    HostBitmap* b = Find(bitmap);
    return b && b->Create(width, height, format, buffer, pitch) ? 1 : 0;
}

void BitmapDestroy(Bitmap bitmap) {
    std::lock_guard<std::mutex> guard(g_lock);
    Live().erase(bitmap);
}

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

uint8_t* BitmapGetBuffer(Bitmap bitmap) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Buffer() : nullptr;
}

uint32_t BitmapGetPixel(Bitmap bitmap, int32_t x, int32_t y) {
    HostBitmap* b = Find(bitmap);
    return b ? b->Pixel(x, y) : 0;
}

void BitmapSetPixel(Bitmap bitmap, int32_t x, int32_t y, uint32_t value) {
    if (HostBitmap* b = Find(bitmap)) b->SetPixel(x, y, value);
}

}  // namespace ops

}  // namespace editor
