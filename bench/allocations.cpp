// Heap allocations per steady frame of each screen, counted by a replaced operator new on the
// game's thread: the update (input, actions, particles, timers) allocates nothing, and the
// whole frame with its drawing is shown beside it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"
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

const bool kRegistered = [] {
    for (const ScreenRoute& screen : kScreens) {
        registerOnce(std::string("allocations/") + screen.name, allocations, screen);
    }
    return true;
}();

}  // namespace

}  // namespace bench
