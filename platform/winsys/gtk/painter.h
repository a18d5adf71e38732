// The window system's painter on a cairo context: fills, frames, text with
// Pango and the parts of controls in the desktop's flat look.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include "winsys/winsys.h"

namespace winsys::desktop {

// The Pango description of a window system font: the dialog faces stand
// for the desktop's interface font (Liberation Sans, else any sans).
PangoFontDescription* DescriptionOf(const Font& font);
// A layout of text in that font; mnemonic '&'s become underlines unless noPrefix.
PangoLayout* LayoutOf(PangoContext* context, const std::u16string& text, const Font& font, bool noPrefix,
                      bool hidePrefix);
std::string Utf8(const std::u16string& text);
std::u16string Utf16(const char* text);

class CairoPainter : public Painter {
public:
    explicit CairoPainter(cairo_t* cr) : cr_(cr) {}
    void Fill(const Rect& rect, uint32_t colour) override;
    void Frame(const Rect& rect, uint32_t colour, int32_t width) override;
    void Line(Point from, Point to, uint32_t colour, int32_t width) override;
    void Text(const Rect& rect, const std::u16string& text, const Font& font, uint32_t colour,
              uint32_t format) override;
    void Image(const Rect& rect, int32_t width, int32_t height, const uint32_t* pixels) override;
    void Control(Part part, const Rect& rect, uint32_t state) override;
    uint32_t SelectedTextColour() const override { return 0xFFFFFF; }
    // Draws the window mirrored within that width (a right-to-left layout); 0: as it is.
    void SetMirror(int32_t width) { mirror_ = width; }

private:
    Rect M(const Rect& r) const { return mirror_ ? Rect{mirror_ - r.right, r.top, mirror_ - r.left, r.bottom} : r; }
    Point M(Point p) const { return mirror_ ? Point{mirror_ - 1 - p.x, p.y} : p; }
    cairo_t* cr_;
    int32_t mirror_ = 0;
};

}  // namespace winsys::desktop
