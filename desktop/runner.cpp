#include "desktop/runner.h"

#include <SDL.h>
#include <cxxabi.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MIRAVELLE_ASAN 1
// The sanitizer's own count of the bytes the program has allocated and not freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#define MIRAVELLE_ASAN 0
#endif

#include "app/host_settings.h"
#include "desktop/asset_check.h"
#include "desktop/embedded_files.h"
#include "desktop/monkey.h"
#include "desktop/monkey_checks.h"
#include "desktop/save_loop.h"
#include "desktop/stop_signals.h"
#include "engine/core/engine.h"
#include "engine/core/fixed_step_driver.h"
#include "engine/input/sdl_touch_input.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "screens/common/grown_ups_gate.h"

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
// A frame after a long stall (a debugger, a dragged window) counts as this much at most,
// so timers do not all fire at once.
constexpr double kLongestFrame = 0.25;

// Turns SDL's window events into the engine's touches, back key and background.
class WindowInput {
public:
    // One finger at a time unless asked for more: a mouse is one finger, a touch screen more.
    WindowInput(eng::Engine& engine, int fingers) : m_engine(engine), m_touches(engine, fingers) {}

    bool quitRequested() const { return m_quit || stopSignal() != 0; }

    /// Handles every pending event; with `playerInput` false only quitting and the window's
    /// own state count (a replay is playing).
    void pump(bool playerInput) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, playerInput);
    }

private:
    void handle(const SDL_Event& event, bool playerInput) {
        switch (event.type) {
            case SDL_QUIT:
                m_quit = true;
                return;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) setBackground(true);
                if (event.window.event == SDL_WINDOWEVENT_RESTORED) setBackground(false);
                return;
            case SDL_APP_WILLENTERBACKGROUND:
                setBackground(true);
                return;
            case SDL_APP_DIDENTERFOREGROUND:
                setBackground(false);
                return;
            default:
                break;
        }
        if (playerInput) m_touches.handle(event);
    }

    // The engine ignores a repeat (a minimise that also reports the app going away).
    void setBackground(bool background) {
        if (background) {
            m_engine.enterBackground();
        } else {
            m_engine.enterForeground();
        }
    }

    eng::Engine& m_engine;
    bool m_quit = false;
    eng::SdlTouchInput m_touches;
};

// The screen a scene shows: the class of its one child, as the game names it.
std::string screenName(const eng::Scene& scene) {
    const eng::Node& screen =
        scene.children().empty() ? static_cast<const eng::Node&>(scene) : *scene.children()[0];
    const char* raw = typeid(screen).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : raw;
}

// Follows the running scene frame by frame, for the monkey's closing summary.
class SceneWatch {
public:
    void look(const eng::Engine& engine) {
        const eng::Scene* scene = engine.runningScene();
        // The next scene is built while the old one still runs, so it never takes its address.
        if (!scene || scene == m_last) return;
        if (m_last) ++m_changes;
        m_last = scene;
        const std::string name = screenName(*scene);
        if (std::find(m_screens.begin(), m_screens.end(), name) == m_screens.end()) {
            m_screens.push_back(name);
        }
    }
    int changes() const { return m_changes; }
    const std::vector<std::string>& screens() const { return m_screens; }

private:
    const eng::Scene* m_last = nullptr;
    int m_changes = 0;
    std::vector<std::string> m_screens;
};

// The runner's replays: they end early on SIGINT or SIGTERM and keep track of the scenes.
class RunnerDriver : public eng::FixedStepDriver {
public:
    RunnerDriver(eng::Engine& engine, std::string shotDir)
        : FixedStepDriver(engine, std::move(shotDir)) {
        m_watch.look(engine);
    }
    bool stopRequested() const override { return stopSignal() != 0; }
    const SceneWatch& watch() const { return m_watch; }

protected:
    void frame() override {
        FixedStepDriver::frame();
        m_watch.look(m_engine);
    }

private:
    SceneWatch m_watch;
};

