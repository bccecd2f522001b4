// Start (process start to the first drawn frame), each scene change cold and warm with the
// first frame of the new scene, and the photo capture (the camera tap's frame and every frame
// after it until the popup, which opens once the file is whole on the disk).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "engine/render/png_saver.h"

namespace bench {

namespace {

constexpr const char* kSection = "Start and scene changes";
constexpr double kWarmChangeLimitMs = 30.0;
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
constexpr int kSteadyFrames = 60;
constexpr double kFrameLimitMs = 1000.0 / 60.0;
constexpr double kWorstToSteadyLimit = 2.0;

/// One capture's frames, in milliseconds of wall time.
struct CaptureFrames {
    double steady = NAN;      ///< the photo view's median frame before the tap
    double tap = NAN;         ///< the frame the camera's touch comes in
    double worstAfter = NAN;  ///< the worst frame after it, the popup's first included
    double toFile = NAN;      ///< from the tap to Image_Save.png whole on the disk
    int frames = 0;           ///< from the tap's frame to the popup's first, both included
    /// The game thread's CPU time: its median steady frame, and its worst from the tap on
    /// (what the machine's other work does not change).
    double steadyCpu = NAN;
    double worstCpu = NAN;
};

/// A fresh photo view's steady frames, then the camera tap and each frame after it until the
/// popup opens (the frame at whose end no save is pending), all paced as a display paces them:
/// the saves' thread has the time it has in play.
CaptureFrames captureFrames(Session& session) {
    CaptureFrames out;
    TimedReplay steady(session);
    steady.setPaced(true);
    steady.idle(kSteadyFrames);
    out.steady = median(steady.frameMs());
    out.steadyCpu = median(steady.frameThreadCpuMs());

    const std::filesystem::path saved = session.dataDir() + "Image_Save.png";
    std::error_code ignored;
    std::filesystem::remove(saved, ignored);
    const Stopwatch watch;
    TimedReplay capture(session);
    capture.setPaced(true);
    bool saving = false;
    bool opened = false;
    capture.setAfterFrame([&] {
        if (std::isnan(out.toFile) && std::filesystem::exists(saved)) out.toFile = watch.wall();
        const bool pending = session.engine().saves().pending() > 0;
        opened = opened || (saving && !pending);
        saving = saving || pending;
    });
    capture.touchDown(kCamera, 0);
    capture.idle(1);
    capture.touchUp(kCamera, 0);
    while (!opened && int(capture.frameMs().size()) < kCaptureFramesAtMost) capture.idle(1);
    if (!opened) return out;
    const std::vector<double>& frames = capture.frameMs();
    out.tap = frames.front();
    out.worstAfter = *std::max_element(frames.begin() + 1, frames.end());
    out.frames = int(frames.size());
    const std::vector<double>& cpu = capture.frameThreadCpuMs();
    out.worstCpu = *std::max_element(cpu.begin(), cpu.end());
    return out;
}

void capture(benchmark::State& state, Backend backend) {
    std::vector<double> steady, tap, worstAfter, toFile, frames, steadyCpu, worstCpu;
    for (auto _ : state) {
        for (int i = 0; i < kCaptures; ++i) {
            Session session(backend);
            session.play(toPhotoView());
            const CaptureFrames c = captureFrames(session);
            steady.push_back(c.steady);
            tap.push_back(c.tap);
            worstAfter.push_back(c.worstAfter);
            toFile.push_back(c.toFile);
            frames.push_back(c.frames);
            steadyCpu.push_back(c.steadyCpu);
            worstCpu.push_back(c.worstCpu);
        }
    }
    const std::string row = std::string("camera tap to the popup (") + backendLabel(backend) + ")";
    const double worst = std::max(median(tap), median(worstAfter));
    state.counters["worst_ms"] = worst;
    record("Capture", row, "steady frame ms", median(steady));
    record("Capture", row, "tap's frame ms", median(tap));
    record("Capture", row, "worst frame after it ms", median(worstAfter));
    record("Capture", row, "game thread CPU steady ms", median(steadyCpu));
    record("Capture", row, "game thread CPU worst ms", median(worstCpu));
    record("Capture", row, "frames to the popup", median(frames), 0);
    record("Capture", row, "tap to Image_Save.png whole ms", median(toFile));
    // On GL every frame fits the display's. The software renderer draws on the game thread,
    // so there the canvas's parts and read-back weigh on the frames they go in: a frame is held
    // to twice the steady one.
    if (backend == Backend::OffscreenGl) {
        recordTarget("Capture", row, "worst ms", worst, kFrameLimitMs);
    } else {
        recordTarget("Capture", row, "worst/steady", worst / median(steady), kWorstToSteadyLimit);
    }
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
