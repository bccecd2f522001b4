#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/replay_script.h"

namespace eng {

class Engine;

/// Drives an engine at a fixed 1/60 s step: replay touches become queued input, background
/// and foreground go to the engine as a phone's would (sound pauses, the application hears
/// of it), and shots are saved into a folder.
class FixedStepDriver : public ReplayDriver {
public:
    FixedStepDriver(Engine& engine, std::string shotDir);

    void advance(double seconds) override;
    void touchDown(Vec2 point, int finger) override;
    void touchMove(Vec2 point, int finger) override;
    void touchUp(Vec2 point, int finger) override;
    void backKey() override;
    void background() override;
    void foreground() override;
    void shot(const std::string& name) override;

    /// Draws only one frame in `frames` (0: none) instead of every frame; the logic still
    /// steps every frame, and a shot still draws the frame it saves. Nothing looks at the
    /// frames in between, so a replay runs many times faster than real time.
    void drawOneFrameIn(int frames);
    /// Whether each frame first waits for the saves under way (Engine::saves; on unless
    /// switched off). A replay's time runs as fast as the machine while a save off the game
    /// thread takes the time it takes, so waiting keeps what waits on a save (the photo's
    /// popup) at the same frame on every machine. A driver that keeps real time does not wait.
    void setWaitsForSaves(bool waits) { m_waitsForSaves = waits; }

    /// False once a shot could not be saved.
    bool allShotsSaved() const { return m_shotsSaved; }
    /// Plays a replay script file; false (with a log line per problem) when it cannot be
    /// read or has unreadable lines.
    bool playFile(const std::string& path);
    /// Plays a replay script given as text; problems are logged under `name`, as playFile
    /// logs them under the file's path.
    bool playText(const std::string& name, std::string_view text);

protected:
    /// Runs one frame; a window driver also shows it and keeps real time.
    virtual void frame();

    Engine& m_engine;

private:
    std::string m_shotDir;
    double m_pendingSeconds = 0.0;
    std::uint64_t m_framesStepped = 0;
    int m_drawInterval = 0;
    bool m_shotsSaved = true;
    bool m_waitsForSaves = true;
};

}  // namespace eng
