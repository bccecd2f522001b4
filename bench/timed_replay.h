#pragma once

// Plays replay-script text one drawn, finished frame at a time and keeps each frame's wall
// time, so a figure can pick the frames it is about (the first second of a screen, say).

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/replay_script.h"

namespace bench {

class Session;

class TimedReplay : public eng::ReplayDriver {
public:
    explicit TimedReplay(Session& session) : m_session(session) {}

    /// Starts each frame 1/60 s after the one before, as a phone's display paces them: the
    /// threads that decode ahead get the time they would have in play. (Unpaced, frames come
    /// as fast as they finish.)
    void setPaced(bool paced) { m_paced = paced; }
    /// Called after each frame (a figure that follows something frame by frame).
    void setAfterFrame(std::function<void()> after) { m_afterFrame = std::move(after); }

    /// Plays the script; false (with a line on stderr) when a line cannot be read.
    bool play(std::string_view script);
    /// Runs `frames` more frames with no input.
    void idle(int frames);

    /// Milliseconds of each frame played, in order: wall time, and the CPU time of the game's
    /// own thread (the rasteriser's threads and the machine's other work left out).
    const std::vector<double>& frameMs() const { return m_frameMs; }
    const std::vector<double>& frameThreadCpuMs() const { return m_threadCpuMs; }
    /// The index of the first frame whose scene was a new one (-1: the scene never changed).
    int firstFrameOfNewScene() const { return m_firstNewSceneFrame; }

    void advance(double seconds) override;
    void touchDown(eng::Vec2 point, int finger) override;
    void touchMove(eng::Vec2 point, int finger) override;
    void touchUp(eng::Vec2 point, int finger) override;
    void backKey() override;
    void background() override {}
    void foreground() override {}
    void shot(const std::string&) override {}

private:
    void frame();

    Session& m_session;
    std::vector<double> m_frameMs;
    std::vector<double> m_threadCpuMs;
    double m_pendingSeconds = 0.0;
    const void* m_startScene = nullptr;
    bool m_started = false;
    bool m_paced = false;
    double m_nextFrameMs = 0.0;
    std::function<void()> m_afterFrame;
    int m_firstNewSceneFrame = -1;
};

}  // namespace bench
