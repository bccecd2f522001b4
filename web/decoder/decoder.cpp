// The page's picture worker: a program of its own that decodes picture files off the page's
// main thread, with the decoder the game uses everywhere (eng::decodePictureBytes), so that a
// picture decoded here is exactly the one the game would have decoded itself.
// decoder_worker.js, the worker's script around it, hands it each file and posts the answer
// back to the page (web/picture_worker.cpp takes it in).

#include <SDL.h>
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "engine/render/picture_decoder.h"
#include "engine/render/picture_loader.h"
#include "web/picture_answer.h"

namespace {

/// A decoded picture as decoder_worker.js reads it from the program's memory: 32-bit fields,
/// then the facts' numbers.
struct Answer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    /// The pixels held: the picture's, or one for a picture of one colour; 0 × 0 for none.
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    /// RGBA, pixelWidth × 4 bytes a row; null for none.
    unsigned char* pixels = nullptr;
    /// Why there are no pixels; null when there are.
    char* error = nullptr;
    web::FactNumbers facts{};
    /// What holds the pixels.
    SDL_Surface* surface = nullptr;
};
static_assert(offsetof(Answer, pixels) == 16 && offsetof(Answer, error) == 20 &&
                  offsetof(Answer, facts) == 24,
              "decoder_worker.js reads the answer at these places");

}  // namespace

extern "C" {

/// Decodes the `size` bytes of a picture file at `file` into a picture of at most `sideLimit`
/// pixels a side (the page's own limit). The caller frees the answer with decoder_free.
EMSCRIPTEN_KEEPALIVE Answer* decoder_decode(const unsigned char* file, int size, int sideLimit) {
    eng::limitPictureSides(sideLimit, sideLimit);
    eng::DecodedPicture decoded =
        eng::decodePictureBytes(std::span<const unsigned char>(file, std::size_t(size)));
    auto* answer = new (std::nothrow) Answer;
    if (!answer) return nullptr;
    answer->width = decoded.width;
    answer->height = decoded.height;
    answer->facts = web::factsToNumbers(decoded.facts);
    // An RGBA32 surface's rows follow one another with nothing between them.
    if (decoded.pixels && decoded.pixels->pitch == decoded.pixels->w * 4) {
        answer->surface = decoded.releasePixels();
        answer->pixels = static_cast<unsigned char*>(answer->surface->pixels);
        answer->pixelWidth = answer->surface->w;
        answer->pixelHeight = answer->surface->h;
    } else if (decoded.pixels) {
        decoded.error = "its pixels are not held row after row";
    }
    if (!answer->pixels) answer->error = strdup(decoded.error.c_str());
    return answer;
}

/// How many numbers of facts an answer holds.
EMSCRIPTEN_KEEPALIVE int decoder_fact_numbers() {
    return web::kFactNumbers;
}

EMSCRIPTEN_KEEPALIVE void decoder_free(Answer* answer) {
    if (!answer) return;
    if (answer->surface) SDL_FreeSurface(answer->surface);
    std::free(answer->error);
    delete answer;
}
}
