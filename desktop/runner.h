#pragma once

#include <string>

#include "desktop/options.h"
#include "engine/core/replay_script.h"

namespace eng {
class Engine;
}

/// Drives the engine at a fixed 1/60 s step off-screen; replay `shot`s go to a folder.
class HeadlessDriver : public eng::ReplayDriver {
public:
    HeadlessDriver(eng::Engine& engine, std::string shotDir);

    void advance(double seconds) override;
    void touchDown(eng::Vec2 point) override;
    void touchMove(eng::Vec2 point) override;
    void touchUp(eng::Vec2 point) override;
    void backKey() override;
    void background() override;
    void foreground() override;
    void shot(const std::string& name) override;

    /// False once a shot could not be saved.
    bool allShotsSaved() const { return m_shotsSaved; }

protected:
    /// Runs one frame; the window driver also shows it and keeps real time.
    virtual void frame();

    eng::Engine& m_engine;

private:
    std::string m_shotDir;
    double m_pendingSeconds = 0.0;
    bool m_shotsSaved = true;
};

/// Plays the replay that `options` ask for (a script, a monkey, or `fallbackSeconds` of
/// idle time) through `driver`. Returns false when the script could not be read or had
/// unreadable lines.
bool playRequestedReplay(const RunnerOptions& options, eng::ReplayDriver& driver,
                         double fallbackSeconds);

/// The interactive loop: mouse and fingers are touch, Esc/Backspace/AC Back the back key,
/// minimising is background. Plays the requested replay first, in real time. Returns the
/// process exit status.
int runWindow(const RunnerOptions& options, eng::Engine& engine);

/// Plays the requested replay (or 3 s) headless. Returns the process exit status.
int runHeadless(const RunnerOptions& options, eng::Engine& engine);
