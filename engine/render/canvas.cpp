#include "engine/render/canvas.h"

#include <SDL.h>

#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/png_saver.h"
#include "engine/render/render_view.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace eng {

namespace {

/// Sends what the view has batched: it belongs to the view's own target, not the canvas's.
void flushView() {
    if (Engine* engine = Engine::instance(); engine && engine->renderer()) {
        engine->renderer()->flush();
    }
}

}  // namespace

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
// A picture drawn for a save goes to the device a part a frame and is read back a part a
// frame (Canvas::saveInBackground). Before anything else draws into the canvas or reads it,
// the save under way gets the rest of its parts at once, so it holds the picture it drew.
struct Canvas::Impl {
    std::shared_ptr<Texture> texture;
    SDL_Texture* target = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    int width = 0;
    int height = 0;

    /// One save's way through the canvas, from its held draws to its pixels in memory.
    struct Save {
        enum class Stage { Sending, Reading, Read, Failed };
        Stage stage = Stage::Sending;
        std::string path;
        int partsSent = 0;
        int partsRead = 0;
        /// The pictures its draws show, kept until the last part is sent.
        std::vector<std::shared_ptr<Texture>> kept;
        ReadBackPixels pixels;
    };
    /// The save whose draws or read-back are under way on the target, if any.
    std::shared_ptr<Save> current;

    /// Takes the next part of the current save's way, or all that is left of it.
    void advance(Save& save, bool all) {
        if (save.stage == Save::Stage::Sending) {
            flushView();
            SDL_Texture* previous = SDL_GetRenderTarget(sdlRenderer);
            SDL_SetRenderTarget(sdlRenderer, target);
            ++save.partsSent;
            const bool sent = renderer->flushPart(all ? 1.0 : double(save.partsSent) / kDrawParts);
            SDL_SetRenderTarget(sdlRenderer, previous);
            texture->markChanged();
            if (!sent) return;
            save.kept.clear();
            save.stage = Save::Stage::Reading;
            // Read back from the next frame on: the device finishes the picture meanwhile.
            if (!all) return;
        }
        if (save.stage != Save::Stage::Reading) return;
        if (save.pixels.bytes.empty()) {
            save.pixels.width = width;
            save.pixels.height = height;
            save.pixels.premultiplied = true;
            save.pixels.bytes.resize(std::size_t(width) * std::size_t(height) * 4);
        }
        // A part of the rows a frame: the whole picture at once cost a GL frame 5 to 15 ms.
        do {
            const int first = height * save.partsRead / kReadParts;
            const int end = height * (save.partsRead + 1) / kReadParts;
            if (!readTargetRows(sdlRenderer, target, save.pixels, first, end - first, save.path)) {
                save.stage = Save::Stage::Failed;
                save.pixels = {};
                break;
            }
            if (++save.partsRead == kReadParts) save.stage = Save::Stage::Read;
        } while (all && save.stage == Save::Stage::Reading);
        if (save.stage != Save::Stage::Reading && current.get() == &save) current.reset();
    }

    /// Gives the current save what is left of its way, before anything else touches the
    /// target.
    void finishCurrent() {
        if (current) advance(*current, true);
    }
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
    canvas->m_impl = std::make_shared<Impl>();
    Impl& impl = *canvas->m_impl;
    impl.width = pixelWidth;
    impl.height = pixelHeight;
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
    impl.finishCurrent();
    flushView();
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
    m_impl->finishCurrent();
    return saveTargetAsPng(m_impl->sdlRenderer, m_impl->target, m_width, m_height, false, true,
                           writableDir() + fileName);
}

std::shared_ptr<const SaveProgress> Canvas::saveInBackground(Node& node,
                                                             const std::string& fileName) {
    Engine* engine = Engine::instance();
    const std::string notSaved = "not saved as " + fileName;
    if (lost(notSaved.c_str()) || !engine) return PngSaver::failed();
    Impl& impl = *m_impl;
    impl.finishCurrent();
    auto save = std::make_shared<Impl::Save>();
    save->path = writableDir() + fileName;
    // The draws are only held now, with what they show; the frames that follow send them.
    impl.renderer->keepTextures(&save->kept);
    {
        Engine::TreeWalk walk;
        node.visit(*impl.renderer, Affine::identity());
    }
    impl.renderer->keepTextures(nullptr);
    impl.current = save;
    if (impl.renderer->mustSendAtOnce()) {
        // Its last part is all of it; the read-back still comes a part a frame.
        save->partsSent = kDrawParts - 1;
        impl.advance(*save, false);
    }
    // The save keeps the canvas's target and its draws alive, whatever becomes of the canvas
    // and of the screen that drew it.
    return engine->saves().save(
        [impl = m_impl, save, notSaved]() -> PngSaver::ReadBackStep {
            using Stage = Impl::Save::Stage;
            PngSaver::ReadBackStep step;
            if (save->stage != Stage::Read && save->stage != Stage::Failed &&
                impl->texture->isLost()) {
                logWarning("canvas %dx%d: its renderer has gone; %s", impl->width, impl->height,
                           notSaved.c_str());
                save->stage = Stage::Failed;
                save->kept.clear();
                if (impl->current == save) impl->current.reset();
            }
            if (save->stage == Stage::Sending || save->stage == Stage::Reading) {
                impl->advance(*save, false);
                step.later = save->stage != Stage::Read && save->stage != Stage::Failed;
                if (step.later) return step;
            }
            if (save->stage == Stage::Read) step.pixels = std::move(save->pixels);
            return step;
        },
        save->path);
}

std::shared_ptr<Texture> Canvas::texture() const {
    return m_impl->texture;
}

}  // namespace eng
