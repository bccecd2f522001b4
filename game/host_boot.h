#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/host_settings.h"
#include "bridge/host_interface.h"
#include "engine/core/fixed_step_driver.h"

namespace eng {
class AudioBackend;
class Engine;
class RenderView;
}  // namespace eng

/// The shape the game is drawn for, its height over its width: the design size's, divided by
/// the tall-screen squeeze the screens draw with (0.85), about 1.57. A view of this shape shows
/// the game as it is meant to look, its round buttons round.
inline constexpr float kGameShape = (1024.0f / 768.0f) / 0.85f;

/// Shows the game in `window` at its shape, centred whatever shape the window takes, with
/// bars in the game's colours around it; touches on the bars reach nothing. Every host with a
/// window calls it (headless views keep the size they are given, every pixel the game's).
void fitWindowToGame(eng::RenderView& window);

/// How a host sets the game up before the native entry.
struct HostOptions {
    enum class View { Headless, Window, GameChooses };

    std::string assetDir;  ///< empty: keep the current asset root
    std::string dataDir;   ///< empty: the platform's writable directory
    std::string language;  ///< device language override; empty: the platform's
    std::uint64_t seed = 1;
    View view = View::Headless;
    int viewWidth = 768;
    int viewHeight = 1024;
    std::string windowTitle = "Miravelle";
    std::unique_ptr<eng::AudioBackend> audio;     ///< null: SDL2_mixer (silent without a device)
    std::unique_ptr<bridge::HostInterface> host;  ///< null: keep the current bridge host
    std::string shotDir = ".";                    ///< where replay `shot` pictures go
    bool drawEveryFrame = true;                   ///< off: draw only for shots (tests)
    void* nativeEnvironment = nullptr;  ///< what the native entry gets (a JVM host's JNIEnv)
    HostSettings settings;              ///< the host's choices for the game (the gate)
};

/// Hands a host's settings to the game and starts the grown-ups' gate afresh. Every host calls
/// it once before the native entry (GameHost does, from its options).
void applyHostSettings(const HostSettings& settings);

/// Boots the game exactly as a phone host does: creates the engine and (unless the game is
/// to choose) the render view, calls the native entry and finishes launching. Its driver
/// runs the game at a fixed 1/60 s step for replays.
class GameHost {
public:
    explicit GameHost(HostOptions options);
    ~GameHost();

    eng::Engine& engine() { return *m_engine; }
    eng::FixedStepDriver& driver() { return *m_driver; }

private:
    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<eng::FixedStepDriver> m_driver;
};
