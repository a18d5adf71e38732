/*
 * Converts text between UTF-16 and UTF-8, builds Pango layouts from it, and draws rectangles,
 * lines, text, images and control parts on a cairo context. The CairoPainter methods pass their
 * coordinates through M first, and test and draw with the result. Text goes through LayoutOf,
 * which relies on Utf8 and DescriptionOf, while outlines go through Box and RoundedRect. The
 * methods share one cairo context: those that set a clip, a transform or dashes restore it
 * afterwards, whereas Fill, Frame and Line leave their colour or line width behind, so each
 * drawing step sets its own.
 */
#include "winsys/gtk/painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace winsys::desktop {
namespace {

// The flat look's colours, 0x00BBGGRR as the window system writes them.
constexpr uint32_t kAccent = 0xD77800;
constexpr uint32_t kAccentLight = 0xF7E4CC;
// The greys have three equal bytes and read the same in either byte order; only the accent colours
// depend on it.
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonBorder = 0xADADAD;
constexpr uint32_t kDisabledFace = 0xCCCCCC;
constexpr uint32_t kDisabledBorder = 0xBFBFBF;
constexpr uint32_t kMark = 0x333333;
constexpr uint32_t kFieldBorder = 0x7A7A7A;
constexpr uint32_t kGroupBorder = 0xDCDCDC;

// The low byte is red, so 0xD77800 gives red 0, green 0x78 and blue 0xD7. The top byte is ignored
// and the colour is opaque.
void SetColour(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// Only builds the path; the caller fills or strokes it. The radius is cut to half the shorter side
// so that opposite corners cannot overlap, and a radius of 0 gives square corners.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo would join any current point to the first arc with a stray
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A one-pixel outline just inside the rectangle, optionally rounded and filled.
void Box(cairo_t* cr, const Rect& r, double radius, std::optional<uint32_t> fill, uint32_t border, double width = 1) {
    // A stroke lies half on each side of its path, hence the inset by half the width. From 10 to
    // 30 with width 1, the path runs from 10.5 to 29.5 and the ink covers exactly 10 to 30.
    RoundedRect(cr, r.left + width / 2, r.top + width / 2, r.Width() - width, r.Height() - width, radius);
    if (fill) {
        SetColour(cr, *fill);
        // Keeps the path, which the stroke below needs for the border.
        cairo_fill_preserve(cr);
    }
    SetColour(cr, border);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

bool Has(uint32_t state, uint32_t bit) { return (state & bit) != 0; }

}  // namespace

// Converts strictly first; GLib returns null for malformed UTF-16, and only then is a cleaned copy
// tried. Each surrogate unit in that copy becomes one U+FFFD.
std::string Utf8(const std::u16string& text) {
    gchar* s = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), static_cast<glong>(text.size()),
                               nullptr, nullptr, nullptr);
    if (!s) {
        // Unpaired surrogates: shown as replacement characters.
        std::u16string clean = text;
        for (char16_t& c : clean)
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        s = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(clean.data()), static_cast<glong>(clean.size()), nullptr,
                            nullptr, nullptr);
    }
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

// Null and malformed UTF-8 both give an empty string. The length comes from GLib's count of units
// written, which leaves out the terminator.
std::u16string Utf16(const char* text) {
    if (!text) return {};
    glong n = 0;
    gunichar2* s = g_utf8_to_utf16(text, -1, nullptr, &n, nullptr);
    std::u16string out = s ? std::u16string(reinterpret_cast<const char16_t*>(s), static_cast<size_t>(n)) : u"";
    g_free(s);
    return out;
}

