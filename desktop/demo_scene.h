#pragma once

#include <functional>

/// Boots the stand-in demo: registers its application and runs it, which builds a small
/// scene (background, a pulsing button that logs when pressed, a label, a particle effect
/// when the asset pack has one, a node moving back and forth, a dot that follows a drag).
/// Like every boot function of the runner, it is called once the engine and its audio
/// exist, and makes the view with `makeView`. Returns what launching returned.
bool bootDemo(const std::function<void()>& makeView);
