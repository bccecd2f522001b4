#include "game/route_steps.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/screen_table.h"
#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "screens/front/main_menu.h"

namespace {

/// Half the design height: the squeeze scales a screen's layer about it.
constexpr float kSqueezeMiddle = 512.0f;
/// How far below the point it hangs from a tap reaches into a chooser tile: well inside the
/// picture, whatever the tile shows.
constexpr float kTileReach = 200.0f;

/// Where a point of the screen's layer is drawn on the window, the screen's squeeze applied.
eng::Vec2 drawn(ScreenId screen, eng::Vec2 point) {
    const float squeeze = gameScreens()[static_cast<std::size_t>(screen)].squeeze;
    return {point.x, kSqueezeMiddle + (point.y - kSqueezeMiddle) * squeeze};
}

std::string tap(eng::Vec2 point) {
    char line[64];
    std::snprintf(line, sizeof line, "tap %g %g", double(point.x), double(point.y));
    return line;
}

struct NamedLines {
    std::string name;
    std::string lines;
};

std::vector<NamedLines> namedLines() {
    const std::string mainMenuSettings =
        tap(drawn(ScreenId::MainMenu, SettingsPanel::kMainMenuStartPoint));
    std::vector<NamedLines> lines = {
        {"press play", tap(drawn(ScreenId::MainMenu, HelloWorld::kPlayButtonPosition))},
        {"open the language popup",
         tap(drawn(ScreenId::MainMenu, HelloWorld::kLanguageButtonPosition))},
        {"open the main menu's settings row", mainMenuSettings},
        {"close the main menu's settings row", mainMenuSettings},
    };
    // Each tile of the chooser, by its name, a tap well inside the picture below where it hangs.
    for (const level_screen::Tile& tile : level_screen::kTiles) {
        lines.push_back(
            {"open the " + std::string(tile.name) + " tile",
             tap(drawn(ScreenId::Chooser, {tile.position.x, tile.position.y - kTileReach}))});
    }
    lines.push_back({"open the settings row",
                     tap(drawn(ScreenId::Chooser, SettingsPanel::kActivityStartPoint))});
    lines.push_back({"go home from the chooser",
                     tap(drawn(ScreenId::Chooser, level_screen::kHomeButtonPosition))});
    return lines;
}

}  // namespace

std::span<const eng::ReplayStep> gameRouteSteps() {
    // Made once; the steps point into these lines for the life of the process.
    static const std::vector<NamedLines> lines = namedLines();
    static const std::vector<eng::ReplayStep> steps = [] {
        std::vector<eng::ReplayStep> made;
        for (const NamedLines& step : lines) made.push_back({step.name, step.lines});
        return made;
    }();
    return steps;
}
