#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <tuple>
#include <utility>

#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/png_file.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// Quads are two triangles over the corners BL, BR, TR, TL.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// The opaque draws of a frame that later ones are checked against: the largest so many.
constexpr std::size_t kMostOccluders = 8;

SDL_BlendMode premultipliedBlendMode() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

Color4B premultiplied(Color4B c, bool premultiply) {
    if (premultiply && c.a != 255) {
        const auto scale = [a = c.a](std::uint8_t v) {
            return static_cast<std::uint8_t>((v * a + 127) / 255);
        };
        return {scale(c.r), scale(c.g), scale(c.b), c.a};
    }
    return c;
}

void flipRows(SDL_Surface* surface) {
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    const int rowBytes = surface->w * 4;
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    for (int top = 0, bottom = surface->h - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = pixels + top * surface->pitch;
        unsigned char* b = pixels + bottom * surface->pitch;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

// Cuts one axis of an unturned copy to the target's [0, extent]: `start`/`length` are the
// destination's pixels, `from`/`count` the picture's (whole pixels, so the part kept keeps
// its scale exactly); `mirrored` when the picture runs backwards along this axis.
void clipToSpan(float& start, float& length, float extent, int& from, int& count, bool mirrored) {
    if (start >= 0.0f && start + length <= extent) return;
    const float visibleStart = std::max(start, 0.0f);
    const float visibleEnd = std::min(start + length, extent);
    if (!(visibleEnd > visibleStart)) {
        count = 0;
        return;
    }
    float first = (visibleStart - start) / length;
    float last = (visibleEnd - start) / length;
    if (mirrored) std::tie(first, last) = std::pair(1.0f - last, 1.0f - first);
    const int whole = count;
    const int firstPixel = std::clamp(int(std::floor(first * float(whole))), 0, whole);
    const int endPixel = std::clamp(int(std::ceil(last * float(whole))), firstPixel, whole);
    float keptFirst = float(firstPixel) / float(whole);
    float keptLast = float(endPixel) / float(whole);
    if (mirrored) std::tie(keptFirst, keptLast) = std::pair(1.0f - keptLast, 1.0f - keptFirst);
    from = firstPixel;
    count = endPixel - firstPixel;
    start += keptFirst * length;
    length *= keptLast - keptFirst;
}

// Whether a quad's corners (BL, BR, TR, TL in pixels) put each of the picture's pixels on
// exactly one pixel of the target, unturned and unscaled, possibly mirrored. Such a quad is
// sampled nearest: the same pixels as linear filtering, at a fraction of the work.
bool mapsOneToOne(const float (&corners)[4][2], const Texture& texture) {
    constexpr float kSlack = 1e-3f;
    const auto whole = [](float v) { return std::fabs(v - std::round(v)) < kSlack; };
    const auto same = [](float a, float b) { return std::fabs(a - b) < kSlack; };
    const float w = float(texture.pixelWidth());
    const float h = float(texture.pixelHeight());
    return whole(corners[0][0]) && whole(corners[0][1]) && same(corners[1][1], corners[0][1]) &&
           same(std::fabs(corners[1][0] - corners[0][0]), w) &&
           same(corners[3][0], corners[0][0]) && same(std::fabs(corners[3][1] - corners[0][1]), h);
}

}  // namespace

void setScaleMode(SDL_Renderer* renderer, SDL_Texture* texture, bool nearest) {
    const SDL_ScaleMode wanted = nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode current = SDL_ScaleModeLinear;
    if (SDL_GetTextureScaleMode(texture, &current) == 0 && current == wanted) return;
    // SDL applies a texture's filter to its draws still queued, not only to later ones.
    SDL_RenderFlush(renderer);
    SDL_SetTextureScaleMode(texture, wanted);
}

namespace {

// The colour a pass draws with: as given, or black with the same alpha (a pass that only
// sets coverage).
SDL_Color passColour(Color4B c, bool black) {
    return black ? SDL_Color{0, 0, 0, c.a} : SDL_Color{c.r, c.g, c.b, c.a};
}

// Waits until the device has done all it was sent: reading a pixel back waits for it.
void waitForDeviceDone(SDL_Renderer* renderer) {
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    if (!m_renderer) return;
    // The lists the draws fill keep their room from frame to frame. They start with room for
    // a busy screen's bursts in one batch, so effects that come and go with the touches (and
    // grow a batch a little past its largest yet) make no frame allocate.
    constexpr std::size_t kVerticesAhead = 4096;
    m_scratch.reserve(kVerticesAhead);
    m_colours.reserve(kVerticesAhead);
    m_batchVertices.reserve(kVerticesAhead);
    m_batchIndices.reserve(kVerticesAhead / 4 * 6);
    // So do the frame's held draws and their pieces.
    constexpr std::size_t kDrawsAhead = 256;
    m_itemVertices.reserve(kVerticesAhead);
    m_itemIndices.reserve(kVerticesAhead / 4 * 6);
    m_items.reserve(kDrawsAhead);
    m_pieces.reserve(2 * kDrawsAhead);
    m_occluders.reserve(kMostOccluders);
    for (auto* parts : {&m_rim, &m_cut}) parts->reserve(16);
    for (auto* pieces : {&m_blendedPieces, &m_opaquePieces}) pieces->reserve(16);
    const SDL_BlendMode premultiplied = premultipliedBlendMode();
    m_premultipliedMode = static_cast<int>(premultiplied);
    m_premultipliedSupported = SDL_SetRenderDrawBlendMode(m_renderer, premultiplied) == 0;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name;
    m_software = known && std::strcmp(info.name, "software") == 0;
    if (known && std::strncmp(info.name, "opengl", 6) == 0) {
        m_glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
    // Pictures are held to what this renderer can upload before they are decoded.
    limitPictureSides(info.max_texture_width, info.max_texture_height);
}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::warmUp(bool waitForDevice) {
    while (!warmUpPart(waitForDevice)) {
    }
}

bool SdlRenderer::warmUpPart(bool waitForDevice) {
    if (!m_renderer || m_software) return true;
    const SDL_Color tint{255, 255, 255, 128};
    const SDL_Vertex corners[4] = {{{0, 0}, tint, {0, 0}},
                                   {{1, 0}, tint, {1, 0}},
                                   {{1, 1}, tint, {1, 1}},
                                   {{0, 1}, tint, {0, 1}}};
    const int modes[] = {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_NONE,
                         m_premultipliedSupported ? m_premultipliedMode : SDL_BLENDMODE_BLEND};
    // Each part draws with one of the device's programs and sends its draws at once, so that
    // it compiles that program (and links it) in its own call.
    enum Part { kWithAlpha, kOpaque, kPlainColour, kClear, kDone };
    switch (m_warmUpPart) {
        case kWithAlpha:
        case kOpaque: {
            // Pictures are held with alpha, or without it when they are opaque: both, each way.
            const bool opaque = m_warmUpPart == kOpaque;
            const Uint32 format = devicePixelFormat(m_renderer, opaque);
            if (opaque && format == devicePixelFormat(m_renderer, false)) break;
            SDL_Texture* white =
                SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STATIC, 2, 2);
            if (!white) break;
            const std::uint32_t pixels[4] = {~0u, ~0u, ~0u, ~0u};
            SDL_UpdateTexture(white, nullptr, pixels, 8);
            for (const int mode : modes) {
                for (const bool nearest : {false, true}) {
                    SDL_SetTextureBlendMode(white, static_cast<SDL_BlendMode>(mode));
                    setScaleMode(m_renderer, white, nearest);
                    SDL_RenderGeometry(m_renderer, white, corners, 4, kQuadIndices, 6);
                }
            }
            SDL_RenderFlush(m_renderer);
            SDL_DestroyTexture(white);
            break;
        }
        case kPlainColour: {
            for (const int mode : modes) {
                SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(mode));
                SDL_RenderGeometry(m_renderer, nullptr, corners, 4, kQuadIndices, 6);
            }
            if (waitForDevice) {
                waitForDeviceDone(m_renderer);
            } else {
                SDL_RenderFlush(m_renderer);
            }
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            break;
        }
        case kClear: {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
            // Black, as every frame starts; the back buffer is undefined after a present.
            SDL_RenderPresent(m_renderer);
            SDL_RenderClear(m_renderer);
            if (waitForDevice) waitForDeviceDone(m_renderer);
            break;
        }
        default:
            return true;
    }
    ++m_warmUpPart;
    return m_warmUpPart == kDone;
}

void SdlRenderer::finishDrawing() {
    // SDL's GL back-ends keep their context current on the thread that draws.
    if (m_glFinish) m_glFinish();
}

void SdlRenderer::warmPicture(SDL_Texture* texture) {
    if (!m_renderer || m_software || !texture || SDL_GetRenderTarget(m_renderer)) return;
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return;
    // What waits in the batch is drawn first, so the frame keeps its order.
    flush();
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex scaled[4] = {{{0, 0}, white, {0, 0}},
                                  {{1, 0}, white, {1, 0}},
                                  {{1, 1}, white, {1, 1}},
                                  {{0, 1}, white, {0, 1}}};
    SDL_RenderGeometry(m_renderer, texture, scaled, 4, kQuadIndices, 6);
    const float pw = float(std::min(w, 8));
    const float ph = float(std::min(h, 8));
    const float u = pw / float(w);
    const float v = ph / float(h);
    const SDL_Vertex patch[4] = {{{0, 0}, white, {0, 0}},
                                 {{pw, 0}, white, {u, 0}},
                                 {{pw, ph}, white, {u, v}},
                                 {{0, ph}, white, {0, v}}};
    SDL_ScaleMode was = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(texture, &was);
    setScaleMode(m_renderer, texture, true);
    SDL_RenderGeometry(m_renderer, texture, patch, 4, kQuadIndices, 6);
    setScaleMode(m_renderer, texture, was == SDL_ScaleModeNearest);
    SDL_RenderFlush(m_renderer);
}

bool SdlRenderer::reaches(const Rect& box) const {
    // A pixel's worth of slack all round: the box is mapped as drawTriangles maps vertices.
    const float sx = float(m_mapping.pixelWidth) / m_mapping.design.width;
    const float sy = float(m_mapping.pixelHeight) / m_mapping.design.height;
    return box.maxX() * sx >= -1.0f && box.minX() * sx <= float(m_mapping.pixelWidth) + 1.0f &&
           box.maxY() * sy >= -1.0f && box.minY() * sy <= float(m_mapping.pixelHeight) + 1.0f;
}

bool SdlRenderer::missesTarget(float minX, float minY, float maxX, float maxY) const {
    // NaN corners (a degenerate transform) fail every comparison, so test for "inside".
    const bool overlaps = maxX >= 0.0f && minX <= float(m_mapping.pixelWidth) && maxY >= 0.0f &&
                          minY <= float(m_mapping.pixelHeight);
    return !overlaps;
}

// Every mode comes out the same on both back-ends, and right in a canvas, whose pixels hold
// premultiplied colour (straight pictures blended over its cleared pixels come out
// premultiplied, and the save turns them back into straight alpha):
//   alpha          colour = src·a + dst·(1 − a)     alpha = a + dstA·(1 − a)
//   premultiplied  colour = src + dst·(1 − a)       alpha = a + dstA·(1 − a)
//   additive       colour = dst + src·a             alpha = dstA
//   opaque         colour = src (·a in a canvas)    alpha = a
// The software renderer blends no premultiplied colour; there a premultiplied picture is
// drawn from a straight copy with alpha blending, which is the same sum. An opaque draw into
// a canvas is two passes: coverage first (black, replacing), then the colour added on top.
bool SdlRenderer::plan(Texture* texture, BlendMode blend, DrawPlan& out) {
    out = DrawPlan{};
    if (texture && texture->isEmpty()) return false;
    // A canvas holds premultiplied colour; blending it as straight alpha would darken its
    // soft edges a second time.
    if (texture && texture->isRenderTarget() && blend == BlendMode::Alpha) {
        blend = BlendMode::Premultiplied;
    }
    bool straightCopy = false;
    switch (blend) {
        case BlendMode::Alpha:
            out.passes[0] = {SDL_BLENDMODE_BLEND, false};
            break;
        case BlendMode::Additive:
            out.passes[0] = {SDL_BLENDMODE_ADD, false};
            break;
        case BlendMode::Premultiplied:
            if (m_premultipliedSupported) {
                out.passes[0] = {m_premultipliedMode, false};
                out.premultiplyColour = true;
            } else {
                // Plain colour is straight already.
                out.passes[0] = {SDL_BLENDMODE_BLEND, false};
                straightCopy = texture != nullptr;
            }
            break;
        case BlendMode::Opaque:
            if (m_mapping.premultipliedTarget && !(texture && texture->isRenderTarget())) {
                out.passes[0] = {SDL_BLENDMODE_NONE, true};
                out.passes[1] = {SDL_BLENDMODE_ADD, false};
                out.passCount = 2;
            } else {
                out.passes[0] = {SDL_BLENDMODE_NONE, false};
            }
            break;
    }
    if (texture) {
        out.texture =
            straightCopy ? texture->straightCopy(m_renderer) : texture->gpuTexture(m_renderer);
        if (!out.texture) return false;
    }
    return true;
}

void SdlRenderer::applyBlend(SDL_Texture* texture, int blendMode) {
    const auto mode = static_cast<SDL_BlendMode>(blendMode);
    if (!texture) {
        SDL_SetRenderDrawBlendMode(m_renderer, mode);
        return;
    }
    SDL_SetTextureBlendMode(texture, mode);
    // Tints travel in the vertex colours; only the software copy path sets these.
    if (m_software) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
}

SdlRenderer::PixelRect SdlRenderer::PixelRect::intersection(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {

// More device calls cost the device too: a quad is split into clipped pieces only where
// each piece more spares at least this many blended pixels.
constexpr double kPixelsPerPiece = 16384.0;
// Pictures say where they are opaque or transparent to the pixel; filtering reads a pixel's
// neighbours, so the parts drawn without blending or left out keep this far inside them.
constexpr float kFilterReachPixels = 1.5f;

struct Box {
    float minX, minY, maxX, maxY;
};

// Every pixel whose centre the box might reach, and one more all round: a draw held to
// these draws every pixel it would have drawn whole.
template <class PixelRect>
PixelRect outerPixels(const Box& b) {
    return {int(std::floor(b.minX)) - 1, int(std::floor(b.minY)) - 1, int(std::ceil(b.maxX)) + 1,
            int(std::ceil(b.maxY)) + 1};
}

// The pixels whose centres lie a pixel or more inside the box: a draw covers these for sure.
template <class PixelRect>
PixelRect innerPixels(const Box& b) {
    return {int(std::ceil(b.minX + 0.5f)), int(std::ceil(b.minY + 0.5f)),
            int(std::floor(b.maxX - 0.5f)), int(std::floor(b.maxY - 0.5f))};
}

// Appends a minus b to `out` (at most four rectangles).
template <class PixelRect>
void subtract(const PixelRect& a, const PixelRect& b, std::vector<PixelRect>& out) {
    const PixelRect cut = a.intersection(b);
    if (cut.empty()) {
        if (!a.empty()) out.push_back(a);
        return;
    }
    const PixelRect parts[4] = {{a.x0, a.y0, a.x1, cut.y0},
                                {a.x0, cut.y1, a.x1, a.y1},
                                {a.x0, cut.y0, cut.x0, cut.y1},
                                {cut.x1, cut.y0, a.x1, cut.y1}};
    for (const PixelRect& part : parts) {
        if (!part.empty()) out.push_back(part);
    }
}

// The area of a triangle or quad (`count` corners) within [x0, x1] x [y0, y1].
double areaWithin(const SDL_FPoint* corners, int count, float x0, float y0, float x1, float y1) {
    // Each side of the rectangle cuts the polygon in turn; a cut adds at most one corner.
    SDL_FPoint polygon[8], cut[8];
    int n = std::min(count, 4);
    std::copy(corners, corners + n, polygon);
    const auto clip = [&](auto inside, auto crossing) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const SDL_FPoint p = polygon[i], q = polygon[(i + 1) % n];
            const bool pIn = inside(p), qIn = inside(q);
            if (pIn) cut[m++] = p;
            if (pIn != qIn) cut[m++] = crossing(p, q);
        }
        n = m;
        std::copy(cut, cut + m, polygon);
    };
    const auto atX = [](float x) {
        return [x](SDL_FPoint p, SDL_FPoint q) {
            return SDL_FPoint{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)};
        };
    };
    const auto atY = [](float y) {
        return [y](SDL_FPoint p, SDL_FPoint q) {
            return SDL_FPoint{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y};
        };
    };
    clip([x0](SDL_FPoint p) { return p.x >= x0; }, atX(x0));
    clip([x1](SDL_FPoint p) { return p.x <= x1; }, atX(x1));
    clip([y0](SDL_FPoint p) { return p.y >= y0; }, atY(y0));
    clip([y1](SDL_FPoint p) { return p.y <= y1; }, atY(y1));
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint p = polygon[i], q = polygon[(i + 1) % n];
        twice += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(twice) * 0.5;
}

