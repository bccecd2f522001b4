// Picture bytes as the texture loader takes them: the header checks, then decoding.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "engine/render/picture_decoder.h"
#include "engine/render/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietEngine();
    const std::span<const unsigned char> bytes(data, size);
    const auto header = eng::readPictureHeader(bytes);
    SDL_Surface* surface = eng::decodePicture(bytes);
    if (!surface) return 0;
    // Nothing decodes that the header did not announce or that is past the limit.
    if (!header || surface->w > eng::maxPictureSide() || surface->h > eng::maxPictureSide()) {
        __builtin_trap();
    }
    const eng::Texture texture(surface, "fuzz.png");
    if (!texture.isEmpty() && texture.surface()->format->format != SDL_PIXELFORMAT_RGBA32) {
        __builtin_trap();
    }
    return 0;
}
