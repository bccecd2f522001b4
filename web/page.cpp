// The page's frame loop, input and lifecycle: the game starts over several animation frames,
// a step each (no task of the page's may be long on a phone's core), then the browser's
// animation frames drive the engine at the game's fixed step, page visibility is background
// and foreground, the assets arrive as the game plays (the game asks for them in the order a
// player meets the screens, and says what a screen waits for), and the page's JavaScript
// (host.js) reaches the game through the few functions exported here.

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
#include <utility>
#include <vector>

#include "app/screen_registry.h"
#include "bridge/host_interface.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/input/sdl_touch_input.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "engine/render/texture.h"
#include "game/app_delegate.h"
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
EM_JS(void, pagePrepareDevice, (int alpha, int depth, int stencil), { Miravelle.device.prepare(alpha !== 0, depth !== 0, stencil !== 0); });
EM_JS(int, pageDevicePrepared, (), { return Miravelle.device.prepared() ? 1 : 0; });
EM_JS(int, pageHasWebGl, (), { return Miravelle.device.hasWebGl() ? 1 : 0; });
EM_JS(int, pageSoundPrepared, (), { return Miravelle.sound.prepared() ? 1 : 0; });
// clang-format on

/// About how many bytes of the first screen's pictures go up to the device in a frame before
/// the game starts, when no frame of the game is drawn: a few milliseconds on a phone's core.
constexpr std::size_t kFirstUploadBytes = std::size_t(1) << 20;

struct Page {
    eng::Engine* engine = nullptr;
    /// The step of the start under way (kStart), and whether the game has launched.
    std::size_t startStep = 0;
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
    /// The longest game work of an animation frame (its steps and draw) since a test last
    /// asked, in milliseconds.
    double worstFrameWorkMs = 0.0;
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

// --- the start, a step an animation frame -----------------------------------------------------

// Each step runs in an animation frame of its own, once or, when it waits for something (the
// device's context, the splash's pictures) or goes in parts (the device's first draws, one of
// its programs a frame), in each frame until it says it is done: a phone's core does each in
// a few milliseconds where all of them at once made a task of a fifth of a second. The order is a
// phone host's (the engine and its sound, the game's entry, the render view, the first screen's
// pictures, launching), spread over the frames.

bool startTheSound() {
    // host.js makes the browser's audio context in a task of its own, which SDL takes.
    if (pageSoundPrepared() == 0) return false;
    g_page.engine->audio().setBackend(eng::makeMixerAudio());
    return true;
}

bool enterTheGame() {
    miravelle_native_entry(nullptr);
    web::askForAssets();
    web::decodePicturesInTheWorker(*g_page.engine);
    return true;
}

bool prepareTheDevice() {
    // The browser's context, with what the game asks of it, and its extensions one a task:
    // SDL's renderer then finds them made.
    eng::Application::instance()->initContextAttributes();
    const auto& attributes = eng::Application::contextAttributes();
    pagePrepareDevice(attributes.alpha > 0, attributes.depth > 0, attributes.stencil > 0);
    return true;
}

SDL_Window* g_window = nullptr;

bool startTheVideo() {
    if (pageDevicePrepared() == 0) return false;
    // SDL's video, in a task of its own before the window; the page holds it for its life, so
    // the window's own start of it costs nothing.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        eng::logWarning("page: no video (%s)", SDL_GetError());
    }
    return true;
}

bool openTheWindow() {
    // The canvas's size comes from the page's style sheet (the whole window). SDL follows the
    // style sheet's size, through every resize and turn, only when the window it is asked for
    // differs from it, so it is asked for one no style sheet gives. Made for WebGL where the
    // browser has it, so that SDL's renderer need not make it again.
    g_window = eng::RenderView::openWindow("Miravelle", 1, 1, pageHasWebGl() != 0);
    return true;
}

bool makeTheView() {
    if (g_window)
        g_page.engine->setRenderView(eng::RenderView::fromWindow("Miravelle", g_window, true));
    g_window = nullptr;
    return true;
}

bool warmUpTheDevice() {
    // The browser's GPU process does the work while the page goes on; but each program it
    // compiles is waited for (WebGL checks it at once), so one program's draws a frame.
    eng::RenderView* view = g_page.engine->renderView();
    return !view || view->warmUpDevicePart(false);
}

bool isPicture(const std::string& name) {
    return !name.ends_with(".plist");
}

// The splash's pictures, decoded ahead (in the picture worker) and uploaded before it starts:
// the first screen is the one whose pictures a game otherwise decodes as it is built.
bool readyTheFirstPictures() {
    eng::Engine& engine = *g_page.engine;
    bool ready = true;
    for (const std::string& name : g_page.firstFiles) {
        if (!eng::assetHere(name)) {
            ready = false;
        } else if (!isPicture(name)) {
            continue;
        } else if (const auto texture = engine.textures().find(name)) {
            ready = ready && (texture->isEmpty() || texture->hasGpuCopy());
        } else {
            engine.textures().prefetch(name, true);
            ready = false;
        }
    }
    if (!ready) engine.workAhead(kFirstUploadBytes);
    return ready;
}