// Corners BL, BR, TR, TL lie on an unturned rectangle (a quarter turn is unturned too).
bool isUnturned(const float (&c)[4][2]) {
    constexpr float kSlack = 1e-3f;
    const bool level =
        std::fabs(c[1][1] - c[0][1]) < kSlack && std::fabs(c[3][0] - c[0][0]) < kSlack;
    const bool upright =
        std::fabs(c[1][0] - c[0][0]) < kSlack && std::fabs(c[3][1] - c[0][1]) < kSlack;
    return level || upright;
}

Box boxOf(const float (&c)[4][2]) {
    Box b{c[0][0], c[0][1], c[0][0], c[0][1]};
    for (const auto& p : c) {
        b.minX = std::min(b.minX, p[0]), b.maxX = std::max(b.maxX, p[0]);
        b.minY = std::min(b.minY, p[1]), b.maxY = std::max(b.maxY, p[1]);
    }
    return b;
}

Rect shrunk(const Rect& r, float by) {
    return {r.minX() + by, r.minY() + by, r.size.width - 2 * by, r.size.height - 2 * by};
}

}  // namespace

bool SdlRenderer::splitQuad(const QuadCommand& quad, const float (&corners)[4][2],
                            bool opaqueAllowed, std::vector<Piece>& blendedPieces,
                            std::vector<Piece>& opaquePieces) {
    blendedPieces.clear();
    opaquePieces.clear();
    const Texture* texture = quad.texture;
    if (!texture || !isUnturned(corners)) return false;
    const PictureFacts& facts = texture->facts();
    const float w = quad.size.width, h = quad.size.height;
    const float toQuadX = w / texture->size().width, toQuadY = h / texture->size().height;
    // A rectangle of the picture (content units) on the target, through the quad's corners.
    const auto onTarget = [&](const Rect& r) {
        float x0 = r.minX() * toQuadX, x1 = r.maxX() * toQuadX;
        float y0 = r.minY() * toQuadY, y1 = r.maxY() * toQuadY;
        if (quad.flipX) std::tie(x0, x1) = std::pair(w - x1, w - x0);
        if (quad.flipY) std::tie(y0, y1) = std::pair(h - y1, h - y0);
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        float points[4][2];
        for (int i = 0; i < 4; ++i) {
            for (int axis = 0; axis < 2; ++axis) {
                points[i][axis] = corners[0][axis] +
                                  xs[i] / w * (corners[1][axis] - corners[0][axis]) +
                                  ys[i] / h * (corners[3][axis] - corners[0][axis]);
            }
        }
        return boxOf(points);
    };
    const PixelRect whole = outerPixels<PixelRect>(boxOf(corners)).intersection(targetRect());
    const PixelRect drawn = outerPixels<PixelRect>(onTarget(facts.drawn)).intersection(whole);
    std::vector<PixelRect>& rim = m_rim;
    std::vector<PixelRect>& cut = m_cut;
    rim.assign(1, drawn);
    cut.clear();
    if (facts.transparentHole.size.width > 0) {
        const PixelRect hole =
            innerPixels<PixelRect>(onTarget(shrunk(facts.transparentHole, kFilterReachPixels)));
        rim.clear();
        subtract(drawn, hole, rim);
    }
    PixelRect inside;
    if (opaqueAllowed && facts.opaqueInterior.size.width > 0) {
        inside = innerPixels<PixelRect>(onTarget(shrunk(facts.opaqueInterior, kFilterReachPixels)))
                     .intersection(drawn);
    }
    for (const PixelRect& part : rim) subtract(part, inside, cut);
    const auto cost = [](const std::vector<PixelRect>& blended, std::size_t pieces) {
        double area = 0.0;
        for (const PixelRect& part : blended) area += double(part.area());
        return area + kPixelsPerPiece * double(pieces > 0 ? pieces - 1 : 0);
    };
    const double wholeCost = double(whole.area());
    const double rimCost = cost(rim, rim.size());
    const double cutCost = inside.empty() ? wholeCost : cost(cut, cut.size() + 1);
    if (std::min(rimCost, cutCost) >= wholeCost) return false;
    const bool withInside = cutCost < rimCost;
    for (const PixelRect& part : withInside ? cut : rim) {
        blendedPieces.push_back({part, {}, true});
    }
    if (withInside) opaquePieces.push_back({inside, inside, true});
    return true;
}

