#include "desktop/game_boot.h"

#include <memory>

#include "app/app_delegate.h"
#include "bridge/desktop_host.h"
#include "bridge/host_interface.h"

bool bootGame(bool headless) {
    bridge::setHost(std::make_unique<bridge::DesktopHost>(headless));
    miravelle_native_entry(nullptr);
    auto* app = eng::Application::instance();
    return app && app->run();
}
