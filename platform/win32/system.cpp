// System colours, metrics, the screen's pixels per inch and rectangles.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "win32/gdi_impl.h"
#include "winsys/winsys.h"

namespace win32 {

// The display's value is 96 per unit of scale, capped at 480: scale 2 gives 192, scale 6 gives 480
// instead of 576. WIN32_LOGPIXELS overrides it when set to a number from 48 to 480.
int ScreenDpi() {
    const int display = std::min(96 * winsys::DisplayScale(), 480);
    const char* env = std::getenv("WIN32_LOGPIXELS");
    if (!env || !*env) return display;
    char* end = nullptr;
    const long value = std::strtol(env, &end, 10);
    // The whole value must be a number: "144" is taken, while "144dpi" and "40" fall back to the
    // display's. Numbers too large for a long are clamped by strtol and fail the range test.
    return (*end == 0 && value >= 48 && value <= 480) ? static_cast<int>(value) : display;
}

}  // namespace win32

// The table is indexed by the COLOR_ constants, so its order is fixed and the unused slot 25 must
// stay to keep the later ones in place.
COLORREF GetSysColor(int index) {
    // The standard colour scheme, as 0x00BBGGRR.
    static const COLORREF kColours[] = {
        0xC8C8C8,  // COLOR_SCROLLBAR
        0x000000,  // COLOR_BACKGROUND
        0xD1B499,  // COLOR_ACTIVECAPTION
        0xDBCDBF,  // COLOR_INACTIVECAPTION
        0xF0F0F0,  // COLOR_MENU
        0xFFFFFF,  // COLOR_WINDOW
        0x646464,  // COLOR_WINDOWFRAME
        0x000000,  // COLOR_MENUTEXT
        0x000000,  // COLOR_WINDOWTEXT
        0x000000,  // COLOR_CAPTIONTEXT
        0xB4B4B4,  // COLOR_ACTIVEBORDER
        0xFCF7F4,  // COLOR_INACTIVEBORDER
        0xABABAB,  // COLOR_APPWORKSPACE
        0xD77800,  // COLOR_HIGHLIGHT
        0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
        0xF0F0F0,  // COLOR_BTNFACE
        0xA0A0A0,  // COLOR_BTNSHADOW
        0x6D6D6D,  // COLOR_GRAYTEXT
        0x000000,  // COLOR_BTNTEXT
        0x000000,  // COLOR_INACTIVECAPTIONTEXT
        0xFFFFFF,  // COLOR_BTNHIGHLIGHT
        0x696969,  // COLOR_3DDKSHADOW
        0xE3E3E3,  // COLOR_3DLIGHT
        0x000000,  // COLOR_INFOTEXT
        0xE1FFFF,  // COLOR_INFOBK
        0xB5B5B5,  // 25, unused
        0xCC6600,  // COLOR_HOTLIGHT
        0xEAD1B9,  // COLOR_GRADIENTACTIVECAPTION
        0xF2E4D7,  // COLOR_GRADIENTINACTIVECAPTION
        0xD77800,  // COLOR_MENUHILIGHT
        0xF0F0F0,  // COLOR_MENUBAR
    };
    // An unknown index gives 0, which is also black, so callers can't tell the two apart.
    return index >= 0 && index < int(std::size(kColours)) ? kColours[index] : 0;
}

// Fixed values that do not follow ScreenDpi. An index without a case gives 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return 1920;
        case SM_CYSCREEN: return 1080;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 17;
        case SM_CYCAPTION: return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXFOCUSBORDER:
        case SM_CYFOCUSBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        default: return 0;
    }
}

// Computes number * numerator / denominator, with -1 for a zero denominator or a result that does
// not fit an int. A true result of -1 looks the same.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // Rounds half away from zero, as Windows does.
    const int64_t product = int64_t(number) * numerator;
    // Rounding works on magnitudes and the sign is put back afterwards: 5 * 1 / 2 gives (5 + 1) /
    // 2 = 3, and -5 gives -3. The product of two ints always fits in 64 bits, even with half
    // added.
    const int64_t half = std::llabs(int64_t(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(int64_t(denominator));
    const int64_t result = negative ? -magnitude : magnitude;
    return (result > INT32_MAX || result < INT32_MIN) ? -1 : static_cast<int>(result);
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* source) {
    if (!dest || !source) return FALSE;
    *dest = *source;
    return TRUE;
}

// Negative amounts shrink, and may turn the rectangle inside out: 10 to 20 shrunk by 6 becomes 16
// to 14, which IsRectEmpty counts as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

// Left and top belong to the rectangle, right and bottom do not, so neighbours sharing an edge
// never both contain a point.
BOOL PtInRect(const RECT* rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Built in a local first, so dest may be the same rectangle as a or b. Rectangles that only
    // touch, such as 0 to 10 and 10 to 20, have no intersection, and dest is then set to zeros.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

// Compares coordinates only: two empty rectangles at different places are not equal, and a null on
// either side gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