void SdlRenderer::hold(DrawItem item, std::span<const SDL_Vertex> vertices,
                       std::span<const int> indices, std::span<const Piece> pieces) {
    item.firstVertex = m_itemVertices.size();
    item.vertexCount = vertices.size();
    item.firstIndex = m_itemIndices.size();
    item.indexCount = indices.size();
    m_itemVertices.insert(m_itemVertices.end(), vertices.begin(), vertices.end());
    m_itemIndices.insert(m_itemIndices.end(), indices.begin(), indices.end());
    item.firstPiece = m_pieces.size();
    item.pieceCount = pieces.size();
    m_pieces.insert(m_pieces.end(), pieces.begin(), pieces.end());
    m_items.push_back(item);
}

void SdlRenderer::drawQuad(const QuadCommand& command) {
    if (!m_renderer || command.size.width <= 0.0f || command.size.height <= 0.0f) return;
    QuadCommand quad = command;
    if (quad.texture && quad.texture->shownUpsideDown()) quad.flipY = !quad.flipY;
    if (quad.color.a == 0 && quad.blend != BlendMode::Opaque) return;

    const float w = quad.size.width;
    const float h = quad.size.height;
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const float uLeft = quad.flipX ? 1.0f : 0.0f;
    const float vTop = quad.flipY ? 1.0f : 0.0f;
    const float uv[4][2] = {
        {uLeft, 1.0f - vTop}, {1.0f - uLeft, 1.0f - vTop}, {1.0f - uLeft, vTop}, {uLeft, vTop}};

    float pixels[4][2];
    const float sx = float(m_mapping.pixelWidth) / m_mapping.design.width;
    const float sy = float(m_mapping.pixelHeight) / m_mapping.design.height;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = quad.world.apply(corners[i]);
        pixels[i][0] = p.x * sx;
        pixels[i][1] = (m_mapping.flipY ? m_mapping.design.height - p.y : p.y) * sy;
    }
    const Box box = boxOf(pixels);
    if (missesTarget(box.minX, box.minY, box.maxX, box.maxY)) return;

    // A picture opaque everywhere, drawn at full opacity, overwrites what lies under it
    // whatever the blending: drawn without blending it comes out the same.
    const bool fullOpacity = quad.color.a == 255 && quad.blend == BlendMode::Alpha;
    // The software renderer turns a copy through a picture of its bounding box, whose corners
    // are transparent: only an unturned copy may go unblended there.
    const bool level = !m_software || (std::fabs(pixels[1][1] - pixels[0][1]) < 1e-3f &&
                                       std::fabs(pixels[3][0] - pixels[0][0]) < 1e-3f);
    const bool opaque =
        !m_drawingWhole && fullOpacity && level && quad.texture && quad.texture->facts().opaque;
    DrawPlan drawPlan;
    if (!plan(quad.texture, quad.blend, drawPlan)) return;
    keep(quad.texture);
    if (opaque) {
        drawPlan.passCount = 1;
        drawPlan.passes[0] = {SDL_BLENDMODE_NONE, false};
    }
    const bool nearest = quad.texture && mapsOneToOne(pixels, *quad.texture);
    const Color4B colour = premultiplied(quad.color, drawPlan.premultiplyColour);

    const PixelRect reach = outerPixels<PixelRect>(box).intersection(targetRect());
    const bool split = !opaque && !m_software && !m_drawingWhole && drawPlan.passCount == 1 &&
                       splitQuad(quad, pixels, fullOpacity, m_blendedPieces, m_opaquePieces);
    if (!split) {
        // What a whole opaque quad surely covers: the pixels well inside its corners.
        const PixelRect covered = opaque && isUnturned(pixels)
                                      ? innerPixels<PixelRect>(box).intersection(targetRect())
                                      : PixelRect{};
        m_blendedPieces.assign(1, Piece{reach, covered, false});
        m_opaquePieces.clear();
    }
    for (int pass = 0; pass < drawPlan.passCount; ++pass) {
        const int mode = drawPlan.passes[pass].mode;
        const SDL_Color passed = passColour(colour, drawPlan.passes[pass].blackColour);
        DrawItem item;
        item.texture = drawPlan.texture;
        item.mode = mode;
        item.nearest = nearest;
        item.lowersAlpha = mode == SDL_BLENDMODE_NONE && !opaque;
        if (drawPlan.texture && m_software) {
            item.isCopy = true;
            item.colour = {passed.r, passed.g, passed.b, passed.a};
            const bool flat = quad.texture->facts().oneColour;
            if (!planCopy(drawPlan.texture, pixels, quad.flipX, quad.flipY, flat, item)) return;
            hold(item, {}, {}, m_blendedPieces);
            continue;
        }
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) {
            vertices[i].position = {pixels[i][0], pixels[i][1]};
            vertices[i].color = passed;
            vertices[i].tex_coord = {uv[i][0], uv[i][1]};
        }
        hold(item, vertices, kQuadIndices, m_blendedPieces);
        if (!m_opaquePieces.empty()) {
            item.mode = SDL_BLENDMODE_NONE;
            hold(item, vertices, kQuadIndices, m_opaquePieces);
        }
    }
}

