// Making the normal appearances viewers draw for annotations that have
// none. Each is a form in the annotation's page coordinates whose box is
// the annotation's /Rect, so that it lands exactly where it is drawn from.
// The looks follow what the common viewers draw.
#include "pdf/appearances.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/appearance_build.h"
#include "pdf/compact_objects.h"
#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "text/operands.h"
#include "text/text_engine.h"

namespace editor {
namespace appearance {

std::string Num(double value) { return text::Operand(value, 3); }

void Drawing::Extend(Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!anyPoint) minX = maxX = p.x, minY = maxY = p.y;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    anyPoint = true;
}
void Drawing::Width(double w) {
    widest = std::max(widest, w);
    content += Num(w) + " w\n";
}
void Drawing::Move(Point p) {
    Extend(p);
    content += Num(p.x) + " " + Num(p.y) + " m\n";
}
void Drawing::Line(Point p) {
    Extend(p);
    content += Num(p.x) + " " + Num(p.y) + " l\n";
}
void Drawing::Curve(Point c1, Point c2, Point p) {
    Extend(c1), Extend(c2), Extend(p);
    content +=
        Num(c1.x) + " " + Num(c1.y) + " " + Num(c2.x) + " " + Num(c2.y) + " " + Num(p.x) + " " + Num(p.y) + " c\n";
}
void Drawing::Rect(double x, double y, double w, double h) {
    Extend({x, y}), Extend({x + w, y + h});
    content += Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h) + " re\n";
}

void Drawing::Ellipse(double left, double bottom, double right, double top) {
    // The control distance that makes a quarter circle of a cubic curve.
    constexpr double k = 0.5523;
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    const double rx = (right - left) / 2, ry = (top - bottom) / 2;
    Move({right, cy});
    Curve({right, cy + k * ry}, {cx + k * rx, top}, {cx, top});
    Curve({cx - k * rx, top}, {left, cy + k * ry}, {left, cy});
    Curve({left, cy - k * ry}, {cx - k * rx, bottom}, {cx, bottom});
    Curve({cx + k * rx, bottom}, {right, cy - k * ry}, {right, cy});
    content += "h\n";
}

void Drawing::Opacity(double alpha, bool multiply) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha >= 1 && !multiply) return;
    QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
    state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    state.replaceKey("/CA", QPDFObjectHandle::newReal(text::Operand(alpha)));
    state.replaceKey("/ca", QPDFObjectHandle::newReal(text::Operand(alpha)));
    if (multiply) state.replaceKey("/BM", QPDFObjectHandle::newName("/Multiply"));
    QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
    states.replaceKey("/GS0", state);
    resources.replaceKey("/ExtGState", states);
    content += "/GS0 gs\n";
}

double NumberOr(QPDFObjectHandle value, double fallback) {
    if (!value.isNumber()) return fallback;
    const double v = value.getNumericValue();
    return std::isfinite(v) ? v : fallback;
}

std::vector<double> Numbers(QPDFObjectHandle array) {
    std::vector<double> out;
    if (!array.isArray()) return out;
    const int n = array.getArrayNItems();
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (!item.isNumber() || !std::isfinite(item.getNumericValue())) break;
        out.push_back(item.getNumericValue());
    }
    return out;
}

std::string ColourOperator(QPDFObjectHandle colour, bool stroke) {
    std::vector<double> c = Numbers(colour);
    const char* op = nullptr;
    switch (c.size()) {
        case 1: op = stroke ? "G" : "g"; break;
        case 3: op = stroke ? "RG" : "rg"; break;
        case 4: op = stroke ? "K" : "k"; break;
        default: return {};
    }
    std::string out;
    for (double v : c) out += Num(std::clamp(v, 0.0, 1.0)) + " ";
    return out + op + "\n";
}

double Luminance(QPDFObjectHandle colour) {
    std::vector<double> c = Numbers(colour);
    for (double& v : c) v = std::clamp(v, 0.0, 1.0);
    switch (c.size()) {
        case 1: return c[0];
        case 3: return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
        case 4: return (1 - std::min(1.0, 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2] + c[3]));
        default: return 1;
    }
}

Border BorderOf(QPDFObjectHandle annot) {
    Border border;
    QPDFObjectHandle bs = annot.getKey("/BS");
    if (bs.isDictionary()) {
        border.width = NumberOr(bs.getKey("/W"), 1);
        if (bs.getKey("/S").isName()) border.style = bs.getKey("/S").getName().substr(1);
        if (border.style == "D") {
            border.dash = Numbers(bs.getKey("/D"));
            if (border.dash.empty()) border.dash = {3};
        }
    } else if (QPDFObjectHandle old = annot.getKey("/Border"); old.isArray()) {
        std::vector<double> values = Numbers(old);
        if (values.size() >= 3) border.width = values[2];
        if (old.getArrayNItems() >= 4) border.dash = Numbers(old.getArrayItem(3));
    }
    border.width = std::clamp(border.width, 0.0, 1000.0);
    // A dash pattern of nothing but zeros draws nothing at all.
    if (std::all_of(border.dash.begin(), border.dash.end(), [](double d) { return d <= 0; })) border.dash.clear();
    return border;
}

