#pragma once

#include <string>

#include "engine/core/replay_script.h"

namespace eng {

class Engine;

/// Drives an engine at a fixed 1/60 s step: replay touches become queued input, background
/// and foreground go to the application, and shots are saved into a folder.
class FixedStepDriver : public ReplayDriver {
public:
    FixedStepDriver(Engine& engine, std::string shotDir);

    void advance(double seconds) override;
    void touchDown(Vec2 point) override;
    void touchMove(Vec2 point) override;
    void touchUp(Vec2 point) override;
    void backKey() override;
    void background() override;
    void foreground() override;
    void shot(const std::string& name) override;

    /// False once a shot could not be saved.
    bool allShotsSaved() const { return m_shotsSaved; }
    /// Plays a replay script file; false (with a log line per problem) when it cannot be
    /// read or has unreadable lines.
    bool playFile(const std::string& path);

protected:
    /// Runs one frame; a window driver also shows it and keeps real time.
    virtual void frame();

    Engine& m_engine;

private:
    std::string m_shotDir;
    double m_pendingSeconds = 0.0;
    bool m_shotsSaved = true;
};

}  // namespace eng
