#include "engine/render/canvas.h"

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/png_saver.h"
#include "engine/render/render_view.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace eng {

// The canvas draws with its own SdlRenderer over the view's SDL renderer, so the view's
// mapping is never touched and nothing needs restoring but the SDL target.
//
// Its rows run top-down, as the window's do, so nothing drawn into it is mirrored (the
// software renderer turns each mirrored copy through scratch pictures of its own, which made
// a capture's draw ten times the window's); it is shown upside down instead, as a GL render
// target is (Texture::shownUpsideDown). Pictures blended over its cleared,
// transparent pixels leave premultiplied colour there; the renderer draws render targets
// premultiplied and the save turns the colour back into straight alpha, so soft edges
// keep their brightness both on screen and in the file.
struct Canvas::Impl {
    std::shared_ptr<Texture> texture;
    SDL_Texture* target = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
};

std::unique_ptr<Canvas> Canvas::create(int pixelWidth, int pixelHeight) {
    Engine* engine = Engine::instance();
    RenderView* view = engine ? engine->renderView() : nullptr;
    SDL_Renderer* sdlRenderer = view ? view->sdlRenderer() : nullptr;
    if (!sdlRenderer) {
        logWarning("canvas %dx%d: no renderer to draw with", pixelWidth, pixelHeight);
        return nullptr;
    }
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        logWarning("canvas %dx%d: size must be positive", pixelWidth, pixelHeight);
        return nullptr;
    }
    SDL_Texture* target = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32,
                                            SDL_TEXTUREACCESS_TARGET, pixelWidth, pixelHeight);
    if (!target) {
        logWarning("canvas %dx%d: no render target (%s)", pixelWidth, pixelHeight, SDL_GetError());
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(sdlRenderer);
    SDL_SetRenderTarget(sdlRenderer, target);
    SDL_SetRenderDrawColor(sdlRenderer, 0, 0, 0, 0);
    SDL_RenderClear(sdlRenderer);
    SDL_SetRenderTarget(sdlRenderer, previous);

    std::unique_ptr<Canvas> canvas(new Canvas);
    canvas->m_width = pixelWidth;
    canvas->m_height = pixelHeight;
    canvas->m_impl = std::make_unique<Impl>();
    Impl& impl = *canvas->m_impl;
    impl.target = target;
    impl.sdlRenderer = sdlRenderer;
    impl.texture = std::make_shared<Texture>(target, sdlRenderer, pixelWidth, pixelHeight);
    impl.renderer = std::make_unique<SdlRenderer>(sdlRenderer);
    impl.texture->setShownUpsideDown(true);
    impl.renderer->setMapping(
        {pixelWidth, pixelHeight, view->designSize(), true, true, impl.texture.get()});
    return canvas;
}

Canvas::~Canvas() = default;

bool Canvas::lost(const char* what) const {
    // The target goes with its renderer (the render view was replaced or destroyed); the
    // canvas must not touch either again.
    if (!m_impl->texture->isLost()) return false;
    logWarning("canvas %dx%d: its renderer has gone; %s", m_width, m_height, what);
    return true;
}

void Canvas::draw(Node& node) {
    if (lost("nothing drawn")) return;
    Impl& impl = *m_impl;
    // What the view has batched belongs to its own target.
    if (Engine* engine = Engine::instance(); engine && engine->renderer()) {
        engine->renderer()->flush();
    }
    SDL_Texture* previous = SDL_GetRenderTarget(impl.sdlRenderer);
    if (SDL_SetRenderTarget(impl.sdlRenderer, impl.target) != 0) {
        logWarning("canvas: cannot draw (%s)", SDL_GetError());
        return;
    }
    {
        Engine::TreeWalk walk;
        node.visit(*impl.renderer, Affine::identity());
    }
    impl.renderer->flush();
    SDL_SetRenderTarget(impl.sdlRenderer, previous);
    impl.texture->markChanged();
}

bool Canvas::saveToFile(const std::string& fileName) {
    if (lost(("not saved as " + fileName).c_str())) return false;
    return saveTargetAsPng(m_impl->sdlRenderer, m_impl->target, m_width, m_height, false, true,
                           writableDir() + fileName);
}

std::shared_ptr<const SaveProgress> Canvas::saveInBackground(const std::string& fileName) {
    Engine* engine = Engine::instance();
    const std::string notSaved = "not saved as " + fileName;
    if (lost(notSaved.c_str()) || !engine) return PngSaver::failed();
    // The texture keeps the target alive until it is read back, whatever becomes of the
    // canvas and of the screen that drew it.
    return engine->saves().save(
        [texture = m_impl->texture, target = m_impl->target, renderer = m_impl->sdlRenderer,
         width = m_width, height = m_height, notSaved,
         path = writableDir() + fileName]() -> std::optional<ReadBackPixels> {
            if (texture->isLost()) {
                logWarning("canvas %dx%d: its renderer has gone; %s", width, height,
                           notSaved.c_str());
                return std::nullopt;
            }
            std::optional<ReadBackPixels> pixels =
                readTargetPixels(renderer, target, width, height, path);
            if (pixels) pixels->premultiplied = true;
            return pixels;
        },
        writableDir() + fileName);
}

std::shared_ptr<Texture> Canvas::texture() const {
    return m_impl->texture;
}

}  // namespace eng
