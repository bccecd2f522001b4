#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace eng {
class Engine;
class Scene;
}  // namespace eng

/// An audio back-end that hands every call on and keeps the looping effects it was told to
/// start and not yet to stop, each with the scene that ran when it started: what a player
/// hears go on and on, whatever the game's own books say.
class SoundWatch : public eng::AudioBackend {
public:
    struct Loop {
        unsigned id = 0;
        std::string file;
        const eng::Scene* scene = nullptr;
    };

    explicit SoundWatch(std::unique_ptr<eng::AudioBackend> device);

    void playMusic(const std::string& file, bool loop) override;
    void resumeMusic() override;
    void pauseMusic() override;
    void stopMusic() override;
    unsigned playEffect(std::string_view file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseEffects() override;
    void resumeEffects() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    const std::vector<Loop>& loops() const { return m_loops; }

private:
    std::unique_ptr<eng::AudioBackend> m_device;
    std::vector<Loop> m_loops;
};

/// What must hold after every monkey event, whatever the fingers did: exactly one running
/// scene holding one screen; the game's globals (the outfit handed to the photo view, the ad
/// counter, the language, the panels they point at) in their ranges; input dispatch on once
/// 3 s have passed without input, so that no screen can freeze; the settings file readable as
/// the game reads it, with a language the game writes; when the engine's audio goes through a
/// SoundWatch, no looping sound from a screen that is no longer shown; no tool left in the
/// hand once the spa is over; and, for a monkey that plays the spa through, every visit
/// played to its end, no step standing still for long.
class MonkeyChecks {
public:
    /// `playsTheSpa`: the monkey plays every visit to the spa through (the child does).
    explicit MonkeyChecks(bool playsTheSpa = false) : m_playsTheSpa(playsTheSpa) {}

    /// Checks everything after an event; `wasInput` says whether it touched the game or
    /// pressed the back key. Returns "what: detail" for the first check that fails.
    std::optional<std::string> afterEvent(eng::Engine& engine, bool wasInput);

    /// The longest input dispatch may stay off after the last input.
    static constexpr double kLongestLockSeconds = 3.0;
    /// The longest a spa step may stay current while the monkey plays it through: a child's
    /// rub finishes any tool within seconds, and the lotion's timer takes five.
    static constexpr double kLongestSpaStepSeconds = 40.0;

    /// The spa as the checks follow it from event to event.
    struct SpaWatch {
        const void* screen = nullptr;  ///< only told apart from other screens, never read
        int step = 0;
        double since = 0.0;
        /// The step a visit was left at before its end (0: none was).
        int leftAt = 0;
    };

private:
    void follow(eng::Engine& engine);

    bool m_playsTheSpa;
    double m_lastInputTime = 0.0;
    SpaWatch m_spa;
};
