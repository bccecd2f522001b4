#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/make_assets/manifest.h"

namespace assets {

/// True when the preset names a known emitter.
bool knownEmitter(const std::string& preset);
/// The texture shape an emitter preset draws its particles with ("spot", "star", ...).
std::string emitterTexture(const std::string& preset);
/// Property-list XML of an emitter. With `texturePng` the texture travels inside the file
/// (gzip + base64); otherwise the entry's texture file name is written.
std::optional<std::string> emitterPlist(const Entry& e,
                                        const std::vector<unsigned char>* texturePng);
/// Base64 of gzip-compressed bytes, as property lists embed textures.
std::string gzipBase64(const std::vector<unsigned char>& bytes);

}  // namespace assets
