#include <string>
#include <vector>

#include "app/globals.h"
#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "spa_fixture.h"

namespace {

/// A tool whose sound loops while it is rubbed over the face.
struct LoopingTool {
    const char* at;
    eng::Node* spa_screen_playarea::*icon;
    const char* sound;
};
constexpr LoopingTool kLoopingTools[] = {
    {"step 1", &spa_screen_playarea::cream1_icon, "Cream_playing.mp3"},
    {"step 2", &spa_screen_playarea::shower1_icon, "shower.mp3"},
    {"step 3", &spa_screen_playarea::towel1_icon, "towel_playing.mp3"},
    {"step 16", &spa_screen_playarea::steamer_icon, "steam_playing.mp3"},
};

class SpaSoundsTest : public SpaTest {
protected:
    /// Plays up to the tool's step and rubs it over the face until its sound loops; the
    /// finger stays down.
    Spa* rubbing(const LoopingTool& tool) {
        auto* spa = playUntil(tool.at);
        if (!spa) return nullptr;
        advance(1.6);  // the strip has slid to the tool's page
        startRubbing(spa, tool);
        return spa;
    }
    void startRubbing(Spa* spa, const LoopingTool& tool) {
        hold(spa->*tool.icon);
        // Where the cream's marker meets its mask, and every other tool is on the face.
        const eng::Vec2 face = spa->cream1_mask->position();
        moveFinger(face);
        moveFinger(face + eng::Vec2(4, 0));
        EXPECT_EQ(audio().loopingEffectsPlaying(), std::vector<std::string>{tool.sound});
    }
};

TEST_F(SpaSoundsTest, LeavingMidStrokeLeavesNoToolSoundPlaying) {
    enum class Way { BackKey, MenuButton };
    for (const Way way : {Way::BackKey, Way::MenuButton}) {
        for (const LoopingTool& tool : kLoopingTools) {
            SCOPED_TRACE(std::string(tool.at) + (way == Way::BackKey ? ", back key" : ", menu"));
            Spa* spa = nullptr;
            if (way == Way::BackKey) {
                spa = rubbing(tool);
                ASSERT_NE(spa, nullptr);
                back();
            } else {
                // The menu button leads away half a second after its press: time enough to
                // take a tool up and rub.
                spa = playUntil(tool.at);
                ASSERT_NE(spa, nullptr);
                advance(1.6);
                SettingsPanel* panel = ::Setting_Playarea;
                ASSERT_NE(panel, nullptr);
                tapDrawn(panel->settingsButton());
                advance(1.2);
                tapDrawn(panel->button(2));
                startRubbing(spa, tool);
                advance(0.4);
            }
            advance(0.1);
            ASSERT_NE(screen<level_screen>(), nullptr) << "the chooser runs";
            EXPECT_TRUE(audio().loopingEffectsPlaying().empty());
            // Nothing of the spa starts it again: the finger goes on moving and lifts.
            move(300, 500);
            frame();
            up(300, 500);
            advance(1.0);
            EXPECT_TRUE(audio().loopingEffectsPlaying().empty());
        }
    }
}

TEST_F(SpaSoundsTest, BackgroundPausesEverySoundAndTheForegroundGoesOnWithTheStroke) {
    const LoopingTool& shower = kLoopingTools[1];
    auto* spa = rubbing(shower);
    ASSERT_NE(spa, nullptr);
    ASSERT_FALSE(audio().musicPaused());

    background();
    EXPECT_TRUE(audio().musicPaused());
    EXPECT_TRUE(audio().effectsPaused());
    // The game itself only stops its loop: the shower's sound is held, not stopped.
    EXPECT_FALSE(engine().isLoopRunning());
    EXPECT_EQ(audio().loopingEffectsPlaying(), std::vector<std::string>{shower.sound});
    const double away = engine().time();
    advance(5.0);
    EXPECT_EQ(engine().time(), away);

    foreground();
    EXPECT_FALSE(audio().musicPaused());
    EXPECT_FALSE(audio().effectsPaused());
    EXPECT_TRUE(engine().isLoopRunning());
    EXPECT_EQ(audio().loopingEffectsPlaying(), std::vector<std::string>{shower.sound});
    EXPECT_EQ(spa->tool_using, spa->tool_needto_use) << "the shower is still in hand";
    EXPECT_EQ(effectCount(shower.sound), 1) << "its sound goes on, not anew";
    lift();
    EXPECT_TRUE(audio().loopingEffectsPlaying().empty());
}

}  // namespace
