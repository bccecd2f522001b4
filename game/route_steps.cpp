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

/// A tap on the chooser's tile that starts `replace`.
std::string tileTap(void (level_screen::*replace)(float)) {
    for (const level_screen::Tile& tile : level_screen::kTiles) {
        if (tile.replace != replace) continue;
        return tap(drawn(ScreenId::Chooser, {tile.position.x, tile.position.y - kTileReach}));
    }
    return {};
}

struct NamedLines {
    const char* name;
    std::string lines;
};

std::vector<NamedLines> namedLines() {
    const std::string mainMenuSettings =
        tap(drawn(ScreenId::MainMenu, SettingsPanel::kMainMenuStartPoint));
    return {
        {"press play", tap(drawn(ScreenId::MainMenu, HelloWorld::kPlayButtonPosition))},
        {"open the language popup",
         tap(drawn(ScreenId::MainMenu, HelloWorld::kLanguageButtonPosition))},
        {"open the main menu's settings row", mainMenuSettings},
        {"close the main menu's settings row", mainMenuSettings},
        {"open the spa tile", tileTap(&level_screen::spa_replace)},
        {"open the makeup tile", tileTap(&level_screen::makeup_replace)},
        {"open the dress-up tile", tileTap(&level_screen::dress_replace)},
        {"open the photo tile", tileTap(&level_screen::photoview_replace)},
        {"open the settings row",
         tap(drawn(ScreenId::Chooser, SettingsPanel::kActivityStartPoint))},
        {"go home from the chooser",
         tap(drawn(ScreenId::Chooser, level_screen::kHomeButtonPosition))},
    };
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
