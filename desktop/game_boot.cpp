#include "desktop/game_boot.h"

#include <memory>
#include <string>
#include <vector>

#include "bridge/host_interface.h"
#include "desktop/desktop_host.h"
#include "engine/core/engine.h"
#include "engine/render/render_view.h"
#include "game/app_delegate.h"
#include "game/host_boot.h"

bool bootGame(const std::function<void()>& makeView, const HostSettings& settings) {
    applyHostSettings(settings);
    miravelle_native_entry(nullptr);
    auto* app = eng::Application::instance();
    if (!app) return false;
    return app->run([&makeView] {
        makeView();
        // Without a window the host's requests are only logged. In a window the exit question
        // is this very runner again, as a process of its own (--ask-to-leave).
        const eng::RenderView* view = eng::Engine::get().renderView();
        bridge::setHost(std::make_unique<bridge::DesktopHost>(
            !view || view->isHeadless(),
            std::vector<std::string>{"/proc/self/exe", "--ask-to-leave"}));
    });
}
