// The longest frame of each screen's first sixty on its first entry in a fresh game, the frame
// that builds it among them: one game walks from launch to each activity in turn, its frames
// paced as a display paces them, so the threads that decode a screen's pictures ahead of it
// get the time they have in play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/session.h"
#include "bench/table.h"
#include "bench/timed_replay.h"
#include "engine/core/engine.h"
#include "engine/render/texture.h"

namespace bench {

namespace {

constexpr const char* kSection = "First entries, cold";
constexpr int kFirstFrames = 60;
constexpr double kFrameLimitMs = 1000.0 / 60.0;

struct Entry {
    std::string name;
    std::string way;  ///< from where the walk stands to the screen, and a while on it
};

// The splash is built as the game starts; every other screen in the frame that asks for it.
// From the chooser the walk opens each tile's activity in turn, going back between them.
std::vector<Entry> walk() {
    std::vector<Entry> entries = {
        {"splash", "wait 1"},
        {"main menu", "wait 1.2"},
        {"chooser", "step press play\nwait 1.2"},
    };
    for (const Activity& a : activities()) {
        const bool first = entries.size() == 3;
        entries.push_back({a.bench.name, (first ? "" : "back\nwait 1.2\n") + a.step + "wait 1.6"});
    }
    return entries;
}

struct Longest {
    double wallMs = 0.0;
    double threadCpuMs = 0.0;
};

/// The longest of the screen's first frames in `replay`: from the frame that built it (the
/// first one for the splash), played on idle until there are enough.
Longest firstFrames(TimedReplay& replay, bool built) {
    const int newScene = replay.firstFrameOfNewScene();
    const int from = built ? std::max(newScene - 1, 0) : 0;
    const int missing = from + kFirstFrames - int(replay.frameMs().size());
    if (missing > 0) replay.idle(missing);
    Longest longest;
    for (int i = from; i < from + kFirstFrames; ++i) {
        longest.wallMs = std::max(longest.wallMs, replay.frameMs()[std::size_t(i)]);
        longest.threadCpuMs =
            std::max(longest.threadCpuMs, replay.frameThreadCpuMs()[std::size_t(i)]);
    }
    return longest;
}

void firstEntries(benchmark::State& state, Backend backend) {
    const std::vector<Entry> kWalk = walk();
    std::vector<Longest> longest(kWalk.size());
    std::uint64_t unasked = 0;
    for (auto _ : state) {
        Session session(backend);
        for (std::size_t i = 0; i < kWalk.size(); ++i) {
            TimedReplay replay(session);
            replay.setPaced(true);
            replay.play(kWalk[i].way);
            longest[i] = firstFrames(replay, i > 0);
        }
        unasked = session.engine().textures().decodedUnasked();
    }
    const std::string suffix = std::string(" (") + backendLabel(backend) + ")";
    double worst = 0.0;
    for (std::size_t i = 0; i < kWalk.size(); ++i) {
        const std::string row = kWalk[i].name + suffix;
        record(kSection, row, "game thread CPU ms", longest[i].threadCpuMs);
        recordTarget(kSection, row, "longest of first 60 frames ms", longest[i].wallMs,
                     kFrameLimitMs);
        worst = std::max(worst, longest[i].wallMs);
    }
    record(kSection, "pictures decoded when asked for, not ahead" + suffix,
           "longest of first 60 frames ms", std::to_string(unasked) + " (the splash's)");
    state.counters["longest_ms"] = worst;
}

const bool kRegistered = [] {
    for (Backend backend : kBackends) {
        registerOnce(std::string("first_entries/") + backendLabel(backend), firstEntries, backend);
    }
    return true;
}();

}  // namespace

}  // namespace bench
