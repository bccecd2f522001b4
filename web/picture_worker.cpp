// Pictures decoded off the page's main thread: the texture cache hands each picture file it
// decodes ahead to the page's picture worker (web/decoder/, started by host.js), and the
// worker's answer comes back here between frames, to be taken in as the frames' slices take
// in what threads decode elsewhere. Should the worker fail, the cache decodes in slices again.

#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/picture_loader.h"
#include "engine/render/texture.h"
#include "web/page.h"
#include "web/picture_answer.h"

namespace {

// clang-format off
EM_JS(int, pagePicturesAvailable, (), { return Miravelle.pictures.available() ? 1 : 0; });
EM_JS(int, pagePicturesCapacity, (), { return Miravelle.pictures.capacity(); });
EM_JS(int, pagePicturesDecode, (double ticket, const unsigned char* file, int size, int sideLimit), {
    return Miravelle.pictures.decode(ticket, file, size, sideLimit) ? 1 : 0;
});
// clang-format on

class PictureWorker final : public eng::PictureDecoderElsewhere {
public:
    bool start(std::uint64_t ticket, std::span<const unsigned char> file, int sideLimit) override {
        return pagePicturesDecode(double(ticket), file.data(), int(file.size()), sideLimit) != 0;
    }
    int capacity() const override { return pagePicturesCapacity(); }
};

PictureWorker g_worker;
bool g_installed = false;
/// The pixels of the answer coming in, until it is whole.
SDL_Surface* g_arriving = nullptr;
web::FactNumbers g_arrivingFacts{};

eng::TextureCache* textures() {
    eng::Engine* engine = eng::Engine::instance();
    return g_installed && engine ? &engine->textures() : nullptr;
}

}  // namespace

namespace web {

void decodePicturesInTheWorker(eng::Engine& engine) {
    if (pagePicturesAvailable() == 0) return;  // in slices between frames, as without one
    engine.textures().setDecoderElsewhere(&g_worker);
    g_installed = true;
}

}  // namespace web

// What host.js calls as a picture arrives: the place for its pixels, then the rest.
extern "C" {

/// Room for the pixels of the answer coming in, `width` × `height` RGBA; null when there are
/// none or no room.
EMSCRIPTEN_KEEPALIVE unsigned char* web_picture_pixels(int width, int height) {
    if (g_arriving) SDL_FreeSurface(g_arriving);
    g_arriving = width > 0 && height > 0
                     ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)
                     : nullptr;
    // Rows one after another, as the worker sends them.
    if (g_arriving && g_arriving->pitch != width * 4) {
        SDL_FreeSurface(g_arriving);
        g_arriving = nullptr;
    }
    return g_arriving ? static_cast<unsigned char*>(g_arriving->pixels) : nullptr;
}

/// Where host.js writes the answer's facts, web::kFactNumbers numbers.
EMSCRIPTEN_KEEPALIVE double* web_picture_facts() {
    return g_arrivingFacts.data();
}

/// The worker's answer for `ticket`: a picture of `width` × `height` with the pixels and facts
/// written above, or none, for `error`.
EMSCRIPTEN_KEEPALIVE void web_picture_arrived(double ticket, int width, int height,
                                              const char* error) {
    eng::DecodedPicture picture;
    picture.pixels = g_arriving;
    g_arriving = nullptr;
    picture.width = picture.pixels ? width : 0;
    picture.height = picture.pixels ? height : 0;
    picture.facts = web::factsFromNumbers(g_arrivingFacts.data());
    picture.error =
        picture.pixels ? "" : (error && *error ? error : "the picture worker sent no pixels");
    if (eng::TextureCache* cache = textures()) {
        cache->decodedElsewhere(std::uint64_t(ticket), std::move(picture));
    }
}

/// The picture worker failed: what it was decoding is decoded in slices between frames.
EMSCRIPTEN_KEEPALIVE void web_pictures_lost() {
    if (eng::TextureCache* cache = textures()) cache->decoderElsewhereLost();
    g_installed = false;
}
}
