// Start (process start to the first drawn frame), each scene change cold and warm with the
// first frame of the new scene, and the photo capture (camera tap to the file on disk).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_process.h"
#include "bench/first_frame.h"
#include "bench/session.h"
#include "bench/table.h"
#include "bench/timed_replay.h"
#include "engine/core/engine.h"

namespace bench {

namespace {

constexpr const char* kSection = "Start and scene changes";
constexpr double kWarmChangeLimitMs = 30.0;
constexpr double kCaptureLimitMs = 60.0;
constexpr int kStarts = 5;
constexpr int kCaptures = 5;
constexpr int kWarmRounds = 3;

// --- start ------------------------------------------------------------------------------

/// Starts this program as the first-frame child; the child's first frame time minus the
/// moment just before the spawn, or NaN when the child failed.
double startToFirstFrameMs(Backend backend) {
    const double before = wallMs();
    const auto output =
        runSelf({kFirstFrameOption, backend == Backend::Software ? "software" : "gl"});
    if (!output || output->empty()) return NAN;
    return std::strtod(output->c_str(), nullptr) - before;
}

void start(benchmark::State& state, Backend backend) {
    std::vector<double> starts;
    for (auto _ : state) {
        for (int i = 0; i < kStarts; ++i) starts.push_back(startToFirstFrameMs(backend));
    }
    const double ms = median(starts);
    state.counters["start_ms"] = ms;
    record(kSection, std::string("process start to first frame (") + backendLabel(backend) + ")",
           "cold ms", ms);
}

// --- scene changes ----------------------------------------------------------------------

struct SceneChange {
    const char* name;
    const char* replay;  ///< what asks for it, and time for the new screen to settle
};

// From launch round the whole game and back to the main menu; the second round is warm.
constexpr SceneChange kFirstChange = {"splash → main menu", "wait 3.1"};
constexpr SceneChange kRound[] = {
    {"main menu → chooser", "step press play\nwait 1.2"},
    {"chooser → spa", "step open the spa tile\nwait 1.6"},
    {"spa → chooser (back key)", "back\nwait 1.2"},
    {"chooser → makeup", "step open the makeup tile\nwait 1.6"},
    {"makeup → chooser (back key)", "back\nwait 1.2"},
    {"chooser → dress-up", "step open the dress-up tile\nwait 1.6"},
    {"dress-up → chooser (back key)", "back\nwait 1.2"},
    {"chooser → photo view", "step open the photo tile\nwait 1.6"},
    {"photo view → chooser (back key)", "back\nwait 1.2"},
    {"chooser → main menu (back key)", "back\nwait 1.2"},
};

/// The first scene change of the replay: the frame that asks for the new scene (its screen
/// is built there) and the new scene's first frame. NaN when the replay changed no scene.
double timeChange(Session& session, const SceneChange& change) {
    TimedReplay replay(session);
    replay.play(change.replay);
    const int first = replay.firstFrameOfNewScene();
    if (first < 1) {
        std::fprintf(stderr, "no scene change: %s\n", change.name);
        return NAN;
    }
    return replay.frameMs()[first - 1] + replay.frameMs()[first];
}

void sceneChanges(benchmark::State& state, Backend backend) {
    const std::string suffix = std::string(" (") + backendLabel(backend) + ")";
    for (auto _ : state) {
        Session session(backend);
        record(kSection, kFirstChange.name + suffix, "cold ms", timeChange(session, kFirstChange));
        // The first round is cold; the warm figure is the median of the rounds after it.
        std::vector<std::vector<double>> warm(std::size(kRound));
        for (int round = 0; round <= kWarmRounds; ++round) {
            for (std::size_t i = 0; i < std::size(kRound); ++i) {
                const double ms = timeChange(session, kRound[i]);
                if (round == 0) {
                    record(kSection, kRound[i].name + suffix, "cold ms", ms);
                } else {
                    warm[i].push_back(ms);
                }
            }
        }
        for (std::size_t i = 0; i < std::size(kRound); ++i) {
            recordTarget(kSection, kRound[i].name + suffix, "warm ms", median(warm[i]),
                         kWarmChangeLimitMs);
        }
    }
}

// --- capture ----------------------------------------------------------------------------

constexpr eng::Vec2 kCamera{85, 731};
constexpr int kCaptureFramesAtMost = 120;

/// Camera tap (down, a frame, up) to the saved picture on disk, frames finished as they go.
double captureMs(Session& session) {
    const std::filesystem::path saved = session.dataDir() + "Image_Save.png";
    std::error_code ignored;
    std::filesystem::remove(saved, ignored);
    const Stopwatch watch;
    session.engine().queueTouchBegan(0, kCamera);
    session.frame();
    session.engine().queueTouchEnded(0, kCamera);
    for (int i = 0; i < kCaptureFramesAtMost; ++i) {
        session.frame();
        if (std::filesystem::exists(saved)) return watch.wall();
    }
    return NAN;
}

void capture(benchmark::State& state, Backend backend) {
    std::vector<double> captures;
    for (auto _ : state) {
        for (int i = 0; i < kCaptures; ++i) {
            Session session(backend);
            session.play(toPhotoView());
            captures.push_back(captureMs(session));
        }
    }
    const double ms = median(captures);
    state.counters["capture_ms"] = ms;
    recordTarget("Capture",
                 std::string("camera tap to Image_Save.png (") + backendLabel(backend) + ")", "ms",
                 ms, kCaptureLimitMs);
}

const bool kRegistered = [] {
    for (Backend backend : kBackends) {
        const std::string label = backendLabel(backend);
        registerOnce("start/" + label, start, backend);
        registerOnce("scene_changes/" + label, sceneChanges, backend);
        registerOnce("capture/" + label, capture, backend);
    }
    return true;
}();

}  // namespace

int runToFirstFrame(int argc, char** argv) {
    const Backend backend = backendArgument(argc, argv);
    Session session(backend);
    session.frame();
    std::printf("%.6f\n", wallMs());
    std::fflush(stdout);
    // The measurement ends here; the game's teardown is not part of its start.
    std::error_code ignored;
    std::filesystem::remove_all(session.dataDir(), ignored);
    std::_Exit(0);
}

}  // namespace bench
