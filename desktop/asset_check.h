#pragma once

#include <string>

/// What comparing an asset folder with the manifest of the files the game names found.
struct AssetCheck {
    /// One line saying what is missing (the folder itself, or how many files and the first
    /// few names); empty when every file is there or the manifest cannot be read.
    std::string missing;
    /// True when this is no asset folder of the game: it does not exist, or lacks more than
    /// half of the files. A pack that lacks a few still plays, showing nothing in their place.
    bool wrongFolder = false;
};

AssetCheck checkAssets(const std::string& assetDir, const std::string& manifestPath);

/// Loads every picture the manifest names through the engine's picture cache, which keeps
/// within its budget as at a scene change; returns how many loaded. A long monkey run reaches
/// rare pictures late: with the cache filled first, that no longer counts as growth.
int loadEveryPicture(const std::string& manifestPath);