FloatRect InsideDifferences(QPDFObjectHandle annot, const FloatRect& rect) {
    std::vector<double> rd = Numbers(annot.getKey("/RD"));
    FloatRect r = rect;
    if (rd.size() == 4 && rd[0] >= 0 && rd[1] >= 0 && rd[2] >= 0 && rd[3] >= 0 &&
        rd[0] + rd[2] < rect.right - rect.left && rd[1] + rd[3] < rect.top - rect.bottom) {
        r.left += static_cast<float>(rd[0]);
        r.top -= static_cast<float>(rd[1]);
        r.right -= static_cast<float>(rd[2]);
        r.bottom += static_cast<float>(rd[3]);
    }
    return r;
}

void Drawing::Stroke(const Border& border) {
    widest = std::max(widest, border.width);
    content += StrokeSetup(border);
}

std::string StrokeSetup(const Border& border) {
    std::string out = Num(border.width) + " w\n";
    if (!border.dash.empty()) {
        out += "[";
        for (std::size_t i = 0; i < border.dash.size() && i < 16; ++i) out += (i ? " " : "") + Num(border.dash[i]);
        out += "] 0 d\n";
    }
    return out;
}

namespace {

using Points = std::vector<Point>;

Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Scale(Point a, double s) { return {a.x * s, a.y * s}; }
double Length(Point a) { return std::hypot(a.x, a.y); }
Point Unit(Point a) {
    const double l = Length(a);
    return l > 0 ? Scale(a, 1 / l) : Point{1, 0};
}

Points PointsOf(QPDFObjectHandle array) {
    std::vector<double> v = Numbers(array);
    Points out;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
    return out;
}

// A quadrilateral of /QuadPoints: upper left, upper right, lower left,
// lower right, as most writers order them. Others go counter-clockwise
// from the lower left, or name the lower and upper left first; text runs
// along the edge that is nearer to horizontal on the page, and that is how
// the corners are told apart.
struct Quad {
    Point ul, ur, ll, lr;
    double Height() const { return Length(Sub(ul, ll)); }
    Point Up() const { return Unit(Sub(ul, ll)); }
};

std::vector<Quad> QuadsOf(QPDFObjectHandle annot, const FloatRect& rect) {
    std::vector<Quad> quads;
    Points p = PointsOf(annot.getKey("/QuadPoints"));
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        const Point a = p[i], b = p[i + 1], c = p[i + 2], d = p[i + 3];
        const Point ab = Sub(b, a);
        if (std::fabs(ab.x) >= std::fabs(ab.y)) quads.push_back(a.y >= c.y ? Quad{a, b, c, d} : Quad{d, c, a, b});
        else quads.push_back(b.y >= a.y ? Quad{b, d, a, c} : Quad{a, c, b, d});
    }
    if (quads.empty())
        quads.push_back(
            {{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}});
    return quads;
}

bool DrawHighlight(QPDFObjectHandle annot, Drawing& d, const std::vector<Quad>& quads) {
    // Viewers draw a text markup without a colour (or with an empty one) in black.
    std::string fill = ColourOperator(annot.getKey("/C"), false);
    if (fill.empty()) fill = "0 g\n";
    d.Opacity(NumberOr(annot.getKey("/CA"), 1), true);
    d.Add(fill);
    for (const Quad& q : quads) {
        // Rounded ends, bulging a quarter of the height past the text.
        const double h4 = q.Height() / 4;
        const Point up = Scale(q.Up(), h4);
        const Point along = Scale(Unit(Sub(q.lr, q.ll)), h4);
        d.Move(q.ll);
        d.Curve(Add(Sub(q.ll, along), up), Sub(Sub(q.ul, along), up), q.ul);
        d.Line(q.ur);
        d.Curve(Sub(Add(q.ur, along), up), Add(Add(q.lr, along), up), q.lr);
        d.Add("f\n");
    }
    return true;
}

