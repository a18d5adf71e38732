// Where a text markup marks its page: the quadrilaterals of /QuadPoints
// (the /Rect without them) of a Highlight, Underline, Squiggly or StrikeOut,
// and the /Rect of a Caret, which points into the words it touches.
#pragma once

#include <optional>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace editor {

// A quadrilateral, its corners in any order.
struct MarkQuad {
    double x[4];
    double y[4];
};

enum class MarkRule {
    MostlyInside,  // text markups: most of a character's box inside a quad
    Touches,       // carets: every word the area touches
};

struct MarkupArea {
    MarkRule rule = MarkRule::MostlyInside;
    std::vector<MarkQuad> quads;  // in the page's default user space
};

// Nothing for an annotation that marks no text; an area without quads for
// a markup whose geometry cannot be read.
std::optional<MarkupArea> MarkupAreaOf(QPDFObjectHandle annotDict);

}  // namespace editor
