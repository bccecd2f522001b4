/*
 * Measures an asset folder against the manifest in two independent ways: the check asks the file
 * system whether each entry is a regular file, without opening it, while the loading fetches the
 * picture entries through the engine's texture cache.
 */
#include "desktop/asset_check.h"

#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "tools/make_assets/manifest.h"

namespace {
constexpr std::size_t kNamesShown = 3;
}

AssetCheck checkAssets(const std::string& assetDir, std::string_view manifestText) {
    // With an error code passed in, a lookup that fails counts as "not there" instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(assetDir, error)) {
        return {"the asset folder " + assetDir + " does not exist", true};
    }
    const assets::Manifest manifest = assets::parseManifest(manifestText);
    std::vector<std::string> missing;
    for (const assets::Entry& entry : manifest.entries) {
        const auto path = std::filesystem::path(assetDir) / entry.file;
        if (!std::filesystem::is_regular_file(path, error)) missing.push_back(entry.file);
    }
    if (missing.empty()) return {};
    // Exactly half missing is not yet a wrong folder: of 10 entries, 5 missing gives 10 > 10,
    // false; 6 gives 12 > 10, true.
    const bool wrongFolder = missing.size() * 2 > manifest.entries.size();
    std::string line = "the asset folder " + assetDir + " lacks " + std::to_string(missing.size()) +
                       " of the " + std::to_string(manifest.entries.size()) +
                       " files the game names: ";
    for (std::size_t i = 0; i < missing.size() && i < kNamesShown; ++i) {
        line += (i > 0 ? ", \"" : "\"") + missing[i] + "\"";
    }
    // With 5 missing, three are quoted and the line ends in "and 2 more".
    if (missing.size() > kNamesShown) {
        line += " and " + std::to_string(missing.size() - kNamesShown) + " more";
    }
    return {line, wrongFolder};
}

int loadEveryPicture(std::string_view manifestText) {
    const assets::Manifest manifest = assets::parseManifest(manifestText);
    eng::Engine& engine = eng::Engine::get();
    int loaded = 0;
    for (const assets::Entry& entry : manifest.entries) {
        if (entry.kind != assets::Kind::Picture) continue;
        // An empty texture is left out of the count, and the walk goes on.
        if (!engine.textures().get(entry.file)->isEmpty()) ++loaded;
        // As a scene change would, so that the cache never holds more than a long run's.
        engine.textures().releaseUnwanted(engine.textureBudget());
    }
    return loaded;
}
