/*
 * Builds 2D affine transforms, chains and inverts them, and maps points and boxes through them.
 * The matrix entries (a, b) are where the x axis goes and (c, d) where the y axis goes, with the
 * translation added last.
 */
#include "engine/math/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Quarter turns come out exact, so that a node turned by 90 or 180 degrees keeps
// integer coordinates instead of picking up a 1e-8 residue from sin/cos.
void exactSinCos(float degrees, float& sine, float& cosine) {
    // fmod keeps the sign of its input, so -90 gains 360 and becomes 270, and 450 becomes 90; both
    // then match an exact case below.
    const double turned = std::fmod(double(degrees), 360.0);
    const double normalised = turned < 0 ? turned + 360.0 : turned;
    if (normalised == 0.0) {
        sine = 0.0f;
        cosine = 1.0f;
    } else if (normalised == 90.0) {
        sine = 1.0f;
        cosine = 0.0f;
    } else if (normalised == 180.0) {
        sine = 0.0f;
        cosine = -1.0f;
    } else if (normalised == 270.0) {
        sine = -1.0f;
        cosine = 0.0f;
    } else {
        const double radians = normalised * 3.14159265358979323846 / 180.0;
        sine = float(std::sin(radians));
        cosine = float(std::cos(radians));
    }
}

}  // namespace

Affine Affine::translation(float x, float y) {
    return {1.0f, 0.0f, 0.0f, 1.0f, x, y};
}

Affine Affine::scaling(float sx, float sy) {
    return {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f};
}

Affine Affine::rotationClockwise(float degrees) {
    float s = 0.0f;
    float c = 1.0f;
    exactSinCos(degrees, s, c);
    // Clockwise in a y-up frame: (1, 0) turns towards (0, -1).
    return {c, -s, s, c, 0.0f, 0.0f};
}

// Order matters: translation(10, 0) * scaling(2, 2) sends (3, 0) to (16, 0), while the reverse
// product sends it to (26, 0).
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Vec2 Affine::apply(Vec2 p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (det == 0.0f || !std::isfinite(det)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan};
    }
    const float inv = 1.0f / det;
    // The new translation is the old one negated and passed through the inverted matrix: a scale
    // of 2 with tx = 10 inverts to a scale of 0.5 with tx = -5.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect Affine::applyToRect(const Rect& r) const {
    // Under rotation or a negative scale a different corner can become the lowest or highest, so
    // all four are mapped before taking the extremes.
    const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                             apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace eng
