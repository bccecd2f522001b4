/*
 * Boots a headless game in its own data folder, brings it to a screen by replaying script text,
 * and then steps it one finished frame at a time so the clocks here can be read around each frame.
 * The routes are layered: activities() joins each chooser tile to its bench row, and
 * screenRoutes() turns those into scripts that start at launch. A Session therefore plays a route
 * first and is measured afterwards. Video, host and data folder all belong to the Session, which
 * releases them in its destructor.
 */
#include "bench/session.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/replay_script.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "engine/render/sdl_renderer.h"
#include "screens/chooser/chooser.h"

namespace bench {

namespace {

// Whole seconds and nanoseconds are joined into one figure: 2 s and 500,000,000 ns give 2500.0 ms.
double clockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

}  // namespace

const char* backendLabel(Backend backend) {
    return backend == Backend::OffscreenGl ? "GL" : "software";
}

double wallMs() {
    return clockMs(CLOCK_MONOTONIC);
}

double processCpuMs() {
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuMs() {
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

// Taken by value, so the sort leaves the caller's order alone. For {4, 1, 3, 2} the sorted middle
// index is 2, and the result is (2 + 3) * 0.5 = 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) * 0.5;
}

namespace {

/// Whether every tile of the chooser opens an activity with its row in kActivityBenches.
constexpr bool everyTileHasABenchRow() {
    for (const level_screen::Tile& tile : level_screen::kTiles) {
        if (std::ranges::none_of(kActivityBenches, [&](const ActivityBench& row) {
                return row.activity == tile.activity;
            })) {
            return false;
        }
    }
    return true;
}
static_assert(everyTileHasABenchRow(), "a chooser tile's activity has no row in kActivityBenches");

}  // namespace

const std::vector<Activity>& activities() {
    // Built on the first call and kept, so a caller that runs before main still gets a full list.
    static const std::vector<Activity> made = [] {
        std::vector<Activity> list;
        for (const level_screen::Tile& tile : level_screen::kTiles) {
            // The result is dereferenced unchecked because the static_assert above proves that
            // each tile has a row. Activity keeps a reference to that row, which stays valid since
            // kActivityBenches lives as long as the program.
            const auto* row =
                std::ranges::find(kActivityBenches, tile.activity, &ActivityBench::activity);
            list.push_back({*row, "step open the " + std::string(tile.name) + " tile\n"});
        }
        return list;
    }();
    return made;
}

// Each route starts at launch; the points are where the controls are drawn (as in the
// routes of docs/screens/).
const std::vector<ScreenRoute>& screenRoutes() {
    static const std::vector<ScreenRoute> routes = [] {
        std::vector<ScreenRoute> made = {
            {"splash", "wait 0.1"},
            {"main menu, language popup open", "wait 3.1\nstep open the language popup\nwait 2.2"},
            {"chooser", "wait 2.2\nstep press play\nwait 1.2"},
        };
        for (const Activity& a : activities()) {
            // Scripts are read by line, so each piece but the last must end in a newline:
            // kToChooser, the step and the wait do. The first activity field and state give names
            // like "spa, mask cream spread".
            made.push_back({std::string(a.bench.name) + ", " + a.bench.state,
                            kToChooser + a.step + "wait 1.6\n" + a.bench.toState});
        }
        return made;
    }();
    return routes;
}

Backend backendArgument(int argc, char** argv) {
    // Anything but the exact word "software", a missing argument included, selects GL.
    return argc > 2 && std::string_view(argv[2]) == "software" ? Backend::Software
                                                               : Backend::OffscreenGl;
}

Session::Session(Backend backend, const HostSettings& settings) {
    eng::Log::setStderrEnabled(std::getenv("BENCH_LOG") != nullptr);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "miravelle-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the string holds the real folder name by
    // the time it is chosen. If it fails, a fixed path stands in.
    m_dataDir = (mkdtemp(pattern.data()) ? pattern : std::string("/tmp/miravelle-bench")) + "/";
    if (backend == Backend::Software) {
        // Video already up on the dummy driver keeps the headless view off the offscreen GL
        // path: it then draws with SDL's software renderer into its own surface.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        // Remembered only on success, so that the destructor gives back exactly the one video
        // reference taken here.
        m_ownsVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        // The driver is chosen by now. Left set, the hint would also steer any later start of
        // video in this process to the dummy driver.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    HostOptions options;
    options.assetDir = MIRAVELLE_BENCH_ASSETS;
    options.dataDir = m_dataDir;
    options.audio = eng::makeSilentAudio();
    options.settings = settings;
    m_host = std::make_unique<GameHost>(std::move(options));
}

Session::~Session() {
    // The order matters: the host goes while video is still up and its data folder still exists.
    // The error_code overload below keeps a failed removal from throwing out of the destructor.
    m_host.reset();
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::error_code ignored;
    std::filesystem::remove_all(m_dataDir, ignored);
}

eng::Engine& Session::engine() {
    return m_host->engine();
}

eng::SdlRenderer& Session::renderer() {
    // A cast to a reference cannot yield null: a renderer of another type throws std::bad_cast.
    return dynamic_cast<eng::SdlRenderer&>(engine().renderView()->renderer());
}

SDL_Renderer* Session::sdlRenderer() {
    return engine().renderView()->sdlRenderer();
}

bool Session::play(std::string_view script) {
    const eng::ReplayScript parsed = eng::parseReplayScript(script);
    // Unreadable lines are reported but do not stop the replay; what was parsed still runs, and
    // the caller learns of it from the result.
    for (const std::string& error : parsed.errors)
        std::fprintf(stderr, "route: %s\n", error.c_str());
    engine().setDrawEveryFrame(false);
    eng::runReplay(parsed, m_host->driver());
    engine().setDrawEveryFrame(true);
    // Played faster than the clock, the route leaves the threads decoding what the next
    // screens show behind it; what is measured after it comes once they are done.
    engine().finishWorkAhead();
    return parsed.errors.empty();
}

void Session::frame() {
    engine().step(1.0 / 60.0);
    finish();
}

void Session::finish() {
    SDL_Renderer* renderer = sdlRenderer();
    if (!renderer) return;
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    // The pixel's value is thrown away; asking for it is what makes the renderer carry out its
    // queued work. One RGBA32 pixel takes 4 bytes, which is also the row pitch.
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

}  // namespace bench

namespace bench {

std::string Session::deviceName() {
    SDL_RendererInfo info{};
    if (!sdlRenderer() || SDL_GetRendererInfo(sdlRenderer(), &info) != 0) return "none";
    std::string name = info.name;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // A prefix test, so "opengl" and "opengles2" both match. For other renderers the pointer stays
    // null and the plain SDL name is returned.
    auto* getString = name.rfind("opengl", 0) == 0
                          ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))
                          : nullptr;
    if (const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr) {
        name += std::string(", ") + reinterpret_cast<const char*>(gl);
    }
    return name;
}

}  // namespace bench
