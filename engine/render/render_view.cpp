#include "engine/render/render_view.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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

// The view of `shape` (height over width) in a target of `width` × `height` pixels: the
// largest such rectangle that fits, centred; the whole target for no shape, or for one the
// target has to within a pixel.
RenderView::PixelBox fitView(int width, int height, float shape) {
    if (shape <= 0.0f || width <= 0 || height <= 0) return {0, 0, width, height};
    int viewWidth = width;
    int viewHeight = int(std::lround(float(width) * shape));
    if (viewHeight > height) {
        viewHeight = height;
        viewWidth = std::clamp(int(std::lround(float(height) / shape)), 1, width);
    }
    // A bar of one pixel would only be a seam.
    if (width - viewWidth <= 1 && height - viewHeight <= 1) return {0, 0, width, height};
    return {(width - viewWidth) / 2, (height - viewHeight) / 2, viewWidth, viewHeight};
}

// The bars' colour at `y` of a target `height` pixels high: from the top colour to the bottom.
SDL_Color barColourAt(Color4B from, Color4B to, float y, int height) {
    const float t = height > 0 ? std::clamp(y / float(height), 0.0f, 1.0f) : 0.0f;
    const auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return Uint8(std::lround(float(a) + (float(b) - float(a)) * t));
    };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), 255};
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

std::unique_ptr<RenderView> RenderView::create(const std::string& name, float heightPerWidth) {
    if (!isHeadlessDriverName(SDL_getenv("SDL_VIDEODRIVER")) &&
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        std::unique_ptr<RenderView> view;
        // A driver without a screen, even one SDL chose by itself, means headless.
        if (!isHeadlessDriverName(SDL_GetCurrentVideoDriver()) && SDL_GetNumVideoDisplays() > 0) {
            // Fit the shape into the display, with room for the window frame and panels.
            const float shape = heightPerWidth > 0.0f ? heightPerWidth : 1024.0f / 768.0f;
            SDL_Rect usable{0, 0, 768, 1024};
            SDL_GetDisplayUsableBounds(0, &usable);
            const float height =
                std::min({1024.0f, 0.9f * float(usable.h), 0.9f * float(usable.w) * shape});
            view = createWindow(name, std::max(1, int(height / shape)), std::max(1, int(height)));
            if (view) view->setViewShape(heightPerWidth);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);  // createWindow holds its own reference
        if (view) return view;
    }
    return createHeadless(name);
}

std::unique_ptr<RenderView> RenderView::createWindow(const std::string& name, int pixelWidth,
                                                     int pixelHeight) {
    SDL_Window* window = openWindow(name, pixelWidth, pixelHeight);
    return window ? fromWindow(name, window) : nullptr;
}

SDL_Window* RenderView::openWindow(const std::string& name, int pixelWidth, int pixelHeight,
                                   bool forGl) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logWarning("render view: no video (%s)", SDL_GetError());
        return nullptr;
    }
    setRenderHints();
    applyContextAttributes();
#if defined(__EMSCRIPTEN__)
    // A page's canvas follows the window in the screen's own pixels, for a sharp picture.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE;
