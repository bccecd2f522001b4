#include <gtest/gtest.h>

#include "app/screen.h"
#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "screens/front/main_menu.h"
#include "support/game_fixture.h"

namespace {

class InputLockTest : public GameTest {
protected:
    level_screen* bootToChooser() {
        boot();
        advance(2.2);
        EXPECT_NE(screen<HelloWorld>(), nullptr);
        engine().replaceScene(level_screen::createScene());
        frame();
        return screen<level_screen>();
    }

    SettingsPanel* panelOf(eng::Node* screenNode) {
        for (const auto& child : screenNode->children()) {
            if (auto* panel = dynamic_cast<SettingsPanel*>(child.get())) return panel;
        }
        return nullptr;
    }
};

// The in-activity panel's menu button changes the scene 0.5 s after the press; a video-ad
// press in those 0.5 s switches input off with a 0.8 s timer that the scene change takes
// away. The next chooser, which does not switch input on at start, must still answer.
TEST_F(InputLockTest, AVideoPressJustBeforeTheMenuButtonLeavesDoesNotFreezeTheNextScreen) {
    level_screen* chooser = bootToChooser();
    ASSERT_NE(chooser, nullptr);
    SettingsPanel* panel = panelOf(chooser);
    ASSERT_NE(panel, nullptr);

    tapDrawn(panel->settingsButton());
    advance(1.5);  // the row is out and the panel answers again
    ASSERT_TRUE(panel->isOpen());
    tapDrawn(panel->button(2));
    tap(700.430603f, 958.25061f);  // the video button, tested on the window point
    EXPECT_EQ(hostCount("displayVideoAds"), 1);
    EXPECT_FALSE(engine().dispatcher().isEnabled());

    advance(0.5);
    level_screen* next = screen<level_screen>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, chooser);
    EXPECT_TRUE(engine().dispatcher().isEnabled());

    step("open the spa tile");
    advance(1.1);
    auto* spa = screen<Screen>();
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->options().id, ScreenId::Spa) << "the new chooser answered the tile";
}

}  // namespace
