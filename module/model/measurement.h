// Measurement values of annotations (slope, rise/drop) and the position of
// a comment on its page as displayed, for the CSV export.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
#include "host/host_strings.h"
#include "model/comment_record.h"

namespace annotix {

enum LengthUnit : int32_t {
    kUnitPoints = 0,
    kUnitInches = 1,
    kUnitCentimetres = 2,
    kUnitPicas = 3,
    kUnitMillimetres = 4,
};

// Fills riseDrop, slopeText and riseDropText. Nothing for null arguments.
// `text` is a host string to read into; what it holds is overwritten.
void ReadSlopeAndRiseDrop(CommentRecord* record, PDObj dict, host::ScopedWStr& text);

// What the position of a comment needs of its page, read once per page.
struct PageGeometry {
    PageObj page = nullptr;
    Matrix display{1, 0, 0, 1, 0, 0};
    float width = 0;
    float height = 0;
};

PageGeometry ReadPageGeometry(PageObj page);

// Fills positionBox, or clears hasPosition for a count measurement of
// fewer than two counts. Nothing for null arguments or a page without a
// handle. `rect` is the annotation's /Rect when the caller has read it.
void ComputePositionBox(CommentRecord* record, const PageGeometry& page, PDObj dict, const FloatRect* rect);

// 0 for an unknown fromUnit; an unknown toUnit leaves the value in inches.
float ConvertUnits(float value, int fromUnit, int toUnit);

// Searches the rich text below the element for "Slope =" and
// "Rise/Drop =" and stores the trimmed text after the "=". Nothing unless
// both outputs are given.
void FindRiseDropText(XmlNode node, std::u16string* slopeOut, std::u16string* riseDropOut);

}  // namespace annotix
