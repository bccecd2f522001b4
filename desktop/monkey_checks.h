#pragma once

#include <optional>
#include <string>

namespace eng {
class Engine;
}

/// What must hold after every monkey event, whatever the fingers did: exactly one running
/// scene holding one screen; the game's globals (the outfit handed to the photo view, the ad
/// counter, the language, the panels they point at) in their ranges; input dispatch on once
/// 3 s have passed without input, so that no screen can freeze; the settings file readable.
class MonkeyChecks {
public:
    /// Checks everything after an event; `wasInput` says whether it touched the game or
    /// pressed the back key. Returns "what: detail" for the first check that fails.
    std::optional<std::string> afterEvent(eng::Engine& engine, bool wasInput);

    /// The longest input dispatch may stay off after the last input.
    static constexpr double kLongestLockSeconds = 3.0;

private:
    double m_lastInputTime = 0.0;
};
