/*
 * Boots the game inside a host and then drives it in fixed steps. The constructor resets the
 * globals, applies the options, creates the engine with its audio and view, and only then runs the
 * native entry and the application. After that, advance() turns elapsed time into engine steps,
 * while touches and the back key are queued on the engine. A replay script is played through these
 * same calls.
 */
#include "app/host_boot.h"

#include <cstdlib>
#include <string_view>

#include "app/app_delegate.h"
#include "app/globals.h"
#include "bridge/host_interface.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

GameHost::GameHost(HostOptions options) : m_shotDir(options.shotDir) {
    resetGlobals();
    if (!options.assetDir.empty()) eng::setAssetRoot(options.assetDir);
    if (!options.dataDir.empty()) eng::setWritableDir(options.dataDir);
    eng::setDeviceLanguage(options.language);
    eng::Random::seed(options.seed);
    if (options.host) bridge::setHost(std::move(options.host));

    m_engine = std::make_unique<eng::Engine>();
    m_engine->setDrawEveryFrame(options.drawEveryFrame);
    m_engine->audio().setBackend(options.audio ? std::move(options.audio) : eng::makeMixerAudio());

    switch (options.view) {
        case HostOptions::View::Headless:
            m_engine->setRenderView(eng::RenderView::createHeadless(
                options.windowTitle, options.viewWidth, options.viewHeight));
            break;
        case HostOptions::View::Window:
            // A window that cannot be created sets no render view here, and the boot goes on.
            if (auto window = eng::RenderView::createWindow(options.windowTitle, options.viewWidth,
                                                            options.viewHeight)) {
                m_engine->setRenderView(std::move(window));
            }
            break;
        case HostOptions::View::GameChooses: break;
    }

    // Comes after the options, engine, audio and view, so the game's own start-up code finds them
    // in place.
    miravelle_native_entry(nullptr);
    if (auto* app = eng::Application::instance()) app->run();
}

GameHost::~GameHost() {
    // Screens go before the engine's services; the bridge host stays for the process.
    m_engine.reset();
}

void GameHost::advance(double seconds) {
    m_pendingTime += seconds;
    // Rounds to the nearest frame and carries the rest over, which may be negative. From zero,
    // advance(0.02) steps once and keeps about 0.0033 s; advance(0.01) also steps once and keeps
    // about -0.0067 s, which the next call makes up. Many short calls therefore do not drift from
    // the requested total.
    while (m_pendingTime > kFrame * 0.5) {
        m_engine->step(kFrame);
        m_pendingTime -= kFrame;
    }
}

void GameHost::touchDown(eng::Vec2 point) { m_engine->queueTouchBegan(0, point); }
void GameHost::touchMove(eng::Vec2 point) { m_engine->queueTouchMoved(0, point); }
void GameHost::touchUp(eng::Vec2 point) { m_engine->queueTouchEnded(0, point); }
void GameHost::backKey() { m_engine->queueBackKey(); }

void GameHost::background() {
    if (auto* app = eng::Application::instance()) app->enteredBackground();
}

void GameHost::foreground() {
    if (auto* app = eng::Application::instance()) app->willEnterForeground();
}

void GameHost::shot(const std::string& name) {
    // An empty directory leaves the name as given, without a leading slash that would point at the
    // file system's root.
    std::string path = m_shotDir.empty() ? name : m_shotDir + "/" + name;
    if (!m_engine->saveScreenshot(path)) eng::logWarning("could not save the shot %s", path.c_str());
}

bool GameHost::runReplayFile(const std::string& path) {
    auto bytes = eng::readFile(path);
    if (!bytes) {
        eng::logWarning("cannot read the replay script %s", path.c_str());
        return false;
    }
    auto script = eng::parseReplayScript(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Script errors are only logged: what was parsed still plays and the result is still true, so
    // false means an unreadable file alone.
    for (const auto& error : script.errors) eng::logWarning("%s: %s", path.c_str(), error.c_str());
    eng::runReplay(script, *this);
    return true;
}
