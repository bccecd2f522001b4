#include "engine/render/png_file.h"

#include <SDL.h>

#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/png_encoder.h"

namespace eng {

std::optional<std::vector<unsigned char>> encodePng(SDL_Surface* surface) {
    if (!surface) {
        SDL_SetError("no picture to encode");
        return std::nullopt;
    }
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) return std::nullopt;
    }
    // The fastest compression: a saved photo is written while the player waits, and level 1
    // makes it a fifth larger in a third of the time.
    auto png = encodeRgbaPng(static_cast<const unsigned char*>(rgba->pixels), rgba->w, rgba->h,
                             std::size_t(rgba->pitch), PngRowFilter::None, 1);
    if (rgba != surface) SDL_FreeSurface(rgba);
    if (png.empty()) {
        SDL_SetError("compressing the pixels failed");
        return std::nullopt;
    }
    return png;
}

bool savePng(SDL_Surface* surface, const std::string& path) {
    const auto png = encodePng(surface);
    if (!png) {
        logWarning("cannot save %s: encoding the PNG failed: %s", path.c_str(), SDL_GetError());
        return false;
    }
    return writeFileAtomically(path, png->data(), png->size());
}

}  // namespace eng
