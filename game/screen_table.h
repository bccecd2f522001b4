#pragma once

#include "app/screen_registry.h"

/// The game's screen table: one row per screen and overlay, each naming its class, its
/// builder and how it takes the common start-up steps. The native entry installs it.
const ScreenTable& gameScreens();