// Plays a replay in the window at the speed it would happen on a phone.
class WindowDriver : public RunnerDriver {
public:
    WindowDriver(eng::Engine& engine, std::string shotDir, WindowInput& input)
        : RunnerDriver(engine, std::move(shotDir)), m_input(input) {
        // Real time passes here: a save takes it off the game thread, as on a phone.
        setWaitsForSaves(false);
    }

    bool stopRequested() const override { return m_input.quitRequested(); }

protected:
    void frame() override {
        m_input.pump(false);
        if (m_input.quitRequested()) return;
        const Uint64 start = SDL_GetPerformanceCounter();
        RunnerDriver::frame();
        const double spent =
            double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
        if (spent < kFixedStep) SDL_Delay(Uint32((kFixedStep - spent) * 1000.0));
    }

private:
    WindowInput& m_input;
};

// The most memory the process has held at once, resident.
long peakMegabytes() {
    rusage usage{};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss / 1024 : 0;
}

// The memory the process holds resident now (Linux; 0 elsewhere).
long residentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// The heap the game has in use now, apart from what the allocator keeps for later: the
// figure that shows whether the game itself grows over a long run.
long heapInUseMegabytes() {
#if MIRAVELLE_ASAN
    return long(__sanitizer_get_current_allocated_bytes() >> 20);
#else
    return long(::mallinfo2().uordblks >> 20);
#endif
}

// Plays the monkey: events made one at a time for the screen on show, every invariant
// checked after each. Ends with a summary, and with the seed and event number of the first
// invariant that failed, so that `--monkey K --seed S` replays the run up to it. False
// when one failed.
bool playMonkey(const RunnerOptions& options, RunnerDriver& driver) {
    eng::Engine& engine = eng::Engine::get();
    const std::uint64_t seed = options.seed.value_or(1);
    const int events = options.monkeyEvents;
    Monkey monkey(seed, options.child, options.fingers);
    MonkeyChecks checks(options.child);
    const double gameStart = engine.time();
    const auto wallStart = std::chrono::steady_clock::now();
    const auto wallSeconds = [&wallStart] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };
    const int progressEvery = events >= 100 ? events / 10 : events;
    eng::ReplayScript event;
    // The last few events, each with the screen it was played on, for the report of a failure:
    // kept as they were made and written out only then. A screen's name is looked up once.
    struct Recalled {
        int number = 0;
        std::string screen;
        std::vector<eng::ReplayCommand> commands;
    };
    constexpr std::size_t kEventsRecalled = 12;
    std::deque<Recalled> recalled;
    const eng::Scene* namedScene = nullptr;
    int namedAt = -1;  // the scene changes seen when it was named: an address may come again
    std::string sceneName = "no screen";
    std::optional<std::string> failure;
    int run = 0;
    while (run < events && !driver.stopRequested()) {
        const eng::Scene* scene = engine.runningScene();
        event.commands = monkey.next(scene);
        if (scene != namedScene || driver.watch().changes() != namedAt) {
            namedScene = scene;
            namedAt = driver.watch().changes();
            sceneName = scene ? screenName(*scene) : std::string("no screen");
        }
        if (recalled.size() == kEventsRecalled) recalled.pop_front();
        recalled.push_back({run + 1, sceneName, event.commands});
        eng::runReplay(event, driver);
        ++run;
        failure = checks.afterEvent(engine, monkey.lastWasInput());
        if (failure) break;
        if (run % progressEvery == 0 && run < events) {
            std::printf(
                "monkey: %d of %d events, %.0f s of game time, %.0f events per second, "
                "pictures held %zu MB, heap in use %ld MB, memory %ld MB (at most %ld MB)\n",
                run, events, engine.time() - gameStart, run / wallSeconds(),
                engine.textures().heldBytes() >> 20, heapInUseMegabytes(), residentMegabytes(),
                peakMegabytes());
            std::fflush(stdout);
        }
    }
    std::string screens;
    for (const std::string& name : driver.watch().screens()) {
        screens += (screens.empty() ? "" : ", ") + name;
    }
    std::printf(
        "monkey: %d events run, %.1f s of game time, %d scene changes, %.0f events per second, "
        "screens visited: %s\n",
        run, engine.time() - gameStart, driver.watch().changes(), run / wallSeconds(),
        screens.c_str());
    if (options.child) {
        const Monkey::SpaTally& spa = monkey.spaTally();
        std::printf(
            "monkey: the spa visited %d times, played to its end %d times; %d touches on the "
            "current tool in its locks, %d dead touches\n",
            spa.visits, spa.ends, spa.touchesInALock, spa.deadTouches);
    }
    if (hostSettings().grownUpsGate) {
        const GrownUpsGate::Tally gate = GrownUpsGate::tally();
        std::printf(
            "monkey: grown-ups' gate opened %d times, passed %d times, %d taps refused while "
            "locked\n",
            gate.openings, gate.passes, gate.refusedWhileLocked);
    }
    if (failure) {
        std::printf("monkey: invariant failed after event %d of seed %llu: %s\n", run,
                    static_cast<unsigned long long>(seed), failure->c_str());
        std::printf("monkey: to replay up to it: --monkey %d --seed %llu\n", run,
                    static_cast<unsigned long long>(seed));
        std::printf("monkey: the event, as replay lines:\n%s", replayLines(event.commands).c_str());
        std::printf("monkey: the last %zu events, as replay lines:\n", recalled.size());
        for (const Recalled& earlier : recalled) {
            std::printf("# event %d on %s\n%s", earlier.number, earlier.screen.c_str(),
                        replayLines(earlier.commands).c_str());
        }
    } else if (run == events) {
        std::printf("monkey: every invariant held after each event\n");
    }
    std::fflush(stdout);
    return !failure;
}