bool SdlRenderer::planCopy(SDL_Texture* texture, const float (&corners)[4][2], bool flipX,
                           bool flipY, bool flat, DrawItem& item) const {
    // Corners are BL, BR, TR, TL of the picture. Its rows run along `across`, and `down`
    // leads from its top row to its bottom row.
    float acrossX = corners[1][0] - corners[0][0];
    float acrossY = corners[1][1] - corners[0][1];
    const float downX = corners[0][0] - corners[3][0];
    const float downY = corners[0][1] - corners[3][1];
    // Any mirror image is a horizontal flip plus a rotation.
    const bool mirrored = acrossX * downY - acrossY * downX < 0.0f;
    if (mirrored) {
        acrossX = -acrossX;
        acrossY = -acrossY;
    }
    const float w = std::hypot(acrossX, acrossY);
    const float h = std::hypot(downX, downY);
    if (!(w > 0.0f && h > 0.0f)) return false;
    const float centreX = (corners[0][0] + corners[2][0]) * 0.5f;
    const float centreY = (corners[0][1] + corners[2][1]) * 0.5f;
    SDL_FRect destination{centreX - w * 0.5f, centreY - h * 0.5f, w, h};
    const double angle = std::atan2(acrossY, acrossX) * 180.0 / std::numbers::pi;
    int flip = SDL_FLIP_NONE;
    if (flipX != mirrored) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY) flip |= SDL_FLIP_VERTICAL;
    SDL_Rect source{0, 0, 0, 0};
    SDL_QueryTexture(texture, nullptr, nullptr, &source.w, &source.h);
    // The software renderer scales a copy through a buffer the size of its whole
    // destination, so an unturned picture reaching past the target (a dimming overlay
    // scaled to cover any screen) is cut to the part that lands on it first. A picture of
    // one colour looks the same cut anywhere.
    if (angle == 0.0) {
        const float width = float(m_mapping.pixelWidth), height = float(m_mapping.pixelHeight);
        if (flat) {
            const float x0 = std::max(destination.x, 0.0f), y0 = std::max(destination.y, 0.0f);
            const float x1 = std::min(destination.x + destination.w, width);
            const float y1 = std::min(destination.y + destination.h, height);
            if (!(x1 > x0 && y1 > y0)) return false;
            destination = {x0, y0, x1 - x0, y1 - y0};
        } else {
            clipToSpan(destination.x, destination.w, width, source.x, source.w,
                       (flip & SDL_FLIP_HORIZONTAL) != 0);
            clipToSpan(destination.y, destination.h, height, source.y, source.h,
                       (flip & SDL_FLIP_VERTICAL) != 0);
            if (source.w <= 0 || source.h <= 0) return false;
        }
    }
    item.source[0] = source.x, item.source[1] = source.y;
    item.source[2] = source.w, item.source[3] = source.h;
    item.destination[0] = destination.x, item.destination[1] = destination.y;
    item.destination[2] = destination.w, item.destination[3] = destination.h;
    item.angle = angle;
    item.flip = flip;
    return true;
}

