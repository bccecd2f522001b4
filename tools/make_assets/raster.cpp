/*
 * Draws anti-aliased pictures from shapes described by distance functions and encodes them as PNG.
 * Each shape builder returns a closure giving the signed distance, plus a box that limits which
 * pixels are visited. The canvas maps a pixel centre to layer units, turns the distance there into
 * coverage and blends the paint's colour into its float buffer. That buffer stays premultiplied
 * through all drawing, and rgba8 and at divide the alpha out again. Calls paint in order, later
 * ones on top, so a shadow has to be drawn before the shape that casts it.
 */
#include "tools/make_assets/raster.h"

#include <SDL.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "engine/render/png_encoder.h"

namespace assets {

// Takes 0xRRGGBB and ignores higher bits; alpha comes only from the second argument. 0xff8000
// gives about (1, 0.502, 0).
Rgba rgb(unsigned hex, float alpha) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f,
            alpha};
}

// Alpha is mixed like the colours, and t is not clamped, so values outside 0..1 overshoot both
// ends.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// White is given the colour's own alpha, so only the colour moves and the opacity stays; darker
// does the same with black.
Rgba lighter(Rgba c, float t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
Rgba darker(Rgba c, float t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
Rgba withAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

// Goes from RGB to hue, saturation and lightness, turns the hue and goes back. Pure red turned by
// 120 degrees has hue 1/3, p = 0 and q = 1, which comes out as pure green.
Rgba hueShift(Rgba c, float degrees) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float l = (mx + mn) / 2, s = 0, h = 0;
    if (mx > mn) {
        float d = mx - mn;
        s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == c.r) {
            // With red largest, the hue lies around 0; adding 6 when green is below blue keeps it
            // from going negative.
            h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
        } else if (mx == c.g) {
            h = (c.b - c.r) / d + 2;
        } else {
            h = (c.r - c.g) / d + 4;
        }
        h /= 6;
    }
    // fmod keeps the sign of its first argument, so 10 whole turns are added first. Red turned by
    // -90 degrees gives 9.75 and then 0.75; shifts down to -3600 degrees stay in range.
    h = std::fmod(h + degrees / 360.0f + 10.0f, 1.0f);
    auto channel = [](float p, float q, float t) {
        t = std::fmod(t + 1.0f, 1.0f);
        if (t < 1.0f / 6) return p + (q - p) * 6 * t;
        if (t < 0.5f) return q;
        if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
        return p;
    };
    // Greys have no hue to turn, so the lightness goes straight back to all three channels.
    if (s == 0) return {l, l, l, c.a};
    float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    float p = 2 * l - q;
    return {channel(p, q, h + 1.0f / 3), channel(p, q, h), channel(p, q, h - 1.0f / 3), c.a};
}

