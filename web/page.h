#pragma once

#include <memory>

#include "app/host_settings.h"

namespace eng {
class Engine;
class RenderView;
}  // namespace eng

namespace bridge {
class HostInterface;
}

/// The browser's platform pieces: what a page does where the desktop runner has a window.
namespace web {

/// Before the engine: the asset and save folders the page mounted, the language from the
/// browser's languages, the random seed, and saves that reach the browser's storage.
void preparePage();

/// What the page's config object (MiravelleConfig in index.html) chooses for the game: its
/// `grownUpsGate` entry, true or not.
HostSettings pageHostSettings();

/// Makes every save of the game reach the browser's storage: once a file is whole in the
/// mounted folder, the page copies the folder to IndexedDB (preparePage calls it).
void installSavesThatLast();

/// The canvas as the game's render view, filling the browser window at its pixel density.
std::unique_ptr<eng::RenderView> createPageView();

/// The page's JavaScript host, which answers the bridge.
std::unique_ptr<bridge::HostInterface> makePageHost();

/// Hands the frame loop to the browser's animation frames; never returns.
[[noreturn]] void runPage(eng::Engine& engine);

}  // namespace web
