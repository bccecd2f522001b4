#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <tuple>
#include <utility>

#include "engine/platform/log.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/png_file.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// Quads are two triangles over the corners BL, BR, TR, TL.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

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

void SdlRenderer::warmUp() {
    if (!m_renderer || m_software) return;
    SDL_Texture* white =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2);
    if (!white) return;
    const std::uint32_t pixels[4] = {~0u, ~0u, ~0u, ~0u};
    SDL_UpdateTexture(white, nullptr, pixels, 8);
    const SDL_Color tint{255, 255, 255, 128};
    const SDL_Vertex corners[4] = {{{0, 0}, tint, {0, 0}},
                                   {{1, 0}, tint, {1, 0}},
                                   {{1, 1}, tint, {1, 1}},
                                   {{0, 1}, tint, {0, 1}}};
    const int modes[] = {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_NONE,
                         m_premultipliedSupported ? m_premultipliedMode : SDL_BLENDMODE_BLEND};
    for (const int mode : modes) {
        for (const bool nearest : {false, true}) {
            SDL_SetTextureBlendMode(white, static_cast<SDL_BlendMode>(mode));
            setScaleMode(m_renderer, white, nearest);
            SDL_RenderGeometry(m_renderer, white, corners, 4, kQuadIndices, 6);
        }
        SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(mode));
        SDL_RenderGeometry(m_renderer, nullptr, corners, 4, kQuadIndices, 6);
    }
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_DestroyTexture(white);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    // Black, as every frame starts; the back buffer is undefined after a present.
    SDL_RenderPresent(m_renderer);
    SDL_RenderClear(m_renderer);
    SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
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

void SdlRenderer::append(SDL_Texture* texture, int blendMode, bool nearest,
                         std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    if (!m_batchVertices.empty() && (texture != m_batchTexture || blendMode != m_batchMode ||
                                     (texture && nearest != m_batchNearest))) {
        flush();
    }
    m_batchTexture = texture;
    m_batchMode = blendMode;
    m_batchNearest = nearest;
    const int base = int(m_batchVertices.size());
    m_batchVertices.insert(m_batchVertices.end(), vertices.begin(), vertices.end());
    for (const int index : indices) m_batchIndices.push_back(base + index);
}

void SdlRenderer::flush() {
    if (m_batchVertices.empty()) return;
    applyBlend(m_batchTexture, m_batchMode);
    if (m_batchTexture) setScaleMode(m_renderer, m_batchTexture, m_batchNearest);
    if (SDL_RenderGeometry(m_renderer, m_batchTexture, m_batchVertices.data(),
                           int(m_batchVertices.size()), m_batchIndices.data(),
                           int(m_batchIndices.size())) == 0) {
        ++m_drawCalls;
        if (m_observer) {
            m_observer->geometry(m_batchTexture, m_batchMode, m_batchNearest, m_batchVertices,
                                 m_batchIndices);
        }
    }
    m_batchVertices.clear();
    m_batchIndices.clear();
}