Shape circle(V2 c, float r) {
    return {[c, r](V2 p) { return length(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// An estimate, not the exact distance: k0 is the radius scaled so that the edge is 1, and dividing
// by k1 turns the excess into layer units. For radii 20 and 10, a point 40 to the right has k0 = 2
// and k1 = 0.1, giving 20.
Shape ellipse(V2 c, float rx, float ry) {
    return {[c, rx, ry](V2 p) {
                V2 q = p - c;
                float k0 = std::sqrt((q.x / rx) * (q.x / rx) + (q.y / ry) * (q.y / ry));
                float k1 = std::sqrt((q.x / (rx * rx)) * (q.x / (rx * rx)) +
                                     (q.y / (ry * ry)) * (q.y / (ry * ry)));
                // At the centre both k0 and k1 are 0, so the division is skipped and the shorter
                // radius is used as the depth.
                if (k1 < 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape roundBox(V2 c, float hw, float hh, float r) {
    // A radius above either half size would make the inner box negative: half sizes 10 and 5 with
    // radius 8 use 5.
    r = std::min({r, hw, hh});
    return {[c, hw, hh, r](V2 p) {
                // Measures against a box shrunk by r; taking r off again at the end rounds the
                // corners and restores the full size.
                float qx = std::fabs(p.x - c.x) - (hw - r), qy = std::fabs(p.y - c.y) - (hh - r);
                float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {c.x - hw, c.y - hh, c.x + hw, c.y + hh}};
}

Shape capsule(V2 a, V2 b, float r) {
    return {[a, b, r](V2 p) {
                V2 pa = p - a, ba = b - a;
                float den = dot(ba, ba);
                // Clamping holds the nearest point on the segment, which makes the ends round.
                // When a and b coincide, h is 0 and the capsule becomes a circle.
                float h = den > 0 ? std::clamp(dot(pa, ba) / den, 0.0f, 1.0f) : 0.0f;
                return length(pa - ba * h) - r;
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
             std::max(a.y, b.y) + r}};
}

// Needs at least one point, and neighbouring points must differ because each edge's squared length
// is a divisor. Either winding works.
Shape polygon(std::vector<V2> v) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 p : v)
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return {[v = std::move(v)](V2 p) {
                float d = dot(p - v[0], p - v[0]);
                float s = 1.0f;
                // j trails i by one and starts at the last point, so the closing edge is covered
                // too.
                for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                    V2 e = v[j] - v[i], w = p - v[i];
                    float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
                    V2 q = w - e * t;
                    d = std::min(d, dot(q, q));
                    // Each edge crossed by a horizontal ray from p flips the sign, so an odd count
                    // means inside. The test is >= at one end and < at the other, so a corner
                    // level with p is not counted twice.
                    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            b};
}

// Alternates outer and inner corners, starting with an outer one straight up at rotation 0. Five
// points give 10 corners, 36 degrees apart.
Shape star(V2 c, float outer, float inner, int n, float rotation) {
    std::vector<V2> pts;
    for (int i = 0; i < 2 * n; ++i) {
        float a = (90.0f + rotation) * 3.14159265f / 180.0f + i * 3.14159265f / n;
        float r = i % 2 == 0 ? outer : inner;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return polygon(std::move(pts));
}

Shape heart(V2 c, float size) {
    return {[c, size](V2 q) {
                // Folds the left half onto the right and works at size 1 with the tip at y = 0,
                // half a size below c. The result is scaled back by size at the end.
                float x = std::fabs(q.x - c.x) / size, y = (q.y - c.y) / size + 0.5f;
                auto d2 = [](float a, float b) { return a * a + b * b; };
                // the shape points down: flip y so the tip is at the bottom
                float d;
                // Above the line x + y = 1 the nearest edge is the round lobe centred at (0.25,
                // 0.75). Below it, it is the notch at (0, 1) or the straight side x = y, with
                // points below that side outside.
                if (y + x > 1.0f) {
                    d = std::sqrt(d2(x - 0.25f, y - 0.75f)) - std::sqrt(2.0f) / 4.0f;
                } else {
                    float m = 0.5f * std::max(x + y, 0.0f);
                    d = std::sqrt(std::min(d2(x, y - 1.0f), d2(x - m, y - m))) *
                        (x - y > 0 ? 1.0f : -1.0f);
                }
                return d * size;
            },
            {c.x - size * 0.7f, c.y - size * 0.6f, c.x + size * 0.7f, c.y + size * 0.6f}};
}

// The smaller distance wins, so a point is inside when either shape holds it. In the combined
// shapes the sign is right, but the size can differ from the true distance, which grow, ring and
// shadow then work from.
Shape unite(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::min(a.distance(p), b.distance(p)); },
            {std::min(a.bounds.x0, b.bounds.x0), std::min(a.bounds.y0, b.bounds.y0),
             std::max(a.bounds.x1, b.bounds.x1), std::max(a.bounds.y1, b.bounds.y1)}};
}

// Negating b's distance swaps its inside and outside. Cutting never adds area, so a's box still
// fits.
Shape subtract(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a.distance(p), -b.distance(p)); }, a.bounds};
}

// Boxes that do not meet give a reversed box, and the pixel loops then run over few pixels or
// none.
Shape intersect(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a.distance(p), b.distance(p)); },
            {std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
             std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)}};
}

