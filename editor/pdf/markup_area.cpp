/*
 * Works out from an annotation's subtype which areas of the page it marks and by which rule text
 * counts as marked, with /Rect standing in when no quadrilateral of /QuadPoints can be read.
 */
#include "pdf/markup_area.h"

#include <cmath>
#include <string>

#include "pdf/pdf_values.h"

namespace editor {
namespace {

// Four finite numbers of an array from its index on.
bool Numbers(QPDFObjectHandle array, int from, int count, double* out) {
    for (int i = 0; i < count; ++i) {
        if (!NumberOf(array.getArrayItem(from + i), out[i]) || !std::isfinite(out[i])) return false;
    }
    return true;
}

std::optional<MarkQuad> RectQuad(QPDFObjectHandle dict) {
    QPDFObjectHandle rect = ValueOf(dict, "/Rect");
    double r[4];
    if (!IsArray(rect) || rect.getArrayNItems() < 4 || !Numbers(rect, 0, 4, r)) return std::nullopt;
    // The corners go round the rectangle: /Rect [10 20 50 40] gives (10,20), (50,20), (50,40) and
    // (10,40).
    return MarkQuad{{r[0], r[2], r[2], r[0]}, {r[1], r[1], r[3], r[3]}};
}

}  // namespace

std::optional<MarkupArea> MarkupAreaOf(QPDFObjectHandle dict) {
    if (!IsDictionary(dict)) return std::nullopt;
    const std::string subtype = NameBytes(ValueOf(dict, "/Subtype"));
    MarkupArea area;
    if (subtype == "Caret") {
        area.rule = MarkRule::Touches;
        if (auto quad = RectQuad(dict)) area.quads.push_back(*quad);
        return area;
    }
    if (subtype != "Highlight" && subtype != "Underline" && subtype != "Squiggly" && subtype != "StrikeOut")
        return std::nullopt;
    QPDFObjectHandle points = ValueOf(dict, "/QuadPoints");
    const int count = IsArray(points) ? points.getArrayNItems() : 0;
    // An incomplete last group is dropped: 20 numbers give quads from 0 and 8, and the last four
    // are ignored.
    for (int i = 0; i + 8 <= count; i += 8) {
        double v[8];
        // One unreadable quad is skipped without losing the others.
        if (!Numbers(points, i, 8, v)) continue;
        area.quads.push_back({{v[0], v[2], v[4], v[6]}, {v[1], v[3], v[5], v[7]}});
    }
    if (area.quads.empty())
        if (auto quad = RectQuad(dict)) area.quads.push_back(*quad);
    return area;
}

}  // namespace editor
