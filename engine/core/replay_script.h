#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/geometry.h"

namespace eng {

/// One line of a replay script. Coordinates are design units, origin bottom left.
///
///     wait SECONDS            advance time
///     tap X Y [FINGER]        touch down and up at one point
///     down X Y [FINGER] / move X Y [FINGER] / up X Y [FINGER]
///     drag X1 Y1 X2 Y2 [STEPS] [SECONDS]
///     back                    the back key
///     background / foreground
///     shot NAME.png           save a picture of the window
///
/// and `step NAME` plays the lines of a named step (setReplaySteps).
struct ReplayCommand {
    enum class Kind { Wait, Tap, Down, Move, Up, Drag, Back, Background, Foreground, Shot };
    Kind kind = Kind::Wait;
    Vec2 from;
    Vec2 to;
    double seconds = 0.0;
    int steps = 0;
    /// Which finger a tap, down, move or up is made with: 0 (the first) to kMaxReplayFingers - 1.
    int finger = 0;
    std::string name;
    int line = 0;
};

struct ReplayScript {
    std::vector<ReplayCommand> commands;
    /// "line N: ..." for every line that could not be read (those lines are skipped), up to
    /// kMaxReplayErrors of them and then one line that counts the rest.
    std::vector<std::string> errors;
};

/// The longest script read: far beyond any replay a person writes, and few enough commands
/// that reading them takes a few megabytes.
inline constexpr std::size_t kMaxReplayScriptBytes = 1 << 20;
/// The longest line read, its comment included.
inline constexpr std::size_t kMaxReplayLineBytes = 4096;
/// The longest wait, the longest drag, and all of a script's waits and drags together: a day.
inline constexpr double kMaxReplaySeconds = 24 * 60 * 60;
/// How many fingers a script may have on the screen at once, as a phone or the page delivers.
inline constexpr int kMaxReplayFingers = 5;
/// How many unreadable lines are named one by one.
inline constexpr std::size_t kMaxReplayErrors = 20;
/// How deep steps may use other steps (a step that names itself ends there).
inline constexpr int kMaxReplayStepDepth = 8;

/// Lines of a replay written once under a name: `step NAME` in a script reads them in its
/// place, each of their commands standing at the step's line. The name is matched with its
/// blanks shortened to single spaces; a step's lines may use other steps.
struct ReplayStep {
    std::string_view name;
    std::string_view lines;
};

/// The named steps that scripts read from now on may use, in place of the earlier ones; the
/// steps must outlive the reading. The game installs its own at its native entry.
void setReplaySteps(std::span<const ReplayStep> steps);

/// Reads a script; `#` starts a comment, blank lines are ignored, a UTF-8 byte-order mark is
/// skipped, and a step of an unknown name is an unreadable line. A line longer than
/// kMaxReplayLineBytes is refused, as is a wait or drag longer than kMaxReplaySeconds or one
/// that would bring the script's waits and drags together past it; a script longer than
/// kMaxReplayScriptBytes is refused whole. An error quotes what it refuses shortened
/// and with its control bytes escaped.
ReplayScript parseReplayScript(std::string_view text);

/// What a replay drives: the test fixture and the desktop runner both implement it.
class ReplayDriver {
public:
    virtual ~ReplayDriver() = default;
    virtual void advance(double seconds) = 0;
    /// A finger touches, moves or lifts; each finger is a touch of its own.
    virtual void touchDown(Vec2 point, int finger) = 0;
    virtual void touchMove(Vec2 point, int finger) = 0;
    virtual void touchUp(Vec2 point, int finger) = 0;
    virtual void backKey() = 0;
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual void shot(const std::string& name) = 0;
    /// The length of one frame, used between the parts of a tap or a drag.
    virtual double frameSeconds() const { return 1.0 / 60.0; }
    /// True once the replay should end early (the runner was told to stop).
    virtual bool stopRequested() const { return false; }
};

/// Plays the commands in order. A tap is down, one frame, up, one frame; a drag is down,
/// one frame, STEPS moves (default 10) spread over SECONDS (default 0.3), up, one frame.
/// Stops before the next command once the driver asks to stop. Returns how many commands
/// were played.
std::size_t runReplay(const ReplayScript& script, ReplayDriver& driver);

}  // namespace eng