// Underline and strike-out: a line at `at` of the height above the
// bottom; squiggly: a zigzag just above it.
bool DrawTextLine(QPDFObjectHandle annot, Drawing& d, const std::vector<Quad>& quads, const std::string& kind) {
    std::string stroke = ColourOperator(annot.getKey("/C"), true);
    if (stroke.empty()) stroke = "0 G\n";
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(stroke);
    d.Add("1 J 1 j\n");
    for (const Quad& q : quads) {
        const double h = q.Height();
        if (!(h > 0)) continue;
        const Point up = q.Up();
        d.Width(h / 16);
        if (kind == "Squiggly") {
            const Point along = Unit(Sub(q.lr, q.ll));
            const double length = Length(Sub(q.lr, q.ll));
            const double step = 0.15 * h;
            const Point base = Add(q.ll, Scale(up, h / 32));
            d.Move(base);
            int i = 1;
            for (double s = step; s < length + step / 2; s += step, ++i) {
                const double at = std::min(s, length);
                d.Line(Add(Add(base, Scale(along, at)), Scale(up, (i % 2) ? h / 8 : 0)));
            }
            d.Add("S\n");
            continue;
        }
        const double at = kind == "StrikeOut" ? 3 * h / 7 : h / 7;
        d.Move(Add(q.ll, Scale(up, at)));
        d.Line(Add(q.lr, Scale(up, at)));
        d.Add("S\n");
    }
    return true;
}

// The rectangle inside /RD, then inside half the border.
FloatRect InnerRect(QPDFObjectHandle annot, const FloatRect& rect, double width) {
    FloatRect r = InsideDifferences(annot, rect);
    const float half = static_cast<float>(std::min(width / 2, std::min(r.right - r.left, r.top - r.bottom) / 2.0));
    r.left += half, r.right -= half, r.bottom += half, r.top -= half;
    return r;
}

// The painting operator for a path with these colours; empty for none.
std::string PaintOperator(bool fill, bool stroke, bool closed) {
    if (fill && stroke) return closed ? "b\n" : "B\n";
    if (fill) return "f\n";
    if (stroke) return closed ? "s\n" : "S\n";
    return {};
}

bool DrawSquareOrCircle(QPDFObjectHandle annot, Drawing& d, const FloatRect& rect, bool circle) {
    const Border border = BorderOf(annot);
    const std::string stroke = border.width > 0 ? ColourOperator(annot.getKey("/C"), true) : std::string();
    const std::string fill = ColourOperator(annot.getKey("/IC"), false);
    const std::string paint = PaintOperator(!fill.empty(), !stroke.empty(), true);
    if (paint.empty()) return false;
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(stroke + fill);
    d.Stroke(border);
    const FloatRect r = InnerRect(annot, rect, stroke.empty() ? 0 : border.width);
    if (circle) d.Ellipse(r.left, r.bottom, r.right, r.top);
    else d.Rect(r.left, r.bottom, r.right - r.left, r.top - r.bottom);
    d.Add(paint);
    return true;
}

std::string EndingName(QPDFObjectHandle endings, int index) {
    if (endings.isName()) return index == 0 ? endings.getName().substr(1) : "None";
    if (!endings.isArray() || endings.getArrayNItems() <= index) return "None";
    QPDFObjectHandle name = endings.getArrayItem(index);
    return name.isName() ? name.getName().substr(1) : "None";
}

}  // namespace

void DrawLineEnding(Drawing& d, const std::string& name, Point tip, Point from, double width, const std::string& fill) {
    if (name == "None" || name.empty()) return;
    const Point u = Unit(Sub(tip, from));  // outward along the line
    const Point n{-u.y, u.x};
    const double r = std::max(3 * width, 3.0);
    const std::string closedPaint = fill.empty() ? "s\n" : "b\n";
    if (name == "Square") {
        const Point c = tip;
        d.Move(Add(Add(c, Scale(u, r)), Scale(n, r)));
        d.Line(Add(Sub(c, Scale(u, r)), Scale(n, r)));
        d.Line(Sub(Sub(c, Scale(u, r)), Scale(n, r)));
        d.Line(Sub(Add(c, Scale(u, r)), Scale(n, r)));
        d.Add(closedPaint);
    } else if (name == "Circle") {
        d.Ellipse(tip.x - r, tip.y - r, tip.x + r, tip.y + r);
        d.Add(closedPaint);
    } else if (name == "Diamond") {
        d.Move(Add(tip, Scale(u, r)));
        d.Line(Add(tip, Scale(n, r)));
        d.Line(Sub(tip, Scale(u, r)));
        d.Line(Sub(tip, Scale(n, r)));
        d.Add(closedPaint);
    } else if (name == "OpenArrow" || name == "ClosedArrow" || name == "ROpenArrow" || name == "RClosedArrow") {
        const bool reversed = name[0] == 'R';
        const bool closed = name.find("Closed") != std::string::npos;
        const double length = 2 * r, half = length * 0.5;
        const Point back = reversed ? Add(tip, Scale(u, length)) : Sub(tip, Scale(u, length));
        d.Move(Add(back, Scale(n, half)));
        d.Line(tip);
        d.Line(Sub(back, Scale(n, half)));
        d.Add(closed ? closedPaint : "S\n");
    } else if (name == "Butt") {
        d.Move(Add(tip, Scale(n, r)));
        d.Line(Sub(tip, Scale(n, r)));
        d.Add("S\n");
    } else if (name == "Slash") {
        // At 60 degrees to the line.
        const Point s = Add(Scale(n, std::cos(0.5236)), Scale(u, std::sin(0.5236)));
        d.Move(Add(tip, Scale(s, r)));
        d.Line(Sub(tip, Scale(s, r)));
        d.Add("S\n");
    }
}

