// The worst frame of the first second of each screen and overlay, seen for the first time
// in a fresh game, against the same screen's steady frame. A screen's first second starts
// with the frame that builds it: its pictures were decoded and uploaded ahead, while the
// screen before it showed, so neither that frame nor the ones after wait for them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/session.h"
#include "bench/table.h"
#include "bench/timed_replay.h"
#include "engine/core/engine.h"

namespace bench {

namespace {

constexpr const char* kSection = "First second of each screen and overlay";
constexpr int kFirstSecondFrames = 60;
constexpr int kSteadyFrames = 60;
constexpr double kWorstToSteadyLimit = 1.5;
constexpr int kRuns = 5;

constexpr const char* kToMenu = "wait 3.1\n";

struct FirstSight {
    std::string name;
    std::string before;  ///< from launch to just before the screen or overlay opens
    std::string opens;   ///< what opens it, timed frame by frame
    /// A screen's first second starts with the frame that builds its scene; an overlay's with
    /// the touch that opens it.
    bool newScene;
    /// The frames of what `opens` plays stand apart (the capture before the photo popup,
    /// measured on its own), and the first second starts after them.
    bool opensApart = false;
};

/// The front screens and their overlays, then each tile's activity and the overlay it
/// measures, in the order of the chooser's tiles.
std::vector<FirstSight> sights() {
    std::vector<FirstSight> list = {
        {"splash", "", "", false},
        {"main menu", "wait 1.9\n", "wait 0.2", true},
        {"main menu: language popup", kToMenu, "step open the language popup", false},
        {"main menu: settings row", kToMenu, "step open the main menu's settings row", false},
        {"chooser", "wait 2.2\n", "step press play", true},
        {"chooser: settings row", std::string(kToChooser) + "wait 0.5\n",
         "step open the settings row", false},
    };
    for (const Activity& a : activities()) {
        list.push_back({a.bench.name, kToChooser, a.step + "wait 1.6", true});
        if (!a.bench.overlay) continue;
        list.push_back({std::string(a.bench.name) + ": " + a.bench.overlay,
                        kToChooser + a.step + "wait 2\n", a.bench.opensOverlay, false,
                        a.bench.overlayOpensApart});
    }
    return list;
}

/// The frames of one fresh game's first second of the sight, and its steady frames after.
struct Sighting {
    std::vector<double> firstSecond, firstSecondCpu;
    std::vector<double> steady, steadyCpu;
};

/// Frames [from, from + count) of a series.
std::vector<double> slice(const std::vector<double>& frames, int from, int count) {
    return {frames.begin() + from, frames.begin() + from + count};
}

/// The worst over the first second of each frame's median over the runs, and the median
/// steady frame of all runs.
struct Figures {
    double worst = 0.0;
    double steady = 0.0;
    /// The same worst over the steady second: what the machine's own noise comes to.
    double steadyWorst = 0.0;
};
/// The worst over a second of each frame's median over the runs.
double worstOfMedians(const std::vector<Sighting>& runs, std::vector<double> Sighting::*frames) {
    double worst = 0.0;
    for (int frame = 0; frame < kFirstSecondFrames; ++frame) {
        std::vector<double> atFrame;
        for (const Sighting& run : runs) atFrame.push_back((run.*frames)[std::size_t(frame)]);
        worst = std::max(worst, median(atFrame));
    }
    return worst;
}

Figures figures(const std::vector<Sighting>& runs, std::vector<double> Sighting::*first,
                std::vector<double> Sighting::*later) {
    Figures out;
    out.worst = worstOfMedians(runs, first);
    out.steadyWorst = worstOfMedians(runs, later);
    std::vector<double> all;
    for (const Sighting& run : runs)
        all.insert(all.end(), (run.*later).begin(), (run.*later).end());
    out.steady = median(all);
    return out;
}

Sighting sighting(Backend backend, const FirstSight& sight) {
    Session session(backend);
    // Drawn, as the game draws every frame: the first frame drawn at all warms the device up.
    TimedReplay(session).play(sight.before);
    // The way there plays faster than the clock; in play the threads decoding ahead have
    // its time, so what they were asked for is done first.
    session.engine().finishWorkAhead();
    TimedReplay opening(session);
    opening.play(sight.opens);
    Sighting seen;
    TimedReplay after(session);
    TimedReplay& first = sight.opensApart ? after : opening;
    const int from =
        sight.opensApart ? 0 : std::max(sight.newScene ? opening.firstFrameOfNewScene() - 1 : 0, 0);
    const int missing = kFirstSecondFrames - (int(first.frameMs().size()) - from);
    if (missing > 0) first.idle(missing);
    seen.firstSecond = slice(first.frameMs(), from, kFirstSecondFrames);
    seen.firstSecondCpu = slice(first.frameThreadCpuMs(), from, kFirstSecondFrames);

    TimedReplay later(session);
    later.idle(kSteadyFrames);
    seen.steady = later.frameMs();
    seen.steadyCpu = later.frameThreadCpuMs();
    return seen;
}

void firstSecond(benchmark::State& state, Backend backend, const FirstSight& sight) {
    Figures wall, cpu;
    for (auto _ : state) {
        // Each frame of the first second is the median of that frame over a few fresh games:
        // what first sight costs comes back at the same frame each time, while the machine's
        // own hiccups do not.
        std::vector<Sighting> runs;
        for (int run = 0; run < kRuns; ++run) runs.push_back(sighting(backend, sight));
        wall = figures(runs, &Sighting::firstSecond, &Sighting::steady);
        cpu = figures(runs, &Sighting::firstSecondCpu, &Sighting::steadyCpu);
    }
    state.counters["worst_ms"] = wall.worst;
    state.counters["steady_ms"] = wall.steady;
    const std::string row = std::string(sight.name) + " (" + backendLabel(backend) + ")";
    record(kSection, row, "worst ms", wall.worst);
    record(kSection, row, "steady ms", wall.steady);
    record(kSection, row, "steady second's worst ms", wall.steadyWorst);
    record(kSection, row, "game thread CPU worst ms", cpu.worst);
    record(kSection, row, "game thread CPU steady ms", cpu.steady);
    record(kSection, row, "game thread CPU worst/steady", cpu.worst / cpu.steady);
    recordTarget(kSection, row, "worst/steady", wall.worst / wall.steady, kWorstToSteadyLimit);
}

const bool kRegistered = [] {
    registerPerBackend("first_second", firstSecond, sights());
    return true;
}();

}  // namespace

}  // namespace bench
