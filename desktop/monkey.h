#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/replay_script.h"
#include "engine/math/geometry.h"

namespace eng {
class Node;
}

/// Something drawn that a finger can aim at, in window design units.
struct ControlBox {
    eng::Rect box;
    /// A button of a menu (it answers when a touch ends on it), not a picture the screen's own
    /// listener tests.
    bool button = false;
};

/// The controls drawn under `root`: visible, enabled buttons of visible, enabled menus, and
/// the visible pictures and nodes with a touch listener of their own that cover less than half
/// the window (the screens answer touches on their pictures; a screen's own listener and its
/// background cover all of it).
std::vector<ControlBox> controlBoxes(const eng::Node& root);

/// The window rectangle in which `node` is drawn.
eng::Rect drawnRect(const eng::Node& node);

/// The commands as replay-script lines, one a line: the event that broke an invariant, to
/// play again by hand or to keep as a test.
std::string replayLines(const std::vector<eng::ReplayCommand>& commands);

/// A phone's monkey tester: random events made one at a time, aimed at where the controls of
/// the current screen are drawn more often than at the rest of the window. Taps, drags, the
/// back key, background and foreground (always both: the phone brings the game back) and idle
/// time of 0 to 3 s; and, playing like a child, what children do besides: long rubs without
/// a pause over the pictures, a finger held still and lifted a while later (in the spa's
/// pauses and input locks), two presses of one control within a frame, the back key or a
/// button pressed while a finger is still down, taps in the gaps between the pictures and on
/// their edges, and with more than one finger several fingers at once. In the spa a child
/// plays the treatment through: she takes up the current step's tool where it is drawn, rubs
/// its working part over what the step works on, pauses with the finger still, lifts now and
/// then before the tool is done and at once when it leaves her finger, and waits while the
/// strip slides; once the spa is over she plays on there as anywhere. The same seed, finger
/// count and screens give the same events. It draws from its own generator, so the game's
/// random source sees the same sequence with or without the monkey.
class Monkey {
public:
    /// What the child met in the spa.
    struct SpaTally {
        int visits = 0;
        int ends = 0;  ///< visits played to the end of the treatment
        /// Touches on the current tool where it is drawn, at rest, while input was locked:
        /// kept out, as a lock keeps every new touch.
        int touchesInALock = 0;
        /// The same touches with input on that took nothing up: a dead touch for a child.
        int deadTouches = 0;
    };

    /// With `child` it plays like a child, with up to `fingers` (1 to kMaxReplayFingers) down
    /// at once; without, as it always has, one finger at a time.
    Monkey(std::uint64_t seed, bool child, int fingers);

    /// The commands of the next event, aimed at the controls under `scene` (null: anywhere).
    /// Every event ends with at least one frame, so what it did has reached the game.
    std::vector<eng::ReplayCommand> next(const eng::Node* scene);

    /// Whether the event `next` returned last touched the game or pressed its back key.
    bool lastWasInput() const { return m_lastWasInput; }
    const SpaTally& spaTally() const { return m_spaTally; }

private:
    /// What the next event's commands are built from.
    class Event;
    /// The child's hand in the spa: the screen it plays, and the first finger down with the
    /// tool of a step, or up.
    struct SpaHand {
        const void* screen = nullptr;  ///< only told apart from other screens, never read
        bool ended = false;
        bool down = false;
        eng::Vec2 finger;
        int step = 0;
        bool tookTheTool = false;
        bool inputWasOn = true;
        /// The step whose tool left her finger in its pause, and until when she waits for the
        /// next one.
        int finishedStep = 0;
        double waitUntil = 0.0;
    };

    struct SpaMove {
        std::vector<eng::ReplayCommand> commands;
        bool input = true;  ///< false while she only waits
    };
    /// The child's next move in the spa under `scene`; none when the spa does not show or is
    /// over (with her finger up).
    std::optional<SpaMove> playSpa(const eng::Node* scene);
    /// A finger's way from `from` to `to`, a move a frame at a child's speed; the frames taken.
    int stroke(Event& event, eng::Vec2 from, eng::Vec2 to, int finger);

    eng::Vec2 aim(const std::vector<ControlBox>& controls);
    /// A point near a control but on none: a gap between pictures, or just past an edge.
    eng::Vec2 gap(const std::vector<ControlBox>& controls);
    /// A point on the edge of a control's box, where its drawn pixels end.
    eng::Vec2 edge(const std::vector<ControlBox>& controls);

    std::mt19937_64 m_random;
    bool m_child;
    int m_fingers;
    bool m_lastWasInput = false;
    SpaHand m_spa;
    SpaTally m_spaTally;
};