namespace {

// The ends of an open path, each with the point it comes from.
void DrawEndings(QPDFObjectHandle annot, Drawing& d, const Points& p, double width, const std::string& fill) {
    if (p.size() < 2) return;
    QPDFObjectHandle endings = annot.getKey("/LE");
    DrawLineEnding(d, EndingName(endings, 0), p.front(), p[1], width, fill);
    DrawLineEnding(d, EndingName(endings, 1), p.back(), p[p.size() - 2], width, fill);
}

bool DrawLineAnnot(QPDFObjectHandle annot, Drawing& d) {
    Points p = PointsOf(annot.getKey("/L"));
    if (p.size() < 2) return false;
    p.resize(2);
    const Border border = BorderOf(annot);
    const std::string stroke = ColourOperator(annot.getKey("/C"), true);
    if (stroke.empty() || !(border.width > 0)) return false;
    const std::string fill = ColourOperator(annot.getKey("/IC"), false);
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(stroke + fill);
    d.Stroke(border);

    // Leader lines: the line moved by /LL at right angles (to the left of
    // its direction), joined to its points, from /LLO off them to /LLE
    // past it.
    const double ll = NumberOr(annot.getKey("/LL"), 0);
    if (ll != 0) {
        const double lle = std::max(0.0, NumberOr(annot.getKey("/LLE"), 0));
        const double llo = std::max(0.0, NumberOr(annot.getKey("/LLO"), 0));
        const Point dir = Unit(Sub(p[1], p[0]));
        const Point normal{-dir.y, dir.x};
        const double sign = ll > 0 ? 1 : -1;
        for (Point& end : p) {
            d.Move(Add(end, Scale(normal, sign * llo)));
            d.Line(Add(end, Scale(normal, ll + sign * lle)));
            d.Add("S\n");
            end = Add(end, Scale(normal, ll));
        }
    }
    d.Move(p[0]);
    d.Line(p[1]);
    d.Add("S\n");
    d.Add("[] 0 d\n");
    DrawEndings(annot, d, p, border.width, fill);
    return true;
}

bool DrawPolyAnnot(QPDFObjectHandle annot, Drawing& d, bool closed) {
    const Points p = PointsOf(annot.getKey("/Vertices"));
    if (p.size() < 2) return false;
    const Border border = BorderOf(annot);
    const std::string stroke = border.width > 0 ? ColourOperator(annot.getKey("/C"), true) : std::string();
    const std::string fill = ColourOperator(annot.getKey("/IC"), false);
    const std::string paint = PaintOperator(closed && !fill.empty(), !stroke.empty(), closed);
    if (paint.empty()) return false;
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(stroke + fill);
    d.Stroke(border);
    d.Move(p[0]);
    for (std::size_t i = 1; i < p.size(); ++i) d.Line(p[i]);
    d.Add(paint);
    if (!closed && !stroke.empty()) {
        d.Add("[] 0 d\n");
        DrawEndings(annot, d, p, border.width, fill);
    }
    return true;
}

bool DrawInk(QPDFObjectHandle annot, Drawing& d) {
    QPDFObjectHandle list = annot.getKey("/InkList");
    const Border border = BorderOf(annot);
    const std::string stroke = ColourOperator(annot.getKey("/C"), true);
    if (!list.isArray() || stroke.empty() || !(border.width > 0)) return false;
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(stroke);
    d.Stroke(border);
    d.Add("1 J 1 j\n");
    bool any = false;
    for (int i = 0; i < list.getArrayNItems(); ++i) {
        const Points p = PointsOf(list.getArrayItem(i));
        if (p.empty()) continue;
        d.Move(p[0]);
        // A single point is a dot: the round caps of a line of no length.
        if (p.size() == 1) d.Line(p[0]);
        for (std::size_t j = 1; j < p.size(); ++j) d.Line(p[j]);
        d.Add("S\n");
        any = true;
    }
    return any;
}

// Icons are drawn in a box of 20 by 20 units scaled to the annotation's
// rectangle: a frame filled with the annotation's colour and a symbol in
// black, or in white on a dark colour.
struct IconBox {
    Drawing& d;
    double left, bottom, sx, sy;
    Point P(double x, double y) const { return {left + x * sx, bottom + y * sy}; }
    void Move(double x, double y) { d.Move(P(x, y)); }
    void Line(double x, double y) { d.Line(P(x, y)); }
    void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
        d.Curve(P(x1, y1), P(x2, y2), P(x3, y3));
    }
    void Rect(double x, double y, double w, double h) { d.Rect(left + x * sx, bottom + y * sy, w * sx, h * sy); }
    void Ellipse(double x0, double y0, double x1, double y1) {
        d.Ellipse(left + x0 * sx, bottom + y0 * sy, left + x1 * sx, bottom + y1 * sy);
    }
    void Width(double w) { d.Width(w * std::min(sx, sy)); }
};

