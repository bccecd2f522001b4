#pragma once

#include <functional>

#include "app/host_settings.h"

/// Boots the game as a phone host does once the engine and its audio stand: the host's
/// settings, the native entry, the context attributes, `makeView` (the runner's window or
/// headless view), the desktop host that answers the bridge (headless: it only logs), then
/// launching. Returns what launching returned.
bool bootGame(const std::function<void()>& makeView, const HostSettings& settings = {});