void SdlRenderer::drawTriangles(Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, BlendMode blend) {
    if (!m_renderer || vertices.empty() || indices.empty()) return;
    DrawPlan drawPlan;
    if (!plan(texture, blend, drawPlan)) return;
    keep(texture);

    const float sx = float(m_mapping.pixelWidth) / m_mapping.design.width;
    const float sy = float(m_mapping.pixelHeight) / m_mapping.design.height;
    m_scratch.resize(vertices.size());
    m_colours.resize(vertices.size());
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex& out = m_scratch[i];
        out.position.x = v.position.x * sx;
        out.position.y =
            (m_mapping.flipY ? m_mapping.design.height - v.position.y : v.position.y) * sy;
        m_colours[i] = premultiplied(v.color, drawPlan.premultiplyColour);
        out.tex_coord = {std::clamp(v.u, 0.0f, 1.0f), std::clamp(v.v, 0.0f, 1.0f)};
        if (texture && texture->shownUpsideDown()) out.tex_coord.y = 1.0f - out.tex_coord.y;
        if (i == 0) {
            minX = maxX = out.position.x;
            minY = maxY = out.position.y;
        } else {
            minX = std::min(minX, out.position.x);
            maxX = std::max(maxX, out.position.x);
            minY = std::min(minY, out.position.y);
            maxY = std::max(maxY, out.position.y);
        }
    }
    if (missesTarget(minX, minY, maxX, maxY)) return;
    const Piece whole{
        outerPixels<PixelRect>({minX, minY, maxX, maxY}).intersection(targetRect()), {}, false};
    for (int pass = 0; pass < drawPlan.passCount; ++pass) {
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            m_scratch[i].color = passColour(m_colours[i], drawPlan.passes[pass].blackColour);
        }
        DrawItem item;
        item.texture = drawPlan.texture;
        item.mode = drawPlan.passes[pass].mode;
        item.lowersAlpha = item.mode == SDL_BLENDMODE_NONE;
        hold(item, m_scratch, indices, std::span<const Piece>(&whole, 1));
    }
}