// Plays what `options` ask for: a script, a monkey, or `fallbackSeconds` of idle time.
// False when the script could not be read or had unreadable lines, or when the monkey
// found an invariant broken.
bool playRequestedReplay(const RunnerOptions& options, RunnerDriver& driver,
                         double fallbackSeconds) {
    if (options.loadAllPictures) {
        std::printf("miravelle: %d pictures loaded\n", loadEveryPicture(embeddedManifest()));
    }
    bool ok = true;
    if (!options.script.empty()) ok = driver.playFile(options.script);
    if (options.demoReplay) ok = driver.playText("the demo replay", embeddedDemoReplay());
    if (options.monkeyEvents > 0 && !driver.stopRequested()) {
        ok = playMonkey(options, driver) && ok;
    }
    const bool played = !options.script.empty() || options.demoReplay || options.monkeyEvents > 0;
    if (!played && fallbackSeconds > 0) driver.advance(fallbackSeconds);
    return ok;
}

// The exit status of a run that played its replay with `played`.
int exitStatus(bool played, const eng::FixedStepDriver& driver) {
    if (const int signal = stopSignal()) return stopStatus(signal);
    return played && driver.allShotsSaved() ? 0 : 1;
}

}  // namespace

int runHeadless(const RunnerOptions& options, eng::Engine& engine) {
    if (options.saveLoop) return runSaveLoop(*options.saveLoop, engine);
    RunnerDriver driver(engine, options.shotDir);
    // Nothing looks at the frames between shots; one in N keeps the drawing code at work.
    driver.drawOneFrameIn(options.drawOneFrameIn.value_or(options.monkeyEvents > 0 ? 0 : 10));
    const bool played = playRequestedReplay(options, driver, 3.0);
    return exitStatus(played, driver);
}

int runWindow(const RunnerOptions& options, eng::Engine& engine) {
    WindowInput input(engine, options.fingers);
    WindowDriver replay(engine, options.shotDir, input);
    const bool played = playRequestedReplay(options, replay, 0.0);
    if (!played) std::fprintf(stderr, "the replay had problems; the window stays open\n");

    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!input.quitRequested()) {
        input.pump(true);
        if (!engine.isLoopRunning()) {
            // In the background nothing runs, and the time spent there does not count.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = std::min(double(now - last) / frequency, kLongestFrame);
        last = now;
        engine.step(dt);
        const double interval = engine.frameInterval() > 0 ? engine.frameInterval() : kFixedStep;
        const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }
    if (const int signal = stopSignal()) return stopStatus(signal);
    return 0;
}