void SdlRenderer::drawQuad(const QuadCommand& quad) {
    if (!m_renderer || quad.size.width <= 0.0f || quad.size.height <= 0.0f) return;
    if (quad.color.a == 0 && quad.blend != BlendMode::Opaque) return;

    const float w = quad.size.width;
    const float h = quad.size.height;
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const float uLeft = quad.flipX ? 1.0f : 0.0f;
    const float vTop = quad.flipY ? 1.0f : 0.0f;
    const float uv[4][2] = {
        {uLeft, 1.0f - vTop}, {1.0f - uLeft, 1.0f - vTop}, {1.0f - uLeft, vTop}, {uLeft, vTop}};

    float pixels[4][2];
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const float sx = float(m_mapping.pixelWidth) / m_mapping.design.width;
    const float sy = float(m_mapping.pixelHeight) / m_mapping.design.height;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = quad.world.apply(corners[i]);
        pixels[i][0] = p.x * sx;
        pixels[i][1] = (m_mapping.flipY ? m_mapping.design.height - p.y : p.y) * sy;
        if (i == 0) {
            minX = maxX = pixels[0][0];
            minY = maxY = pixels[0][1];
        } else {
            minX = std::min(minX, pixels[i][0]);
            maxX = std::max(maxX, pixels[i][0]);
            minY = std::min(minY, pixels[i][1]);
            maxY = std::max(maxY, pixels[i][1]);
        }
    }
    if (missesTarget(minX, minY, maxX, maxY)) return;

    DrawPlan drawPlan;
    if (!plan(quad.texture, quad.blend, drawPlan)) return;
    const bool nearest = quad.texture && mapsOneToOne(pixels, *quad.texture);
    const Color4B colour = premultiplied(quad.color, drawPlan.premultiplyColour);
    for (int pass = 0; pass < drawPlan.passCount; ++pass) {
        const int mode = drawPlan.passes[pass].mode;
        const SDL_Color passed = passColour(colour, drawPlan.passes[pass].blackColour);
        if (drawPlan.texture && m_software) {
            // Drawn at once, so whatever waits in the batch goes first.
            flush();
            applyBlend(drawPlan.texture, mode);
            copyQuad(drawPlan.texture, mode, pixels, {passed.r, passed.g, passed.b, passed.a},
                     quad.flipX, quad.flipY);
            continue;
        }
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) {
            vertices[i].position = {pixels[i][0], pixels[i][1]};
            vertices[i].color = passed;
            vertices[i].tex_coord = {uv[i][0], uv[i][1]};
        }
        append(drawPlan.texture, mode, nearest, vertices, kQuadIndices);
    }
}

void SdlRenderer::copyQuad(SDL_Texture* texture, int blendMode, const float (&corners)[4][2],
                           Color4B colour, bool flipX, bool flipY) {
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
    if (!(w > 0.0f && h > 0.0f)) return;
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
    // scaled to cover any screen) is cut to the part that lands on it first.
    if (angle == 0.0) {
        clipToSpan(destination.x, destination.w, float(m_mapping.pixelWidth), source.x, source.w,
                   (flip & SDL_FLIP_HORIZONTAL) != 0);
        clipToSpan(destination.y, destination.h, float(m_mapping.pixelHeight), source.y, source.h,
                   (flip & SDL_FLIP_VERTICAL) != 0);
        if (source.w <= 0 || source.h <= 0) return;
    }
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    if (SDL_RenderCopyExF(m_renderer, texture, &source, &destination, angle, nullptr,
                          static_cast<SDL_RendererFlip>(flip)) == 0) {
        ++m_drawCalls;
        if (m_observer) {
            const float rect[4] = {destination.x, destination.y, destination.w, destination.h};
            const int from[4] = {source.x, source.y, source.w, source.h};
            m_observer->copy(texture, blendMode, colour, from, rect, angle, flip);
        }
    }
}

void SdlRenderer::drawTriangles(Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, BlendMode blend) {
    if (!m_renderer || vertices.empty() || indices.empty()) return;
    DrawPlan drawPlan;
    if (!plan(texture, blend, drawPlan)) return;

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
    for (int pass = 0; pass < drawPlan.passCount; ++pass) {
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            m_scratch[i].color = passColour(m_colours[i], drawPlan.passes[pass].blackColour);
        }
        append(drawPlan.texture, drawPlan.passes[pass].mode, false, m_scratch, indices);
    }
}

bool saveTargetAsPng(SDL_Renderer* renderer, SDL_Texture* target, int pixelWidth, int pixelHeight,
                     bool rowsBottomUp, bool unpremultiply, const std::string& path) {
    if (!renderer || pixelWidth <= 0 || pixelHeight <= 0) {
        logWarning("cannot save %s: nothing to read back", path.c_str());
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logWarning("cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (previous != target) SDL_SetRenderTarget(renderer, target);
    const SDL_Rect rect{0, 0, pixelWidth, pixelHeight};
    const bool read = SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                           surface->pitch) == 0;
    if (previous != target) SDL_SetRenderTarget(renderer, previous);
    if (!read) {
        logWarning("cannot save %s: reading pixels failed: %s", path.c_str(), SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    if (rowsBottomUp) flipRows(surface);
    if (unpremultiply) unpremultiplyPixels(surface);

    const bool ok = savePng(surface, path);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace eng
