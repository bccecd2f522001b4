#pragma once

#include <cstdint>
#include <span>

#include "engine/math/geometry.h"

namespace eng {

class Texture;

/// How drawn pixels combine with what is there.
enum class BlendMode { Alpha, Additive, Premultiplied, Opaque };

/// Maps a GL blend-function pair (as written in particle files) to a blend mode.
BlendMode blendModeFromGl(int source, int destination);

/// One vertex in design units of the frame being drawn, with a tint and texture coordinates.
struct Vertex {
    Vec2 position;
    Color4B color;
    float u = 0.0f;
    float v = 0.0f;
};

/// A textured (or, with no texture, plain coloured) quad of `size` under `world`.
struct QuadCommand {
    Texture* texture = nullptr;
    Affine world;
    Size size;
    Color4B color;  ///< tint; alpha carries the node's opacity
    bool flipX = false;
    bool flipY = false;
    BlendMode blend = BlendMode::Alpha;
};

/// Draws into the current target. Coordinates are design units (origin bottom left); the
/// renderer maps the design rectangle onto the target's pixels.
class Renderer {
public:
    virtual ~Renderer() = default;

    /// Draws one quad; quads wholly outside the target are skipped.
    virtual void drawQuad(const QuadCommand& quad) = 0;
    /// Draws a batch of triangles in one call (particle effects).
    virtual void drawTriangles(Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices, BlendMode blend) = 0;
    /// Whether anything drawn within `box` (design units) could land on the target, so that
    /// a drawer can leave out what surely would not before building it.
    virtual bool reaches(const Rect& box) const {
        (void)box;
        return true;
    }
    /// Sends whatever is batched to the device; call it before anything else draws into or
    /// reads the target.
    virtual void flush() {}
    /// How many draw calls reached the device since the counter was last reset.
    virtual std::uint64_t drawCalls() const = 0;
    virtual void resetDrawCalls() = 0;
};

}  // namespace eng