Shape grow(const Shape& s, float by) {
    return {[s, by](V2 p) { return s.distance(p) - by; },
            {s.bounds.x0 - by, s.bounds.y0 - by, s.bounds.x1 + by, s.bounds.y1 + by}};
}

// The absolute distance is 0 on the edge and rises both ways, so width 4 keeps the band from 2
// inside to 2 outside.
Shape ring(const Shape& s, float width) {
    float h = width / 2;
    return {[s, h](V2 p) { return std::fabs(s.distance(p)) - h; },
            {s.bounds.x0 - h, s.bounds.y0 - h, s.bounds.x1 + h, s.bounds.y1 + h}};
}

Paint solid(Rgba c) {
    return [c](V2) { return c; };
}

// yTop and yBottom must differ, as their difference is the divisor. From 100 down to 0, a point at
// 75 is a quarter of the way to the bottom colour; beyond the ends the colour holds.
Paint vertical(Rgba top, Rgba bottom, float yTop, float yBottom) {
    return [=](V2 p) {
        float t = std::clamp((yTop - p.y) / (yTop - yBottom), 0.0f, 1.0f);
        return mix(top, bottom, t);
    };
}

Paint radial(Rgba inner, Rgba outer, V2 c, float r) {
    return [=](V2 p) { return mix(inner, outer, std::clamp(length(p - c) / r, 0.0f, 1.0f)); };
}

// The cast comes before the multiplications so that they are done in size_t rather than int. All
// zeros means fully transparent.
Canvas::Canvas(int w, int h, V2 origin, float k)
    : m_w(w), m_h(h), m_origin(origin), m_k(k), m_px(static_cast<std::size_t>(w) * h * 4, 0.0f) {}

// Moves the grid for later drawing only; pixels already painted stay where they are.
void Canvas::setMapping(V2 origin, float k) {
    m_origin = origin;
    m_k = k;
}

Box Canvas::bounds() const {
    return {m_origin.x - m_w / (2 * m_k), m_origin.y - m_h / (2 * m_k),
            m_origin.x + m_w / (2 * m_k), m_origin.y + m_h / (2 * m_k)};
}

// The half pixel samples at the pixel's centre, and y is subtracted because rows run down while
// layer units run up. With width 100, 2 pixels per unit and origin 0, pixel 0 is at x = -24.75.
V2 Canvas::toLayer(float px, float py) const {
    return {m_origin.x + (px + 0.5f - m_w / 2.0f) / m_k,
            m_origin.y - (py + 0.5f - m_h / 2.0f) / m_k};
}

// Takes a straight colour and lays it over a premultiplied pixel. Half-opaque white on an empty
// pixel stores 0.5 in all four channels. The index is not checked, so callers clip first.
void Canvas::blend(int i, Rgba c, float cover) {
    float a = c.a * cover;
    float* d = &m_px[static_cast<std::size_t>(i) * 4];
    d[0] = c.r * a + d[0] * (1 - a);
    d[1] = c.g * a + d[1] * (1 - a);
    d[2] = c.b * a + d[2] * (1 - a);
    d[3] = a + d[3] * (1 - a);
}

namespace {

struct PixelSpan {
    int x0, y0, x1, y1;
};

// Gives the half-open pixel range of a box, cut to the canvas. The vertical ends swap because the
// box's top, y1, becomes the first row. The pad is in layer units.
PixelSpan span(const Canvas& c, const Box& b, float pad) {
    Box cb = c.bounds();
    float k = c.pixelsPerUnit();
    int x0 = static_cast<int>(std::floor((b.x0 - pad - cb.x0) * k));
    int x1 = static_cast<int>(std::ceil((b.x1 + pad - cb.x0) * k));
    int y0 = static_cast<int>(std::floor((cb.y1 - b.y1 - pad) * k));
    int y1 = static_cast<int>(std::ceil((cb.y1 - b.y0 + pad) * k));
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, c.width()), std::min(y1, c.height())};
}

}  // namespace

