/*
 * Boots the game for a host: process-wide settings go in first, then the engine with its audio and
 * replay driver, then the native entry, and last the application's run with a view factory.
 * Globals, settings, folders, the bridge host and the delegate live outside GameHost, which owns
 * just the engine and driver.
 */
#include "game/host_boot.h"

#include "app/globals.h"
#include "bridge/host_interface.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "game/app_delegate.h"
#include "screens/common/grown_ups_gate.h"

namespace {

// The bars: the lilac of the game's popups above, its pink below.
constexpr eng::Color4B kBarTop{206, 147, 216, 255};
constexpr eng::Color4B kBarBottom{244, 143, 177, 255};

}  // namespace

void fitWindowToGame(eng::RenderView& window) {
    // Height over width is about 1.57, so a 768 by 1024 window shows the game about 653 wide.
    window.setViewShape(kGameShape);
    window.setBarColours(kBarTop, kBarBottom);
}

void applyHostSettings(const HostSettings& settings) {
    setHostSettings(settings);
    // Belongs before launch, where AppDelegate::launchFinished resumes a kept lock.
    GrownUpsGate::reset();
}

GameHost::GameHost(HostOptions options) {
    resetGlobals();
    applyHostSettings(options.settings);
    if (!options.assetDir.empty()) eng::setAssetRoot(options.assetDir);
    if (!options.dataDir.empty()) eng::setWritableDir(options.dataDir);
    eng::setDeviceLanguage(options.language);
    eng::Random::seed(options.seed);
    if (options.host) bridge::setHost(std::move(options.host));

    m_engine = std::make_unique<eng::Engine>();
    m_engine->setDrawEveryFrame(options.drawEveryFrame);
    // Set before launch because launchFinished starts the music.
    m_engine->audio().setBackend(options.audio ? std::move(options.audio) : eng::makeMixerAudio());

    m_driver = std::make_unique<eng::FixedStepDriver>(*m_engine, options.shotDir);
    miravelle_native_entry(options.nativeEnvironment);
    // Holds `options` by reference, so it must not be called after the constructor returns.
    auto makeView = [this, &options] {
        switch (options.view) {
            case HostOptions::View::Headless:
                m_engine->setRenderView(eng::RenderView::createHeadless(
                    options.windowTitle, options.viewWidth, options.viewHeight));
                break;
            case HostOptions::View::Window:
                // If no window can be made the engine gets no view here, and launchFinished
                // creates one when it finds none.
                if (auto window = eng::RenderView::createWindow(
                        options.windowTitle, options.viewWidth, options.viewHeight)) {
                    fitWindowToGame(*window);
                    m_engine->setRenderView(std::move(window));
                }
                break;
            case HostOptions::View::GameChooses:
                break;
        }
    };
    if (auto* app = eng::Application::instance()) app->run(makeView);
}

// The driver refers to the engine, so it is released first.
GameHost::~GameHost() {
    // Screens go before the engine's services; the bridge host stays for the process.
    m_driver.reset();
    m_engine.reset();
}
