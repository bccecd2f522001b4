#include "engine/render/render_view.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"

namespace eng {

struct RenderView::Impl {
    std::unique_ptr<SdlRenderer> renderer;
    /// The SDL window, also when it is the hidden one of the offscreen driver.
    SDL_Window* window = nullptr;
    /// The pixels of the software fallback (no video driver at all).
    SDL_Surface* surface = nullptr;
    /// A frame that is to be read back (a screenshot), while it is being drawn: a window's
    /// back buffer is undefined after a present, so such a frame goes off-screen instead.
    SDL_Texture* readable = nullptr;
    int readableWidth = 0;
    int readableHeight = 0;
    /// Last known output size, for queries made while a canvas is the target.
    int outputWidth = 0;
    int outputHeight = 0;
    bool ownsVideo = false;
};

namespace {

bool isHeadlessDriverName(const char* driver) {
    return driver &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

void setRenderHints() {
    // Naming a driver switches batching off; we always want it.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

// The render-context attributes the application asked for, for the GL context of the next
// window (they take effect only on the GL back-ends).
void applyContextAttributes() {
    const auto& attributes = Application::contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
}

SDL_Renderer* createWindowRenderer(SDL_Window* window) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        logWarning("render view: no accelerated renderer (%s); using the software one",
                   SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer;
}

}  // namespace

RenderView::~RenderView() {
    if (!m_impl) return;
    // SDL frees the renderer's textures with it; nothing may keep pointing at them.
    if (m_sdlRenderer) Texture::releaseGpuCopies(m_sdlRenderer);
    m_impl->renderer.reset();
    if (m_impl->readable) SDL_DestroyTexture(m_impl->readable);
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_impl->window) SDL_DestroyWindow(m_impl->window);
    if (m_impl->surface) SDL_FreeSurface(m_impl->surface);
    if (m_impl->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<RenderView> RenderView::create(const std::string& name) {
    if (!isHeadlessDriverName(SDL_getenv("SDL_VIDEODRIVER")) &&
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        std::unique_ptr<RenderView> view;
        // A driver without a screen, even one SDL chose by itself, means headless.
        if (!isHeadlessDriverName(SDL_GetCurrentVideoDriver()) && SDL_GetNumVideoDisplays() > 0) {
            // Fit the design rectangle's proportions into the display, with room for the
            // window frame and panels.
            SDL_Rect usable{0, 0, 768, 1024};
            SDL_GetDisplayUsableBounds(0, &usable);
            const float fit =
                std::min({1.0f, 0.9f * float(usable.w) / 768.0f, 0.9f * float(usable.h) / 1024.0f});
            view = createWindow(name, std::max(1, int(768 * fit)), std::max(1, int(1024 * fit)));
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);  // createWindow holds its own reference
        if (view) return view;
    }
    return createHeadless(name);
}

std::unique_ptr<RenderView> RenderView::createWindow(const std::string& name, int pixelWidth,
                                                     int pixelHeight) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logWarning("render view: no video (%s)", SDL_GetError());
        return nullptr;
    }
    setRenderHints();
    applyContextAttributes();
#if defined(__EMSCRIPTEN__)
    // A page's canvas follows the window in the screen's own pixels, for a sharp picture.
    constexpr Uint32 kFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    constexpr Uint32 kFlags = SDL_WINDOW_RESIZABLE;
#endif
    SDL_Window* window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, pixelWidth, pixelHeight, kFlags);
    SDL_Renderer* renderer = window ? createWindowRenderer(window) : nullptr;
    if (!renderer) {
        logWarning("render view: no window (%s)", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<RenderView> view(new RenderView);
    view->m_impl = std::make_unique<Impl>();
    view->m_impl->ownsVideo = true;
    view->m_impl->window = window;
    view->m_window = window;
    view->m_name = name;
    view->m_sdlRenderer = renderer;
    view->m_impl->renderer = std::make_unique<SdlRenderer>(renderer);
    view->m_impl->renderer->warmUp();
    return view;
}

std::unique_ptr<RenderView> RenderView::createHeadless(const std::string& name, int pixelWidth,
                                                       int pixelHeight) {
    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    std::unique_ptr<RenderView> view(new RenderView);
    view->m_impl = std::make_unique<Impl>();
    view->m_name = name;
    Impl& impl = *view->m_impl;
    setRenderHints();

    // The offscreen driver gives the same GL path as a real window (Mesa software GL).
    // SDL never picks it by itself, and video that is already up with another driver
    // cannot switch, so then we go straight to the software renderer.
    const bool videoUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const char* current = videoUp ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!videoUp || (current && std::strcmp(current, "offscreen") == 0)) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (initialised) {
            impl.ownsVideo = true;
            applyContextAttributes();
            impl.window =
                SDL_CreateWindow(name.c_str(), 0, 0, pixelWidth, pixelHeight, SDL_WINDOW_HIDDEN);
            if (impl.window) {
                view->m_sdlRenderer = SDL_CreateRenderer(
                    impl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            }
            if (!view->m_sdlRenderer) {
                logWarning("render view: offscreen renderer failed (%s); using the software one",
                           SDL_GetError());
                if (impl.window) SDL_DestroyWindow(impl.window);
                impl.window = nullptr;
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                impl.ownsVideo = false;
            }
        } else {
            logWarning("render view: no offscreen video (%s); using the software renderer",
                       SDL_GetError());
        }
    }

    if (!view->m_sdlRenderer) {
        // Needs no video driver at all: SDL's software renderer drawing into our surface.
        impl.surface =
            SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (impl.surface) view->m_sdlRenderer = SDL_CreateSoftwareRenderer(impl.surface);
        if (!view->m_sdlRenderer) {
            logWarning("render view: no software renderer (%s); frames are not drawn",
                       SDL_GetError());
        }
    }
    impl.outputWidth = pixelWidth;
    impl.outputHeight = pixelHeight;
    impl.renderer = std::make_unique<SdlRenderer>(view->m_sdlRenderer);
    impl.renderer->warmUp();
    return view;
}

int RenderView::pixelWidth() const {
    if (m_sdlRenderer && !SDL_GetRenderTarget(m_sdlRenderer)) {
        SDL_GetRendererOutputSize(m_sdlRenderer, &m_impl->outputWidth, &m_impl->outputHeight);
    }
    return m_impl->outputWidth;
}

int RenderView::pixelHeight() const {
    pixelWidth();
    return m_impl->outputHeight;
}

Vec2 RenderView::pixelToDesign(float px, float py) const {
    // Window events come in window points, which differ from pixels on high-density screens.
    int w = 0, h = 0;
    if (m_window) {
        SDL_GetWindowSize(m_window, &w, &h);
    } else {
        w = pixelWidth();
        h = pixelHeight();
    }
    if (w <= 0 || h <= 0) return {};
    return {px * m_design.width / float(w), m_design.height - py * m_design.height / float(h)};
}

Renderer& RenderView::renderer() {
    return *m_impl->renderer;
}

void RenderView::upload(Texture& texture) {
    const bool uploaded = texture.hasGpuCopy();
    SDL_Texture* copy = texture.gpuTexture(m_sdlRenderer);
    if (copy && !uploaded) m_impl->renderer->warmPicture(copy);
}

bool RenderView::uploadPart(Texture& texture, std::size_t& bytes) {
    const bool uploaded = texture.hasGpuCopy();
    if (!texture.uploadPart(m_sdlRenderer, bytes)) return false;
    if (!uploaded && texture.hasGpuCopy()) {
        m_impl->renderer->warmPicture(texture.gpuTexture(m_sdlRenderer));
    }
    return true;
}

void RenderView::beginFrame() {
    if (!m_sdlRenderer) return;
    Impl& impl = *m_impl;
    // Frames go straight to the back buffer: a frame drawn into a texture and copied costs
    // the copy's fill of every pixel, and nothing reads a shown frame.
    SDL_SetRenderTarget(m_sdlRenderer, nullptr);
    const int w = pixelWidth();
    const int h = pixelHeight();
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_sdlRenderer);
    impl.renderer->setMapping({w, h, m_design, true});
}

void RenderView::endFrame() {
    if (!m_sdlRenderer) return;
    m_impl->renderer->flush();
    SDL_RenderPresent(m_sdlRenderer);
    // Off-screen no swap waits for the frame: unfinished frames would pile up in the
    // driver (hundreds of megabytes in a minute), and a run told to stop would first have
    // to draw them all.
    if (!m_window) m_impl->renderer->finishDrawing();
}

void RenderView::beginReadableFrame() {
    if (!m_sdlRenderer) return;
    Impl& impl = *m_impl;
    beginFrame();
    // Without a window the pixels are our own surface, which no present touches.
    if (!impl.window || !SDL_RenderTargetSupported(m_sdlRenderer)) return;
    const int w = pixelWidth();
    const int h = pixelHeight();
    impl.readable =
        SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!impl.readable) {
        logWarning("render view: no picture to read the frame from (%s)", SDL_GetError());
        return;
    }
    impl.readableWidth = w;
    impl.readableHeight = h;
    SDL_SetRenderTarget(m_sdlRenderer, impl.readable);
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_sdlRenderer);
}

bool RenderView::saveReadableFrame(const std::string& path) {
    if (!m_sdlRenderer) return saveTargetAsPng(nullptr, nullptr, 0, 0, false, false, path);
    Impl& impl = *m_impl;
    impl.renderer->flush();
    if (!impl.readable) {
        return saveTargetAsPng(m_sdlRenderer, nullptr, pixelWidth(), pixelHeight(), false, false,
                               path);
    }
    const bool saved = saveTargetAsPng(m_sdlRenderer, impl.readable, impl.readableWidth,
                                       impl.readableHeight, false, false, path);
    SDL_SetRenderTarget(m_sdlRenderer, nullptr);
    SDL_DestroyTexture(impl.readable);
    impl.readable = nullptr;
    return saved;
}

}  // namespace eng
