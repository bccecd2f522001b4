// The routes' named steps land on the controls they name: each, played where a route plays
// it, brings what a player sees next.

#include "game/route_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "screens/dressup/dress_up.h"
#include "screens/front/language_popup.h"
#include "screens/front/main_menu.h"
#include "screens/makeup/makeup_screen.h"
#include "screens/photo/photo_view.h"
#include "screens/spa/spa_screen.h"
#include "support/game_fixture.h"

namespace {

class RouteStepsTest : public GameTest {
protected:
    // False both when the row is closed and when the screen has no panel at all, so the cases
    // below also check which screen is running.
    bool settingsRowOpen() {
        auto* panel = overlay<SettingsPanel>();
        return panel && panel->isOpen();
    }
};

// Each case boots anew, replays the lines that lead to the step's usual place, plays the step by
// name, waits, and then asks whether the expected screen or overlay is there.
TEST_F(RouteStepsTest, EveryStepBringsWhatItNames) {
    struct Case {
        const char* step;
        const char* before;  ///< replay lines from launch
        // Time for the result to appear; the settings rows get 1.5 s and a press that only changes
        // the screen 0.2 s.
        double afterSeconds;
        std::function<bool()> shows;
    };
    const char* menu = "wait 3.1\n";
    // The way to the chooser itself uses the "press play" step, so if that step breaks, the
    // chooser cases fail with it.
    const char* chooser = "wait 2.2\nstep press play\nwait 1.2\n";
    const Case cases[] = {
        {"press play", menu, 0.2, [this] { return screen<level_screen>() != nullptr; }},
        {"open the language popup", menu, 1.2,
         [this] { return overlay<LanguageSelection>() != nullptr; }},
        {"open the main menu's settings row", menu, 1.5,
         [this] { return screen<HelloWorld>() && settingsRowOpen(); }},
        {"close the main menu's settings row",
         "wait 3.1\nstep open the main menu's settings row\nwait 1.5\n", 1.5,
         [this] { return screen<HelloWorld>() && !settingsRowOpen(); }},
        {"open the spa tile", chooser, 1.2,
         [this] { return screen<spa_screen_playarea>() != nullptr; }},
        {"open the makeup tile", chooser, 1.2,
         [this] { return screen<Makeup_screen_playarea>() != nullptr; }},
        {"open the dress-up tile", chooser, 1.2,
         [this] { return screen<Dressup_playarea>() != nullptr; }},
        {"open the photo tile", chooser, 1.2,
         [this] { return screen<photo_view_playarea>() != nullptr; }},
        {"open the settings row", chooser, 1.5,
         [this] { return screen<level_screen>() && settingsRowOpen(); }},
        {"go home from the chooser", chooser, 0.2,
         [this] { return screen<HelloWorld>() != nullptr; }},
    };
    std::set<std::string> tried;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        boot();
        replay(c.before);
        // Without this check a step that does nothing would pass whenever its result was already
        // showing. The closing case meets it by opening the row first.
        EXPECT_FALSE(c.shows()) << "already there before the step";
        step(c.step);
        advance(c.afterSeconds);
        EXPECT_TRUE(c.shows());
        tried.insert(c.step);
    }
    std::set<std::string> named;
    for (const eng::ReplayStep& s : gameRouteSteps()) named.insert(std::string(s.name));
    // Comparing the sets works both ways: a step added to the game without a case here fails, and
    // so does a case whose step the game no longer names.
    EXPECT_EQ(tried, named) << "every step the game names is tried here";
}

}  // namespace