void SdlRenderer::flush() {
    flushPart(1.0);
}

bool SdlRenderer::flushPart(double share) {
    if (m_items.empty()) return true;
    if (m_nextItem == 0) {
        // Once, before the first part: what later draws hide goes, and the rest is weighed.
        if (!m_drawingWhole) leaveOutHidden();
        m_heldPixels = 0;
        m_sentPixels = 0;
        for (const Piece& piece : m_pieces) m_heldPixels += piece.reach.area();
    }
    send(share >= 1.0 ? LLONG_MAX : (long long)(share * double(m_heldPixels)));
    if (m_nextItem < m_items.size()) return false;
    m_nextItem = 0;
    m_items.clear();
    m_pieces.clear();
    m_itemVertices.clear();
    m_itemIndices.clear();
    m_mustSendAtOnce = false;
    return true;
}

void SdlRenderer::keepTextures(std::vector<std::shared_ptr<Texture>>* kept) {
    m_keptTextures = kept;
}

void SdlRenderer::keep(Texture* texture) {
    if (!m_keptTextures || !texture) return;
    // A canvas shown in what is drawn may be drawn into meanwhile, and its straight copy
    // remade; a picture no one shares cannot be kept. Either must go to the device at once.
    std::shared_ptr<Texture> owned = texture->weak_from_this().lock();
    if (!owned || texture->isRenderTarget()) m_mustSendAtOnce = true;
    if (owned && (m_keptTextures->empty() || m_keptTextures->back() != owned)) {
        m_keptTextures->push_back(std::move(owned));
    }
}