bool launchTheGame() {
    g_page.launched = true;
    if (auto* app = eng::Application::instance()) {
        app->run([] { bridge::setHost(web::makePageHost()); });
    }
    // After the window: SDL's own set-up of the page's events would take this one away.
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    pageStarted();
    return true;
}

/// The start's steps, in their order.
constexpr bool (*kStart[])() = {
    startTheSound, enterTheGame,    prepareTheDevice,      startTheVideo, openTheWindow,
    makeTheView,   warmUpTheDevice, readyTheFirstPictures, launchTheGame,
};

/// Runs the start's next step; true once the game has launched.
bool startStep() {
    if (g_page.launched) return true;
    if (kStart[g_page.startStep]()) ++g_page.startStep;
    return false;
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
    if (!startStep()) return;
    tellWhatIsAwaited();
    // Under a test's clock the page steps only when told to.
    if (g_page.manualClock) return;
    const double now = emscripten_get_now() / 1000.0;
    if (g_page.lastSeconds < 0.0) g_page.lastSeconds = now;
    g_page.owedSeconds += std::min(now - g_page.lastSeconds, 0.25);
    g_page.lastSeconds = now;
    const double workStart = emscripten_get_now();
    pumpInput();
    int steps = 0;
    while (g_page.owedSeconds >= kStepSeconds - kEarlySeconds && steps < kMostStepsPerFrame) {
        g_page.engine->step(kStepSeconds);
        g_page.owedSeconds -= kStepSeconds;
        ++steps;
    }
    if (steps == kMostStepsPerFrame) g_page.owedSeconds = std::min(g_page.owedSeconds, 0.0);
    if (steps > 0 || !g_page.firstFrameShown) draw();
    g_page.worstFrameWorkMs = std::max(g_page.worstFrameWorkMs, emscripten_get_now() - workStart);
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

[[noreturn]] void runPage(eng::Engine& engine) {
    g_page.engine = &engine;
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
    // The page's bar follows these frames at once, not at the next animation frame: a test
    // reads it as soon as they have run.
    tellWhatIsAwaited();
}

/// Frames the engine has run; the test reads it to see that a hidden page runs none.
EMSCRIPTEN_KEEPALIVE double web_frame_count() {
    return g_page.engine ? double(g_page.engine->frameCount()) : 0.0;
}

/// The longest game work of an animation frame since the last call, in milliseconds.
EMSCRIPTEN_KEEPALIVE double web_worst_frame_work() {
    return std::exchange(g_page.worstFrameWorkMs, 0.0);
}

/// Whether the engine's frame loop runs (it stops in the background).
EMSCRIPTEN_KEEPALIVE int web_loop_running() {
    return g_page.engine && g_page.engine->isLoopRunning() ? 1 : 0;
}

/// Times `frames` steps with a draw each, back to back, all of them finished on the device
/// before the clock stops, as the browser pipelines frames while the game plays (the
/// benchmark's figures). Gives, in milliseconds: a frame's game work (its step and draw on the
/// main thread, the device not waited for) on average and at worst, and the frame with the
/// device's finishing shared out.
EMSCRIPTEN_KEEPALIVE const double* web_measure_frames(int frames) {
    static double figures[3];
    figures[0] = figures[1] = figures[2] = 0.0;
    if (!g_page.engine || frames <= 0) return figures;
    eng::Engine& engine = *g_page.engine;
    // The browser's clock counts in steps of 0.1 ms where the page is not isolated, about a
    // steady frame's whole work: a frame's work is the frames' total shared out.
    double work = 0.0;
    double worst = 0.0;
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i) {
        const double frameStart = emscripten_get_now();
        engine.step(kStepSeconds);
        engine.drawFrame();
        const double frameWork = emscripten_get_now() - frameStart;
        work += frameWork;
        worst = std::max(worst, frameWork);
    }
    // A read of one pixel waits for the device to finish every frame drawn.
    if (auto* view = engine.renderView()) {
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(view->sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
    figures[2] = (emscripten_get_now() - start) / frames;
    figures[0] = work / frames;
    figures[1] = worst;
    return figures;
}

/// Finishes everything asked for ahead (Engine::finishWorkAhead), as the benchmark's native
/// sessions do before they measure a screen.
EMSCRIPTEN_KEEPALIVE void web_finish_work_ahead() {
    if (g_page.engine) g_page.engine->finishWorkAhead();
}
}