// The grid the icons are drawn on, and their size in points where the
// rectangle leaves it open.
constexpr double kIconSize = 20;

void DrawIconFrame(QPDFObjectHandle annot, IconBox& box) {
    Drawing& d = box.d;
    std::string fill = ColourOperator(annot.getKey("/C"), false);
    if (fill.empty()) fill = "1 1 0 rg\n";
    d.Add(fill + "0 G\n");
    box.Width(1.5);
    box.Rect(1.75, 1.75, 16.5, 16.5);
    d.Add("B\n");
    d.Add(Luminance(annot.getKey("/C")) < 0.25 && !Numbers(annot.getKey("/C")).empty() ? "1 g 1 G\n" : "0 g 0 G\n");
}

void DrawNoteSymbol(const std::string& name, IconBox& b) {
    Drawing& d = b.d;
    if (name == "Comment") {
        b.Move(5.5, 14.5), b.Line(14.5, 14.5), b.Line(14.5, 7.75), b.Line(14.3, 6.6), b.Line(12.5, 7.75);
        b.Line(5.5, 7.75), d.Add("f\n");
    } else if (name == "Key") {
        b.Ellipse(9.5, 9.5, 15.5, 15.5);
        d.Add("f\n");
        b.Width(2.6);
        b.Move(11, 11), b.Line(5.5, 5.5), d.Add("S\n");
        b.Width(1.6);
        b.Move(7.2, 7.2), b.Line(8.6, 5.8), d.Add("S\n");
    } else if (name == "Help") {
        b.Width(1.5);
        b.Move(7.2, 12.6), b.Curve(7.2, 16.2, 12.8, 16.2, 12.8, 12.6), b.Curve(12.8, 10.6, 10, 10.4, 10, 8.2);
        d.Add("S\n");
        b.Rect(9.2, 5, 1.6, 1.6), d.Add("f\n");
    } else if (name == "NewParagraph") {
        b.Move(5.5, 5.5), b.Line(14.5, 5.5), b.Line(10, 14.5), d.Add("f\n");
    } else if (name == "Paragraph") {
        b.Ellipse(5.5, 10, 10.5, 15), d.Add("f\n");
        b.Rect(8, 10, 2.5, 5), b.Rect(10.5, 13.75, 3.75, 1.25), b.Rect(10.5, 4.5, 1.25, 10.5),
            b.Rect(13, 4.5, 1.25, 10.5);
        d.Add("f\n");
    } else if (name == "Insert") {
        b.Move(5, 5.5), b.Line(10, 14.5), b.Line(15, 5.5), d.Add("f\n");
    } else {  // Note, and names no viewer knows
        b.Width(1);
        for (double y : {14.2, 12.2, 10.2, 8.2}) b.Move(5.2, y), b.Line(14.5, y);
        d.Add("S\n");
    }
}

void DrawAttachmentSymbol(const std::string& name, IconBox& b) {
    Drawing& d = b.d;
    if (name == "Paperclip") {
        b.Width(1.2);
        b.Move(8.5, 8), b.Line(8.5, 13.5), b.Curve(8.5, 15.5, 12, 15.5, 12, 13.5), b.Line(12, 6.5);
        b.Curve(12, 4.2, 7, 4.2, 7, 6.5), b.Line(7, 12);
        d.Add("S\n");
    } else if (name == "Graph") {
        b.Rect(5.5, 5, 2, 5), b.Rect(9, 5, 2, 9), b.Rect(12.5, 5, 2, 7), d.Add("f\n");
    } else if (name == "Tag") {
        b.Move(5, 10), b.Line(9, 14.5), b.Line(15, 14.5), b.Line(15, 5.5), b.Line(9, 5.5), d.Add("f\n");
    } else {  // PushPin, and names no viewer knows
        b.Rect(6.7, 13, 6.6, 1.2), b.Rect(8.8, 10, 2.4, 3), b.Rect(6.25, 8.8, 7.5, 1.2);
        b.Move(9.55, 8.8), b.Line(10.45, 8.8), b.Line(10, 5.5), d.Add("f\n");
    }
}

