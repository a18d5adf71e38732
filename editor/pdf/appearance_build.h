// What the appearance makers share (appearances.cpp, appearance_text.cpp):
// content built as text in the annotation's page coordinates, with the
// resources it needs, and the annotation's values as viewers read them.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "annotix/host_types.h"

namespace editor {

class PdfDocument;

namespace appearance {

struct Point {
    double x = 0, y = 0;
};

// One appearance being made: its content, its resources, its box.
struct Drawing {
    std::string content;
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    FloatRect box{0, 0, 0, 0};
    // The bounds of every point the path operators were given, and the
    // widest stroke set; for kinds whose /Rect viewers take from their
    // geometry.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool anyPoint = false;
    double widest = 0;

    void Add(const std::string& text) { content += text; }
    void Width(double w);
    void Stroke(const struct Border& border);  // width and dash
    // "x y m " and the like, numbers as content operands.
    void Move(Point p);
    void Line(Point p);
    void Curve(Point c1, Point c2, Point p);
    void Rect(double x, double y, double w, double h);
    void Extend(Point p);
    // An ellipse inscribed in the rectangle, as four Bézier arcs.
    void Ellipse(double left, double bottom, double right, double top);
    // Names a graphics state of /CA, /ca (and /BM /Multiply) in the
    // resources and sets it; nothing for an opaque, normal one.
    void Opacity(double alpha, bool multiply = false);
};

std::string Num(double value);

// A colour array (/C, /IC) as operands and operator, stroking or not:
// "1 0 0 RG " for [1 0 0]; empty when the array has no colour (missing,
// empty, or a count that is no colour space).
std::string ColourOperator(QPDFObjectHandle colour, bool stroke);
// The colour's grey value (0 black .. 1 white); 1 without a colour.
double Luminance(QPDFObjectHandle colour);

struct Border {
    double width = 1;
    std::vector<double> dash;  // empty: solid
    std::string style = "S";
};
// /BS, else /Border, else a solid line of width 1.
Border BorderOf(QPDFObjectHandle annot);
// "w", dash and join operators for the border.
std::string StrokeSetup(const Border& border);

double NumberOr(QPDFObjectHandle value, double fallback);
// Numbers of an array; empty for anything else. Non-finite values end it.
std::vector<double> Numbers(QPDFObjectHandle array);

// The rectangle inside the differences /RD gives (when they fit in it).
FloatRect InsideDifferences(QPDFObjectHandle annot, const FloatRect& rect);

// Free text and stamps, drawn with the editor's text engine; false when
// the annotation gives nothing to draw.
bool DrawFreeText(PdfDocument& doc, QPDFObjectHandle annot, Drawing& drawing);
bool DrawStamp(PdfDocument& doc, QPDFObjectHandle annot, Drawing& drawing);
// A line ending of /LE at `tip`, the line coming from `from`.
void DrawLineEnding(Drawing& drawing, const std::string& name, Point tip, Point from, double width,
                    const std::string& fill);

}  // namespace appearance
}  // namespace editor
