// Tables 1 and 266: matrices and rectangles, in caller memory.
#include <cmath>

#include "hft/host_ops.h"
#include "pdf/geometry.h"

namespace editor::ops {

void MatrixTransformPoint(const Matrix* m, float x, float y, float* outX, float* outY) {
    // With one pointer missing, neither output is written.
    if (m == nullptr || outX == nullptr || outY == nullptr) return;
    geometry::Transform(*m, x, y, *outX, *outY);
}

FloatRect* MatrixTransformRect(FloatRect* out, const Matrix* m, const FloatRect* rect) {
    // The result is complete before it is assigned, so out may point at the same rectangle as
    // rect.
    if (out != nullptr && m != nullptr && rect != nullptr) *out = geometry::TransformRect(*m, *rect);
    return out;
}

Matrix* MatrixConcat(Matrix* out, const Matrix* first, const Matrix* second) {
    if (out != nullptr && first != nullptr && second != nullptr) *out = geometry::Concat(*first, *second);
    return out;
}

// Scales and moves src onto dest. Without two usable rectangles the result is the identity.
Matrix* MatrixRectToRect(Matrix* out, const FloatRect* dest, const FloatRect* src) {
    if (out == nullptr) return out;
    *out = geometry::kIdentity;
    if (dest == nullptr || src == nullptr) return out;
    const float sw = src->right - src->left;
    const float sh = src->top - src->bottom;
    // A zero width or height would be divided by below.
    if (sw == 0 || sh == 0 || !std::isfinite(sw) || !std::isfinite(sh)) return out;
    // For src 10, 10, 60, 35 and dest 0, 0, 100, 50 both scales are 2 and both offsets are 0 - 10
    // * 2 = -20, so the corner at 10, 10 lands on 0, 0.
    const float sx = (dest->right - dest->left) / sw;
    const float sy = (dest->top - dest->bottom) / sh;
    *out = {sx, 0, 0, sy, dest->left - src->left * sx, dest->bottom - src->bottom * sy};
    return out;
}

// The rotation follows m, so a shift in m is turned about the origin as well.
Matrix* MatrixRotate(Matrix* out, const Matrix* m, float radians, int32_t /*flags*/) {
    if (out == nullptr) return out;
    *out = geometry::Concat(m != nullptr ? *m : geometry::kIdentity, geometry::Rotation(radians));
    return out;
}

// A null rectangle counts as empty.
int32_t RectIsEmpty(const FloatRect* rect) { return rect == nullptr || geometry::IsEmpty(*rect) ? 1 : 0; }

void RectNormalize(FloatRect* rect) {
    if (rect != nullptr) *rect = geometry::Normalized(*rect);
}

}  // namespace editor::ops