void SdlRenderer::leaveOutHidden() {
    // From the last draw back: a piece wholly under the opaque part of a later draw changes
    // nothing that stays, and a piece mostly under one is held to the rest.
    m_occluders.clear();
    for (std::size_t i = m_items.size(); i-- > 0;) {
        DrawItem& item = m_items[i];
        for (std::size_t p = item.firstPiece; p < item.firstPiece + item.pieceCount; ++p) {
            Piece& piece = m_pieces[p];
            for (const PixelRect& occluder : m_occluders) {
                if (occluder.contains(piece.reach)) {
                    piece.reach = {};
                    break;
                }
            }
        }
        if (!m_software && item.mode != SDL_BLENDMODE_NONE) {
            // A blended draw is held to the part no occluder hides, where that spares enough.
            for (const PixelRect& occluder : m_occluders) {
                const std::size_t first = m_pieces.size();
                bool cut = false;
                for (std::size_t p = item.firstPiece; p < item.firstPiece + item.pieceCount; ++p) {
                    const Piece piece = m_pieces[p];
                    const PixelRect hidden = piece.reach.intersection(occluder);
                    m_rim.clear();
                    if (!hidden.empty()) subtract(piece.reach, occluder, m_rim);
                    const double extraPieces = double(std::max<std::size_t>(m_rim.size(), 2) - 1);
                    if (double(hidden.area()) < kPixelsPerPiece * extraPieces) {
                        if (!piece.reach.empty()) m_pieces.push_back(piece);
                        continue;
                    }
                    cut = true;
                    for (const PixelRect& part : m_rim) {
                        m_pieces.push_back({part, piece.covered.intersection(part), true});
                    }
                }
                if (cut) {
                    item.firstPiece = first;
                    item.pieceCount = m_pieces.size() - first;
                } else {
                    m_pieces.resize(first);
                }
            }
        }
        for (std::size_t p = item.firstPiece; p < item.firstPiece + item.pieceCount; ++p) {
            const PixelRect& covered = m_pieces[p].covered;
            if (covered.empty()) continue;
            if (m_occluders.size() < kMostOccluders) {
                m_occluders.push_back(covered);
                continue;
            }
            auto smallest = std::min_element(
                m_occluders.begin(), m_occluders.end(),
                [](const PixelRect& a, const PixelRect& b) { return a.area() < b.area(); });
            if (smallest->area() < covered.area()) *smallest = covered;
        }
    }
}

void SdlRenderer::send(long long upToPixels) {
    for (bool sentOne = false; m_nextItem < m_items.size(); ++m_nextItem, sentOne = true) {
        if (sentOne && m_sentPixels >= upToPixels) break;
        const DrawItem& item = m_items[m_nextItem];
        for (std::size_t p = item.firstPiece; p < item.firstPiece + item.pieceCount; ++p) {
            const Piece& piece = m_pieces[p];
            if (piece.reach.empty()) continue;
            m_sentPixels += piece.reach.area();
            if (m_countingPixels) countPixels(item, piece);
            if (Texture* canvas = m_mapping.targetTexture) {
                // A canvas learns where it has become opaque, for when it is drawn itself.
                const auto inContent = [&](const PixelRect& r) {
                    return Rect{float(r.x0), float(m_mapping.pixelHeight - r.y1),
                                float(r.x1 - r.x0), float(r.y1 - r.y0)};
                };
                if (item.lowersAlpha) canvas->forgetOpaqueRegion(inContent(piece.reach));
                if (!piece.covered.empty()) canvas->noteOpaqueRegion(inContent(piece.covered));
            }
            if (item.isCopy) {
                sendBatch();
                setClip(piece);
                sendCopy(item, piece);
                continue;
            }
            const bool sameClip = piece.clipped == m_batchPiece.clipped &&
                                  (!piece.clipped || (piece.reach.x0 == m_batchPiece.reach.x0 &&
                                                      piece.reach.y0 == m_batchPiece.reach.y0 &&
                                                      piece.reach.x1 == m_batchPiece.reach.x1 &&
                                                      piece.reach.y1 == m_batchPiece.reach.y1));
            if (!m_batchVertices.empty() &&
                (item.texture != m_batchTexture || item.mode != m_batchMode || !sameClip ||
                 (item.texture && item.nearest != m_batchNearest))) {
                sendBatch();
            }
            m_batchTexture = item.texture;
            m_batchMode = item.mode;
            m_batchNearest = item.nearest;
            m_batchPiece = piece;
            const int base = int(m_batchVertices.size());
            m_batchVertices.insert(m_batchVertices.end(), m_itemVertices.begin() + item.firstVertex,
                                   m_itemVertices.begin() + item.firstVertex + item.vertexCount);
            for (std::size_t k = 0; k < item.indexCount; ++k) {
                m_batchIndices.push_back(base + m_itemIndices[item.firstIndex + k]);
            }
        }
    }
    sendBatch();
    if (m_clipSet) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        m_clipSet = false;
    }
}

void SdlRenderer::setClip(const Piece& piece) {
    const PixelRect& r = piece.reach;
    if (!piece.clipped) {
        if (m_clipSet) SDL_RenderSetClipRect(m_renderer, nullptr);
        m_clipSet = false;
        return;
    }
    if (m_clipSet && m_clip.x0 == r.x0 && m_clip.y0 == r.y0 && m_clip.x1 == r.x1 &&
        m_clip.y1 == r.y1) {
        return;
    }
    const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(m_renderer, &rect);
    m_clip = r;
    m_clipSet = true;
}