bool DrawIcon(QPDFObjectHandle annot, Drawing& d, const FloatRect& rect, bool attachment) {
    // Square, in the middle of a rectangle of another shape.
    const double w = rect.right - rect.left, h = rect.top - rect.bottom, side = std::min(w, h);
    IconBox box{d, rect.left + (w - side) / 2, rect.bottom + (h - side) / 2, side / kIconSize, side / kIconSize};
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    DrawIconFrame(annot, box);
    QPDFObjectHandle name = annot.getKey("/Name");
    const std::string icon = name.isName() ? name.getName().substr(1) : std::string(attachment ? "PushPin" : "Note");
    if (attachment) DrawAttachmentSymbol(icon, box);
    else DrawNoteSymbol(icon, box);
    return true;
}

bool DrawCaret(QPDFObjectHandle annot, Drawing& d, const FloatRect& rect) {
    std::string fill = ColourOperator(annot.getKey("/C"), false);
    if (fill.empty()) return false;
    IconBox b{d, rect.left, rect.bottom, (rect.right - rect.left) / kIconSize, (rect.top - rect.bottom) / kIconSize};
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(fill);
    b.Move(1, 3), b.Curve(7, 3, 10, 5, 10, 15.25), b.Curve(10, 5, 13, 3, 19, 3);
    d.Add("f\n");
    return true;
}

bool UsableBox(QPDFObjectHandle stream) {
    std::vector<double> box = Numbers(stream.getDict().getKey("/BBox"));
    // Either two opposite corners: viewers draw a box given the other way round.
    return box.size() >= 4 && std::min(box[0], box[2]) < std::max(box[0], box[2]) &&
           std::min(box[1], box[3]) < std::max(box[1], box[3]);
}

// Whether the normal appearance that drawing code picks is a stream with a
// box: /N itself, or the state /AS names, or (without /AS) any state. An
// appearance in an object of its own counts as usable without being read:
// opening a document must not read every appearance stream of it (the
// summary reads those it draws).
bool HasUsableAppearance(QPDFObjectHandle annot) {
    // Each level is looked at before it is asked for a key: qpdf warns
    // about keys asked of what is no dictionary.
    QPDFObjectHandle ap = annot.getKey("/AP");
    if (!ap.isDictionary()) return false;
    QPDFObjectHandle normal = ap.getKey("/N");
    if (normal.isIndirect()) return true;
    if (normal.isStream()) return UsableBox(normal);
    if (!normal.isDictionary()) return false;
    QPDFObjectHandle state = annot.getKey("/AS");
    if (state.isName() && state.getName() != "/") {
        QPDFObjectHandle chosen = normal.getKey(state.getName());
        return chosen.isIndirect() || (chosen.isStream() && UsableBox(chosen));
    }
    for (const std::string& key : normal.getKeys()) {
        QPDFObjectHandle value = normal.getKey(key);
        if (value.isIndirect()) return true;
        if (value.isStream()) return UsableBox(value);
    }
    return false;
}

bool ReadRect(QPDFObjectHandle annot, FloatRect& rect) {
    std::vector<double> r = Numbers(annot.getKey("/Rect"));
    if (r.size() < 4) return false;
    rect.left = static_cast<float>(std::min(r[0], r[2]));
    rect.right = static_cast<float>(std::max(r[0], r[2]));
    rect.bottom = static_cast<float>(std::min(r[1], r[3]));
    rect.top = static_cast<float>(std::max(r[1], r[3]));
    return std::isfinite(rect.left) && std::isfinite(rect.right) && std::isfinite(rect.bottom) &&
           std::isfinite(rect.top) && rect.left < rect.right && rect.bottom < rect.top;
}

// The points of /QuadPoints, /L, /Vertices and /InkList.
Points DefiningPoints(QPDFObjectHandle annot) {
    Points points;
    for (const char* key : {"/QuadPoints", "/L", "/Vertices"}) {
        Points p = PointsOf(annot.getKey(key));
        points.insert(points.end(), p.begin(), p.end());
    }
    QPDFObjectHandle ink = annot.getKey("/InkList");
    if (ink.isArray())
        for (int i = 0; i < ink.getArrayNItems(); ++i) {
            Points p = PointsOf(ink.getArrayItem(i));
            points.insert(points.end(), p.begin(), p.end());
        }
    return points;
}