void Canvas::fill(const Shape& s, const Paint& p, float opacity) {
    // The soft edge reaches half a pixel beyond the shape, so the box is padded by two pixels to
    // avoid cutting it off.
    PixelSpan r = span(*this, s.bounds, 2.0f / m_k);
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            V2 q = toLayer(static_cast<float>(x), static_cast<float>(y));
            // The distance in pixels becomes coverage: 0.5 on the edge, 1 from half a pixel inside
            // and 0 from half a pixel outside.
            float cover = std::clamp(0.5f - s.distance(q) * m_k, 0.0f, 1.0f);
            if (cover > 0) blend(y * m_w + x, p(q), cover * opacity);
        }
    }
}

// The grown shape is filled first and the shape covers its middle, leaving the band outside the
// edge. A translucent paint would let the outline show through. Dividing by m_k keeps the band's
// width in pixels at any scale.
void Canvas::fillOutlined(const Shape& s, const Paint& p, Rgba outline, float widthPx) {
    fill(grow(s, widthPx / m_k), outline);
    fill(s, p);
}

void Canvas::shadow(const Shape& s, V2 offset, float blur, float alpha) {
    Shape moved{[s, offset](V2 q) { return s.distance(q - offset); },
                {s.bounds.x0 + offset.x - blur, s.bounds.y0 + offset.y - blur,
                 s.bounds.x1 + offset.x + blur, s.bounds.y1 + offset.y + blur}};
    PixelSpan r = span(*this, moved.bounds, 2.0f / m_k);
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            V2 q = toLayer(static_cast<float>(x), static_cast<float>(y));
            // Fades across a strip blur wide, centred on the shape's edge, so blur must be above
            // 0. The next line eases both ends: 0.25 becomes about 0.156.
            float t = std::clamp(0.5f - moved.distance(q) / blur, 0.0f, 1.0f);
            t = t * t * (3 - 2 * t);
            if (t > 0) blend(y * m_w + x, {0.25f, 0.1f, 0.2f, alpha}, t);
        }
    }
}

void Canvas::erase(const Shape& s) {
    PixelSpan r = span(*this, s.bounds, 2.0f / m_k);
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            V2 q = toLayer(static_cast<float>(x), static_cast<float>(y));
            float keep = 1.0f - std::clamp(0.5f - s.distance(q) * m_k, 0.0f, 1.0f);
            float* d = &m_px[(static_cast<std::size_t>(y) * m_w + x) * 4];
            // Scaling all four premultiplied channels together fades the pixel without changing
            // its colour.
            for (int i = 0; i < 4; ++i) d[i] *= keep;
        }
    }
}

// Visits the whole canvas rather than the shape's box, since the pixels far outside the shape are
// the ones to be cleared.
void Canvas::clip(const Shape& s) {
    for (int y = 0; y < m_h; ++y) {
        for (int x = 0; x < m_w; ++x) {
            float* d = &m_px[(static_cast<std::size_t>(y) * m_w + x) * 4];
            if (d[3] == 0) continue;
            V2 q = toLayer(static_cast<float>(x), static_cast<float>(y));
            float keep = std::clamp(0.5f - s.distance(q) * m_k, 0.0f, 1.0f);
            for (int i = 0; i < 4; ++i) d[i] *= keep;
        }
    }
}

// Expects four bytes a pixel in the order red, green, blue, alpha. The surface is not scaled: it
// lands on whole pixels, parts off the canvas are dropped and a null surface draws nothing.
void Canvas::blit(SDL_Surface* s, V2 centre, float opacity) {
    if (s == nullptr) return;
    Box cb = bounds();
    int left = static_cast<int>(std::lround((centre.x - cb.x0) * m_k - s->w / 2.0f));
    int top = static_cast<int>(std::lround((cb.y1 - centre.y) * m_k - s->h / 2.0f));
    // SDL requires some surfaces to be locked before their pixels are read. Rows are then stepped
    // by pitch, which may be more than the width times four.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        int ty = top + y;
        if (ty < 0 || ty >= m_h) continue;
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            int tx = left + x;
            if (tx < 0 || tx >= m_w) continue;
            const unsigned char* p = row + x * 4;
            if (p[3] == 0) continue;
            blend(ty * m_w + tx, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f},
                  opacity);
        }
    }
    SDL_UnlockSurface(s);
}

