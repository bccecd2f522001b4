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
}  // namespace eng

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
