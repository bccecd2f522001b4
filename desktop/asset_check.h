#pragma once

#include <string>
#include <string_view>

/// What comparing an asset folder with the manifest of the files the game names found.
struct AssetCheck {
    /// One line saying what is missing (the folder itself, or how many files and the first
    /// few names); empty when every file is there.
    std::string missing;
    /// True when this is no asset folder of the game: it does not exist, or lacks more than
    /// half of the files. A pack that lacks a few still plays, showing nothing in their place.
    bool wrongFolder = false;
};

/// Compares `assetDir` with the files `manifest` (the text of assets/manifest) names.
AssetCheck checkAssets(const std::string& assetDir, std::string_view manifest);

/// Loads every picture `manifest` names through the engine's picture cache, which keeps
/// within its budget as at a scene change; returns how many loaded. A long monkey run reaches
/// rare pictures late: with the cache filled first, that no longer counts as growth.
int loadEveryPicture(std::string_view manifest);
