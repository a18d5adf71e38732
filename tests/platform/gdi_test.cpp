// Drawing: device contexts that draw pixels and record the calls, bitmaps
// from resources, stretching, and the screen's pixels per inch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "mfc/afxwin.h"
#include "winsys/winsys.h"

namespace {

using Kind = win32::DrawOp::Kind;

// A memory context with a bitmap of its own selected.
struct Canvas {
    // Members are initialised in the order they are declared, so dc exists before the bitmap is
    // made for it, and the bitmap before it is selected. Reordering these lines would break the
    // constructor.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ previous;
    Canvas(int width, int height)
        : bitmap(CreateCompatibleBitmap(dc, width, height)), previous(SelectObject(dc, bitmap)) {}
    ~Canvas() {
        // The bitmap has to leave the context first, since a selected object can't be deleted.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Reads one pixel through a short-lived context, as GetPixel needs a device context rather than a
// bitmap. The bitmap must not be selected elsewhere at the time. It is deselected again before the
// context goes, so the caller can still delete it.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return pixel;
}

TEST(Bitmaps, ComeFromTheModulesBitmapResources) {
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    // Coordinates count from the top left, whatever order the resource stores its rows in. The
    // sizes aim at row layout: 5 pixels of 24 bits take 15 bytes and are padded to 16, and 9
    // pixels of 1 bit need a second byte, which x = 8 reads.
    const struct {
        UINT id;
        const char* what;
        LONG width, height;
        std::vector<Pixel> pixels;
    } cases[] = {
        {200,
         "24 bits, bottom-up, rows padded",
         5,
         3,
         {{0, 0, RGB(10, 20, 200)}, {4, 2, RGB(170, 140, 80)}, {2, 1, RGB(90, 80, 140)}}},
        {201,
         "8 bits with a short palette, top-down, no file header",
         4,
         2,
         {{0, 0, RGB(255, 0, 0)},
          {1, 0, RGB(0, 128, 0)},
          {2, 0, RGB(0, 0, 255)},
          {3, 0, RGB(255, 0, 0)},
          {0, 1, RGB(0, 128, 0)}}},
        {202,
         "1 bit across a byte boundary",
         9,
         2,
         {{0, 0, RGB(0, 0, 0)}, {1, 0, RGB(255, 255, 255)}, {8, 0, RGB(0, 0, 0)}, {8, 1, RGB(255, 255, 255)}}},
        {203,
         "16 bits 5-6-5 with bit fields",
         2,
         2,
         {{0, 0, RGB(255, 0, 0)}, {1, 0, RGB(0, 255, 0)}, {0, 1, RGB(0, 0, 255)}, {1, 1, RGB(255, 255, 255)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        // GetObjectW returns the number of bytes it stored, so this also shows that the whole
        // structure was filled.
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        for (const Pixel& p : c.pixels) EXPECT_EQ(PixelOf(bitmap, p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(204)), nullptr) << "data cut short";
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(999)), nullptr) << "no such resource";
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(100)), nullptr) << "a dialog template is no bitmap";

    CBitmap fromMfc;
    ASSERT_TRUE(fromMfc.LoadBitmap(200));
    BITMAP info{};
    fromMfc.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 5);

    // Resource 200 is 5 by 3, so the requested size doubles it both ways.
    auto* stretched =
        static_cast<HBITMAP>(LoadImageW(nullptr, MAKEINTRESOURCEW(200), IMAGE_BITMAP, 10, 6, LR_CREATEDIBSECTION));
    ASSERT_NE(stretched, nullptr);
    GetObjectW(stretched, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 6);
    EXPECT_NE(info.bmBits, nullptr) << "a DIB section gives its bits";
    DeleteObject(stretched);
}

TEST(Drawing, StretchingAveragesWithHalftoneAndIsRecorded) {
    BITMAPINFO info{};
    // The height of -2 means two rows stored from the top down. At 32 bits a pixel the rows need
    // no padding, so pixel (x, y) is pixels[y * 2 + x].
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP checker = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);  // blue, green, red, unused
    // Black at (0, 0) and (1, 1), white at the other two. Were the rows read bottom-up, (1, 0)
    // would come from pixels[3] and be black, which the check below would notice.
    pixels[0] = pixels[3] = 0x00000000;
    pixels[1] = pixels[2] = 0x00FFFFFF;
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(source, checker);
    EXPECT_EQ(GetPixel(source, 1, 0), RGB(255, 255, 255)) << "rows top-down for a negative height";