bool Draw(PdfDocument& doc, QPDFObjectHandle annot, const std::string& kind, Drawing& d) {
    const FloatRect& rect = d.box;
    if (kind == "Highlight") return DrawHighlight(annot, d, QuadsOf(annot, rect));
    if (kind == "Underline" || kind == "StrikeOut" || kind == "Squiggly")
        return DrawTextLine(annot, d, QuadsOf(annot, rect), kind);
    if (kind == "Square" || kind == "Circle") return DrawSquareOrCircle(annot, d, rect, kind == "Circle");
    if (kind == "Line") return DrawLineAnnot(annot, d);
    if (kind == "Polygon" || kind == "PolyLine") return DrawPolyAnnot(annot, d, kind == "Polygon");
    if (kind == "Ink") return DrawInk(annot, d);
    if (kind == "Text") return DrawIcon(annot, d, rect, false);
    if (kind == "FileAttachment") return DrawIcon(annot, d, rect, true);
    if (kind == "Caret") return DrawCaret(annot, d, rect);
    if (kind == "FreeText") return DrawFreeText(doc, annot, d);
    if (kind == "Stamp") return DrawStamp(doc, annot, d);
    return false;
}

// The kinds drawn from their geometry.
const std::set<std::string> kDrawnKinds = {"Highlight", "Underline", "StrikeOut", "Squiggly", "Square",
                                           "Circle",    "Line",      "Polygon",   "PolyLine", "Ink",
                                           "Text",      "FreeText",  "Caret",     "Stamp",    "FileAttachment"};

// Whether the annotation is of a kind drawn from its geometry, shown on
// its page (`reply`: its /IRT names a dictionary) and without a usable
// appearance.
bool WantsAppearance(QPDFObjectHandle annot, bool reply) {
    QPDFObjectHandle subtype = annot.getKey("/Subtype");
    if (!subtype.isName()) return false;
    if (kDrawnKinds.count(subtype.getName().substr(1)) == 0) return false;
    // Replies are shown in their parent's thread, not on the page.
    if (reply) {
        QPDFObjectHandle rt = annot.getKey("/RT");
        if (!rt.isName() || rt.getName() != "/Group") return false;
    }
    return !HasUsableAppearance(annot);
}

// The same for an annotation the editor read itself, without making it
// qpdf's.
bool RecordWantsAppearance(const PdfObject* record) {
    compact::DictBody* d = objects::CompactDict(record);
    if (d == nullptr) return false;
    const auto value = [d](const char* key) -> const compact::Value* {
        uint32_t atom = 0;
        return compact::Find(key, atom) ? d->Get(atom) : nullptr;
    };
    // What decides for most without a copy: a kind never drawn here, or a
    // normal appearance in an object of its own.
    compact::Resolved subtype = compact::Resolve(value("/Subtype"));
    if (subtype.scalar != nullptr && subtype.scalar->tag() == compact::Value::Tag::Name &&
        kDrawnKinds.count(compact::NameOf(subtype.scalar->AsAtom()).substr(1)) == 0)
        return false;
    if (compact::DictBody* ap = objects::CompactDict(compact::Resolve(value("/AP")).record)) {
        uint32_t atom = 0;
        const compact::Value* normal = compact::Find("/N", atom) ? ap->Get(atom) : nullptr;
        if (const PdfObject* n = normal != nullptr && normal->tag() == compact::Value::Tag::Object
                                     ? objects::Live(normal->AsObject())
                                     : nullptr;
            n != nullptr && (n->unread || (n->Compact() && n->body->number != 0)))
            return false;
    }
    bool reply = false;
    if (const compact::Value* v = value("/IRT")) reply = compact::IsKindOf(v, compact::Kind::Dictionary);
    // Nor a reply of a drawn kind that belongs to no group, the most
    // common annotation without an appearance.
    if (reply && subtype.scalar != nullptr && subtype.scalar->tag() == compact::Value::Tag::Name) {
        compact::Resolved rt = compact::Resolve(value("/RT"));
        const bool group =
            (rt.scalar != nullptr && rt.scalar->tag() == compact::Value::Tag::Name &&
             compact::NameOf(rt.scalar->AsAtom()) == "/Group") ||
            (rt.scalar == nullptr && rt.qpdf.isInitialized() && rt.qpdf.isName() && rt.qpdf.getName() == "/Group");
        if (!group) return false;
    }
    QPDFObjectHandle copy = objects::DetachedQpdf(record);
    if (!copy.isDictionary()) return false;
    return WantsAppearance(copy, reply);
}

