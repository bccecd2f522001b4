#pragma once

#include <memory>

#include "app/host_settings.h"

namespace eng {
class Engine;
}  // namespace eng

namespace bridge {
class HostInterface;
}

/// The browser's platform pieces: what a page does where the desktop runner has a window.
namespace web {

/// Before the engine: the asset and save folders the page mounted, the language from the
/// browser's languages, the random seed, saves that reach the browser's storage, and assets
/// that arrive as the game plays.
void preparePage();

/// What the page's config object (MiravelleConfig in index.html) chooses for the game: its
/// `grownUpsGate` entry, true or not.
HostSettings pageHostSettings();

/// Makes every save of the game reach the browser's storage: once a file is whole in the
/// mounted folder, the page writes that file to IndexedDB (preparePage calls it).
void installSavesThatLast();

/// Tells the page in which order the game wants its assets: each screen's pictures in the
/// order a player meets the screens, the splash's first (the screen table must be installed).
void askForAssets();

/// Has the engine's pictures decoded ahead in the page's picture worker, where the page has
/// one (else they are decoded in slices between frames).
void decodePicturesInTheWorker(eng::Engine& engine);

/// The page's JavaScript host, which answers the bridge.
std::unique_ptr<bridge::HostInterface> makePageHost();

/// Hands the frame loop to the browser's animation frames, which start the game a step a
/// frame (its sound, its native entry, the canvas as its render view, the splash's pictures,
/// launching) and then run it; never returns.
[[noreturn]] void runPage(eng::Engine& engine);

}  // namespace web
