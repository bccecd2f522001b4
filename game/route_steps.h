#pragma once

#include <span>

#include "engine/core/replay_script.h"

/// The named steps of the game's routes and tests ("open the makeup tile"): each is written
/// once, at the point where the screen's own table puts the control, as the squeezed screen
/// draws it. The native entry installs them for every replay the game reads.
std::span<const eng::ReplayStep> gameRouteSteps();
