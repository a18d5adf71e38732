/*
 * Computes with six-number matrices and left, bottom, right, top rectangles passed by value,
 * TransformRect sending each corner through Transform and Intersect using IsEmpty to turn a miss
 * into the zero rectangle.
 */
#include "pdf/geometry.h"

#include <algorithm>
#include <cmath>

namespace editor::geometry {

// Order matters: moving by 10 and then doubling gives e = 10 * 2 = 20, while doubling first leaves
// e at 10.
Matrix Concat(const Matrix& m1, const Matrix& m2) {
    return {m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d,        m1.c * m2.a + m1.d * m2.c,
            m1.c * m2.b + m1.d * m2.d, m1.e * m2.a + m1.f * m2.c + m2.e, m1.e * m2.b + m1.f * m2.d + m2.f};
}

Matrix Rotation(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

Matrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

void Transform(const Matrix& m, float x, float y, float& outX, float& outY) {
    const float tx = m.a * x + m.c * y + m.e;
    const float ty = m.b * x + m.d * y + m.f;
    outX = tx;
    outY = ty;
}

FloatRect TransformRect(const Matrix& m, const FloatRect& r) {
    // A quarter turn takes 0, 0, 2, 1 to -1, 0, 0, 2.
    const float xs[4] = {r.left, r.right, r.right, r.left};
    const float ys[4] = {r.bottom, r.bottom, r.top, r.top};
    FloatRect out{};
    for (int i = 0; i < 4; ++i) {
        float x = 0;
        float y = 0;
        Transform(m, xs[i], ys[i], x, y);
        if (i == 0) {
            // The first corner seeds the bounds; starting from zeros would pull the origin into
            // the box.
            out = {x, y, x, y};
        } else {
            out.left = std::min(out.left, x);
            out.bottom = std::min(out.bottom, y);
            out.right = std::max(out.right, x);
            out.top = std::max(out.top, y);
        }
    }
    return out;
}

FloatRect Normalized(FloatRect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.bottom > r.top) std::swap(r.bottom, r.top);
    return r;
}

// The negated comparisons make a rectangle with a NaN edge empty too.
bool IsEmpty(const FloatRect& r) { return !(r.right > r.left) || !(r.top > r.bottom); }

FloatRect Intersect(const FloatRect& a, const FloatRect& b) {
    FloatRect r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
                std::min(a.top, b.top)};
    if (IsEmpty(r)) return {};
    return r;
}

}  // namespace editor::geometry
