#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace eng {

/// Sees every draw call that reaches the device, as it reaches it (the benchmarks record
/// frames with it and replay them with no engine in between).
class DeviceCallObserver {
public:
    virtual ~DeviceCallObserver() = default;
    /// One SDL_RenderGeometry call; `blendMode` is the SDL_BlendMode it draws with,
    /// `nearest` whether its texture is sampled nearest (else linearly).
    virtual void geometry(SDL_Texture* texture, int blendMode, bool nearest,
                          std::span<const SDL_Vertex> vertices, std::span<const int> indices) = 0;
    /// One SDL_RenderCopyExF call (the software renderer's textured quads): `source` and
    /// `destination` are x, y, w, h in pixels, `flip` an SDL_RendererFlip.
    virtual void copy(SDL_Texture* texture, int blendMode, Color4B colour, const int (&source)[4],
                      const float (&destination)[4], double angleDegrees, int flip) = 0;
};

/// A Renderer over SDL_Renderer: consecutive quads and triangle batches of one texture and
/// blend mode go to the device as one SDL_RenderGeometry call. Works on the GL back-ends and
/// on the software one (where textured quads are copies, one call each).
class SdlRenderer : public Renderer {
public:
    /// How design units land on the pixels of the current target.
    struct Mapping {
        int pixelWidth = 768;
        int pixelHeight = 1024;
        Size design{768, 1024};
        /// True for the window (design y up, pixel rows down). False for canvases: their
        /// rows then run bottom-up, like a GL render target.
        bool flipY = true;
        /// True for canvases: their pixels hold premultiplied colour.
        bool premultipliedTarget = false;
    };

    /// Null `renderer` gives a renderer that draws nothing (a view that could not be made).
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void setMapping(const Mapping& mapping) { m_mapping = mapping; }
    const Mapping& mapping() const { return m_mapping; }
    SDL_Renderer* sdlRenderer() const { return m_renderer; }
    /// True when the device blends premultiplied colour (the software renderer does not).
    bool supportsPremultiplied() const { return m_premultipliedSupported; }
    /// Draws a pixel each way frames draw (each blend mode, sampled nearest and linearly, and
    /// plain colour) into the current target and waits for it, then clears the target and
    /// presents it once: a GL rasteriser that builds its code for each way on first use
    /// (Mesa's does), and sets up a back buffer at its first present, does so now, not in
    /// the first frames a player sees.
    void warmUp();
    /// Draws a newly uploaded picture once where the next frame's clear wipes it (a pixel
    /// of it scaled, a patch at its own size sampled nearest): the device's first use of a
    /// picture costs it a setup of its own (Mesa's rasteriser builds code for it), which
    /// then falls in the build of the screen that uploads it, not in its first frame. Does
    /// nothing while a canvas is the target, or on the software renderer.
    void warmPicture(SDL_Texture* texture);
    /// Waits until the device has drawn everything sent to it so far (call it right after a
    /// draw or a present, while this renderer's context is the current one). A GL driver queues
    /// frames until something waits for them, and a window's swap is what waits; where no
    /// swap waits (an off-screen view), a frame must be finished here or the queue grows
    /// without end. Nothing to wait for on the software renderer, which draws as called.
    void finishDrawing();
    /// Reports every later device call to `observer` (null: to nobody).
    void setObserver(DeviceCallObserver* observer) { m_observer = observer; }

    void drawQuad(const QuadCommand& quad) override;
    void drawTriangles(Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices, BlendMode blend) override;
    void flush() override;
    std::uint64_t drawCalls() const override { return m_drawCalls; }
    void resetDrawCalls() override { m_drawCalls = 0; }

private:
    /// How one draw reaches the device: the SDL texture (null for plain colour), whether the
    /// vertex colours carry premultiplied alpha, and one or two blending passes.
    struct DrawPlan {
        struct Pass {
            int mode;          ///< an SDL_BlendMode
            bool blackColour;  ///< draws coverage only: black with the colour's alpha
        };
        SDL_Texture* texture = nullptr;
        bool premultiplyColour = false;
        int passCount = 1;
        Pass passes[2] = {};
    };
    /// Plans a draw of `texture` in `blend` on this target; false when it must be skipped
    /// (an empty picture, or one the device cannot take).
    bool plan(Texture* texture, BlendMode blend, DrawPlan& out);
    /// Sets the blend mode a draw of `texture` (null: plain colour) is to use.
    void applyBlend(SDL_Texture* texture, int blendMode);
    /// Adds triangles to the batch, drawing the batch first when they need another texture
    /// or blend mode.
    void append(SDL_Texture* texture, int blendMode, bool nearest,
                std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    /// The software renderer's triangle filler overflows on large pictures, so there
    /// textured quads go through its rotate-and-flip copy instead.
    void copyQuad(SDL_Texture* texture, int blendMode, const float (&corners)[4][2], Color4B colour,
                  bool flipX, bool flipY);
    bool missesTarget(float minX, float minY, float maxX, float maxY) const;

    SDL_Renderer* m_renderer = nullptr;
    DeviceCallObserver* m_observer = nullptr;
    /// The GL driver's glFinish, on the GL back-ends.
    void (*m_glFinish)() = nullptr;
    Mapping m_mapping;
    std::vector<SDL_Vertex> m_scratch;
    /// Consecutive triangles of one texture and blend mode, drawn as one call by flush().
    std::vector<SDL_Vertex> m_batchVertices;
    std::vector<int> m_batchIndices;
    SDL_Texture* m_batchTexture = nullptr;
    int m_batchMode = 0;
    bool m_batchNearest = false;
    std::vector<Color4B> m_colours;
    std::uint64_t m_drawCalls = 0;
    int m_premultipliedMode = 0;
    bool m_premultipliedSupported = false;
    bool m_software = false;
};

/// Makes later draws of `texture` sample it nearest or linearly, first drawing what SDL has
/// queued of it when that changes.
void setScaleMode(SDL_Renderer* renderer, SDL_Texture* texture, bool nearest);

/// Reads `pixelWidth` × `pixelHeight` pixels of `target` (null: the renderer's own output)
/// as RGBA32 and writes them as a PNG with alpha to `path`, through a temporary file in the
/// same folder and a rename. `rowsBottomUp` turns a canvas's rows upright; `unpremultiply`
/// turns premultiplied colour back into straight alpha. False, with one log line, on failure;
/// the old file then stays whole.
bool saveTargetAsPng(SDL_Renderer* renderer, SDL_Texture* target, int pixelWidth, int pixelHeight,
                     bool rowsBottomUp, bool unpremultiply, const std::string& path);

}  // namespace eng