bool MakeAppearance(PdfDocument& doc, QPDFObjectHandle annot) {
    if (!WantsAppearance(annot, annot.getKey("/IRT").isDictionary())) return false;
    const std::string kind = annot.getKey("/Subtype").getName().substr(1);

    Drawing d;
    bool hasRect = ReadRect(annot, d.box);
    // A note or attachment whose /Rect is a point or a line: viewers draw
    // its icon at the icon's own size, hanging from the rectangle's top
    // left corner, and so does the page it is placed on.
    if (!hasRect && (kind == "Text" || kind == "FileAttachment")) {
        const std::vector<double> r = Numbers(annot.getKey("/Rect"));
        if (r.size() >= 4) {
            const double left = std::min(r[0], r[2]), top = std::max(r[1], r[3]);
            d.box = {static_cast<float>(left), static_cast<float>(top - kIconSize),
                     static_cast<float>(left + kIconSize), static_cast<float>(top)};
            hasRect = d.box.left < d.box.right && d.box.bottom < d.box.top;
            if (hasRect) {
                QPDFObjectHandle rect = QPDFObjectHandle::newArray();
                for (float v : {d.box.left, d.box.bottom, d.box.right, d.box.top})
                    rect.appendItem(QPDFObjectHandle::newReal(Num(v)));
                annot.replaceKey("/Rect", rect);
            }
        }
    }
    // These are drawn from their points alone, and viewers take their
    // rectangle from what they drew (writers have been seen to give one
    // in another page rotation).
    static const std::set<std::string> fromPoints = {"Highlight", "Underline", "StrikeOut", "Squiggly",
                                                     "Line",      "Polygon",   "PolyLine",  "Ink"};
    const bool geometric = fromPoints.count(kind) != 0;
    if (!hasRect && !geometric) return false;
    if (!Draw(doc, annot, kind, d) || d.content.empty()) return false;
    if (geometric && d.anyPoint) {
        // The file's rectangle stands unless the points it is drawn from
        // lie outside it (what is drawn may reach a little past them, as
        // in viewers, which draw it within the same rectangle).
        const double half = d.widest / 2;
        const Points points = DefiningPoints(annot);
        const FloatRect& r = d.box;
        const double slack = half + 1;
        const bool inside = std::all_of(points.begin(), points.end(), [&](Point p) {
            return p.x >= r.left - slack && p.x <= r.right + slack && p.y >= r.bottom - slack && p.y <= r.top + slack;
        });
        if (!hasRect || !inside) {
            // What is drawn and the points it is drawn from (the text a
            // strike-out line crosses, say).
            for (Point p : points) d.Extend(p);
            const double pad = half + 1;
            const FloatRect drawn{static_cast<float>(d.minX - pad), static_cast<float>(d.minY - pad),
                                  static_cast<float>(d.maxX + pad), static_cast<float>(d.maxY + pad)};
            d.box = drawn;
            QPDFObjectHandle rect = QPDFObjectHandle::newArray();
            for (float v : {drawn.left, drawn.bottom, drawn.right, drawn.top})
                rect.appendItem(QPDFObjectHandle::newReal(Num(v)));
            annot.replaceKey("/Rect", rect);
        }
    }
    if (!(d.box.left < d.box.right && d.box.bottom < d.box.top)) return false;

    QPDF& q = doc.Qpdf();
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, d.content);
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    QPDFObjectHandle box = QPDFObjectHandle::newArray();
    for (float v : {d.box.left, d.box.bottom, d.box.right, d.box.top})
        box.appendItem(QPDFObjectHandle::newReal(Num(v)));
    dict.replaceKey("/BBox", box);
    dict.replaceKey("/Resources", d.resources);
    // A dictionary of its own: /AP may be shared with other annotations.
    QPDFObjectHandle old = annot.getKey("/AP");
    QPDFObjectHandle ap = old.isDictionary() ? old.shallowCopy() : QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", q.makeIndirectObject(form));
    annot.replaceKey("/AP", ap);
    return true;
}

}  // namespace
}  // namespace appearance

std::size_t GenerateMissingAppearances(PdfDocument& doc) noexcept {
    std::size_t made = 0;
    try {
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(doc.Qpdf()).getAllPages()) {
            QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
            if (!annots.isArray()) continue;
            const int n = annots.getArrayNItems();
            for (int i = 0; i < n; ++i) {
                QPDFObjectHandle annot = annots.getArrayItem(i);
                // One the editor read itself becomes qpdf's only when it
                // gets an appearance.
                if (PdfObject* record = annot.isIndirect() ? objects::FromFile(&doc, annot) : nullptr) {
                    if (record->body->kind != compact::Kind::Dictionary || !appearance::RecordWantsAppearance(record))
                        continue;
                    objects::Materialise(record);
                    // What it names through qpdf (the comment a group member
                    // belongs to, its pop-up) must not stay a stand-in.
                    objects::SettleMembers(&doc, false);
                }
                if (!annot.isDictionary()) continue;
                try {
                    if (appearance::MakeAppearance(doc, annot)) ++made;
                } catch (const std::exception&) {
                    // This one keeps what it had; the others are still made.
                }
            }
        }
    } catch (const std::exception&) {}
    // Free text and stamps named fonts of the document's map.
    if (made > 0) text::EmbedFonts(doc);
    return made;
}

}  // namespace editor
