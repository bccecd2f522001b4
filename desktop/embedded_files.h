#pragma once

#include <string_view>

// Files built into the runner (desktop/CMakeLists.txt), so that it needs no source tree.

/// The asset manifest (assets/manifest): every file the game names.
std::string_view embeddedManifest();

/// The replay the runner plays when it finds no display (desktop/demo.replay).
std::string_view embeddedDemoReplay();
