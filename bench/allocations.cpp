// Heap allocations per steady frame of each screen, and per frame of touches a player repeats,
// counted by a replaced operator new on the game's thread: the update (input, actions,
// particles, timers) allocates nothing, and the whole frame with its drawing is shown beside it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"
#include "engine/core/replay_script.h"
#include "tests/frames/touch_frames.h"
#include "tools/allocation_counter/allocation_counter.h"

namespace bench {

namespace {

constexpr const char* kSection = "Allocations per steady frame";
// Both counts end before the splash hands over to the main menu, two seconds in.
constexpr int kWarmFrames = 6;
constexpr int kCountedFrames = 40;

/// Allocations per frame over kCountedFrames frames, drawn or not.
double allocationsPerFrame(Session& session, bool drawn) {
    session.engine().setDrawEveryFrame(drawn);
    allocation_counter::start();
    for (int i = 0; i < kCountedFrames; ++i) session.frame();
    const long allocations = allocation_counter::stop();
    session.engine().setDrawEveryFrame(true);
    return double(allocations) / kCountedFrames;
}

void allocations(benchmark::State& state, const ScreenRoute& screen) {
    double update = 0.0, frame = 0.0;
    for (auto _ : state) {
        Session session(Backend::OffscreenGl);
        session.play(screen.route);
        for (int i = 0; i < kWarmFrames; ++i) session.frame();
        update = allocationsPerFrame(session, false);
        frame = allocationsPerFrame(session, true);
    }
    state.counters["update"] = update;
    recordTarget(kSection, screen.name, "update", update, 0.0);
    record(kSection, screen.name, "update + draw (GL)", frame);
}

/// Allocations per frame while `touches` play, drawn or not.
double allocationsPerTouchFrame(Session& session, const eng::ReplayScript& touches, bool drawn) {
    session.engine().setDrawEveryFrame(drawn);
    const std::uint64_t framesBefore = session.engine().frameCount();
    allocation_counter::start();
    eng::runReplay(touches, session.host().driver());
    const long allocations = allocation_counter::stop();
    const std::uint64_t frames = session.engine().frameCount() - framesBefore;
    session.engine().setDrawEveryFrame(true);
    return frames > 0 ? double(allocations) / double(frames) : 0.0;
}

void touchAllocations(benchmark::State& state, const TouchFrames& touches) {
    double update = 0.0, frame = 0.0;
    for (auto _ : state) {
        Session session(Backend::OffscreenGl);
        session.play(touches.route);
        session.play(touches.warmUp);
        const eng::ReplayScript counted = eng::parseReplayScript(touches.counted);
        // Once drawn uncounted, so the drawing's first sight of the touches is warmed too.
        session.engine().setDrawEveryFrame(true);
        eng::runReplay(counted, session.host().driver());
        update = allocationsPerTouchFrame(session, counted, false);
        frame = allocationsPerTouchFrame(session, counted, true);
    }
    state.counters["update"] = update;
    recordTarget(kSection, touches.name, "update", update, 0.0);
    record(kSection, touches.name, "update + draw (GL)", frame);
}

const bool kRegistered = [] {
    for (const ScreenRoute& screen : screenRoutes()) {
        registerOnce(std::string("allocations/") + screen.name, allocations, screen);
    }
    for (const TouchFrames& touches : touchFrames()) {
        registerOnce(std::string("allocations/") + touches.name, touchAllocations, touches);
    }
    return true;
}();

}  // namespace

}  // namespace bench
