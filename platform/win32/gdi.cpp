// Drawing objects, device contexts and the drawing calls: each call is
// recorded on the context and drawn into its pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "win32/gdi_impl.h"
#include "win32/window_impl.h"
#include "win32/winerror.h"

namespace win32 {
namespace {

// ---- Stock objects -----------------------------------------------------------

template <typename T>
T* MakeStock() {
    // The stock flag makes Count skip the object and DeleteObject refuse it, so one instance can
    // be selected into many contexts at once without its handle going stale.
    T* object = new T;
    object->stock = true;
    return object;
}

// A hollow brush still carries a colour, but BrushColour returns false for it, and that is what
// keeps the fill from happening.
Brush* StockBrush(COLORREF colour, bool hollow = false) {
    Brush* b = MakeStock<Brush>();
    b->colour = colour;
    b->hollow = hollow;
    return b;
}

Pen* StockPen(COLORREF colour, int style) {
    Pen* p = MakeStock<Pen>();
    p->colour = colour;
    p->style = style;
    return p;
}

Font* StockFont(const char16_t* face, LONG height) {
    Font* f = MakeStock<Font>();
    f->logFont.lfHeight = height;
    f->logFont.lfWeight = FW_NORMAL;
    // Only the characters of the name are copied, not a terminator, so the rest of lfFaceName has
    // to be zero already.
    std::char_traits<char16_t>::copy(f->logFont.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return f;
}

struct StockObjects {
    // The stock constants index this table directly. A slot the constructor does not assign stays
    // null, and GetStockObject hands that null to its caller.
    HGDIOBJ byIndex[DEFAULT_GUI_FONT + 1] = {};
    HBRUSH sysColour[COLOR_MENUBAR + 1] = {};

    StockObjects() {
        byIndex[WHITE_BRUSH] = StockBrush(0xFFFFFF);
        byIndex[LTGRAY_BRUSH] = StockBrush(0xC0C0C0);
        byIndex[GRAY_BRUSH] = StockBrush(0x808080);
        byIndex[DKGRAY_BRUSH] = StockBrush(0x404040);
        byIndex[BLACK_BRUSH] = StockBrush(0x000000);
        byIndex[NULL_BRUSH] = StockBrush(0, true);
        byIndex[WHITE_PEN] = StockPen(0xFFFFFF, PS_SOLID);
        byIndex[BLACK_PEN] = StockPen(0x000000, PS_SOLID);
        byIndex[NULL_PEN] = StockPen(0, PS_NULL);
        // A positive height is the cell height: the system font is 16 pixels high.
        byIndex[SYSTEM_FONT] = StockFont(u"System", 16);
        byIndex[DEFAULT_GUI_FONT] = StockFont(u"MS Shell Dlg", -11);
        // Each colour is read once, when the table is built. A brush passed as a colour index plus
        // one takes the other route in BrushColour, which asks GetSysColor at every call.
        for (int i = 0; i <= COLOR_MENUBAR; ++i) sysColour[i] = StockBrush(GetSysColor(i));
    }
};

StockObjects& Stock() {
    // Built on first use and not deleted, so stock handles stay valid even while other static
    // objects are being destroyed at exit.
    static StockObjects* stock = new StockObjects;
    return *stock;
}

// ---- Selections ------------------------------------------------------------------

void Count(HGDIOBJ handle, int delta) {
    // Null, small and unrecognised handles are ignored through AsObject, so callers may pass an
    // empty slot. The count is what DeleteObject looks at before it frees an object.
    if (GdiObject* o = AsObject(handle); o && !o->stock) o->selected += delta;
}

// A whole state is counted at once because saved states hold their objects just as the current one
// does. Each +1 made for a state needs one matching -1 when that state goes away.
void Count(const DcState& s, int delta) {
    Count(s.pen, delta);
    Count(s.brush, delta);
    Count(s.font, delta);
    Count(s.bitmap, delta);
}

// Nothing is counted here. The caller first puts in its own font or bitmap and then counts the
// finished state, so that what is counted is what DeleteDC later releases.
DcState DefaultState() {
    DcState s;
    s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return s;
}

// ---- Pixels ----------------------------------------------------------------------

Bitmap* Target(DeviceContext& dc) {
    // A null result means there are no pixels to draw into. The drawing calls still record their
    // operation then, and Fill, Plot, Line and XorFocus accept the null.
    switch (dc.kind) {
        case DeviceContext::Kind::kWindow: return dc.surface ? &dc.surface->bitmap : nullptr;
        case DeviceContext::Kind::kMemory: return AsBitmap(dc.state.bitmap);
        case DeviceContext::Kind::kScreen: return nullptr;
    }
    return nullptr;
}

std::vector<DrawOp>& Ops(DeviceContext& dc) {
    // Window contexts write to the list on the shared surface, so the operations outlive the
    // context and WindowDrawing can return them. The other kinds keep a list of their own that
    // ends with the context.
    return dc.kind == DeviceContext::Kind::kWindow && dc.surface ? dc.surface->ops : dc.ops;
}

void Record(DeviceContext& dc, DrawOp op) { Ops(dc).push_back(std::move(op)); }

DrawOp Op(DrawOp::Kind kind, const RECT& rect, COLORREF colour) {
    DrawOp op;
    op.kind = kind;
    op.rect = rect;
    op.colour = colour;
    return op;
}

void Fill(Bitmap* b, RECT r, uint32_t pixel) {
    if (!b) return;
    // The rectangle is a copy, so clipping does not reach the caller. On a bitmap 10 pixels wide,
    // a span from -3 to 20 becomes 0 to 10. Right and bottom are exclusive, and an empty or
    // inverted rectangle runs no loop.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, b->width);
    r.bottom = std::min<LONG>(r.bottom, b->height);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) b->At(x, y) = pixel;
}

void Frame(Bitmap* b, const RECT& r, uint32_t pixel, int width) {
    width = std::max(1, width);
    // The strips overlap at the corners, which does no harm because they share one colour. The min
    // and max keep a thick frame inside its rectangle: with width 10 on a height of 4, the top
    // strip stops at the bottom edge.
    Fill(b, {r.left, r.top, r.right, std::min(r.bottom, r.top + width)}, pixel);
    Fill(b, {r.left, std::max(r.top, r.bottom - width), r.right, r.bottom}, pixel);
    Fill(b, {r.left, r.top, std::min(r.right, r.left + width), r.bottom}, pixel);
    Fill(b, {std::max(r.left, r.right - width), r.top, r.right, r.bottom}, pixel);
}

void Plot(Bitmap* b, int x, int y, uint32_t pixel) {
    if (b && x >= 0 && y >= 0 && x < b->width && y < b->height) b->At(x, y) = pixel;
}

// The end point is not drawn, as GDI draws lines.
void Line(Bitmap* b, POINT from, POINT to, uint32_t pixel, int width) {
    if (!b) return;
    // A thick line stamps a square at each step. Width 3 gives half 1 and covers x - 1 to x + 1;
    // width 2 gives half 0 and covers x and x + 1.
    const int half = (std::max(1, width) - 1) / 2;
    // Bresenham's method, with dy kept negative so that one error term serves both axes. From
    // (0,0) to (3,1) the error starts at 2 and the pixels are (0,0), (1,0) and (2,1). Equal end
    // points draw nothing.
    const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int err = dx + dy;
    int x = from.x, y = from.y;
    while (x != to.x || y != to.y) {
        if (width <= 1) Plot(b, x, y, pixel);
        else Fill(b, {x - half, y - half, x - half + width, y - half + width}, pixel);
        // Both tests use the error from before this step, so x and y can move together on a
        // diagonal. Testing the updated error instead would change the path.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A dotted frame that a second call takes away again.
void XorFocus(Bitmap* b, const RECT& r) {
    if (!b) return;
    auto flip = [&](LONG x, LONG y) {
        // XOR with 0xFFFFFF inverts the three colour bytes and leaves the top byte alone. The dot
        // pattern depends on the absolute position, not on the rectangle's corner, so the same
        // rectangle hits the same pixels again.
        if (x >= 0 && y >= 0 && x < b->width && y < b->height && ((x + y) & 1) == 0) b->At(x, y) ^= 0xFFFFFF;
    };
    for (LONG x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one row high the top and bottom rows are the same. Flipping it twice
        // would erase the frame at once, so the second flip is skipped.
        if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
    }
    // The rows at the top and bottom are left out because the first loop has already flipped the
    // corners. The same guard as above protects a rectangle one column wide.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left) flip(r.right - 1, y);
    }
}

// One pixel of border per part of the edge, outer part first.
void Edge(Bitmap* b, RECT& r, UINT edge, UINT flags) {
    struct Part {
        UINT bit;
        int topLeft, bottomRight;
    };
    const Part outer[] = {{BDR_RAISEDOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
                          {BDR_SUNKENOUTER, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}};
    const Part inner[] = {{BDR_RAISEDINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
                          {BDR_SUNKENINNER, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
    // Draws at most one part of a pair: the first whose bit is set ends the loop. If neither bit
    // is set, nothing is drawn and r keeps its size.
    auto draw = [&](const Part* parts) {
        for (int i = 0; i < 2; ++i) {
            if ((edge & parts[i].bit) == 0) continue;
            const uint32_t tl = PixelFrom(GetSysColor(parts[i].topLeft));
            const uint32_t br = PixelFrom(GetSysColor(parts[i].bottomRight));
            if (flags & BF_LEFT) Fill(b, {r.left, r.top, r.left + 1, r.bottom}, tl);
            if (flags & BF_TOP) Fill(b, {r.left, r.top, r.right, r.top + 1}, tl);
            // Right and bottom come after left and top, so their colour wins in the two corners
            // where the sides meet.
            if (flags & BF_RIGHT) Fill(b, {r.right - 1, r.top, r.right, r.bottom}, br);
            if (flags & BF_BOTTOM) Fill(b, {r.left, r.bottom - 1, r.right, r.bottom}, br);
            // Only the sides that were drawn move inwards, which places the inner part just inside
            // the outer one. EDGE_RAISED with BF_RECT turns 0,0,20,10 into 2,2,18,8, and the
            // caller sees that result in r.
            if (flags & BF_LEFT) ++r.left;
            if (flags & BF_TOP) ++r.top;
            if (flags & BF_RIGHT) --r.right;
            if (flags & BF_BOTTOM) --r.bottom;
            return;
        }
    };
    draw(outer);
    draw(inner);
    // This has to come last, so that it fills what the borders left over and not the borders
    // themselves.
    if (flags & BF_MIDDLE) Fill(b, r, PixelFrom(GetSysColor(COLOR_BTNFACE)));
}

bool BrushColour(HBRUSH brush, COLORREF& colour) {
    const auto value = reinterpret_cast<UINT_PTR>(brush);
    // Windows lets a system colour index plus one stand in for a brush handle, so COLOR_WINDOW + 1
    // is accepted here. The one is added because index 0 would otherwise look like a null handle.
    if (value >= 1 && value <= UINT_PTR(COLOR_MENUBAR) + 1) {
        colour = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    GdiObject* o = AsObject(brush);
    if (!o || o->kind != GdiKind::kBrush) return false;
    auto* b = static_cast<Brush*>(o);
    colour = b->colour;
    // False means that there is nothing to paint, both for a hollow brush and for a handle that is
    // no brush. Callers treat the two alike.
    return !b->hollow;
}

const Pen* CurrentPen(const DeviceContext& dc) {
    GdiObject* o = AsObject(dc.state.pen);
    return o && o->kind == GdiKind::kPen ? static_cast<const Pen*>(o) : nullptr;
}

// The record keeps the rectangle as it was asked for, while Fill clips its own copy. The operation
// is recorded even when the context has no pixels.
void FillRecorded(DeviceContext& dc, const RECT& r, COLORREF colour) {
    Record(dc, Op(DrawOp::Kind::kFill, r, colour));
    Fill(Target(dc), r, PixelFrom(colour));
}

// ---- Fonts -----------------------------------------------------------------------------

struct FaceUnits {
    const char16_t* face;
    double width;   // average character width per pixel of character height
    double height;  // cell height per pixel of character height
};

// Dialog base units: Segoe UI 9 at 96 pixels per inch (12 pixels) gives 7 by
// 15, so that a dialog unit is 1.75 by 1.875 pixels; the older dialog faces
// at 8 points give 6 by 13; the system font is 8 by 16.
const FaceUnits kFaces[] = {
    {u"Segoe UI", 7.0 / 12.0, 15.0 / 12.0},
    {u"MS Shell Dlg", 6.0 / (32.0 / 3.0), 13.0 / (32.0 / 3.0)},
    {u"MS Shell Dlg 2", 6.0 / (32.0 / 3.0), 13.0 / (32.0 / 3.0)},
    {u"Tahoma", 6.0 / (32.0 / 3.0), 13.0 / (32.0 / 3.0)},
    {u"Microsoft Sans Serif", 6.0 / (32.0 / 3.0), 13.0 / (32.0 / 3.0)},
    {u"MS Sans Serif", 6.0 / (32.0 / 3.0), 13.0 / (32.0 / 3.0)},
    {u"System", 0.5, 1.0},
};

const FaceUnits& UnitsOf(const WCHAR* face) {
    for (const FaceUnits& f : kFaces) {
        const char16_t* a = f.face;
        const WCHAR* b = face;
        // Only the letters A to Z are folded, so other characters must match exactly. Both names
        // must also end together, which keeps "MS Shell Dlg" from matching "MS Shell Dlg 2".
        auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
        while (*a && *b && fold(*a) == fold(*b)) ++a, ++b;
        if (*a == 0 && *b == 0) return f;
    }
    // A face that is not in the table is measured with the proportions of the first entry, so that
    // entry's position matters.
    return kFaces[0];
}

Font* AsFont(HGDIOBJ handle) {
    GdiObject* o = AsObject(handle);
    return o && o->kind == GdiKind::kFont ? static_cast<Font*>(o) : nullptr;
}

// The em in pixels: lfHeight's character height, or its cell height's share.
double CharacterHeight(const LOGFONTW& font) {
    const FaceUnits& units = UnitsOf(font.lfFaceName);
    const LONG h = font.lfHeight;
    // Negative heights are the character height itself: -11 gives 11. Positive ones are cell
    // heights: 13 in Tahoma gives 13 / (13 / 10.67), about 10.67. Zero gives 12.
    return h < 0 ? -h : h > 0 ? h / units.height : 12.0;
}

SIZE FontUnitsOf(const DeviceContext& dc) { return FontBaseUnits(dc.state.font); }

const Font* FontOf(const DeviceContext& dc) {
    const Font* f = AsFont(dc.state.font);
    // Falls back to the stock system font, so StampFont and TextWidth can use the result without a
    // null check.
    return f ? f : AsFont(GetStockObject(SYSTEM_FONT));
}

void StampFont(const DeviceContext& dc, DrawOp& op) {
    const Font* f = FontOf(dc);
    // The font's details are copied into the operation, so the record stays readable after the
    // font is deselected and deleted. The height is cut to a whole number: 10.67 is stored as 10.
    op.fontFace = f->logFont.lfFaceName;
    op.fontHeight = static_cast<int>(CharacterHeight(f->logFont));
    op.fontWeight = f->logFont.lfWeight ? static_cast<int>(f->logFont.lfWeight) : FW_NORMAL;
}

// The width a back end that draws text measures, or the base units' rule.
LONG TextWidth(const DeviceContext& dc, std::u16string_view text) {
    const Font* f = FontOf(dc);
    winsys::Font font;
    font.face = f->logFont.lfFaceName;
    font.height = static_cast<int32_t>(CharacterHeight(f->logFont));
    font.weight = f->logFont.lfWeight ? static_cast<int32_t>(f->logFont.lfWeight) : FW_NORMAL;
    if (auto measured = winsys::MeasureText(std::u16string(text), font)) return *measured;
    // Without a measurement each UTF-16 unit counts as one average width, so a surrogate pair
    // counts twice. Five letters in the 16-pixel system font give 5 * 8 = 40.
    return static_cast<LONG>(text.size()) * FontUnitsOf(dc).cx;
}

}  // namespace

// ---- Handles --------------------------------------------------------------------------

GdiObject* AsObject(HGDIOBJ handle) {
    // Values this small are null or colour indexes, not pointers, and must not be dereferenced. A
    // larger value is read for its magic, so it has to point at readable memory.
    if (reinterpret_cast<UINT_PTR>(handle) < 0x10000) return nullptr;
    auto* o = static_cast<GdiObject*>(handle);
    return o->magic == kGdiMagic ? o : nullptr;
}

Bitmap* AsBitmap(HGDIOBJ handle) {
    GdiObject* o = AsObject(handle);
    return o && o->kind == GdiKind::kBitmap ? static_cast<Bitmap*>(o) : nullptr;
}

DeviceContext* AsDc(HDC dc) {
    if (reinterpret_cast<UINT_PTR>(dc) < 0x10000) return nullptr;
    return dc->magic == kDcMagic ? dc : nullptr;
}

HDC NewWindowDc(HWND window, std::shared_ptr<Surface> surface) {
    auto* dc = new DeviceContext;
    dc->kind = DeviceContext::Kind::kWindow;
    dc->window = window;
    // The context shares ownership of the surface, so the pixels and the record stay alive for as
    // long as the context does.
    dc->surface = std::move(surface);
    dc->state = DefaultState();
    // The window's own font goes in before the count. Counting first would raise the system font's
    // state and leave this font free to be deleted while selected.
    if (internal::WindowData* data = internal::Find(window); data && data->font) dc->state.font = data->font;
    Count(dc->state, +1);
    return dc;
}

HDC NewScreenDc() {
    auto* dc = new DeviceContext;
    dc->kind = DeviceContext::Kind::kScreen;
    dc->state = DefaultState();
    Count(dc->state, +1);
    return dc;
}

SIZE FontBaseUnits(HFONT font) {
    const Font* f = AsFont(font);
    // A null handle, or one that is not a font, is measured as the system font, so callers get
    // usable units in each case.
    if (!f) f = AsFont(GetStockObject(SYSTEM_FONT));
    const FaceUnits& units = UnitsOf(f->logFont.lfFaceName);
    const double em = CharacterHeight(f->logFont);
    // Rounded to the nearest pixel and at least 1, so a tiny font does not collapse to zero. The
    // -11 GUI font gives 11 * 0.5625 = 6.19 and 11 * 1.21875 = 13.41, so 6 by 13.
    return {static_cast<LONG>(std::max(1L, std::lround(em * units.width))),
            static_cast<LONG>(std::max(1L, std::lround(em * units.height)))};
}

std::vector<DrawOp> WindowDrawing(HWND window) {
    internal::WindowData* data = internal::Find(window);
    // Returns a copy, so later drawing in the window does not change a list the caller already
    // holds.
    return data && data->surface ? data->surface->ops : std::vector<DrawOp>{};
}

std::vector<DrawOp> DeviceDrawing(HDC dc) {
    DeviceContext* d = AsDc(dc);
    return d ? Ops(*d) : std::vector<DrawOp>{};
}

namespace internal {

winsys::Font WindowFont(HWND window) {
    WindowData* data = Find(window);
    const Font* f = AsFont(data && data->font ? data->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // The second fallback covers a window whose font handle is set but no longer names a font.
    if (!f) f = AsFont(GetStockObject(SYSTEM_FONT));
    winsys::Font font;
    font.face = f->logFont.lfFaceName;
    font.height = static_cast<int32_t>(CharacterHeight(f->logFont));
    font.weight = f->logFont.lfWeight ? static_cast<int32_t>(f->logFont.lfWeight) : FW_NORMAL;
    return font;
}

LONG TextWidthIn(HWND window, std::u16string_view text) {
    WindowData* data = Find(window);
    // A temporary context that only carries the font to TextWidth. The font is not counted,
    // because the context is gone when this call returns.
    DeviceContext dc;
    dc.state.font = data && data->font ? data->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return TextWidth(dc, text);
}

size_t IndexAt(HWND window, const std::u16string& text, LONG x) {
    size_t best = 0;
    // Boundary 0, before the first character, is the starting candidate, so its distance is that
    // of x from zero.
    LONG bestDistance = x < 0 ? -x : x;
    for (size_t i = 1; i <= text.size(); ++i) {
        // The whole prefix is measured each time, so any spacing the back end applies between
        // characters is included. With 8-pixel characters and x at 12, prefixes of 1 and 2 are
        // both 4 away, and 2 is returned.
        const LONG d = TextWidthIn(window, std::u16string_view(text).substr(0, i)) - x;
        const LONG distance = d < 0 ? -d : d;
        // Half way between two boundaries counts as the later one.
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        } else if (d > 0) {
            // Once a boundary lies right of x and is no nearer than the best, longer prefixes are
            // taken to lie further off still.
            break;
        }
    }
    return best;
}

}  // namespace internal
}  // namespace win32

using namespace win32;

// ---- Objects ----------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* b = new Brush;
    // The top byte is dropped, so drawing and GetObjectW see plain red, green and blue.
    b->colour = colour & 0xFFFFFF;
    return b;
}

// These brushes are stock objects shared by all callers, so DeleteObject refuses them. An index
// out of range gives null.
HBRUSH GetSysColorBrush(int index) { return index >= 0 && index <= COLOR_MENUBAR ? Stock().sysColour[index] : nullptr; }

HPEN CreatePen(int style, int width, COLORREF colour) {
    auto* p = new Pen;
    p->style = style;
    // A width of 0 or less becomes 1, the thinnest line. The style is stored as given; the drawing
    // calls here only ask whether it is PS_NULL and draw the rest solid.
    p->width = std::max(1, width);
    p->colour = colour & 0xFFFFFF;
    return p;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* f = new Font;
    f->logFont = *font;
    // The caller's name may fill the whole array. Ending it here keeps UnitsOf and the string
    // conversions from running past it.
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

HGDIOBJ GetStockObject(int index) { return index >= 0 && index <= DEFAULT_GUI_FONT ? Stock().byIndex[index] : nullptr; }

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = AsObject(object);
    // Stock objects and objects held by a context's current or saved state are kept. The caller
    // has to select something else, and drop any saved states, before the delete succeeds.
    if (!o || o->stock || o->selected > 0) return FALSE;
    o->magic = kDeadMagic;
    // The kind leads back to the concrete type, so that delete also releases what that type owns,
    // such as a bitmap's pixels.
    switch (o->kind) {
        case GdiKind::kBrush: delete static_cast<Brush*>(o); break;
        case GdiKind::kPen: delete static_cast<Pen*>(o); break;
        case GdiKind::kFont: delete static_cast<Font*>(o); break;
        case GdiKind::kBitmap: delete static_cast<Bitmap*>(o); break;
    }
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int bufferBytes, LPVOID buffer) {
    GdiObject* o = AsObject(object);
    if (!o) return 0;
    // A null buffer asks for the size needed. A buffer that is too small gets 0 and no partial
    // copy; a larger one is filled only up to the structure's size.
    auto copy = [&](const auto& value) -> int {
        const int size = static_cast<int>(sizeof(value));
        if (!buffer) return size;
        if (bufferBytes < size) return 0;
        std::memcpy(buffer, &value, sizeof(value));
        return size;
    };
    switch (o->kind) {
        case GdiKind::kBrush: {
            auto* b = static_cast<Brush*>(o);
            return copy(LOGBRUSH{b->hollow ? BS_NULL : BS_SOLID, b->colour, 0});
        }
        case GdiKind::kPen: {
            auto* p = static_cast<Pen*>(o);
            // A pen's width travels in the x of the point, and y is left at 0.
            return copy(LOGPEN{static_cast<UINT>(p->style), POINT{p->width, 0}, p->colour});
        }
        case GdiKind::kFont: return copy(static_cast<Font*>(o)->logFont);
        case GdiKind::kBitmap: {
            auto* b = static_cast<Bitmap*>(o);
            BITMAP info{};
            info.bmWidth = b->width;
            info.bmHeight = b->height;
            // Four bytes a pixel need no padding at the end of a row, so a bitmap 10 pixels wide
            // has rows of 40 bytes.
            info.bmWidthBytes = b->width * 4;
            info.bmPlanes = 1;
            info.bmBitsPixel = 32;
            // Only a DIB section gives out its bits. The pointer leads into the bitmap's own
            // storage and is good only while the bitmap exists.
            info.bmBits = b->dibSection ? b->pixels.data() : nullptr;
            return copy(info);
        }
    }
    return 0;
}

// ---- Device contexts ---------------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
    auto* dc = new DeviceContext;
    dc->kind = DeviceContext::Kind::kMemory;
    // A new memory context draws into a bitmap of one pixel until the caller selects a real one.
    // The context owns it, and the stock flag keeps it out of the counts and out of DeleteObject's
    // reach.
    dc->placeholder.reset(NewBitmap(1, 1));
    dc->placeholder->stock = true;
    dc->state = DefaultState();
    dc->state.bitmap = dc->placeholder.get();
    Count(dc->state, +1);
    return dc;
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* d = AsDc(dc);
    if (!d) return FALSE;
    Count(d->state, -1);
    // Saved states that were not restored still hold their objects. Without this loop those
    // objects would stay counted and could not be deleted afterwards.
    for (const DcState& s : d->saved) Count(s, -1);
    d->magic = kDeadMagic;
    delete d;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!AsDc(dc)) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return ScreenDpi();
        case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        default: return 0;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = AsDc(dc);
    GdiObject* o = AsObject(object);
    if (!d || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The object's kind alone decides which field of the state is replaced, so one call serves
    // pens, brushes, fonts and bitmaps.
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
        case GdiKind::kPen: slot = reinterpret_cast<HGDIOBJ*>(&d->state.pen); break;
        case GdiKind::kBrush: slot = reinterpret_cast<HGDIOBJ*>(&d->state.brush); break;
        case GdiKind::kFont: slot = reinterpret_cast<HGDIOBJ*>(&d->state.font); break;
        case GdiKind::kBitmap:
            // Window and screen contexts have no bitmap slot to change. This refusal, unlike the
            // one for bad handles, does not set a last error.
            if (d->kind != DeviceContext::Kind::kMemory) return nullptr;
            slot = reinterpret_cast<HGDIOBJ*>(&d->state.bitmap);
            break;
    }
    HGDIOBJ previous = *slot;
    // Selecting the object that is already in the slot takes one away and adds it back, so its
    // count ends where it began.
    Count(previous, -1);
    *slot = object;
    Count(object, +1);
    return previous;
}

int SaveDC(HDC dc) {
    DeviceContext* d = AsDc(dc);
    if (!d) return 0;
    d->saved.push_back(d->state);
    // The objects are now held twice, by the current state and by the copy, so they are counted
    // again. The value returned is the level to give RestoreDC, starting at 1.
    Count(d->state, +1);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    DeviceContext* d = AsDc(dc);
    if (!d) return FALSE;
    const int count = static_cast<int>(d->saved.size());
    // Negative values count back from the newest level: with three saved, -1 is level 3 and -3 is
    // level 1. Zero and levels outside the stack are refused.
    const int level = saved < 0 ? count + 1 + saved : saved;
    if (level < 1 || level > count) return FALSE;
    Count(d->state, -1);
    d->state = d->saved[size_t(level - 1)];
    // The restored entry's count passes to the current state, so only the entries above it are
    // released. With three saved and level 2, the third is released, the second becomes current
    // and the first stays.
    for (int i = level; i < count; ++i) Count(d->saved[size_t(i)], -1);
    d->saved.resize(size_t(level - 1));
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* d = AsDc(dc);
    if (!d) return CLR_INVALID;
    // Returns the old colour so that the caller can put it back later. The new one loses its top
    // byte, so CLR_INVALID remains distinct from a stored colour.
    return std::exchange(d->state.textColour, colour & 0xFFFFFF);
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* d = AsDc(dc);
    return d ? d->state.textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* d = AsDc(dc);
    if (!d) return CLR_INVALID;
    return std::exchange(d->state.bkColour, colour & 0xFFFFFF);
}

COLORREF GetBkColor(HDC dc) {
    DeviceContext* d = AsDc(dc);
    return d ? d->state.bkColour : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* d = AsDc(dc);
    // An unknown mode leaves the state alone. Zero is neither of the two modes, so it can serve as
    // the failure value.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->state.bkMode, mode);
}

int GetBkMode(HDC dc) {
    DeviceContext* d = AsDc(dc);
    return d ? d->state.bkMode : 0;
}

int SetStretchBltMode(HDC dc, int mode) {
    DeviceContext* d = AsDc(dc);
    // Any mode in the range is stored and returned, but StretchBlt only distinguishes HALFTONE
    // from the others.
    if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(d->state.stretchMode, mode);
}

int GetStretchBltMode(HDC dc) {
    DeviceContext* d = AsDc(dc);
    return d ? d->state.stretchMode : 0;
}

// ---- Drawing --------------------------------------------------------------------------------

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = AsDc(dc);
    COLORREF colour = 0;
    if (!d || !rect) return 0;
    // A brush that paints nothing is not an error: no operation is recorded and the call still
    // returns 1.
    if (BrushColour(brush, colour)) FillRecorded(*d, *rect, colour);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = AsDc(dc);
    COLORREF colour = 0;
    if (!d || !rect) return 0;
    if (!BrushColour(brush, colour)) return 1;
    Record(*d, Op(DrawOp::Kind::kFrame, *rect, colour));
    // The frame is one pixel thick and takes its colour from the brush passed in; the selected pen
    // plays no part.
    Frame(Target(*d), *rect, PixelFrom(colour), 1);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = AsDc(dc);
    if (!d) return FALSE;
    const Pen* pen = CurrentPen(*d);
    const bool outline = pen && pen->style != PS_NULL;
    const int width = outline ? pen->width : 0;
    COLORREF inside = 0;
    // The inside is inset by the pen width, so the fill and the outline do not overlap: 0,0,10,10
    // with a pen of 1 fills 1,1,9,9. Without an outline the inset is 0 and the fill covers the
    // whole rectangle.
    if (BrushColour(d->state.brush, inside))
        FillRecorded(*d, {left + width, top + width, right - width, bottom - width}, inside);
    if (outline) {
        DrawOp op = Op(DrawOp::Kind::kFrame, {left, top, right, bottom}, pen->colour);
        op.width = width;
        Record(*d, op);
        Frame(Target(*d), op.rect, PixelFrom(pen->colour), width);
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DeviceContext* d = AsDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->state.position;
    d->state.position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = AsDc(dc);
    if (!d) return FALSE;
    const POINT from = d->state.position;
    // The position moves before the pen is checked, so a null pen draws nothing but still leads on
    // to the next point.
    d->state.position = {x, y};
    const Pen* pen = CurrentPen(*d);
    if (!pen || pen->style == PS_NULL) return TRUE;
    // The rectangle holds the start point in left and top and the end point in right and bottom.
    // It is not put in order, so right may be less than left.
    DrawOp op = Op(DrawOp::Kind::kLine, {from.x, from.y, x, y}, pen->colour);
    op.width = pen->width;
    Record(*d, op);
    Line(Target(*d), from, {x, y}, PixelFrom(pen->colour), pen->width);
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    DeviceContext* d = AsDc(dc);
    if (!d) return CLR_INVALID;
    Record(*d, Op(DrawOp::Kind::kPixel, {x, y, x + 1, y + 1}, colour & 0xFFFFFF));
    Plot(Target(*d), x, y, PixelFrom(colour));
    // The colour is returned even when the point lies outside the bitmap, where Plot draws
    // nothing.
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* d = AsDc(dc);
    Bitmap* b = d ? Target(*d) : nullptr;
    // A context without pixels, such as one for the screen, gives the same answer as a point
    // outside the bitmap.
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
    return ColourFrom(b->At(x, y) & 0xFFFFFF);
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    DeviceContext* d = AsDc(dc);
    if (!d || !rect) return FALSE;
    Record(*d, Op(DrawOp::Kind::kFocusRect, *rect, 0));
    XorFocus(Target(*d), *rect);
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
    DeviceContext* d = AsDc(dc);
    if (!d || !rect) return FALSE;
    DrawOp op = Op(DrawOp::Kind::kFrameControl, *rect, 0);
    op.type = type;
    op.flags = state;
    Record(*d, op);
    // The other control types are recorded only. Buttons are the one type drawn into the pixels
    // here.
    if (type != DFC_BUTTON) return TRUE;
    Bitmap* b = Target(*d);
    RECT r = *rect;
    // The low byte selects the kind of button; pushed, checked, flat and similar states are
    // separate bits above it.
    const UINT kind = state & 0xFF;
    if (kind == DFCS_BUTTONPUSH) {
        if (state & DFCS_FLAT) {
            Frame(b, r, PixelFrom(GetSysColor(COLOR_BTNSHADOW)), 1);
            InflateRect(&r, -1, -1);
            Fill(b, r, PixelFrom(GetSysColor(COLOR_BTNFACE)));
        } else {
            Edge(b, r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
        // By now r has shrunk past the border, by one pixel a side for a flat button and two for a
        // raised or sunken one, so the caller gets the room left for its content.
        if (state & DFCS_ADJUSTRECT) *rect = r;
        return TRUE;
    }
    if (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTONRADIO) {
        // Edge shrinks r, so the background below stays inside the border. Radio buttons take this
        // path too and are drawn square.
        Edge(b, r, EDGE_SUNKEN, BF_RECT);
        const bool inactive = (state & DFCS_INACTIVE) != 0;
        Fill(b, r, PixelFrom(GetSysColor(inactive || (state & DFCS_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW)));
        if (state & DFCS_CHECKED) {
            RECT mark = r;
            // The mark is inset by a quarter of the inner size, at least 1. A 13-pixel box has 9
            // inside its border, so the inset is 2 and the mark is 5 pixels wide.
            InflateRect(&mark, -std::max<LONG>(1, (r.right - r.left) / 4), -std::max<LONG>(1, (r.bottom - r.top) / 4));
            Fill(b, mark, PixelFrom(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
        }
    }
    return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    DeviceContext* d = AsDc(dc);
    if (!d || !rect) return FALSE;
    DrawOp op = Op(DrawOp::Kind::kEdge, *rect, 0);
    op.type = edge;
    op.flags = flags;
    Record(*d, op);
    // Edge changes the rectangle it is given. Working on a copy leaves the caller's alone unless
    // BF_ADJUST asks for the inner one.
    RECT r = *rect;
    Edge(Target(*d), r, edge, flags);
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    DeviceContext* d = AsDc(dc);
    if (!d || !text || !rect) return 0;
    const std::u16string all = count < 0 ? std::u16string(text) : std::u16string(text, size_t(count));
    // Mnemonic markers are not shown as characters, so they must not add to the width. The record
    // further down keeps the full text together with the flags.
    const std::u16string shown = (format & DT_NOPREFIX) ? all : internal::WithoutMnemonics(all);
    size_t lines = 1;
    LONG width = 0;
    std::u16string line;
    // The width is that of the widest line. The call after the loop is needed because the last
    // line has no line break to end it.
    auto endLine = [&] {
        width = std::max(width, TextWidth(*d, line));
        line.clear();
    };
    for (char16_t c : shown) {
        if (c == u'\n' && !(format & DT_SINGLELINE)) {
            ++lines;
            endLine();
        } else if (c != u'\n' && c != u'\r') {
            line += c;
        }
    }
    endLine();
    const SIZE units = FontUnitsOf(*d);
    const LONG height = static_cast<LONG>(lines) * units.cy;
    // Measuring only: the right and bottom edges are moved to fit the text, and nothing is
    // recorded or drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    RECT box{rect->left, rect->top, rect->left + width, rect->top + height};
    // Text 40 wide in a rectangle of 100 moves right by 30. Text wider than the rectangle gives a
    // negative offset, so it sticks out on both sides.
    if (format & DT_CENTER) OffsetRect(&box, (rect->right - rect->left - width) / 2, 0);
    else if (format & DT_RIGHT) OffsetRect(&box, rect->right - rect->left - width, 0);
    // Vertical alignment applies to a single line only; otherwise the text starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) OffsetRect(&box, 0, (rect->bottom - rect->top - height) / 2);
        else if (format & DT_BOTTOM) OffsetRect(&box, 0, rect->bottom - rect->top - height);
    }
    if (d->state.bkMode == OPAQUE) FillRecorded(*d, box, d->state.bkColour);
    // The operation carries the caller's rectangle and flags, not the aligned box, which serves
    // only for the background. Text is recorded without putting any glyphs into the bitmap.
    DrawOp op = Op(DrawOp::Kind::kText, *rect, d->state.textColour);
    op.text = all;
    op.flags = format;
    StampFont(*d, op);
    Record(*d, op);
    return height;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
    DeviceContext* d = AsDc(dc);
    if (!d) return FALSE;
    // This comes before the test for empty text, so a call with ETO_OPAQUE and no text works as a
    // plain fill in the background colour.
    if ((options & ETO_OPAQUE) && rect) FillRecorded(*d, *rect, d->state.bkColour);
    if (!text || count == 0) return TRUE;
    const SIZE units = FontUnitsOf(*d);
    const RECT box{x, y, x + TextWidth(*d, std::u16string_view(text, count)), y + units.cy};
    if (d->state.bkMode == OPAQUE) FillRecorded(*d, box, d->state.bkColour);
    DrawOp op = Op(DrawOp::Kind::kText, box, d->state.textColour);
    op.text.assign(text, count);
    op.flags = options;
    // Marks the text as placed at the box's top left corner, unlike text from DrawTextW, which is
    // laid out in its rectangle by its flags.
    op.atPoint = true;
    StampFont(*d, op);
    Record(*d, op);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // A negative count is treated as no text; the string is not searched for its end as DrawTextW
    // does.
    return ExtTextOutW(dc, x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    DeviceContext* d = AsDc(dc);
    // A null string is accepted only with a count of 0, which gives a width for empty text and the
    // height of one line.
    if (!d || !size || count < 0 || (!text && count > 0)) return FALSE;
    const SIZE units = FontUnitsOf(*d);
    *size = {TextWidth(*d, std::u16string_view(text ? text : u"", size_t(count))), units.cy};
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    DeviceContext* d = AsDc(dc);
    if (!d || !metrics) return FALSE;
    const SIZE units = FontUnitsOf(*d);
    const Font* font = AsFont(d->state.font);
    *metrics = {};
    metrics->tmHeight = units.cy;
    // Four fifths of the height, rounded to the nearest pixel: 16 gives 13 and 3. The descent is
    // the remainder, so the two add up to tmHeight.
    metrics->tmAscent = (units.cy * 4 + 2) / 5;
    metrics->tmDescent = units.cy - metrics->tmAscent;
    metrics->tmAveCharWidth = units.cx;
    metrics->tmMaxCharWidth = units.cx * 2;
    metrics->tmWeight = font && font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = ScreenDpi();
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = u'?';
    metrics->tmBreakChar = u' ';
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop) {
    DeviceContext* d = AsDc(dest);
    DeviceContext* s = source ? AsDc(source) : nullptr;
    // Only SRCCOPY needs a source. Fills such as BLACKNESS may pass null.
    if (!d || (rop == SRCCOPY && !s)) return FALSE;
    const RECT to{x, y, x + width, y + height};
    const RECT from{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
    DrawOp op = Op(DrawOp::Kind::kCopy, to, 0);
    op.sourceRect = from;
    // The record names a bitmap only when the source is a memory context; for other sources the
    // handle is null.
    op.source = s && s->kind == DeviceContext::Kind::kMemory ? static_cast<HBITMAP>(s->state.bitmap) : nullptr;
    op.type = rop;
    Record(*d, op);
    Bitmap* target = Target(*d);
    // From here on only pixels change. Raster operations other than the three handled below, and
    // copies with a size of zero or less, are recorded but draw nothing.
    if (!target) return TRUE;
    if (rop == BLACKNESS || rop == WHITENESS) {
        Fill(target, to, rop == BLACKNESS ? 0 : 0xFFFFFF);
    } else if (rop == SRCCOPY && width > 0 && height > 0 && sourceWidth > 0 && sourceHeight > 0) {
        if (Bitmap* pixels = Target(*s)) {
            // When both contexts share one bitmap, the areas may overlap. Reading from a copy
            // keeps Resample from picking up pixels it has just written, as when scrolling content
            // down by a row.
            if (pixels == target) {
                Bitmap copy;
                copy.width = pixels->width;
                copy.height = pixels->height;
                copy.bottomUp = pixels->bottomUp;
                copy.pixels = pixels->pixels;
                Resample(copy, from, *target, to, d->state.stretchMode == HALFTONE);
            } else {
                Resample(*pixels, from, *target, to, d->state.stretchMode == HALFTONE);
            }
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    // Source and destination have the same size, so this is a stretch with no scaling.
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
