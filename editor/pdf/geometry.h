// Matrix and rectangle arithmetic in PDF conventions: a point is a row
// vector, so "first then second" is first × second.
#pragma once

#include "annotix/host_types.h"

namespace editor::geometry {

constexpr Matrix kIdentity{1, 0, 0, 1, 0, 0};

Matrix Concat(const Matrix& first, const Matrix& second);
Matrix Rotation(float radians);
Matrix Translation(float x, float y);
void Transform(const Matrix& m, float x, float y, float& outX, float& outY);
// Bounding box of the four transformed corners.
FloatRect TransformRect(const Matrix& m, const FloatRect& rect);
FloatRect Normalized(FloatRect rect);
bool IsEmpty(const FloatRect& rect);
// The overlap of two normalised rectangles; empty when they do not meet.
FloatRect Intersect(const FloatRect& a, const FloatRect& b);

}  // namespace editor::geometry