void SdlRenderer::sendBatch() {
    if (m_batchVertices.empty()) return;
    setClip(m_batchPiece);
    applyBlend(m_batchTexture, m_batchMode);
    if (m_batchTexture) setScaleMode(m_renderer, m_batchTexture, m_batchNearest);
    if (SDL_RenderGeometry(m_renderer, m_batchTexture, m_batchVertices.data(),
                           int(m_batchVertices.size()), m_batchIndices.data(),
                           int(m_batchIndices.size())) == 0) {
        ++m_drawCalls;
        if (m_observer) {
            const PixelRect& r = m_batchPiece.reach;
            const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            m_observer->geometry(m_batchTexture, m_batchMode, m_batchNearest,
                                 m_batchPiece.clipped ? &clip : nullptr, m_batchVertices,
                                 m_batchIndices);
        }
    }
    m_batchVertices.clear();
    m_batchIndices.clear();
}

void SdlRenderer::sendCopy(const DrawItem& item, const Piece& piece) {
    applyBlend(item.texture, item.mode);
    SDL_SetTextureColorMod(item.texture, item.colour.r, item.colour.g, item.colour.b);
    SDL_SetTextureAlphaMod(item.texture, item.colour.a);
    const SDL_Rect source{item.source[0], item.source[1], item.source[2], item.source[3]};
    const SDL_FRect destination{item.destination[0], item.destination[1], item.destination[2],
                                item.destination[3]};
    if (SDL_RenderCopyExF(m_renderer, item.texture, &source, &destination, item.angle, nullptr,
                          static_cast<SDL_RendererFlip>(item.flip)) == 0) {
        ++m_drawCalls;
        if (m_observer) {
            const PixelRect& r = piece.reach;
            const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            m_observer->copy(item.texture, item.mode, item.colour, piece.clipped ? &clip : nullptr,
                             item.source, item.destination, item.angle, item.flip);
        }
    }
}

void SdlRenderer::countPixels(const DrawItem& item, const Piece& piece) {
    const PixelRect& r = piece.reach;
    double area = 0.0;
    if (item.isCopy) {
        // The destination rectangle turned about its centre.
        const float cx = item.destination[0] + item.destination[2] * 0.5f;
        const float cy = item.destination[1] + item.destination[3] * 0.5f;
        const float c = float(std::cos(item.angle * std::numbers::pi / 180.0));
        const float s = float(std::sin(item.angle * std::numbers::pi / 180.0));
        const float hw = item.destination[2] * 0.5f, hh = item.destination[3] * 0.5f;
        SDL_FPoint corners[4];
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) {
            const float x = signs[i][0] * hw, y = signs[i][1] * hh;
            corners[i] = {cx + x * c - y * s, cy + x * s + y * c};
        }
        area = areaWithin(corners, 4, float(r.x0), float(r.y0), float(r.x1), float(r.y1));
    } else {
        for (std::size_t k = 0; k + 2 < item.indexCount; k += 3) {
            SDL_FPoint corners[3];
            for (int j = 0; j < 3; ++j) {
                const int index = m_itemIndices[item.firstIndex + k + std::size_t(j)];
                corners[j] = m_itemVertices[item.firstVertex + std::size_t(index)].position;
            }
            area += areaWithin(corners, 3, float(r.x0), float(r.y0), float(r.x1), float(r.y1));
        }
    }
    m_pixelsDrawn += area;
    if (item.mode != SDL_BLENDMODE_NONE) m_pixelsBlended += area;
}

bool readTargetRows(SDL_Renderer* renderer, SDL_Texture* target, ReadBackPixels& pixels,
                    int firstRow, int rows, const std::string& path) {
    const std::size_t rowBytes = std::size_t(pixels.width) * 4;
    if (!renderer || pixels.width <= 0 || firstRow < 0 || rows <= 0 ||
        firstRow + rows > pixels.height || pixels.bytes.size() < rowBytes * pixels.height) {
        logWarning("cannot save %s: nothing to read back", path.c_str());
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (previous != target) SDL_SetRenderTarget(renderer, target);
    // Reads keep within the viewport; a window's bars are part of its picture.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderSetViewport(renderer, nullptr);
    const SDL_Rect rect{0, firstRow, pixels.width, rows};
    const bool read = SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32,
                                           pixels.bytes.data() + rowBytes * std::size_t(firstRow),
                                           pixels.width * 4) == 0;
    SDL_RenderSetViewport(renderer, &viewport);
    if (previous != target) SDL_SetRenderTarget(renderer, previous);
    if (!read) {
        reportSaveFailure(path, "reading pixels", SDL_GetError());
        return false;
    }
    return true;
}

std::optional<ReadBackPixels> readTargetPixels(SDL_Renderer* renderer, SDL_Texture* target,
                                               int pixelWidth, int pixelHeight,
                                               const std::string& path) {
    if (!renderer || pixelWidth <= 0 || pixelHeight <= 0) {
        logWarning("cannot save %s: nothing to read back", path.c_str());
        return std::nullopt;
    }
    ReadBackPixels pixels;
    pixels.width = pixelWidth;
    pixels.height = pixelHeight;
    pixels.bytes.resize(std::size_t(pixelWidth) * std::size_t(pixelHeight) * 4);
    if (!readTargetRows(renderer, target, pixels, 0, pixelHeight, path)) return std::nullopt;
    return pixels;
}

bool saveTargetAsPng(SDL_Renderer* renderer, SDL_Texture* target, int pixelWidth, int pixelHeight,
                     bool rowsBottomUp, bool unpremultiply, const std::string& path) {
    std::optional<ReadBackPixels> pixels =
        readTargetPixels(renderer, target, pixelWidth, pixelHeight, path);
    if (!pixels) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels->bytes.data(), pixelWidth, pixelHeight, 32, pixelWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logWarning("cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    if (rowsBottomUp) flipRows(surface);
    if (unpremultiply) unpremultiplyPixels(surface);

    const bool ok = savePng(surface, path);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace eng
