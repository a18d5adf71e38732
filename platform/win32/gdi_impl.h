// The records behind drawing handles, shared by the drawing sources.
//
// The records have a fixed layout and carry no virtual functions, so a
// handle made by one binary's copy of this library can be used by another's.
#pragma once

#include <memory>
#include <vector>

#include "win32/wingdi.h"

WIN32_HIDDEN_BEGIN

namespace win32 {

inline constexpr uint32_t kGdiMagic = 0x31494447;  // "GDI1"
inline constexpr uint32_t kDcMagic = 0x31434447;   // "GDC1"
inline constexpr uint32_t kDeadMagic = 0xDEADDEAD;

enum class GdiKind : uint8_t { kBrush = 1, kPen, kFont, kBitmap };

struct GdiObject {
    uint32_t magic = kGdiMagic;
    GdiKind kind;
    bool stock = false;
    // Selections into device contexts, saved states included: such an object
    // cannot be deleted.
    int selected = 0;
    explicit GdiObject(GdiKind k) : kind(k) {}
};

struct Brush : GdiObject {
    Brush() : GdiObject(GdiKind::kBrush) {}
    bool hollow = false;
    COLORREF colour = 0;
};

struct Pen : GdiObject {
    Pen() : GdiObject(GdiKind::kPen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Font : GdiObject {
    Font() : GdiObject(GdiKind::kFont) {}
    LOGFONTW logFont{};
};

// Pixels are 0x00RRGGBB, rows top-down unless bottomUp (DIB sections whose
// height is positive keep Windows' row order for their bits).
struct Bitmap : GdiObject {
    Bitmap() : GdiObject(GdiKind::kBitmap) {}
    int width = 0;
    int height = 0;
    bool dibSection = false;
    bool bottomUp = false;
    std::vector<uint32_t> pixels;

    uint32_t& At(int x, int y) { return pixels[size_t(bottomUp ? height - 1 - y : y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const {
        return pixels[size_t(bottomUp ? height - 1 - y : y) * size_t(width) + size_t(x)];
    }
};

// What a window paints on.
struct Surface {
    Bitmap bitmap;
    std::vector<DrawOp> ops;
};

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;  // memory contexts
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT position{0, 0};
};

struct DeviceContext {
    enum class Kind : uint8_t { kWindow, kMemory, kScreen };
    uint32_t magic = kDcMagic;
    Kind kind = Kind::kScreen;
    HWND window = nullptr;
    std::shared_ptr<Surface> surface;     // window contexts
    std::unique_ptr<Bitmap> placeholder;  // the 1 by 1 bitmap of a new memory context
    DcState state;
    std::vector<DcState> saved;
    std::vector<DrawOp> ops;  // memory and screen contexts
};

inline uint32_t PixelFrom(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ColourFrom(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// Null unless the handle is a live record of that kind.
GdiObject* AsObject(HGDIOBJ handle);
Bitmap* AsBitmap(HGDIOBJ handle);
DeviceContext* AsDc(HDC dc);

// LOGPIXELSX and LOGPIXELSY of the screen.
int ScreenDpi();

HDC NewWindowDc(HWND window, std::shared_ptr<Surface> surface);
HDC NewScreenDc();

// A bitmap record from BMP data, or null when the data is not a bitmap this
// platform reads.
Bitmap* DecodeBmp(const BYTE* data, size_t size);
Bitmap* NewBitmap(int width, int height);
// Copies sourceRect of source onto destRect of dest, clipped to both;
// smooth averages (HALFTONE), otherwise the nearest pixel is taken.
void Resample(const Bitmap& source, const RECT& sourceRect, Bitmap& dest, const RECT& destRect, bool smooth);

}  // namespace win32

WIN32_HIDDEN_END