    for (int mode : {HALFTONE, COLORONCOLOR}) {
        // A fresh canvas for each mode, so its record holds nothing but the one stretch.
        Canvas target(1, 1);
        SetStretchBltMode(target.dc, mode);
        ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 1, 1, source, 0, 0, 2, 2, SRCCOPY));
        // HALFTONE averages two pixels of 0 and two of 255 to 127.5, rounded up to 128.
        // COLORONCOLOR keeps one of the source pixels instead of mixing, and the test leaves open
        // which one.
        const COLORREF got = GetPixel(target.dc, 0, 0);
        if (mode == HALFTONE) EXPECT_EQ(got, RGB(128, 128, 128));
        else EXPECT_TRUE(got == 0 || got == 0xFFFFFF) << got;
        const std::vector<win32::DrawOp> drawn = win32::DeviceDrawing(target.dc);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].kind, Kind::kCopy);
        // The record names the bitmap that was selected in the source context, and its type field
        // carries the raster operation.
        EXPECT_EQ(drawn[0].source, checker);
        EXPECT_EQ(drawn[0].sourceRect.right, 2);
        EXPECT_EQ(drawn[0].type, SRCCOPY);
    }
    EXPECT_FALSE(DeleteObject(checker)) << "still selected";
    SelectObject(source, before);
    EXPECT_TRUE(DeleteObject(checker));
    DeleteDC(source);
}

TEST(Drawing, ShapesReachThePixelsAndTheRecord) {
    Canvas canvas(12, 12);
    HDC dc = canvas.dc;
    const RECT all{0, 0, 12, 12};
    // The one is added because index 0 is a valid system colour and would otherwise look like a
    // null brush.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(GetPixel(dc, 11, 11), GetSysColor(COLOR_BTNFACE)) << "a system colour's index plus one is a brush";

    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc, red);
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    // Right and bottom are exclusive: the outline runs along 1 and 7, the inside covers 2 to 6,
    // and 8 keeps the background.
    Rectangle(dc, 1, 1, 8, 8);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(255, 0, 0)) << "the outline lies inside the rectangle";
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 8, 8), GetSysColor(COLOR_BTNFACE));
    // The line starts at this position and colours x = 0 to 4.
    MoveToEx(dc, 0, 10, nullptr);
    LineTo(dc, 5, 10);
    EXPECT_EQ(GetPixel(dc, 4, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 10), GetSysColor(COLOR_BTNFACE)) << "a line stops short of its end";

    const RECT box{2, 2, 10, 10};
    // A focus rectangle inverts what lies under it, so drawing the same one twice restores the
    // pixels.
    DrawFocusRect(dc, &box);
    EXPECT_NE(GetPixel(dc, 2, 2), RGB(0, 0, 255));
    DrawFocusRect(dc, &box);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 255)) << "a second focus rectangle takes the first away";

    const std::vector<win32::DrawOp> drawn = win32::DeviceDrawing(dc);
    std::vector<Kind> kinds;
    for (const win32::DrawOp& op : drawn) kinds.push_back(op.kind);
    // One FillRect, then Rectangle as a fill and a frame, the line and both focus rectangles.
    // MoveToEx leaves no entry, and the second focus rectangle adds one rather than cancelling the
    // first.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kFill, Kind::kFill, Kind::kFrame, Kind::kLine, Kind::kFocusRect,
                                        Kind::kFocusRect}));
    EXPECT_EQ(drawn[1].colour, RGB(0, 0, 255));
    // The rectangle's left edge at 1 plus the pen's width of 1.
    EXPECT_EQ(drawn[1].rect.left, 2) << "the inside within the pen";
    EXPECT_EQ(drawn[2].colour, RGB(255, 0, 0));
    EXPECT_EQ(drawn[3].rect.right, 5);

    // The old pen and brush go back first, or the two deletions below would fail.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
}

TEST(Drawing, RestoreDCBringsBackWhatWasSaved) {
    Canvas canvas(4, 4);
    HDC dc = canvas.dc;
    HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ stock = SelectObject(dc, first);
    SetTextColor(dc, RGB(9, 9, 9));
    // Keeps the pen, text colour and background mode as they are now; the three calls after it
    // change each of them.
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SetTextColor(dc, RGB(7, 7, 7));
    SetBkMode(dc, TRANSPARENT);
    EXPECT_FALSE(DeleteObject(first)) << "a saved state still holds it";
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    // SelectObject returns the object it replaces, which shows that RestoreDC had brought the
    // first pen back.
    EXPECT_EQ(SelectObject(dc, stock), first);
    // -1 asks for the latest saved state, and the restore above has already used up the single
    // one.
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing saved any more";
    EXPECT_TRUE(DeleteObject(first));
}

