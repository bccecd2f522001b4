#pragma once

// A small anti-aliased raster: shapes are signed-distance functions in layer units (the
// game's design units, y up), painted onto an RGBA canvas that sits where a screen puts the
// picture. Drawing in layer units lets every picture of one character line up by itself.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace assets {

/// A point or vector in layer units.
struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float k) {
    return {a.x * k, a.y * k};
}
inline float dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(V2 a) {
    return std::sqrt(dot(a, a));
}

/// Straight-alpha colour, components 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
Rgba rgb(unsigned hex, float alpha = 1.0f);
Rgba mix(Rgba a, Rgba b, float t);
Rgba lighter(Rgba c, float t);  ///< towards white
Rgba darker(Rgba c, float t);   ///< towards black
Rgba withAlpha(Rgba c, float a);
/// Turns the hue of a colour by `degrees`, keeping lightness and saturation.
Rgba hueShift(Rgba c, float degrees);

/// Axis-aligned box in layer units.
struct Box {
    float x0, y0, x1, y1;
};

/// A shape: signed distance (negative inside, in layer units) and where it can be non-empty.
struct Shape {
    std::function<float(V2)> distance;
    Box bounds;
};

Shape circle(V2 c, float r);
Shape ellipse(V2 c, float rx, float ry);
Shape roundBox(V2 c, float halfW, float halfH, float radius);
Shape capsule(V2 a, V2 b, float r);
Shape polygon(std::vector<V2> points);
Shape star(V2 c, float outer, float inner, int points, float rotationDegrees = 0);
Shape heart(V2 c, float size);
Shape unite(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape grow(const Shape& s, float by);     ///< dilates (negative: erodes)
Shape ring(const Shape& s, float width);  ///< an outline band centred on the edge

/// A colour that may change over the picture (gradients, patterns).
using Paint = std::function<Rgba(V2)>;
Paint solid(Rgba c);
Paint vertical(Rgba top, Rgba bottom, float yTop, float yBottom);
Paint radial(Rgba inner, Rgba outer, V2 c, float r);

/// An RGBA picture whose pixel grid is placed in layer units: the pixel centre of the picture
/// lies at `origin`, and `pixelsPerUnit` pixels make one layer unit.
class Canvas {
public:
    Canvas(int width, int height, V2 origin = {}, float pixelsPerUnit = 1.0f);

    int width() const { return m_w; }
    int height() const { return m_h; }
    /// Layer units of the picture's edges.
    Box bounds() const;
    float pixelsPerUnit() const { return m_k; }
    void setMapping(V2 origin, float pixelsPerUnit);
    V2 origin() const { return m_origin; }

    /// Paints a shape with a soft (one-pixel) edge.
    void fill(const Shape& s, const Paint& p, float opacity = 1.0f);
    void fill(const Shape& s, Rgba c) { fill(s, solid(c)); }
    /// Paints an outline band of `widthPx` pixels around the shape, then the shape.
    void fillOutlined(const Shape& s, const Paint& p, Rgba outline, float widthPx);
    /// A blurred drop shadow under a shape (`blur` in layer units).
    void shadow(const Shape& s, V2 offset, float blur, float alpha);
    /// Lowers the alpha where the shape is (cuts holes).
    void erase(const Shape& s);
    /// Keeps only what lies inside the shape.
    void clip(const Shape& s);
    /// Draws a straight-alpha RGBA surface with its centre at `centre` (layer units).
    void blit(SDL_Surface* rgba, V2 centre, float opacity = 1.0f);
    /// Draws another canvas over this one, pixel for pixel (same size).
    void over(const Canvas& top);
    /// Draws a smaller canvas over this one with its top-left pixel at (px, py).
    void place(const Canvas& part, int px, int py);

    /// Straight-alpha RGBA8 bytes, rows top to bottom.
    std::vector<unsigned char> rgba8() const;
    /// Pixel (straight alpha) at a pixel position, for tests of the art itself.
    Rgba at(int px, int py) const;

private:
    V2 toLayer(float px, float py) const;
    void blend(int i, Rgba c, float cover);
    int m_w, m_h;
    V2 m_origin;
    float m_k;
    std::vector<float> m_px;  // premultiplied RGBA
};

/// Writes a canvas as PNG with alpha; false (with a message on stderr) on failure.
bool savePng(const Canvas& c, const std::string& path);
/// Encodes a canvas as PNG bytes in memory.
std::vector<unsigned char> encodePng(const Canvas& c);

}  // namespace assets
