#pragma once

#include <algorithm>
#include <string>

#include "app/screen_registry.h"
#include "screens/common/settings_panel.h"
#include "support/game_fixture.h"

/// Boots to the main menu and moves between screens the way the panels' tests need.
class FrontPanelTest : public GameTest {
protected:
    /// Boots and waits out the splash.
    void bootToMainMenu(const Boot& settings = {}) {
        boot(settings);
        advance(2.1);
    }

    /// Makes `id` the running screen (its scene wrapper, as a change of screen does).
    void show(ScreenId id) {
        engine().replaceScene(sceneFor(id));
        frame();
    }

    /// The settings panel of the running screen, or null.
    SettingsPanel* panel() { return overlay<SettingsPanel>(); }

    /// Opens the row and waits until every item has arrived and the panel answers again.
    void openRow(SettingsPanel& p) {
        tapDrawn(p.settingsButton());
        advance(1.5);
    }

    /// The "x= ... y = ..." lines: touches that reached a screen's own listener.
    int screenTouches() const {
        const auto& lines = logLines();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("x= ", 0) == 0; }));
    }
};
