// Growth: the photo view after 1,000 background taps (each leaves its star effect in the
// tree, as the game does) and the spa after 1,000 tweezers puffs, against the same screens
// fresh. Finished effects give back their buffers and leave the frame's updates, so the
// frame costs what it did.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/session.h"
#include "bench/table.h"
#include "bench/timed_replay.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_effect.h"
#include "engine/scene/layer.h"

namespace bench {

namespace {

constexpr const char* kSection = "Growth";
constexpr int kEffects = 1000;
constexpr int kMeasuredFrames = 240;
constexpr double kGrowthLimit = 1.05;
constexpr int kPairs = 3;
/// Time for the effects made to finish.
constexpr const char* kSettle = "wait 3";

/// The particle effects in the running scene, and the bytes their buffers hold.
struct Effects {
    int count = 0;
    std::size_t bytes = 0;
};
void countEffects(const eng::Node* node, Effects& out) {
    if (const auto* effect = dynamic_cast<const eng::ParticleEffect*>(node)) {
        ++out.count;
        out.bytes += effect->bufferBytes();
    }
    for (const auto& child : node->children()) countEffects(child.get(), out);
}

/// A frame's figures, the median over a run of drawn frames and a run of update-only ones.
struct Cost {
    double frameMs = 0.0;     ///< update, draw, present, finished: wall
    double frameCpuMs = 0.0;  ///< the same, the game thread's CPU
    double updateUs = 0.0;    ///< update only (input, actions, particles, timers), CPU
    Effects effects;
};

Cost measure(Session& session) {
    Cost cost;
    countEffects(session.engine().runningScene(), cost.effects);
    TimedReplay drawn(session);
    drawn.idle(kMeasuredFrames);
    cost.frameMs = median(drawn.frameMs());
    cost.frameCpuMs = median(drawn.frameThreadCpuMs());
    session.engine().setDrawEveryFrame(false);
    TimedReplay updates(session);
    updates.idle(kMeasuredFrames);
    session.engine().setDrawEveryFrame(true);
    cost.updateUs = median(updates.frameThreadCpuMs()) * 1e3;
    return cost;
}

std::string repeated(const std::string& lines, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += lines;
    return out;
}

/// The whole-spa visit script up to its "# expect: <expectation>" line, without its shots.
std::string spaVisitUntil(const std::string& expectation) {
    std::ifstream file(MIRAVELLE_SOURCE_DIR "/tests/spa/spa_visit.replay");
    std::string route, line;
    while (std::getline(file, line) && line != "# expect: " + expectation) {
        // Its screenshots are the test's, not the benchmark's.
        if (line.rfind("shot ", 0) != 0) route += line + "\n";
    }
    return route;
}

struct Pile {
    const char* name;
    std::string route;      ///< from launch to the screen fresh
    int madeByRoute;        ///< of the 1,000 effects, those the route made
    std::string oneEffect;  ///< what makes one more effect
};

const Pile kPiles[] = {
    // Four taps show the fourth background, as 1,000 do; the fresh screen has those four.
    {"photo view, 1,000 background taps", toPhotoView() + repeated("tap 85 587\nwait 0.85\n", 4), 4,
     "tap 85 587\nwait 0.85\n"},
    // The tweezers held on the first stray hair: each move over it plucks it again.
    {"spa, 1,000 tweezers puffs",
     spaVisitUntil("step 13") + "down 665 236\nwait 0.05\nmove 328 790\nwait 0.05\n", 1,
     "move 328 790\nwait 0.017\n"},
};

/// One fresh game's figures before and after the pile.
struct Pair {
    Cost fresh, grown;
};

Pair pile(Backend backend, const Pile& pile) {
    Session session(backend);
    session.play(pile.route);
    session.play(kSettle);
    Pair pair;
    pair.fresh = measure(session);
    session.play(repeated(pile.oneEffect, kEffects - pile.madeByRoute));
    session.play(kSettle);
    pair.grown = measure(session);
    return pair;
}

void growth(benchmark::State& state, Backend backend, const Pile& pileOf) {
    std::vector<Pair> pairs;
    for (auto _ : state) {
        // Fresh and grown can only come one after the other; a few fresh games, each
        // measured both ways, keep a slow moment of the machine from deciding the ratio.
        for (int i = 0; i < kPairs; ++i) pairs.push_back(pile(backend, pileOf));
    }
    const auto middle = [&](double Cost::*field, bool grown) {
        std::vector<double> values;
        for (const Pair& p : pairs) values.push_back((grown ? p.grown : p.fresh).*field);
        return median(values);
    };
    const auto ratio = [&](const Pair& p, double Cost::*field) {
        return p.grown.*field / p.fresh.*field;
    };
    // The frame columns and the growth come from one game, the one whose growth is the
    // median: medians of fresh and grown frames taken apart can come from different games,
    // and the machine's pace moves between games more than a thousand effects move a frame.
    std::vector<const Pair*> byGrowth;
    for (const Pair& p : pairs) byGrowth.push_back(&p);
    std::sort(byGrowth.begin(), byGrowth.end(), [&](const Pair* a, const Pair* b) {
        return ratio(*a, &Cost::frameMs) < ratio(*b, &Cost::frameMs);
    });
    const Pair& shown = *byGrowth[byGrowth.size() / 2];
    std::vector<double> cpuGrowth;
    for (const Pair& p : pairs) cpuGrowth.push_back(ratio(p, &Cost::frameCpuMs));
    const Pair& last = pairs.back();
    const std::string row = std::string(pileOf.name) + " (" + backendLabel(backend) + ")";
    record(kSection, row, "effects fresh", last.fresh.effects.count, 0);
    record(kSection, row, "effects after", last.grown.effects.count, 0);
    record(kSection, row, "effect buffers KiB fresh", double(last.fresh.effects.bytes) / 1024.0, 1);
    record(kSection, row, "effect buffers KiB after", double(last.grown.effects.bytes) / 1024.0, 1);
    record(kSection, row, "median game's frame ms fresh", shown.fresh.frameMs);
    record(kSection, row, "median game's frame ms after", shown.grown.frameMs);
    record(kSection, row, "update µs fresh", middle(&Cost::updateUs, false), 1);
    record(kSection, row, "update µs after", middle(&Cost::updateUs, true), 1);
    record(kSection, row, "game thread CPU growth", median(cpuGrowth));
    recordTarget(kSection, row, "frame growth", ratio(shown, &Cost::frameMs), kGrowthLimit);
    state.counters["growth"] = ratio(shown, &Cost::frameMs);
}

const bool kRegistered = [] {
    registerPerBackend("growth", growth, kPiles);
    return true;
}();

}  // namespace

}  // namespace bench