// The caller owns the result and must free it with pango_font_description_free.
PangoFontDescription* DescriptionOf(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    // The interface faces of the original platform are not on this desktop;
    // a metric-compatible sans keeps the layouts' proportions.
    pango_font_description_set_family(d, "Liberation Sans,DejaVu Sans,Sans");
    // An absolute size is in device units rather than points, so the display's resolution does not
    // scale it again. A height of 16 becomes 16 * PANGO_SCALE; zero or negative heights count as
    // 1.
    pango_font_description_set_absolute_size(d, std::max(1, font.height) * PANGO_SCALE);
    // Weights collapse to two: 500 is drawn normal, 600 and above bold.
    pango_font_description_set_weight(d, font.weight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (font.italic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
    return d;
}

// Returns a new layout that the caller must unref. Unless noPrefix is set, ampersands are taken as
// mnemonic marks and removed; hidePrefix still removes them but leaves out the underline.
PangoLayout* LayoutOf(PangoContext* context, const std::u16string& text, const Font& font, bool noPrefix,
                      bool hidePrefix) {
    std::u16string shown;
    int underlined = -1;  // UTF-16 index of the mnemonic
    if (noPrefix) {
        shown = text;
    } else {
        for (size_t i = 0; i < text.size(); ++i) {
            // A doubled ampersand yields one literal one, and only the first mnemonic is
            // remembered. "A&&B &C" becomes "A&B C" with index 4 underlined. An ampersand at the
            // very end has nothing to mark and is kept as text.
            if (text[i] == u'&' && i + 1 < text.size()) {
                ++i;
                if (text[i] != u'&' && underlined < 0) underlined = static_cast<int>(shown.size());
            }
            shown += text[i];
        }
    }
    PangoLayout* layout = pango_layout_new(context);
    const std::string utf8 = Utf8(shown);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoFontDescription* d = DescriptionOf(font);
    pango_layout_set_font_description(layout, d);
    // The layout keeps its own copy of the description, so ours can go at once.
    pango_font_description_free(d);
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (underlined >= 0 && !hidePrefix) {
        // Pango counts attribute positions in UTF-8 bytes, not UTF-16 units, so the text before
        // the mnemonic is converted to measure it. For "Äb" with index 1 underlined, the range is
        // bytes 2 to 3.
        const std::string before = Utf8(shown.substr(0, static_cast<size_t>(underlined)));
        const std::string mnemonic = Utf8(shown.substr(static_cast<size_t>(underlined), 1));
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = static_cast<guint>(before.size());
        a->end_index = static_cast<guint>(before.size() + mnemonic.size());
        pango_attr_list_insert(attributes, a);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

void CairoPainter::Fill(const Rect& given, uint32_t colour) {
    const Rect r = M(given);
    if (r.Width() <= 0 || r.Height() <= 0) return;
    SetColour(cr_, colour);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr_);
}

void CairoPainter::Frame(const Rect& given, uint32_t colour, int32_t width) {
    const Rect r = M(given);
    // A width of zero or less draws nothing here, whereas Line raises it to 1.
    if (r.Width() <= 0 || r.Height() <= 0 || width <= 0) return;
    Box(cr_, r, 0, std::nullopt, colour, width);
}

void CairoPainter::Line(Point a, Point b, uint32_t colour, int32_t width) {
    const Point from = M(a), to = M(b);
    SetColour(cr_, colour);
    cairo_set_line_width(cr_, std::max(1, width));
    // Pixel centres, so that one-pixel lines stay sharp.
    const double half = (std::max(1, width) % 2) ? 0.5 : 0;
    // With width 1 at y = 10 a horizontal line runs along 10.5 and fills row 10; with width 2 it
    // runs along 10 and fills rows 9 and 10.
    cairo_move_to(cr_, from.x + half, from.y + half);
    cairo_line_to(cr_, to.x + half, to.y + half);
    cairo_stroke(cr_);
}

void CairoPainter::Text(const Rect& given, const std::u16string& text, const Font& font, uint32_t colour,
                        uint32_t format) {
    if (text.empty()) return;
    const Rect r = M(given);
    // Mirrored, text reads as it is and keeps to the other edge.
    if (mirror_ && !Has(format, text::kCentre))
        format = Has(format, text::kRight) ? (format & ~text::kRight) : (format | text::kRight);
    PangoLayout* layout = LayoutOf(pango_cairo_create_context(cr_), text, font, Has(format, text::kNoPrefix),
                                   Has(format, text::kHidePrefix));
    g_object_unref(pango_layout_get_context(layout));  // the layout holds it
    const bool single = Has(format, text::kSingleLine);
    // Wrapping wins over the ellipsis when both are asked for, but a single line never wraps and
    // can still get the ellipsis. Either one needs a layout width to work against.
    if (!single && Has(format, text::kWordBreak)) {
        pango_layout_set_width(layout, std::max(1, r.Width()) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else if (Has(format, text::kEndEllipsis)) {
        pango_layout_set_width(layout, std::max(1, r.Width()) * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    // Keeps line breaks within the text from starting new lines.
    if (single) pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_alignment(layout, Has(format, text::kCentre)  ? PANGO_ALIGN_CENTER
                                       : Has(format, text::kRight) ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    double x = r.left, y = r.top;
    // The width is -1 when none was set. Pango then has no box to align in, so the block is placed
    // by hand; with a width set, the alignment above does it and x stays at the left edge.
    if (pango_layout_get_width(layout) < 0) {
        if (Has(format, text::kCentre)) x = r.left + (r.Width() - width) / 2.0;
        else if (Has(format, text::kRight)) x = r.right - width;
    }
    // Text taller than the rectangle gets a negative offset: 15 in 10 starts 3 above the top, and
    // the clip below cuts both ends.
    if (Has(format, text::kVCentre)) y = r.top + std::floor((r.Height() - height) / 2.0);
    else if (Has(format, text::kBottom)) y = r.bottom - height;
    cairo_save(cr_);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr_);
    SetColour(cr_, colour);
    // Centring can give half pixels, so the start is rounded to whole ones.
    cairo_move_to(cr_, std::round(x), std::round(y));
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    g_object_unref(layout);
}

void CairoPainter::Image(const Rect& given, int32_t width, int32_t height, const uint32_t* pixels) {
    const Rect r = M(given);
    if (width <= 0 || height <= 0 || !pixels || r.Width() <= 0 || r.Height() <= 0) return;
    // The window system's 0x00RRGGBB rows are cairo's RGB24 pixels.
    std::vector<uint32_t> copy(pixels, pixels + size_t(width) * size_t(height));
    // The surface uses the copy's memory without owning it, so the vector must outlive the
    // surface. Rows are packed at four bytes a pixel, and the caller's buffer must hold width *
    // height pixels.
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                                 CAIRO_FORMAT_RGB24, width, height, width * 4);
    cairo_save(cr_);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr_);
    // Translating before scaling keeps the offset in target pixels. A 16-pixel image in a 32-pixel
    // rectangle is then scaled by 2 from the rectangle's corner.
    cairo_translate(cr_, r.left, r.top);
    cairo_scale(cr_, double(r.Width()) / width, double(r.Height()) / height);
    // The source is fixed to the transform in force when it is set, so this must follow the
    // scaling. The filter belongs to this source and has to come after it.
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(image);
}

// Draws one part from its state bits; disabled overrides pressed and checked when colours are
// chosen. The save and restore around the switch keep dashes, caps and widths from leaking into
// later drawing, so a case must break rather than return.
void CairoPainter::Control(Part part, const Rect& given, uint32_t state) {
    const Rect r = M(given);
    if (r.Width() <= 0 || r.Height() <= 0) return;
    const bool disabled = Has(state, kDisabled);
    cairo_save(cr_);
    switch (part) {
        case Part::kPushButton: {
            const uint32_t face = disabled ? kDisabledFace : Has(state, kPressed) ? kAccentLight : kButtonFace;
            const uint32_t border = disabled ? kDisabledBorder
                                    : (Has(state, kDefault) || Has(state, kFocused) || Has(state, kPressed))
                                        ? kAccent
                                        : kButtonBorder;
            // A default button has a two-pixel border, unless it is disabled.
            Box(cr_, r, 3, face, border, Has(state, kDefault) && !disabled ? 2 : 1);
            break;
        }
        case Part::kCheckBox: {
            // The box is the largest square that fits, centred: in 20 by 13 it is 13 wide and
            // starts 3 from the left.
            const int size = std::min(r.Width(), r.Height());
            const Rect box{r.left + (r.Width() - size) / 2, r.top + (r.Height() - size) / 2,
                           r.left + (r.Width() - size) / 2 + size, r.top + (r.Height() - size) / 2 + size};
            const bool checked = Has(state, kChecked) || Has(state, kIndeterminate);
            const uint32_t ground = disabled               ? 0xF0F0F0
                                    : checked              ? kAccent
                                    : Has(state, kPressed) ? kAccentLight
                                                           : 0xFFFFFF;
            Box(cr_, box, 2, ground, disabled ? kDisabledBorder : checked ? kAccent : kMark);
            SetColour(cr_, disabled ? 0xA0A0A0 : 0xFFFFFF);
            // Tested before the tick, because checked is also true for the indeterminate state,
            // which shows a bar instead.
            if (Has(state, kIndeterminate)) {
                cairo_rectangle(cr_, box.left + size * 0.25, box.top + size * 0.42, size * 0.5, size * 0.16);
                cairo_fill(cr_);
            } else if (checked) {
                cairo_set_line_width(cr_, std::max(1.5, size / 8.0));
                cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr_, box.left + size * 0.22, box.top + size * 0.52);
                cairo_line_to(cr_, box.left + size * 0.42, box.top + size * 0.72);
                cairo_line_to(cr_, box.left + size * 0.78, box.top + size * 0.30);
                cairo_stroke(cr_);
            }
            if (Has(state, kFocused))
                Box(cr_, {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2}, 3, std::nullopt, kAccent);
            break;
        }
        case Part::kRadio: {
            const double size = std::min(r.Width(), r.Height());
            const double cx = r.left + r.Width() / 2.0, cy = r.top + r.Height() / 2.0;
            // The half pixel keeps the outline inside: for size 13 the radius is 6 and the ink
            // reaches 6.5.
            cairo_arc(cr_, cx, cy, size / 2 - 0.5, 0, 2 * M_PI);
            SetColour(cr_, disabled ? 0xF0F0F0 : Has(state, kPressed) ? kAccentLight : 0xFFFFFF);
            cairo_fill_preserve(cr_);
            SetColour(cr_, disabled ? kDisabledBorder : Has(state, kChecked) ? kAccent : kMark);
            cairo_set_line_width(cr_, 1);
            cairo_stroke(cr_);
            if (Has(state, kChecked)) {
                cairo_arc(cr_, cx, cy, size / 4, 0, 2 * M_PI);
                SetColour(cr_, disabled ? 0xA0A0A0 : kAccent);
                cairo_fill(cr_);
            }
            if (Has(state, kFocused)) {
                // The focus ring lies outside the circle and so may pass the edge of the given
                // rectangle.
                cairo_arc(cr_, cx, cy, size / 2 + 1.5, 0, 2 * M_PI);
                SetColour(cr_, kAccent);
                cairo_stroke(cr_);
            }
            break;
        }
        case Part::kField:
            // No fill is given, so whatever is already painted inside the field stays visible.
            Box(cr_, r, 2, std::nullopt,
                disabled                                    ? kDisabledBorder
                : Has(state, kFocused) || Has(state, kOpen) ? kAccent
                                                            : kFieldBorder);
            if (Has(state, kFocused) && !disabled) {
                SetColour(cr_, kAccent);
                // Fills the row just above the bottom border, so the lower edge of a focused field
                // looks two pixels thick.
                cairo_rectangle(cr_, r.left + 1, r.bottom - 2, r.Width() - 2, 1);
                cairo_fill(cr_);
            }
            break;
        case Part::kDropButton: {
            const double cx = r.left + r.Width() / 2.0, cy = r.top + r.Height() / 2.0;
            const double w = std::max(3.0, std::min(r.Width(), r.Height()) / 5.0);
            SetColour(cr_, disabled ? 0xA0A0A0 : 0x606060);
            cairo_set_line_width(cr_, 1.5);
            // With y growing downwards, 1 makes the arrow point down and -1 makes it point up
            // while open.
            const double flip = Has(state, kOpen) ? -1 : 1;
            cairo_move_to(cr_, cx - w, cy - flip * w / 2);
            cairo_line_to(cr_, cx, cy + flip * w / 2);
            cairo_line_to(cr_, cx + w, cy - flip * w / 2);
            cairo_stroke(cr_);
            break;
        }
        case Part::kGroupFrame: Box(cr_, r, 3, std::nullopt, kGroupBorder); break;
        case Part::kFocus: {
            const double dash[] = {1.0, 1.0};
            // One pixel on, one off: Box then strokes a dotted outline.
            cairo_set_dash(cr_, dash, 2, 0);
            Box(cr_, r, 0, std::nullopt, 0x000000);
            break;
        }
        case Part::kChannel: {
            const double h = 4, y = r.top + (r.Height() - h) / 2.0;
            RoundedRect(cr_, r.left, y, r.Width(), h, 2);
            SetColour(cr_, disabled ? 0xDDDDDD : 0xC9C9C9);
            cairo_fill(cr_);
            break;
        }
        case Part::kThumb:
            // Half the shorter side as radius gives a pill shape. The width is two less than the
            // rectangle's, so RoundedRect may reduce the radius: 10 by 20 asks for 5 and gets 4.
            RoundedRect(cr_, r.left + 1, r.top, r.Width() - 2, r.Height(), std::min(r.Width(), r.Height()) / 2.0);
            SetColour(cr_, disabled ? kDisabledFace : Has(state, kPressed) ? 0x9D5A00 : kAccent);
            cairo_fill(cr_);
            break;
        // The row is painted in the accent colour whatever the state bits say.
        case Part::kListRow:
            SetColour(cr_, kAccent);
            cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
            cairo_fill(cr_);
            break;
        // Unlike the field, the list paints its own white ground.
        case Part::kList: Box(cr_, r, 0, 0xFFFFFF, kFieldBorder); break;
    }
    cairo_restore(cr_);
}

}  // namespace winsys::desktop
