#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/host_interface.h"
#include "engine/core/replay_script.h"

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
    std::unique_ptr<eng::AudioBackend> audio;  ///< null: SDL2_mixer (silent without a device)
    std::unique_ptr<bridge::HostInterface> host;      ///< null: keep the current bridge host
    std::string shotDir = ".";                 ///< where replay `shot` pictures go
    bool drawEveryFrame = true;                ///< off: draw only for shots (tests)
};

/// Boots the game exactly as a phone host does: creates the engine and (unless the game is
/// to choose) the render view, calls the native entry and finishes launching. It also drives
/// the game headless at a fixed 1/60 s step for replays.
class GameHost : public eng::ReplayDriver {
public:
    explicit GameHost(HostOptions options);
    ~GameHost() override;

    eng::Engine& engine() { return *m_engine; }

    void advance(double seconds) override;
    void touchDown(eng::Vec2 point) override;
    void touchMove(eng::Vec2 point) override;
    void touchUp(eng::Vec2 point) override;
    void backKey() override;
    void background() override;
    void foreground() override;
    void shot(const std::string& name) override;

    /// Plays a replay script file; false (with a log line) when it cannot be read.
    bool runReplayFile(const std::string& path);

private:
    std::unique_ptr<eng::Engine> m_engine;
    std::string m_shotDir;
    double m_pendingTime = 0.0;
};
