#pragma once

#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

/// Encodes `surface` as RGBA PNG bytes in memory (opaque where the surface has no alpha);
/// nullopt when the encoder fails, with its reason in SDL_GetError().
std::optional<std::vector<unsigned char>> encodePng(SDL_Surface* surface);

/// Encodes `surface` and writes it to `path` whole or not at all (writeFileAtomically).
/// False, with one log line giving the reason, when either step fails; the old file stays.
[[nodiscard]] bool savePng(SDL_Surface* surface, const std::string& path);

}  // namespace eng
