#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "tools/make_assets/manifest.h"

namespace assets_test {

/// The manifest the pack is made from, read from the source tree.
inline const assets::Manifest& packManifest() {
    static const assets::Manifest manifest = [] {
        std::ifstream file(std::string(MIRAVELLE_SOURCE_DIR) + "/assets/manifest");
        std::stringstream text;
        text << file.rdbuf();
        return assets::parseManifest(text.str());
    }();
    return manifest;
}

/// The manifest line of a file; null when the manifest has none.
inline const assets::Entry* entryFor(const std::string& file) {
    for (const assets::Entry& e : packManifest().entries) {
        if (e.file == file) return &e;
    }
    return nullptr;
}

}  // namespace assets_test
