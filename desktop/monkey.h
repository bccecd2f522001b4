#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/replay_script.h"
#include "engine/math/geometry.h"

namespace eng {
class Node;
}

/// The boxes, in window design units, of the controls drawn under `root`: visible, enabled
/// buttons of visible, enabled menus, and the visible pictures and nodes with a touch
/// listener of their own that cover less than half the window (the screens answer touches
/// on their pictures; a screen's own listener and its background cover all of it).
std::vector<eng::Rect> controlBoxes(const eng::Node& root);

/// A phone's monkey tester: random events made one at a time, aimed at where the controls
/// of the current screen are drawn more often than at the rest of the window. Taps, drags,
/// the back key, background and foreground (always both: the phone brings the game back)
/// and idle time of 0 to 3 s. The same seed and the same screens give the same events. It
/// draws from its own generator, so the game's random source sees the same sequence with or
/// without the monkey.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : m_random(seed) {}

    /// The commands of the next event, aimed at the controls under `scene` (null: anywhere).
    /// Every event ends with at least one frame, so what it did has reached the game.
    std::vector<eng::ReplayCommand> next(const eng::Node* scene);

    /// Whether the event `next` returned last touched the game or pressed its back key.
    bool lastWasInput() const { return m_lastWasInput; }

private:
    eng::Vec2 aim(const std::vector<eng::Rect>& controls);

    std::mt19937_64 m_random;
    bool m_lastWasInput = false;
};
