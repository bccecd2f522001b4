#include "game/app_delegate.h"

#include <memory>

#include "app/globals.h"
#include "app/screen_registry.h"
#include "engine/audio/audio_engine.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "engine/scene/layer.h"
#include "game/host_boot.h"
#include "game/route_steps.h"
#include "game/screen_table.h"
#include "screens/common/grown_ups_gate.h"

namespace {
// The delegate lives until the process ends; a host that boots again replaces it.
std::unique_ptr<AppDelegate> g_delegate;
}  // namespace

extern "C" void miravelle_native_entry(void*) {
    eng::platformLog("D", "main", "native entry: creating the application delegate");
    // The framework knows no screen: the game's own table goes in before anything is built,
    // and the replays it reads learn the names of its routes' steps.
    installScreenTable(gameScreens());
    eng::setReplaySteps(gameRouteSteps());
    g_delegate.reset();
    g_delegate = std::make_unique<AppDelegate>();
}

bool AppDelegate::launchFinished() {
    auto& engine = eng::Engine::get();
    if (!engine.renderView()) {
        auto view = eng::RenderView::create("vorlain", kGameShape);
        if (!view->isHeadless()) fitWindowToGame(*view);
        engine.setRenderView(std::move(view));
    }
    engine.setDisplayStats(false);
    engine.setFrameInterval(1.0f / 60);
    engine.setDesignSize({768, 1024}, eng::FitPolicy::ExactFit);
    isiphone5 = true;
    engine.audio().playBackgroundMusic("indian.mp3", true);
    engine.audio().setBackgroundMusicVolume(0.1f);
    engine.audio().setEffectsVolume(1.0f);
    // A grown-ups' gate locked when the last game ended is locked still.
    GrownUpsGate::resumeLock();
    engine.runScene(sceneFor(ScreenId::Splash));
    return true;
}

void AppDelegate::enteredBackground() {
    // A phone may end the game while it is away: the gate's lock is kept for the next start.
    GrownUpsGate::keepLock();
    eng::Engine::get().stopLoop();
}

void AppDelegate::willEnterForeground() {
    eng::Engine::get().startLoop();
}

void AppDelegate::initContextAttributes() {
    eng::Application::setContextAttributes({8, 8, 8, 8, 24, 8});
}
