// What a window's paint recorded, drawn again on a back end's painter: the
// back end shows the very drawing the controls made, with the desktop's
// theme for the parts GDI names (buttons, boxes, fields) and its own text.
#include <algorithm>

#include "win32/gdi_impl.h"
#include "win32/window_impl.h"

namespace win32::internal {
namespace {

using Part = winsys::Painter::Part;

winsys::Rect From(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The pushed, checked and inactive bits are independent, so a pushed, checked button gives
// kPressed | kChecked. The low byte, which names the kind of part, is left to FrameControl.
uint32_t StateOf(UINT flags) {
    return ((flags & DFCS_PUSHED) ? winsys::Painter::kPressed : 0u) |
           ((flags & DFCS_CHECKED) ? winsys::Painter::kChecked : 0u) |
           ((flags & DFCS_INACTIVE) ? winsys::Painter::kDisabled : 0u);
}

// The state a control shows beyond what its frame control says.
uint32_t WindowState(HWND window) {
    const DWORD style = winsys::GetStyle(window);
    uint32_t state = winsys::GetFocus() == window ? winsys::Painter::kFocused : 0u;
    if (style & WS_DISABLED) state |= winsys::Painter::kDisabled;
    // The button type is a value under BS_TYPEMASK, not a set of bits: BS_AUTOCHECKBOX is 3 and
    // contains the 1 of BS_DEFPUSHBUTTON, so a plain bit test would mark it as a default button.
    // The class is tested too, because other classes give the low style bits other meanings.
    if (winsys::GetClassName(window) == u"Button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        state |= winsys::Painter::kDefault;
    return state;
}

// Chooses the part by the recorded type first and then by the low byte of the flags. Kinds without
// a case here draw nothing.
void FrameControl(HWND window, const DrawOp& op, winsys::Painter& painter) {
    // Disabled can come from either side: the recorded flags or the window's own style.
    const uint32_t state = StateOf(op.flags) | WindowState(window);
    if (op.type == DFC_SCROLL) {
        if ((op.flags & 0xFF) == DFCS_SCROLLCOMBOBOX) painter.Control(Part::kDropButton, From(op.rect), state);
        return;
    }
    if (op.type != DFC_BUTTON) return;
    switch (op.flags & 0xFF) {
        case DFCS_BUTTONPUSH:
            // A push button recorded in a trackbar stands for its thumb, so the window's class
            // decides between the two parts.
            painter.Control(winsys::GetClassName(window) == TRACKBAR_CLASSW ? Part::kThumb : Part::kPushButton,
                            From(op.rect), state);
            break;
        case DFCS_BUTTONRADIO: painter.Control(Part::kRadio, From(op.rect), state); break;
        case DFCS_BUTTONCHECK: painter.Control(Part::kCheckBox, From(op.rect), state); break;
        default: break;
    }
}

// The order of the tests matters: an etched edge is a group frame in any class, and the trackbar
// test must precede the sunken one, or a trackbar's sunken channel would be drawn as a field.
void Edge(HWND window, const DrawOp& op, winsys::Painter& painter) {
    const uint32_t state = WindowState(window);
    if (op.type == EDGE_ETCHED) {
        painter.Control(Part::kGroupFrame, From(op.rect), state);
    } else if (winsys::GetClassName(window) == TRACKBAR_CLASSW) {
        painter.Control(Part::kChannel, From(op.rect), state);
    } else if (op.type == EDGE_SUNKEN) {
        painter.Control(Part::kField, From(op.rect), state);
    } else {
        painter.Frame(From(op.rect), GetSysColor(COLOR_3DSHADOW), 1);
    }
}

// Copies reach the surface's pixels; the painter gets them from there.
void Pixels(const Surface& surface, const RECT& rect, winsys::Painter& painter) {
    const Bitmap& b = surface.bitmap;
    // Clips to the bitmap before reading it. For a bitmap 100 wide, a rectangle from -5 to 120
    // becomes 0 to 100; one wholly outside ends up with right <= left or bottom <= top and is
    // dropped.
    RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, b.width),
           std::min<LONG>(rect.bottom, b.height)};
    if (r.right <= r.left || r.bottom <= r.top) return;
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(r.right - r.left) * size_t(r.bottom - r.top));
    // Rows go top down without padding, matching the width and height given to Image. The mask
    // drops the top byte and keeps the 24 colour bits.
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) pixels.push_back(b.At(x, y) & 0xFFFFFF);
    painter.Image(From(r), r.right - r.left, r.bottom - r.top, pixels.data());
}

}  // namespace

// Operations are drawn in recorded order, so later ones cover earlier ones. Copies and single
// pixels are read from the bitmap as it stands at replay, not as it was when they were recorded.
void ReplayDrawing(HWND window, const Surface& surface, winsys::Painter& painter) {
    for (const DrawOp& op : surface.ops) {
        switch (op.kind) {
            case DrawOp::Kind::kFill: painter.Fill(From(op.rect), op.colour); break;
            case DrawOp::Kind::kFrame: painter.Frame(From(op.rect), op.colour, op.width); break;
            case DrawOp::Kind::kLine:
                // For a line the rectangle holds the two end points, not a box.
                painter.Line({op.rect.left, op.rect.top}, {op.rect.right, op.rect.bottom}, op.colour, op.width);
                break;
            case DrawOp::Kind::kText: {
                winsys::Font font;
                font.face = op.fontFace;
                font.height = op.fontHeight;
                font.weight = op.fontWeight;
                // A group box's caption interrupts its frame, as the desktop shows it.
                if (winsys::GetClassName(window) == u"Button" &&
                    (winsys::GetStyle(window) & BS_TYPEMASK) == BS_GROUPBOX) {
                    // Measured as it will appear: a mnemonic's ampersand takes no room unless
                    // DT_NOPREFIX makes it ordinary text.
                    const std::u16string shown = (op.flags & DT_NOPREFIX) ? op.text : WithoutMnemonics(op.text);
                    // Without a measurement each character counts as half the font height: 6
                    // characters at height 12 give 36.
                    const LONG width = winsys::MeasureText(shown, font)
                                           .value_or(static_cast<int32_t>(shown.size()) * op.fontHeight / 2);
                    // Must come before the text, which it would otherwise erase. It reaches 2
                    // pixels past the caption on both sides, and at font height 12 it is 12 * 5 /
                    // 4 + 1 = 16 pixels high.
                    painter.Fill({op.rect.left - 2, op.rect.top, op.rect.left + width + 2,
                                  op.rect.top + op.fontHeight * 5 / 4 + 1},
                                 GetSysColor(COLOR_BTNFACE));
                }
                // Text placed at a point ignores the recorded flags: it is one line and its
                // ampersands are literal.
                const uint32_t format = op.atPoint ? winsys::text::kSingleLine | winsys::text::kNoPrefix : op.flags;
                painter.Text(From(op.rect), op.text, font, op.colour, format);
                break;
            }
            case DrawOp::Kind::kFrameControl: FrameControl(window, op, painter); break;
            case DrawOp::Kind::kEdge: Edge(window, op, painter); break;
            case DrawOp::Kind::kFocusRect: painter.Control(Part::kFocus, From(op.rect), 0); break;
            case DrawOp::Kind::kCopy:
            case DrawOp::Kind::kPixel: Pixels(surface, op.rect, painter); break;
        }
    }
}

}  // namespace win32::internal
