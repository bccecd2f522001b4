#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/png_saver.h"
#include "engine/render/renderer.h"

struct SDL_Rect;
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
    /// `nearest` whether its texture is sampled nearest (else linearly), `clip` the pixels it
    /// is held to (SDL_RenderSetClipRect; null: none).
    virtual void geometry(SDL_Texture* texture, int blendMode, bool nearest, const SDL_Rect* clip,
                          std::span<const SDL_Vertex> vertices, std::span<const int> indices) = 0;
    /// One SDL_RenderCopyExF call (the software renderer's textured quads): `source` and
    /// `destination` are x, y, w, h in pixels, `flip` an SDL_RendererFlip.
    virtual void copy(SDL_Texture* texture, int blendMode, Color4B colour, const SDL_Rect* clip,
                      const int (&source)[4], const float (&destination)[4], double angleDegrees,
                      int flip) = 0;
};

/// A Renderer over SDL_Renderer. What a frame draws is held until flush(), which sends it in
/// order and leaves out what later opaque draws hide wholly; consecutive quads and triangle
/// batches of one texture, blend mode and clip go to the device as one SDL_RenderGeometry
/// call. A picture drawn at full opacity is blended only where it is not opaque and drawn
/// only where it is not transparent (its facts, measured at load): the same quad, held by a
/// clip rectangle to those parts, so every pixel it draws comes out as before. Works on the
/// GL back-ends and on the software one (where textured quads are copies, one call each).
class SdlRenderer : public Renderer {
public:
    /// How design units land on the pixels of the current target.
    struct Mapping {
        int pixelWidth = 768;
        int pixelHeight = 1024;
        Size design{768, 1024};
        /// True for the window and canvases (design y up, pixel rows down); false makes the
        /// rows run bottom-up, like a GL render target's.
        bool flipY = true;
        /// True for canvases: their pixels hold premultiplied colour.
        bool premultipliedTarget = false;
        /// The canvas drawn into, which is told where it becomes opaque (null: the window).
        Texture* targetTexture = nullptr;
    };

    /// Null `renderer` gives a renderer that draws nothing (a view that could not be made).
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool reaches(const Rect& box) const override;

