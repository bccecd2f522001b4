#pragma once

#include <string>

/// Compares an asset folder with the manifest of the files the game names. Returns one line
/// saying what is missing (the folder itself, or how many files and the first few names), or
/// an empty string when every file is there or the manifest cannot be read.
std::string missingAssets(const std::string& assetDir, const std::string& manifestPath);
