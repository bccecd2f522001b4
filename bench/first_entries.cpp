// The longest frame of each screen's and popup's first sixty on its first entry in a fresh
// game, the frame that builds it (or the touch that opens it) among them: one game walks from
// launch to every screen and popup in turn, its frames paced as a display paces them, so the
// threads that decode a screen's pictures ahead of it get the time they have in play. Each
// renderer walks in a fresh process of its own (bench/first_entries.h), so what earlier
// figures read or grew (the font map, the particle files, spare particle buffers) is cold.
#include "bench/first_entries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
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

/// Where an entry's first frames start.
enum class Starts {
    AtLaunch,    ///< the splash: the game's first frame
    NewScene,    ///< the frame that builds the new screen
    AtTheTouch,  ///< the frame of the touch that opens a popup or panel
    AfterIt,     ///< after the frames of what opens it (the capture before the share popup)
};

struct Entry {
    std::string name;
    std::string before;  ///< from where the walk stands to just before the entry
    std::string opens;   ///< what opens it, timed frame by frame
    Starts starts;
};

// The host's gate is on, so the main menu's rate button opens it; nothing else changes. From
// the chooser the walk opens each tile's activity in turn, and what its benchmark row opens
// on it, going back between them.
std::vector<Entry> walk() {
    std::vector<Entry> entries = {
        {"splash", "", "wait 1", Starts::AtLaunch},
        {"main menu", "", "wait 1.2", Starts::NewScene},
        {"main menu: language popup", "wait 1\n", "step open the language popup",
         Starts::AtTheTouch},
        // Its close button, drawn at 785 under the menu's squeeze.
        {"main menu: grown-ups' gate",
         "wait 1.5\ntap 670 785\nwait 1.2\nstep open the main menu's settings row\nwait 1.5\n",
         "tap 700 349", Starts::AtTheTouch},
        {"chooser", "back\nwait 0.3\nstep close the main menu's settings row\nwait 1.2\n",
         "step press play\nwait 1.2", Starts::NewScene},
    };
    bool first = true;
    for (const Activity& a : activities()) {
        // A while before the back key, for an input lock of what the last entry opened to end.
        entries.push_back({a.bench.name, first ? "" : "wait 0.5\nback\nwait 1.2\n",
                           a.step + "wait 1.6", Starts::NewScene});
        first = false;
        if (!a.bench.overlay) continue;
        entries.push_back({std::string(a.bench.name) + ": " + a.bench.overlay, "wait 0.5\n",
                           a.bench.opensOverlay,
                           a.bench.overlayOpensApart ? Starts::AfterIt : Starts::AtTheTouch});
    }
    return entries;
}

struct Longest {
    double wallMs = 0.0;
    double threadCpuMs = 0.0;
};

/// The longest of the first frames of `replay` from frame `from`, played on idle until there
/// are enough.
Longest firstFrames(TimedReplay& replay, int from) {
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

/// The entry's longest frame; nullopt when the walk did not reach it (no new screen came).
std::optional<Longest> enter(Session& session, const Entry& entry) {
    TimedReplay before(session);
    before.setPaced(true);
    before.play(entry.before);
    TimedReplay opening(session);
    opening.setPaced(true);
    opening.play(entry.opens);
    switch (entry.starts) {
        case Starts::AtLaunch:
        case Starts::AtTheTouch:
            return firstFrames(opening, 0);
        case Starts::NewScene:
            if (opening.firstFrameOfNewScene() < 0) return std::nullopt;
            return firstFrames(opening, std::max(opening.firstFrameOfNewScene() - 1, 0));
        case Starts::AfterIt:
            break;
    }
    TimedReplay after(session);
    after.setPaced(true);
    return firstFrames(after, 0);
}

void firstEntries(benchmark::State& state, Backend backend) {
    std::string output;
    for (auto _ : state) {
        const auto child =
            runSelf({kFirstEntriesOption, backend == Backend::Software ? "software" : "gl"});
        if (!child) state.SkipWithError("the walk's child process failed");
        output = child.value_or("");
    }
    const std::string suffix = std::string(" (") + backendLabel(backend) + ")";
    double worst = 0.0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string name = line.substr(0, tab);
        double wall = 0.0, cpu = 0.0;
        unsigned long long unasked = 0;
        if (name == "unasked" && std::sscanf(line.c_str() + tab + 1, "%llu", &unasked) == 1) {
            record(kSection, "pictures decoded when asked for, not ahead" + suffix,
                   "longest of first 60 frames ms", std::to_string(unasked) + " (the splash's)");
        } else if (std::sscanf(line.c_str() + tab + 1, "%lf\t%lf", &wall, &cpu) == 2) {
            record(kSection, name + suffix, "game thread CPU ms", cpu);
            recordTarget(kSection, name + suffix, "longest of first 60 frames ms", wall,
                         kFrameLimitMs);
            worst = std::max(worst, wall);
        }
    }
    state.counters["longest_ms"] = worst;
}

const bool kRegistered = [] {
    for (Backend backend : kBackends) {
        registerOnce(std::string("first_entries/") + backendLabel(backend), firstEntries, backend);
    }
    return true;
}();

}  // namespace

int runFirstEntries(int argc, char** argv) {
    HostSettings settings;
    settings.grownUpsGate = true;
    Session session(backendArgument(argc, argv), settings);
    for (const Entry& entry : walk()) {
        const auto longest = enter(session, entry);
        if (!longest) {
            std::fprintf(stderr, "first entries: the walk did not reach the %s\n",
                         entry.name.c_str());
            return 1;
        }
        std::printf("%s\t%.3f\t%.3f\n", entry.name.c_str(), longest->wallMs, longest->threadCpuMs);
    }
    std::printf("unasked\t%llu\n",
                static_cast<unsigned long long>(session.engine().textures().decodedUnasked()));
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