void Canvas::over(const Canvas& top) {
    // Canvases of different sizes are left unmerged. Origin and scale are not compared; only pixel
    // positions count.
    if (top.m_w != m_w || top.m_h != m_h) return;
    for (std::size_t i = 0; i < m_px.size(); i += 4) {
        float a = top.m_px[i + 3];
        for (int c = 0; c < 4; ++c) m_px[i + c] = top.m_px[i + c] + m_px[i + c] * (1 - a);
    }
}

void Canvas::place(const Canvas& part, int px, int py) {
    for (int y = 0; y < part.m_h; ++y) {
        for (int x = 0; x < part.m_w; ++x) {
            const int tx = px + x, ty = py + y;
            if (tx < 0 || ty < 0 || tx >= m_w || ty >= m_h) continue;
            const std::size_t from = (std::size_t(y) * std::size_t(part.m_w) + std::size_t(x)) * 4;
            const std::size_t to = (std::size_t(ty) * std::size_t(m_w) + std::size_t(tx)) * 4;
            const float a = part.m_px[from + 3];
            // The part is already premultiplied, so its colour is added as it stands and only the
            // pixel beneath is dimmed. The position may be negative, as the check above drops what
            // falls outside.
            for (int c = 0; c < 4; ++c) m_px[to + c] = part.m_px[from + c] + m_px[to + c] * (1 - a);
        }
    }
}

std::vector<unsigned char> Canvas::rgba8() const {
    std::vector<unsigned char> out(m_px.size());
    for (std::size_t i = 0; i < m_px.size(); i += 4) {
        float a = m_px[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Divides the alpha back out; empty pixels become black rather than dividing by zero.
            // Adding 0.5 before the cast rounds to the nearest byte.
            float v = a > 0 ? m_px[i + c] / a : 0.0f;
            out[i + c] = static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        out[i + 3] = static_cast<unsigned char>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return out;
}

// The position is not checked, so it must lie within the canvas.
Rgba Canvas::at(int px, int py) const {
    const float* d = &m_px[(static_cast<std::size_t>(py) * m_w + px) * 4];
    float a = d[3];
    if (a <= 0) return {0, 0, 0, 0};
    return {d[0] / a, d[1] / a, d[2] / a, a};
}

std::vector<unsigned char> encodePng(const Canvas& c) {
    const std::vector<unsigned char> pixels = c.rgba8();
    // A picture of one colour (the dimming overlay) keeps its size but costs nothing: one
    // palette colour, which the game holds as a single pixel without decoding the rest.
    bool oneColour = !pixels.empty();
    // Compares each byte with the same channel of the first pixel and stops at the first
    // difference, so a varied picture costs little here.
    for (std::size_t i = 4; oneColour && i < pixels.size(); ++i) {
        oneColour = pixels[i] == pixels[i % 4];
    }
    if (oneColour) {
        const unsigned char colour[4] = {pixels[0], pixels[1], pixels[2], pixels[3]};
        return eng::encodeOneColourPng(colour, c.width(), c.height());
    }
    // "Sub" filter on every row: cheap and shrinks the flat cartoon areas well
    return eng::encodeRgbaPng(pixels.data(), c.width(), c.height(), std::size_t(c.width()) * 4,
                              eng::PngRowFilter::Sub, 6);
}

bool savePng(const Canvas& c, const std::string& path) {
    std::vector<unsigned char> bytes = encodePng(c);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A stream that failed to open also fails this write, so one check covers both cases.
    if (!file.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace assets
