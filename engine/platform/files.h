#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

/// Sets the folder in which asset names ("fonts/Marker Felt.ttf", "click.mp3") are found.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
/// The full path of an asset name (the root joined with the name).
std::string assetPath(const std::string& name);

/// Overrides the writable directory (the runner's --data-dir, the test fixture).
void setWritableDir(const std::string& dir);
/// The application's writable directory, ending in '/'; SDL_GetPrefPath unless overridden.
/// Created when missing.
const std::string& writableDir();

/// Reads a whole file; nullopt (no log line) when it cannot be read.
std::optional<std::vector<unsigned char>> readFile(const std::string& path);
/// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a
/// reader never sees half a file and a failed write leaves the old file whole.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const void* bytes,
                                       std::size_t size);

}  // namespace eng
