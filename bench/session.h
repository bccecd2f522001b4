#pragma once

// A game booted headless for the benchmarks, the way to each screen, and the clocks.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_registry.h"
#include "game/host_boot.h"

struct SDL_Renderer;

namespace eng {
class Engine;
class SdlRenderer;
}  // namespace eng

namespace bench {

/// The two SDL paths a headless game draws with: Mesa's GL through SDL's offscreen driver,
/// and SDL's software renderer (the runner's fallback where there is no GL).
enum class Backend { OffscreenGl, Software };
inline constexpr Backend kBackends[] = {Backend::OffscreenGl, Backend::Software};
/// "GL" or "software", as the table's rows say it.
const char* backendLabel(Backend backend);

/// Registers `fn(state, args...)` as the benchmark `name`, run once and shown in milliseconds:
/// every figure of the table is one such run.
template <class Fn, class... Args>
void registerOnce(const std::string& name, Fn fn, Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), fn, args...)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

/// One run of `fn(state, backend, row)` per back-end and row, named "prefix/GL/row name".
template <class Fn, class Rows>
void registerPerBackend(const std::string& prefix, Fn fn, const Rows& rows) {
    for (Backend backend : kBackends) {
        for (const auto& row : rows) {
            registerOnce(prefix + "/" + backendLabel(backend) + "/" + row.name, fn, backend, row);
        }
    }
}

/// The back-end a child run was started for: "software" as its second argument, else GL.
Backend backendArgument(int argc, char** argv);

/// Milliseconds of wall time (CLOCK_MONOTONIC, the same clock in every process).
double wallMs();
/// Milliseconds of CPU time of all the process's threads (the rasteriser's too).
double processCpuMs();
/// Milliseconds of CPU time of the calling thread alone (the game's, for a frame).
double threadCpuMs();

/// Wall and CPU time spent since it was made: the whole process's, and the calling thread's.
struct Stopwatch {
    double wallStart = wallMs();
    double cpuStart = processCpuMs();
    double threadStart = threadCpuMs();
    double wall() const { return wallMs() - wallStart; }
    double cpu() const { return processCpuMs() - cpuStart; }
    double thread() const { return threadCpuMs() - threadStart; }
};

/// The middle value (the mean of the two middle ones for an even count); NaN when empty.
double median(std::vector<double> values);

/// Replay lines from launch to the chooser, and on to the photo view through its tile.
/// (Constants, not strings: the tables of other files are built from them before main.)
inline constexpr const char* kToChooser = "wait 2.2\nstep press play\nwait 1.2\n";
inline std::string toPhotoView() {
    return std::string(kToChooser) + "step open the photo tile\nwait 1.6\n";
}

/// What the tables measure of each activity a tile of the chooser opens: its name in their
/// rows, a state a player stands in on it with the replay lines from the activity's first
/// frames, and optionally an overlay it opens with the touch that opens it. The rows of the
/// activities come from the chooser's tiles, each with its row here (a tile without one does
/// not build).
struct ActivityBench {
    ScreenId activity;
    const char* name;
    const char* state;
    const char* toState;
    const char* overlay = nullptr;
    const char* opensOverlay = nullptr;
    /// The frames of what opens the overlay stand apart (the capture before the photo popup),
    /// and its first second starts after them.
    bool overlayOpensApart = false;
};
// clang-format off
inline constexpr ActivityBench kActivityBenches[] = {
    {ScreenId::Spa,     "spa",        "mask cream spread",
     "drag 140 273 450 760 180 1.8\nwait 1.1\ntap 384 600\nwait 0.5"},
    {ScreenId::Makeup,  "makeup",     "lenses open",       "tap 150 238\nwait 1.2",
     "lenses", "tap 150 238"},
    {ScreenId::Dressup, "dress-up",   "dresses open",      "tap 70 766\nwait 1.05",
     "dresses", "tap 70 766"},
    {ScreenId::Photo,   "photo view", "share popup open",  "tap 85 587\nwait 1.8\ntap 85 731\nwait 1.0",
     "share popup (after the capture)", "tap 85 731", true},
};
// clang-format on

/// An activity a tile of the chooser opens, in the order of the tiles, with the step that
/// opens it from the chooser ("step open the spa tile\n").
struct Activity {
    const ActivityBench& bench;
    std::string step;
};
/// The activities, in the order of the chooser's tiles.
const std::vector<Activity>& activities();

/// A screen state and the replay-script text that leads there from launch.
struct ScreenRoute {
    std::string name;
    std::string route;
};
/// The screens the frame cost is measured on, in table order: the front screens, then a state
/// of each activity in the order of the chooser's tiles.
const std::vector<ScreenRoute>& screenRoutes();

/// The game booted as a phone host boots it (headless, silent audio, a fresh data folder,
/// seed 1), drawing at 768 × 1024, with the host's `settings`.
class Session {
public:
    explicit Session(Backend backend, const HostSettings& settings = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    GameHost& host() { return *m_host; }
    eng::Engine& engine();
    eng::SdlRenderer& renderer();
    SDL_Renderer* sdlRenderer();
    const std::string& dataDir() const { return m_dataDir; }

    /// Plays replay-script text as fast as it can, drawing nothing, then finishes what the
    /// game asked for ahead (Engine::finishWorkAhead); false (with a line on stderr) when a
    /// line cannot be read.
    bool play(std::string_view script);
    /// One 1/60 s frame as the game runs it (input, actions, timers, draw, present),
    /// finished: it returns once the device has drawn it.
    void frame();
    /// Waits until the device has drawn everything asked of it (reads one pixel back).
    void finish();
    /// What draws: SDL's renderer name, and for GL the driver's own name for its renderer.
    std::string deviceName();

private:
    std::string m_dataDir;
    std::unique_ptr<GameHost> m_host;
    bool m_ownsVideo = false;
};

}  // namespace bench
