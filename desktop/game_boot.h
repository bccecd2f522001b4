#pragma once

/// Boots the game as a phone host does once the engine, its view and its audio stand: the
/// desktop host answers the bridge (headless: it only logs), then the native entry and
/// launching run. Returns what launching returned.
bool bootGame(bool headless);