    void setMapping(const Mapping& mapping) { m_mapping = mapping; }
    const Mapping& mapping() const { return m_mapping; }
    SDL_Renderer* sdlRenderer() const { return m_renderer; }
    /// Draws a pixel each way frames draw (each blend mode, sampled nearest and linearly, and
    /// plain colour) into the current target and waits for it, then clears the target and
    /// presents it once: a GL rasteriser that builds its code for each way on first use
    /// (Mesa's does), and sets up a back buffer at its first present, does so now, not in
    /// the first frames a player sees. Unless `waitForDevice`, it does not wait for the draws:
    /// a browser's device (its GPU process) does that work while the page goes on, where a
    /// wait would hold the page's thread for all of it.
    void warmUp(bool waitForDevice = true);
    /// The same draws, a part of them a call (those of one of the device's programs, then the
    /// clear and present), so that a page can spread the device's first compiles over its
    /// frames; true once the last part is done (and on every call after it).
    bool warmUpPart(bool waitForDevice = true);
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
    /// Sends the held draws up to `share` (0 to 1) of the pixels they reach, in their order,
    /// at least one draw, and keeps the rest held for the next call: a picture that would
    /// cost a frame too much goes to the device over a few. True once none is held (as after
    /// flush()). Nothing may be drawn meanwhile but through the calls that send the rest.
    bool flushPart(double share);
    /// While `kept` is set, the textures of what is drawn are kept alive in it (until the
    /// held draws are all sent), so draws may wait for a later frame.
    void keepTextures(std::vector<std::shared_ptr<Texture>>* kept);
    /// Whether something held cannot wait (a canvas drawn as a picture, which may be drawn
    /// into meanwhile, or a picture no one shares): flush it now.
    bool mustSendAtOnce() const { return m_mustSendAtOnce; }
    std::uint64_t drawCalls() const override { return m_drawCalls; }
    void resetDrawCalls() override { m_drawCalls = 0; }
    /// Whether every draw is sent whole and blended as asked, nothing left out or spared
    /// (off by default; the tests compare what both ways draw).
    void setDrawingWhole(bool on) { m_drawingWhole = on; }
    /// Whether the pixels drawn are counted (the benchmarks and tests ask; it costs a little).
    void setCountingPixels(bool on) { m_countingPixels = on; }
    /// Pixels of the target drawn since the counters were last reset, all of them and those
    /// drawn with blending (each draw's area on the target, as often as it is drawn).
    double pixelsDrawn() const { return m_pixelsDrawn; }
    double pixelsBlended() const { return m_pixelsBlended; }
    void resetPixelCounts() { m_pixelsDrawn = m_pixelsBlended = 0.0; }

private:
    /// Columns [x0, x1) and rows [y0, y1) of the target's pixels (SDL's rows, top first).
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
        bool contains(const PixelRect& o) const {
            return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1;
        }
        PixelRect intersection(const PixelRect& o) const;
    };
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
    /// One draw of the frame, held until flush(): its geometry (a range of the frame's
    /// vertices and indices) or, on the software renderer, a copy, drawn once for each of its
    /// pieces (clip rectangles; one unclipped piece when it is drawn whole).
    struct DrawItem {
        SDL_Texture* texture = nullptr;
        int mode = 0;
        bool nearest = false;
        bool isCopy = false;
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        std::size_t firstPiece = 0, pieceCount = 0;
        /// It may lower the alpha of what it draws over (a canvas forgets being opaque there).
        bool lowersAlpha = false;
        Color4B colour;
        int source[4] = {};
        float destination[4] = {};
        double angle = 0.0;
        int flip = 0;
    };
    struct Piece {
        PixelRect reach;  ///< the pixels it may change
        /// The pixels it surely overwrites with opaque colour, whatever was there (empty
        /// unless it draws an opaque part of a picture without blending).
        PixelRect covered;
        bool clipped = false;  ///< held to `reach` by a clip rectangle
    };

    /// Plans a draw of `texture` in `blend` on this target; false when it must be skipped
    /// (an empty picture, or one the device cannot take).
    bool plan(Texture* texture, BlendMode blend, DrawPlan& out);
    /// Sets the blend mode a draw of `texture` (null: plain colour) is to use.
    void applyBlend(SDL_Texture* texture, int blendMode);
    /// Holds a draw of the frame: the item, with its vertices and indices (none for a copy)
    /// and its pieces, which say where it draws.
    void hold(DrawItem item, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
              std::span<const Piece> pieces);
    /// Works out the pieces of an unturned quad whose picture says where it is transparent
    /// or opaque: the opaque part (drawn without blending into `opaquePieces`) and the rest
    /// (into `blendedPieces`), each held to its clip. False when drawing it whole is as good.
    bool splitQuad(const QuadCommand& quad, const float (&corners)[4][2], bool opaqueAllowed,
                   std::vector<Piece>& blendedPieces, std::vector<Piece>& opaquePieces);
    /// Leaves out the pieces that later opaque draws hide wholly.
    void leaveOutHidden();
    /// Sends the held draws from the next one unsent to the device, batching what can go as
    /// one call, until those sent reach `upToPixels` (at least one is sent).
    void send(long long upToPixels);
    /// Keeps `texture` alive for held draws, when asked to (keepTextures).
    void keep(Texture* texture);
    void sendBatch();
    void setClip(const Piece& piece);
    /// The software renderer's triangle filler overflows on large pictures, so there
    /// textured quads go through its rotate-and-flip copy instead: works out the copy's
    /// rectangles, angle and flip; false when nothing of it lands on the target.
    bool planCopy(SDL_Texture* texture, const float (&corners)[4][2], bool flipX, bool flipY,
                  bool flat, DrawItem& item) const;
    void sendCopy(const DrawItem& item, const Piece& piece);
    /// Counts the pixels a piece of an item draws.
    void countPixels(const DrawItem& item, const Piece& piece);
    bool missesTarget(float minX, float minY, float maxX, float maxY) const;
    PixelRect targetRect() const { return {0, 0, m_mapping.pixelWidth, m_mapping.pixelHeight}; }

    SDL_Renderer* m_renderer = nullptr;
    DeviceCallObserver* m_observer = nullptr;
    /// The GL driver's glFinish, on the GL back-ends.
    void (*m_glFinish)() = nullptr;
    Mapping m_mapping;
    std::vector<SDL_Vertex> m_scratch;
    std::vector<Color4B> m_colours;
    // The frame's held draws; kept from frame to frame, so a steady frame allocates nothing.
    std::vector<DrawItem> m_items;
    std::vector<Piece> m_pieces;
    std::vector<SDL_Vertex> m_itemVertices;
    std::vector<int> m_itemIndices;
    std::vector<PixelRect> m_occluders;
    std::vector<PixelRect> m_rim;
    std::vector<PixelRect> m_cut;
    std::vector<Piece> m_blendedPieces;
    std::vector<Piece> m_opaquePieces;
    /// The next held draw to send, and the pixels held and sent of the draws being sent.
    std::size_t m_nextItem = 0;
    long long m_heldPixels = 0;
    long long m_sentPixels = 0;
    std::vector<std::shared_ptr<Texture>>* m_keptTextures = nullptr;
    bool m_mustSendAtOnce = false;
    /// Consecutive triangles of one texture, blend mode and clip, drawn as one call.
    std::vector<SDL_Vertex> m_batchVertices;
    std::vector<int> m_batchIndices;
    SDL_Texture* m_batchTexture = nullptr;
    int m_batchMode = 0;
    bool m_batchNearest = false;
    Piece m_batchPiece;
    bool m_clipSet = false;
    PixelRect m_clip;
    std::uint64_t m_drawCalls = 0;
    double m_pixelsDrawn = 0.0;
    double m_pixelsBlended = 0.0;
    int m_premultipliedMode = 0;
    bool m_premultipliedSupported = false;
    bool m_software = false;
    /// The part of warmUp that warmUpPart does next.
    int m_warmUpPart = 0;
    bool m_countingPixels = false;
    bool m_drawingWhole = false;
};

