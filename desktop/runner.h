#pragma once

#include <string>

#include "desktop/options.h"

namespace eng {
class Engine;
}

/// The interactive loop: mouse and fingers are touch, Esc/Backspace/AC Back the back key,
/// minimising is background. Plays the requested replay first, in real time. Returns the
/// process exit status (128 + the signal's number when SIGINT or SIGTERM ended it).
int runWindow(const RunnerOptions& options, eng::Engine& engine);

/// Plays the requested replay (or 3 s) headless, as fast as it goes: the logic steps every
/// 1/60 s, and only one frame in N is drawn, besides the shots. Returns the exit status.
int runHeadless(const RunnerOptions& options, eng::Engine& engine);
