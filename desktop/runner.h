#pragma once

#include <string>

#include "desktop/options.h"
#include "engine/core/fixed_step_driver.h"

namespace eng {
class Engine;
}

/// Plays the replay that `options` ask for (a script, a monkey, or `fallbackSeconds` of
/// idle time) through `driver`. Returns false when the script could not be read or had
/// unreadable lines.
bool playRequestedReplay(const RunnerOptions& options, eng::FixedStepDriver& driver,
                         double fallbackSeconds);

/// The interactive loop: mouse and fingers are touch, Esc/Backspace/AC Back the back key,
/// minimising is background. Plays the requested replay first, in real time. Returns the
/// process exit status.
int runWindow(const RunnerOptions& options, eng::Engine& engine);

/// Plays the requested replay (or 3 s) headless. Returns the process exit status.
int runHeadless(const RunnerOptions& options, eng::Engine& engine);
