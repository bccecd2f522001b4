/*
 * Drives a Session from replay script, where touches are only queued and time passing is what runs
 * frames. Each frame is timed to its finished drawing and appended to the lists, and the first one
 * also notes the starting scene and the pacing clock.
 */
#include "bench/timed_replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/session.h"
#include "engine/core/engine.h"

namespace bench {

namespace {

constexpr double kStep = 1.0 / 60.0;

}  // namespace

bool TimedReplay::play(std::string_view script) {
    const eng::ReplayScript parsed = eng::parseReplayScript(script);
    for (const std::string& error : parsed.errors)
        std::fprintf(stderr, "replay: %s\n", error.c_str());
    eng::runReplay(parsed, *this);
    return parsed.errors.empty();
}

void TimedReplay::idle(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

void TimedReplay::advance(double seconds) {
    m_pendingSeconds += seconds;
    // Half a step of slack absorbs rounding, and the remainder carries over: three calls of 0.02 s
    // run 1, 1 and 2 frames.
    while (m_pendingSeconds > kStep * 0.5) {
        frame();
        m_pendingSeconds -= kStep;
    }
}

void TimedReplay::touchDown(eng::Vec2 point, int finger) {
    m_session.engine().queueTouchBegan(finger, point);
}
void TimedReplay::touchMove(eng::Vec2 point, int finger) {
    m_session.engine().queueTouchMoved(finger, point);
}
void TimedReplay::touchUp(eng::Vec2 point, int finger) {
    m_session.engine().queueTouchEnded(finger, point);
}
void TimedReplay::backKey() {
    m_session.engine().queueBackKey();
}

void TimedReplay::frame() {
    if (!m_started) {
        m_started = true;
        m_startScene = m_session.engine().runningScene();
        m_nextFrameMs = wallMs();
    }
    if (m_paced) {
        const double wait = m_nextFrameMs - wallMs();
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
        // A late frame does not cause a long burst: due at 100 ms but started at 150, it sets the
        // next start to 150, not 116.7.
        m_nextFrameMs = std::max(m_nextFrameMs, wallMs() - kStep * 1000.0) + kStep * 1000.0;
    }
    // Started after the sleep, so pacing is not counted.
    const Stopwatch watch;
    m_session.frame();
    m_frameMs.push_back(watch.wall());
    m_threadCpuMs.push_back(watch.thread());
    if (m_firstNewSceneFrame < 0 && m_session.engine().runningScene() != m_startScene) {
        m_firstNewSceneFrame = int(m_frameMs.size()) - 1;
    }
    if (m_afterFrame) m_afterFrame();
}

}  // namespace bench