/// Makes later draws of `texture` sample it nearest or linearly, first drawing what SDL has
/// queued of it when that changes.
void setScaleMode(SDL_Renderer* renderer, SDL_Texture* texture, bool nearest);

/// Reads `pixelWidth` × `pixelHeight` pixels of `target` (null: the renderer's own output)
/// into memory as RGBA32, for a save to `path`; nullopt, with one log line naming `path`,
/// when they cannot be read.
std::optional<ReadBackPixels> readTargetPixels(SDL_Renderer* renderer, SDL_Texture* target,
                                               int pixelWidth, int pixelHeight,
                                               const std::string& path);
/// Reads rows [firstRow, firstRow + rows) (SDL's rows, top first) of `target` into their place
/// in `pixels`, which holds room for its whole picture; false, with one log line naming
/// `path`, when they cannot be read.
bool readTargetRows(SDL_Renderer* renderer, SDL_Texture* target, ReadBackPixels& pixels,
                    int firstRow, int rows, const std::string& path);

/// Reads `pixelWidth` × `pixelHeight` pixels of `target` (null: the renderer's own output)
/// as RGBA32 and writes them as a PNG with alpha to `path`, through a temporary file in the
/// same folder and a rename. `rowsBottomUp` turns a canvas's rows upright; `unpremultiply`
/// turns premultiplied colour back into straight alpha. False, with one log line, on failure;
/// the old file then stays whole.
bool saveTargetAsPng(SDL_Renderer* renderer, SDL_Texture* target, int pixelWidth, int pixelHeight,
                     bool rowsBottomUp, bool unpremultiply, const std::string& path);

}  // namespace eng
