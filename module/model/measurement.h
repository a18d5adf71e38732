// Measurement values of annotations (slope, rise/drop) and the position of
// a comment on its page as displayed, for the CSV export.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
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
void ReadSlopeAndRiseDrop(CommentRecord* record, PDObj dict);

// Fills positionBox, or clears hasPosition for a count measurement of
// fewer than two counts. Nothing for null arguments.
void ComputePositionBox(CommentRecord* record, PageObj page, PDObj dict);

// 0 for an unknown fromUnit; an unknown toUnit leaves the value in inches.
float ConvertUnits(float value, int fromUnit, int toUnit);

// Searches the rich text below the element for "Slope =" and
// "Rise/Drop =" and stores the trimmed text after the "=". Nothing unless
// both outputs are given.
void FindRiseDropText(XmlNode node, std::u16string* slopeOut, std::u16string* riseDropOut);

}  // namespace annotix
