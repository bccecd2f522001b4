// The page's frame loop, input and lifecycle: the browser's animation frames drive the engine
// at the game's fixed step, page visibility is background and foreground, and the page's
// JavaScript (host.js) reaches the game through the few functions exported here.

#include "web/page.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/sdl_touch_input.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"

namespace {

constexpr double kStepSeconds = 1.0 / 60.0;
// Animation frames come a little early or late; a frame that is this close to a step takes
// it, so a 60 Hz screen gets one step a frame rather than none, then two.
constexpr double kEarlySeconds = 0.002;
// A slow device slows the game down rather than running ever more steps to catch up.
constexpr int kMostStepsPerFrame = 4;
// A phone has several fingers; the game's listeners each take one.
constexpr int kFingers = 5;

// clang-format off
EM_JS(char*, pageBrowserLanguage, (), {
    const found = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    const size = lengthBytesUTF8(found) + 1;
    const text = _malloc(size);
    stringToUTF8(found, text, size);
    return text;
});
EM_JS(int, pageManualClock, (), { return Miravelle.manualClock ? 1 : 0; });
EM_JS(int, pageGrownUpsGate, (), {
    const config = window.MiravelleConfig || {};
    return config.grownUpsGate === true ? 1 : 0;
});
EM_JS(double, pageSeed, (), { return Miravelle.seed === null ? -1 : Miravelle.seed; });
EM_JS(int, pageHoldsInput, (), { return Miravelle.host.holdsInput() ? 1 : 0; });
EM_JS(void, pageShowedFirstFrame, (), { Miravelle.showedFirstFrame(); });
EM_JS(void, pageStarted, (), { Miravelle.started(); });
EM_JS(void, pageVisibilityChanged, (int hidden), { Miravelle.visibilityChanged(hidden !== 0); });
// clang-format on

struct Page {
    eng::Engine* engine = nullptr;
    std::unique_ptr<eng::SdlTouchInput> touches;
    double lastSeconds = -1.0;
    double owedSeconds = 0.0;
    bool manualClock = false;
    bool hidden = false;
    bool firstFrameShown = false;
};

Page g_page;

void pumpInput() {
    // While the page's own dialog is up it takes the input; the game sees none of it.
    const bool held = pageHoldsInput() != 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!held) g_page.touches->handle(event);
    }
}

void draw() {
    g_page.engine->drawFrame();
    if (!g_page.firstFrameShown) {
        g_page.firstFrameShown = true;
        pageShowedFirstFrame();
    }
}

void animationFrame() {
    // Under a test's clock the page steps only when told to.
    if (g_page.manualClock) return;
    const double now = emscripten_get_now() / 1000.0;
    if (g_page.lastSeconds < 0.0) g_page.lastSeconds = now;
    g_page.owedSeconds += std::min(now - g_page.lastSeconds, 0.25);
    g_page.lastSeconds = now;
    pumpInput();
    int steps = 0;
    while (g_page.owedSeconds >= kStepSeconds - kEarlySeconds && steps < kMostStepsPerFrame) {
        g_page.engine->step(kStepSeconds);
        g_page.owedSeconds -= kStepSeconds;
        ++steps;
    }
    if (steps == kMostStepsPerFrame) g_page.owedSeconds = std::min(g_page.owedSeconds, 0.0);
    if (steps > 0 || !g_page.firstFrameShown) draw();
}

void setHidden(bool hidden) {
    if (hidden == g_page.hidden) return;
    g_page.hidden = hidden;
    if (hidden) {
        // The engine pauses the sound, and the game stops its frame loop.
        g_page.engine->enterBackground();
        emscripten_pause_main_loop();
    } else {
        g_page.engine->enterForeground();
        // The time spent hidden is no game time.
        g_page.lastSeconds = -1.0;
        emscripten_resume_main_loop();
    }
    pageVisibilityChanged(hidden ? 1 : 0);
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (g_page.engine) setHidden(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

namespace web {

void preparePage() {
    eng::setAssetRoot("/assets");
    // host.js mounted the browser's storage there before the game started.
    eng::setWritableDir("/data");
    installSavesThatLast();
    if (char* language = pageBrowserLanguage()) {
        eng::setDeviceLanguage(language);
        std::free(language);
    }
    const double seed = pageSeed();
    eng::Random::seed(
        seed >= 0.0
            ? std::uint64_t(seed)
            : std::uint64_t(emscripten_get_now() * 1000.0) ^
                  std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    // The page tells mouse and fingers apart itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

HostSettings pageHostSettings() {
    HostSettings settings;
    settings.grownUpsGate = pageGrownUpsGate() != 0;
    return settings;
}

std::unique_ptr<eng::RenderView> createPageView() {
    // The canvas's size comes from the page's style sheet (the whole window). SDL follows the
    // style sheet's size, through every resize and turn, only when the window it is asked for
    // differs from it, so it is asked for one no style sheet gives.
    return eng::RenderView::createWindow("Miravelle", 1, 1);
}

[[noreturn]] void runPage(eng::Engine& engine) {
    g_page.engine = &engine;
    g_page.touches = std::make_unique<eng::SdlTouchInput>(engine, kFingers);
    g_page.manualClock = pageManualClock() != 0;
    // Several steps may run in one animation frame; only the last is worth drawing.
    engine.setDrawEveryFrame(false);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    pageStarted();
    emscripten_set_main_loop(animationFrame, 0, EM_TRUE);
    std::abort();  // not reached: the browser keeps the loop
}

}  // namespace web

// What the page's JavaScript calls.
extern "C" {

/// The browser's back button: the game's back key.
EMSCRIPTEN_KEEPALIVE void web_back_key() {
    if (g_page.engine) g_page.engine->queueBackKey();
}

/// A test's clock: runs `frames` steps of 1/60 s with the input that came since, then draws.
EMSCRIPTEN_KEEPALIVE void web_step_frames(int frames) {
    if (!g_page.engine) return;
    for (int i = 0; i < frames; ++i) {
        pumpInput();
        g_page.engine->step(kStepSeconds);
    }
    draw();
}

/// Frames the engine has run; the test reads it to see that a hidden page runs none.
EMSCRIPTEN_KEEPALIVE double web_frame_count() {
    return g_page.engine ? double(g_page.engine->frameCount()) : 0.0;
}

/// Whether the engine's frame loop runs (it stops in the background).
EMSCRIPTEN_KEEPALIVE int web_loop_running() {
    return g_page.engine && g_page.engine->isLoopRunning() ? 1 : 0;
}

/// Milliseconds per frame over `frames` steps with a draw each, all of them finished on the
/// device before the clock stops: what the page costs when the browser pipelines its frames,
/// as it does while the game plays (the benchmark's figure).
EMSCRIPTEN_KEEPALIVE double web_measure_frames(int frames) {
    if (!g_page.engine || frames <= 0) return 0.0;
    eng::Engine& engine = *g_page.engine;
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i) {
        engine.step(kStepSeconds);
        engine.drawFrame();
    }
    // A read of one pixel waits for the device to finish every frame drawn.
    if (auto* view = engine.renderView()) {
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(view->sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
    return (emscripten_get_now() - start) / frames;
}
}
