// Drawing: device contexts, pens, brushes, fonts and bitmaps, with the
// drawing calls of the Windows user interface (FillRect, DrawTextW,
// DrawFrameControl, ...).
//
// Every device context draws into pixels (a window's surface, the bitmap
// selected into a memory context) and also records each call, so that what
// was drawn can be read back: win32::WindowDrawing, win32::DeviceDrawing.
// Shapes, lines, fills, frames, edges and copies of bitmaps reach the pixels;
// text is recorded only. Handles are records any binary can read: a handle
// must be live (as on Windows, a deleted one must not be used again).
#pragma once

#include <string>
#include <vector>

#include "win32/winuser.h"

WIN32_HIDDEN_BEGIN

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

inline constexpr UINT DFC_CAPTION = 1;
inline constexpr UINT DFC_MENU = 2;
inline constexpr UINT DFC_SCROLL = 3;
inline constexpr UINT DFC_BUTTON = 4;
inline constexpr UINT DFCS_BUTTONCHECK = 0x0000;
inline constexpr UINT DFCS_BUTTONRADIO = 0x0004;
inline constexpr UINT DFCS_BUTTONPUSH = 0x0010;
inline constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
inline constexpr UINT DFCS_INACTIVE = 0x0100;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_CHECKED = 0x0400;
inline constexpr UINT DFCS_ADJUSTRECT = 0x2000;
inline constexpr UINT DFCS_FLAT = 0x4000;

inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_MIDDLE = 0x0800;
inline constexpr UINT BF_ADJUST = 0x2000;

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
inline constexpr UINT LR_SHARED = 0x8000;

inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr int LF_FACESIZE = 32;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGFONTW {
    LONG lfHeight;  // negative: character height in pixels; positive: cell height
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // DIB sections only
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// ---- Objects ---------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour);
// Stock brushes of the system colours; never deleted.
HBRUSH GetSysColorBrush(int index);
HPEN CreatePen(int style, int width, COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HGDIOBJ GetStockObject(int index);
// FALSE for stock objects, for objects still selected into a device
// context, and for anything that is not a live object.
BOOL DeleteObject(HGDIOBJ object);
// BITMAP for bitmaps, LOGBRUSH, LOGPEN, LOGFONTW; with a null buffer the size
// needed. 0 for anything else.
int GetObjectW(HGDIOBJ object, int bufferBytes, LPVOID buffer);

// A 32-bit bitmap of the given size, black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 32 bits per pixel (BI_RGB) only: *bits points at the pixels, rows as
// biHeight orders them, each pixel the bytes blue, green, red, unused.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// BITMAP resources: BMP data with or without the file header; 1, 4, 8, 16,
// 24 or 32 bits per pixel, uncompressed (or 16/32 bits with BI_BITFIELDS).
// Found in instance by name or MAKEINTRESOURCEW(id). Every bitmap holds 32
// bits per pixel, as bitmaps of the screen do.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// IMAGE_BITMAP only. A nonzero width or height stretches the bitmap to it
// (averaging); LR_CREATEDIBSECTION makes it a DIB section, whose bits
// GetObjectW gives.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);

// ---- Device contexts -----------------------------------------------------------------

// A memory context with a 1 by 1 bitmap selected; select a bitmap to draw on it.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Screen: LOGPIXELSX and LOGPIXELSY are $WIN32_LOGPIXELS when it is a whole
// number from 48 to 480, else 96 times the display's scale (winsys::DisplayScale); HORZRES and VERTRES 1920 by 1080; 32 bits.
int GetDeviceCaps(HDC dc, int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Saves the selected objects, colours, modes and current position; RestoreDC
// with a negative number goes back that many saves.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// ---- Drawing -----------------------------------------------------------------------------

// The brush may be a system colour index plus one, as on Windows.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Outline with the pen, inside with the brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Up to but not including the end point, with the pen (dashes drawn solid).
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
// CLR_INVALID outside the surface or on a context that has none.
COLORREF GetPixel(HDC dc, int x, int y);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// DFC_BUTTON: push buttons (raised, or sunken with DFCS_PUSHED, face filled),
// check boxes and radio buttons; other kinds are recorded only.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// Text is measured with the selected font's average character width and
// height (one line per '\n'); an opaque background fills the text's box.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// SRCCOPY, BLACKNESS and WHITENESS reach the pixels; other operations are
// recorded only. HALFTONE stretching averages, the other modes take the
// nearest pixel.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop);

// ---- System colours and metrics -------------------------------------------------------------

// The standard scheme's colours.
COLORREF GetSysColor(int index);
// At 96 pixels per inch; SM_CXSCREEN and SM_CYSCREEN are 1920 by 1080.
int GetSystemMetrics(int index);
int MulDiv(int number, int numerator, int denominator);

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* source);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- What was drawn -------------------------------------------------------------------------

namespace win32 {

struct DrawOp {
    enum class Kind {
        kFill,          // FillRect, a Rectangle's inside, an opaque text background
        kFrame,         // FrameRect, a Rectangle's outline (width: the pen's)
        kLine,          // LineTo: from (rect.left, rect.top) to (rect.right, rect.bottom)
        kText,          // DrawTextW, ExtTextOutW, TextOutW
        kFrameControl,  // DrawFrameControl: type and flags (state)
        kEdge,          // DrawEdge: type (edge) and flags
        kFocusRect,     // DrawFocusRect
        kCopy,          // BitBlt, StretchBlt: from source's sourceRect; type the raster operation
        kPixel,         // SetPixel
    };
    Kind kind = Kind::kFill;
    RECT rect{};
    COLORREF colour = 0;  // what it paints with: brush, pen, text or pixel colour
    int width = 1;        // kFrame and kLine
    std::u16string text;  // kText
    // kText: the font's face, character height in pixels and weight, and
    // whether the text starts at the rectangle's top left (ExtTextOutW,
    // TextOutW) rather than being laid out in it by flags (DrawTextW).
    std::u16string fontFace;
    int fontHeight = 0;
    int fontWeight = 0;
    bool atPoint = false;
    UINT type = 0;
    UINT flags = 0;  // kText: the DrawTextW format or ExtTextOutW options
    HBITMAP source = nullptr;
    RECT sourceRect{};
};

// What the window's latest paint drew (BeginPaint starts afresh), and what
// drawing through GetDC added since. Empty for a window never painted.
std::vector<DrawOp> WindowDrawing(HWND window);
// What was drawn on a memory or screen context so far.
std::vector<DrawOp> DeviceDrawing(HDC dc);

// Dialog base units of a font (average character width, height in pixels)
// as the screen's pixels per inch make them.
SIZE FontBaseUnits(HFONT font);

}  // namespace win32

WIN32_HIDDEN_END
