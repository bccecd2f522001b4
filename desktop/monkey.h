#pragma once

#include <cstdint>

#include "engine/core/replay_script.h"

/// A replay of `events` random events across the whole window, like a phone's monkey
/// tester: taps, drags, the back key, background and foreground, idle time. The same seed
/// gives the same events. It draws from its own generator, so the game's random source sees
/// the same sequence with or without the monkey.
eng::ReplayScript monkeyScript(int events, std::uint64_t seed);