#endif
    if (forGl) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, pixelWidth, pixelHeight, flags);
    if (!window) {
        logWarning("render view: no window (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return window;
}

std::unique_ptr<RenderView> RenderView::fromWindow(const std::string& name, SDL_Window* window,
                                                   bool warmUpLater) {
    SDL_Renderer* renderer = createWindowRenderer(window);
    if (!renderer) {
        logWarning("render view: no window (%s)", SDL_GetError());
        SDL_DestroyWindow(window);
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
    if (!warmUpLater) view->warmUpDevice();
    return view;
}

void RenderView::warmUpDevice(bool waitForDevice) {
    m_impl->renderer->warmUp(waitForDevice);
}

bool RenderView::warmUpDevicePart(bool waitForDevice) {
    return m_impl->renderer->warmUpPart(waitForDevice);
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

RenderView::PixelBox RenderView::viewPixels() const {
    return fitView(pixelWidth(), pixelHeight(), m_shape);
}

void RenderView::setBarColours(Color4B from, Color4B to) {
    m_barFrom = from;
    m_barTo = to;
}

namespace {

// A window point as a fraction of the view across and down (0 to 1 on the view, beyond it
// on a bar); nullopt when the view has no size.
std::optional<Vec2> viewFraction(const RenderView& view, SDL_Window* window, float px, float py) {
    const int pixelsWide = view.pixelWidth(), pixelsHigh = view.pixelHeight();
    // Window events come in window points, which differ from pixels on high-density screens.
    int w = pixelsWide, h = pixelsHigh;
    if (window) SDL_GetWindowSize(window, &w, &h);
    const RenderView::PixelBox box = view.viewPixels();
    if (w <= 0 || h <= 0 || box.width <= 0 || box.height <= 0) return std::nullopt;
    const float x = px * float(pixelsWide) / float(w);
    const float y = py * float(pixelsHigh) / float(h);
    return Vec2{(x - float(box.x)) / float(box.width), (y - float(box.y)) / float(box.height)};
}

}  // namespace

Vec2 RenderView::pixelToDesign(float px, float py) const {
    const std::optional<Vec2> at = viewFraction(*this, m_window, px, py);
    if (!at) return {};
    return {at->x * m_design.width, m_design.height - at->y * m_design.height};
}

bool RenderView::inView(float px, float py) const {
    const std::optional<Vec2> at = viewFraction(*this, m_window, px, py);
    return at && at->x >= 0.0f && at->x <= 1.0f && at->y >= 0.0f && at->y <= 1.0f;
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

void RenderView::prepareTarget(int width, int height) {
    const PixelBox view = fitView(width, height, m_shape);
    SDL_RenderSetViewport(m_sdlRenderer, nullptr);
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_sdlRenderer);
    if (view != PixelBox{0, 0, width, height}) {
        // The bars: the target but the view, in the colours' blend from top to bottom.
        const float w = float(width), h = float(height);
        const float x0 = float(view.x), y0 = float(view.y);
        const float x1 = x0 + float(view.width), y1 = y0 + float(view.height);
        const bool sideBars = view.height == height;
        const float bars[2][4] = {
            {0.0f, 0.0f, sideBars ? x0 : w, sideBars ? h : y0},
            {sideBars ? x1 : 0.0f, sideBars ? 0.0f : y1, w, h},
        };
        SDL_Vertex corners[8];
        int indices[12];
        for (int bar = 0; bar < 2; ++bar) {
            const float(&b)[4] = bars[bar];
            const float points[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
            for (int k = 0; k < 4; ++k) {
                corners[bar * 4 + k] = {{points[k][0], points[k][1]},
                                        barColourAt(m_barFrom, m_barTo, points[k][1], height),
                                        {0.0f, 0.0f}};
            }
            const int first = bar * 4;
            const int quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
            std::copy(quad, quad + 6, indices + bar * 6);
        }
        SDL_SetRenderDrawBlendMode(m_sdlRenderer, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(m_sdlRenderer, nullptr, corners, 8, indices, 12);
        SDL_SetRenderDrawBlendMode(m_sdlRenderer, SDL_BLENDMODE_BLEND);
        const SDL_Rect box{view.x, view.y, view.width, view.height};
        SDL_RenderSetViewport(m_sdlRenderer, &box);
    }
    m_impl->renderer->setMapping({view.width, view.height, m_design, true});
}

void RenderView::beginFrame() {
    if (!m_sdlRenderer) return;
    // Frames go straight to the back buffer: a frame drawn into a texture and copied costs
    // the copy's fill of every pixel, and nothing reads a shown frame.
    SDL_SetRenderTarget(m_sdlRenderer, nullptr);
    prepareTarget(pixelWidth(), pixelHeight());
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
    prepareTarget(w, h);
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
