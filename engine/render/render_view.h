#pragma once

#include <memory>
#include <string>

#include "engine/math/geometry.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class Renderer;
class Texture;

/// Where frames are shown: a window, or an off-screen surface (headless). It owns the SDL
/// renderer and maps the design rectangle onto its pixels (exact fit: each axis stretched).
class RenderView {
public:
    ~RenderView();

    /// A window with this title when a display is available, otherwise headless.
    static std::unique_ptr<RenderView> create(const std::string& name);
    /// A resizable window of `pixelWidth` × `pixelHeight`; null when no window can be made.
    static std::unique_ptr<RenderView> createWindow(const std::string& name, int pixelWidth,
                                                    int pixelHeight);
    /// Off-screen: SDL's offscreen video driver with an accelerated renderer where it works,
    /// else SDL's software renderer on a surface. Never null.
    static std::unique_ptr<RenderView> createHeadless(const std::string& name, int pixelWidth = 768,
                                                      int pixelHeight = 1024);

    const std::string& name() const { return m_name; }
    bool isHeadless() const { return m_window == nullptr; }
    int pixelWidth() const;
    int pixelHeight() const;
    /// Converts a window pixel (origin top left) into design units (origin bottom left).
    Vec2 pixelToDesign(float px, float py) const;
    void setDesignSize(Size size) { m_design = size; }
    Size designSize() const { return m_design; }

    Renderer& renderer();
    SDL_Renderer* sdlRenderer() const { return m_sdlRenderer; }
    SDL_Window* window() const { return m_window; }

    /// Uploads a picture ahead of the frame that first shows it, and lets the device set up
    /// its first use of it now (SdlRenderer::warmPicture), between frames.
    void upload(Texture& texture);
    /// Uploads about `bytes` more of a picture (Texture::uploadPart), letting the device set
    /// up its first use once it is whole; true then.
    bool uploadPart(Texture& texture, std::size_t& bytes);

    /// Starts a frame: clears to black and maps the design rectangle onto the view's pixels.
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
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    Size m_design{768, 1024};
};

}  // namespace eng
