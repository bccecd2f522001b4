#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/math/geometry.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class Renderer;
class Texture;

/// Where frames are shown: a window, or an off-screen surface (headless). It owns the SDL
/// renderer and maps the design rectangle onto its view (exact fit: each axis stretched): all
/// of its pixels, or, given a shape, the largest rectangle of that shape that fits them,
/// centred, with bars around it.
class RenderView {
public:
    ~RenderView();

    /// A window with this title when a display is available, otherwise headless. The window
    /// is as large as fits the display, of `heightPerWidth` (0: the design size's shape), and
    /// shows the design rectangle at that shape.
    static std::unique_ptr<RenderView> create(const std::string& name, float heightPerWidth = 0.0f);
    /// A resizable window of `pixelWidth` × `pixelHeight`; null when no window can be made.
    static std::unique_ptr<RenderView> createWindow(const std::string& name, int pixelWidth,
                                                    int pixelHeight);
    /// createWindow in three parts, for a host whose tasks must each be short (a page): the
    /// window, made for a GL renderer when `forGl` (SDL makes a window over again for one
    /// otherwise); null when none can be made.
    static SDL_Window* openWindow(const std::string& name, int pixelWidth, int pixelHeight,
                                  bool forGl = false);
    /// Then the view of `window` (from openWindow, which is the view's from now on), with its
    /// renderer; null when no renderer can be made, and the window is gone. Unless
    /// `warmUpLater`, the device's first draws are done as well, ...
    static std::unique_ptr<RenderView> fromWindow(const std::string& name, SDL_Window* window,
                                                  bool warmUpLater = false);
    /// ... which let the device set up its first use of every way of drawing
    /// (SdlRenderer::warmUp), so that the first frames pay nothing for it; unless
    /// `waitForDevice`, without waiting for the device to have done them.
    void warmUpDevice(bool waitForDevice = true);
    /// The same, a part a call (SdlRenderer::warmUpPart); true once it is all done.
    bool warmUpDevicePart(bool waitForDevice = true);
    /// Off-screen: SDL's offscreen video driver with an accelerated renderer where it works,
    /// else SDL's software renderer on a surface. Never null.
    static std::unique_ptr<RenderView> createHeadless(const std::string& name, int pixelWidth = 768,
                                                      int pixelHeight = 1024);

    const std::string& name() const { return m_name; }
    bool isHeadless() const { return m_window == nullptr; }
    int pixelWidth() const;
    int pixelHeight() const;
    /// Converts a window point (origin top left) into design units (origin bottom left),
    /// through the view: a point on a bar comes out beyond the design rectangle.
    Vec2 pixelToDesign(float px, float py) const;
    /// Whether a window point lies on the view, edges included, rather than on a bar.
    bool inView(float px, float py) const;
    void setDesignSize(Size size) { m_design = size; }
    Size designSize() const { return m_design; }

    /// Shows the design rectangle in the largest rectangle of `heightPerWidth` (its height over
    /// its width) that fits the pixels, centred, whatever shape the window takes; the rest is
    /// filled with bars. 0 (the default) stretches it over every pixel.
    void setViewShape(float heightPerWidth) {
        m_shape = heightPerWidth > 0.0f ? heightPerWidth : 0.0f;
    }
    float viewShape() const { return m_shape; }
    /// The bars' colours, from the top (or the left) of each bar to the bottom (or the right).
    void setBarColours(Color4B from, Color4B to);
    /// The view in output pixels (origin top left): where the design rectangle is drawn.
    struct PixelBox {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const PixelBox&) const = default;
    };
    PixelBox viewPixels() const;

    Renderer& renderer();
    SDL_Renderer* sdlRenderer() const { return m_sdlRenderer; }
    SDL_Window* window() const { return m_window; }

    /// Uploads a picture ahead of the frame that first shows it, and lets the device set up
    /// its first use of it now (SdlRenderer::warmPicture), between frames.
    void upload(Texture& texture);
    /// Uploads about `bytes` more of a picture (Texture::uploadPart), letting the device set
    /// up its first use once it is whole; true then.
    bool uploadPart(Texture& texture, std::size_t& bytes);

    /// Starts a frame: fills the bars, clears the view to black and maps the design rectangle
    /// onto it.
    void beginFrame();
    /// Shows the frame drawn since beginFrame.
    void endFrame();
    /// Starts a frame that is to be saved rather than shown (a screenshot): as beginFrame,
    /// but drawn where it can be read back.
    void beginReadableFrame();
    /// Saves the frame drawn since beginReadableFrame as a PNG file; false when it cannot.
    bool saveReadableFrame(const std::string& path);

private:
    RenderView() = default;
    /// Fills the current target's bars, clears its view to black and draws into the view.
    void prepareTarget(int width, int height);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    Size m_design{768, 1024};
    float m_shape = 0.0f;
    Color4B m_barFrom{0, 0, 0, 255};
    Color4B m_barTo{0, 0, 0, 255};
};

}  // namespace eng