TEST(Drawing, APushButtonFrameIsRaisedAndCanAdjustTheRectangle) {
    Canvas canvas(10, 10);
    RECT r{0, 0, 10, 10};
    // With DFCS_ADJUSTRECT the rectangle shrinks to the area inside the two-pixel edge: 0 + 2 = 2
    // and 10 - 2 = 8 on both axes.
    DrawFrameControl(canvas.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(canvas.dc, 9, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(canvas.dc, 8, 8), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(canvas.dc, 5, 5), GetSysColor(COLOR_BTNFACE));
    const RECT inside{2, 2, 8, 8};
    EXPECT_TRUE(EqualRect(&r, &inside));
    // A rectangle of its own, as r has been shrunk by the call above. The frame is drawn over the
    // first one on the same canvas.
    RECT pushed{0, 0, 10, 10};
    DrawFrameControl(canvas.dc, &pushed, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), GetSysColor(COLOR_BTNSHADOW)) << "sunken when pushed";
    EXPECT_EQ(pushed.right, 10) << "unchanged without DFCS_ADJUSTRECT";
}

TEST(Drawing, TheScreenRecordsButHasNoPixels) {
    HDC screen = GetDC(nullptr);
    const RECT r{0, 0, 5, 5};
    FillRect(screen, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(screen, TRANSPARENT);
    RECT text{0, 0, 100, 20};
    DrawTextW(screen, u"&Open", -1, &text, DT_LEFT | DT_SINGLELINE);
    EXPECT_EQ(GetPixel(screen, 1, 1), CLR_INVALID);
    const std::vector<win32::DrawOp> drawn = win32::DeviceDrawing(screen);
    // The fill and the text; changing the background mode is not recorded as drawing.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].kind, Kind::kText);
    EXPECT_EQ(drawn[1].text, u"&Open");
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing: the return value is the text height and the width goes
    // into the rectangle. The length of -1 means the text ends at its null character.
    EXPECT_EQ(DrawTextW(screen, u"&Open", -1, &measured, DT_CALCRECT | DT_SINGLELINE), 16);
    EXPECT_EQ(measured.right, 4 * 8) << "the system font's 8 by 16, the mnemonic's '&' not shown";
    EXPECT_EQ(win32::DeviceDrawing(screen).size(), 2u) << "measuring draws nothing";
    ReleaseDC(nullptr, screen);
}

TEST(Screen, PixelsPerInchFollowTheSetting) {
    const struct {
        const char* value;
        // A value counts if it is a whole number in the accepted range: 48 is taken, while 47
        // falls back to 96, as does a number with text after it.
        int dpi;
    } cases[] = {{nullptr, 96}, {"144", 144}, {"480", 480},   {"48", 48},
                 {"47", 96},    {"abc", 96},  {"120dpi", 96}, {"", 96}};
    // The variable changes between rounds in one process, so the value must not be remembered from
    // the first read.
    for (const auto& c : cases) {
        if (c.value) setenv("WIN32_LOGPIXELS", c.value, 1);
        else unsetenv("WIN32_LOGPIXELS");
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), c.dpi) << (c.value ? c.value : "unset");
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), c.dpi);
        ReleaseDC(nullptr, screen);
    }
    // A desktop scaled twice doubles what no valid setting overrides.
    winsys::SetDisplayScale(2);
    // Scale 2 turns the default 96 into 192, also when the setting is invalid. A valid 144 stays
    // 144 and is not doubled.
    for (const auto& c : {std::pair<const char*, int>{nullptr, 192}, {"144", 144}, {"abc", 192}}) {
        if (c.first) setenv("WIN32_LOGPIXELS", c.first, 1);
        else unsetenv("WIN32_LOGPIXELS");
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), c.second) << (c.first ? c.first : "unset");
        ReleaseDC(nullptr, screen);
    }
    // Scale and environment are shared by the whole process, so both are reset for the tests that
    // follow.
    winsys::SetDisplayScale(1);
    unsetenv("WIN32_LOGPIXELS");
}

}  // namespace
