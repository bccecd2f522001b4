// The page's frame loop, input and lifecycle: the browser's animation frames drive the engine
// at the game's fixed step, page visibility is background and foreground, the assets arrive
// as the game plays (the game asks for them in the order a player meets the screens, and says
// what a screen waits for), and the page's JavaScript (host.js) reaches the game through the
// few functions exported here.

#include "web/page.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "engine/core/engine.h"
#include "engine/input/sdl_touch_input.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "screens/common/game_language.h"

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
EM_JS(void, pageWantAssets, (const char* groups), { Miravelle.assets.want(JSON.parse(UTF8ToString(groups))); });
EM_JS(void, pageAwaitAssets, (const char* names), { Miravelle.assets.await(JSON.parse(UTF8ToString(names))); });
// clang-format on

struct Page {
    eng::Engine* engine = nullptr;
    std::function<void()> launch;
    /// What the splash shows, which the game launches once it is here.
    std::vector<std::string> firstFiles;
    bool launched = false;
    /// The engine's last wait for assets the page was told of.
    std::uint64_t toldWait = 0;
    bool toldAwaiting = false;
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
    if (g_page.engine && g_page.launched) setHidden(event->hidden != 0);
    return EM_FALSE;
}

// `names` as a JSON array of strings (asset names hold no quote, backslash or control).
std::string jsonList(const std::vector<std::string>& names) {
    std::string json = "[";
    for (const std::string& name : names) {
        if (json.size() > 1) json += ',';
        json += '"' + name + '"';
    }
    return json + "]";
}

bool launchWhenReady() {
    if (g_page.launched) return true;
    if (!std::all_of(g_page.firstFiles.begin(), g_page.firstFiles.end(),
                     [](const std::string& name) { return eng::assetHere(name); })) {
        return false;
    }
    g_page.launched = true;
    g_page.launch();
    // After the window: SDL's own set-up of the page's events would take this one away.
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    pageStarted();
    return true;
}

// A screen that waits for its pictures: the page fetches those first and shows its bar, until
// the wait is over.
void tellWhatIsAwaited() {
    const std::uint64_t wait = g_page.engine->assetWaitNumber();
    const bool awaiting = !g_page.engine->awaitedAssets().empty();
    if (wait == g_page.toldWait && awaiting == g_page.toldAwaiting) return;
    g_page.toldWait = wait;
    g_page.toldAwaiting = awaiting;
    pageAwaitAssets(jsonList(g_page.engine->awaitedAssets()).c_str());
}

void animationFrame() {
    if (!launchWhenReady()) return;
    tellWhatIsAwaited();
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

}  // namespace

namespace web {

void preparePage() {
    eng::setAssetRoot("/assets");
    // host.js fetches the pack while the game plays; it says when the last file is here.
    eng::setAssetsArriving(true);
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

void askForAssets() {
    // Breadth first from the splash, along the screens a player can go to next: the splash's
    // files, the main menu's, then the chooser's and the screens after it.
    std::vector<ScreenId> order{ScreenId::Splash};
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const ScreenId next : screensAfter(order[i])) {
            if (std::find(order.begin(), order.end(), next) == order.end()) order.push_back(next);
        }
    }
    std::vector<std::string> seen;
    std::string groups = "[";
    for (const ScreenId id : order) {
        std::vector<std::string> files;
        addFilesShownBy(id, files);
        std::vector<std::string> fresh;
        for (std::string& file : files) {
            if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
            seen.push_back(file);
            fresh.push_back(std::move(file));
        }
        if (id == ScreenId::Splash) g_page.firstFiles = fresh;
        if (groups.size() > 1) groups += ',';
        groups += jsonList(fresh);
    }
    pageWantAssets((groups + "]").c_str());
}

[[noreturn]] void runPage(eng::Engine& engine, std::function<void()> launch) {
    g_page.engine = &engine;
    g_page.launch = std::move(launch);
    g_page.touches = std::make_unique<eng::SdlTouchInput>(engine, kFingers);
    g_page.manualClock = pageManualClock() != 0;
    // Several steps may run in one animation frame; only the last is worth drawing.
    engine.setDrawEveryFrame(false);
    emscripten_set_main_loop(animationFrame, 0, EM_TRUE);
    std::abort();  // not reached: the browser keeps the loop
}

}  // namespace web

// What the page's JavaScript calls.
extern "C" {

/// Every asset of the pack is here: nothing is awaited any more.
EMSCRIPTEN_KEEPALIVE void web_assets_complete() {
    eng::setAssetsArriving(false);
}

/// The game's language, 1 to 11, for the page's own words.
EMSCRIPTEN_KEEPALIVE int web_current_language() {
    return g_page.engine ? currentLanguage() : 0;
}

/// The browser's back button: the game's back key.
EMSCRIPTEN_KEEPALIVE void web_back_key() {
    if (g_page.engine) g_page.engine->queueBackKey();
}

/// A test's clock: runs `frames` steps of 1/60 s with the input that came since, then draws.
EMSCRIPTEN_KEEPALIVE void web_step_frames(int frames) {
    if (!g_page.engine || !g_page.launched) return;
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
