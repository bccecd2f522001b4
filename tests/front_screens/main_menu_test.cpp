/*
 * Drives the main menu through boots, timed frames, taps and the back key, and checks its title,
 * animations, input locks, touch areas, exits and ad requests. Tests begin with bootToMainMenu(),
 * which clears the stored settings and log and runs frames until the menu is on screen. Taps on
 * drawn controls go through drawnAndHit(), since the menu's hit test is offset from what it draws.
 * Counts of sounds and host calls run on within one boot, so tests that visit several screens
 * compare against running totals.
 */
#include <string>

#include "app/globals.h"
#include "front_screens_fixture.h"
#include "screens/chooser/chooser.h"
#include "screens/front/description.h"
#include "screens/front/language_popup.h"

namespace {

// Passed to drawnAndHit(), which picks a height lying both in the drawn picture and in the box
// lowered by this amount. A tap near the drawn edge could otherwise miss the control.
constexpr float kMenuTouchShift = 30.0f;

class MainMenuTest : public FrontScreensTest {};

TEST_F(MainMenuTest, TitleFollowsTheStoredLanguageElseTheDeviceLanguage) {
    struct Case {
        const char* stored;
        const char* device;
        int title;
        // True when the stored number is accepted, which the menu shows by logging both "lockopen"
        // and "ID0".
        bool lockopen;
    };
    // Stored numbers 3, 7 and 11 win over the device language, while 0, -1 and 12 are ignored and
    // the device decides. An Italian device gets title 3, the same as English; Italian itself,
    // title 6, comes only from a stored choice.
    const Case cases[] = {
        {"", "fr", 4, false},
        {"", "it", 3, false},
        {"", "ja", 8, false},
        {"set_language=3\n", "fr", 3, true},
        {"set_language=3\n", "ar", 3, true},
        {"set_language=7\n", "en", 7, true},
        {"set_language=11\n", "zh", 11, true},
        {"set_language=12\n", "de", 5, false},
        {"set_language=12\n", "it", 3, false},
        {"set_language=0\n", "ru", 10, false},
        {"set_language=-1\n", "es", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "', device " + c.device);
        // The store file and log are cleared before each boot, so neither a choice nor a
        // "lockopen" line from the previous case can reach this one.
        auto* menu = bootToMainMenu({.language = c.device, .storedSettings = c.stored});
        ASSERT_NE(menu, nullptr);
        const std::string file = "Language_title_" + std::to_string(c.title) + ".png";
        ASSERT_NE(menu->title(), nullptr);
        EXPECT_EQ(menu->title()->textureName(), file);
        EXPECT_EQ(imagesShowing(scene(), file).size(), 1u);
        EXPECT_EQ(logged("lockopen"), c.lockopen);
        EXPECT_EQ(logged("ID0"), c.lockopen);
    }
}

TEST_F(MainMenuTest, TitleSwingsAndCharacterBlinks) {
    // The boot returns right after the frame that brings up the menu, which is what lets the times
    // below count from its start.
    auto* menu = bootToMainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title()->position(), eng::Vec2(400.920868f, 870.440857f));
    // Times below count from the menu's first frame.
    advance(0.5);  // 0.5 s
    EXPECT_NEAR(menu->title()->rotation(), -3.0f, 0.5f);
    advance(0.5);  // 1.0 s
    EXPECT_NEAR(menu->title()->rotation(), 3.0f, 0.5f);
    // Halfway through a two-second breath: the scale falls to 0.95 at 1.0 s and is back at 1.0 at
    // 2.0 s.
    EXPECT_NEAR(menu->character()->scale(), 0.95f, 0.01f);

    // Seven frames open, one closed, 0.2 s each: the eyes are closed from 1.4 s to 1.6 s.
    advance(0.3);  // 1.3 s
    EXPECT_EQ(menu->character()->textureName(), "Character-1.png");
    advance(0.2);  // 1.5 s
    EXPECT_EQ(menu->character()->textureName(), "Character-2.png");
    advance(0.2);  // 1.7 s
    EXPECT_EQ(menu->character()->textureName(), "Character-1.png");
    advance(0.3);  // 2.0 s: breathed out again
    EXPECT_NEAR(menu->character()->scale(), 1.0f, 0.01f);
}

TEST_F(MainMenuTest, BackKeyIsDeadForOneSecondThenAsksForTheExitDialog) {
    ASSERT_NE(bootToMainMenu(), nullptr);
    advance(0.9);
    back();
    EXPECT_EQ(hostCount("extiDialog"), 0);
    EXPECT_FALSE(logged("You pressed back button"));
    ASSERT_NE(screen<HelloWorld>(), nullptr);

    // 0.9 + 0.2 = 1.1 s, just past the dead second.
    advance(0.2);
    back();
    EXPECT_EQ(hostCount("extiDialog"), 1);
    // A count of one, not two, shows that the early press was dropped and not held back until the
    // key came alive.
    EXPECT_EQ(logCount("You pressed back button"), 1);
    EXPECT_NE(screen<HelloWorld>(), nullptr);
}

// The menu tests a touch 30 units higher than it lands, against boxes in its own (squeezed)
// coordinates; the play button answers to a band shifted down by 30.
TEST_F(MainMenuTest, PlayButtonAnswersToTheBandThirtyUnitsBelowItsBox) {
    struct Case {
        const char* where;
        bool fromUpperEdge;
        float below;  ///< window distance below the chosen edge
        bool plays;
    };
    // Each pair straddles an edge by half a unit. A touch 29.5 below the lower edge is tested at
    // +0.5, inside the box, and one 30.5 below at -0.5, outside. At the upper edge it is the other
    // way round: 29.5 under it tests as 0.5 above the box.
    const Case cases[] = {
        {"29.5 below the lower edge", false, 29.5f, true},
        {"30.5 below the lower edge", false, 30.5f, false},
        {"29.5 under the upper edge", true, 29.5f, false},
        {"30.5 under the upper edge", true, 30.5f, true},
    };
    ASSERT_NE(bootToMainMenu(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Fetched anew in each round, because a case that plays leaves this menu and comes back to
        // a newly built one.
        auto* menu = screen<HelloWorld>();
        ASSERT_NE(menu, nullptr);
        // There is no reboot between cases, so the sound is measured as an increase over this
        // count.
        const int plays = effectCount("play_btn.mp3");
        // Touches are delivered before actions step, so the box read now is the one tested.
        const eng::Rect box = menu->playButton()->boundingBox();
        const float y = (c.fromUpperEdge ? box.maxY() : box.minY()) - c.below;
        tap(box.midX(), y);
        EXPECT_EQ(effectCount("play_btn.mp3"), plays + (c.plays ? 1 : 0));
        frame();
        EXPECT_EQ(screen<level_screen>() != nullptr, c.plays);
        if (c.plays) {
            back();  // the chooser's back key builds a new menu
            ASSERT_NE(runUntil<HelloWorld>(0.1), nullptr);
        }
    }
}

TEST_F(MainMenuTest, ControlsWhereTheyAreDrawn) {
    auto* menu = bootToMainMenu();
    ASSERT_NE(menu, nullptr);

    // The language button opens a new popup on top of everything, every time.
    for (int opened = 1; opened <= 2; ++opened) {
        const int clicks = effectCount("click.mp3");
        tap(drawnAndHit(menu->languageButton(), kMenuTouchShift));
        EXPECT_EQ(effectCount("click.mp3"), clicks + 1);
        int popups = 0;
        for (const auto& child : menu->children()) {
            if (auto* popup = dynamic_cast<LanguageSelection*>(child.get())) {
                ++popups;
                EXPECT_EQ(popup->localZOrder(), 5000);
            }
        }
        // The first popup is still a child of the menu after closing, so the second opening finds
        // two.
        EXPECT_EQ(popups, opened);
        if (opened == 1) {
            // Closed popups stay in the menu, moved far away.
            auto* popup = dynamic_cast<LanguageSelection*>(menu->children().back().get());
            ASSERT_NE(popup, nullptr);
            advance(2.1);
            tapDrawn(popup->closeButton());
        }
    }

    // The video button locks all input for 0.8 s.
    auto* fresh = bootToMainMenu();
    ASSERT_NE(fresh, nullptr);
    // Waits out the second in which a new menu ignores the back key. Without it, the missing
    // dialog after the video tap could come from that delay and would prove nothing about the
    // video button's lock.
    advance(1.1);
    tap(drawnAndHit(fresh->videoButton(), kMenuTouchShift));
    EXPECT_EQ(hostCount("displayVideoAds"), 1);
    EXPECT_EQ(effectCount("click.mp3"), 1);
    back();
    EXPECT_EQ(hostCount("extiDialog"), 0);
    advance(0.8);
    back();
    EXPECT_EQ(hostCount("extiDialog"), 1);

    // Play leads to the chooser.
    tap(drawnAndHit(fresh->playButton(), kMenuTouchShift));
    EXPECT_EQ(effectCount("play_btn.mp3"), 1);
    EXPECT_NE(runUntil<level_screen>(0.1), nullptr);
}

TEST_F(MainMenuTest, DescriptionButtonLiesAboveTheWindowAndLeadsToTheDescription) {
    auto* menu = bootToMainMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->descriptionButton(), nullptr);
    // Even the button's lower edge is above the window's top at 1024, which is why the handler is
    // called directly below.
    EXPECT_GT(drawnRect(menu->descriptionButton()).minY(), 1024.0f);

    menu->Desc_clicked(menu->descriptionButton());
    EXPECT_EQ(effectCount("play_btn.mp3"), 1);
    EXPECT_NE(runUntil<Description_screen>(0.1), nullptr);
}

// One boot covers the whole trip, so the totals add up: the menu's request goes 1, 2, 3 over three
// visits, while "showFullAd" goes from 0 to 2 at the chooser, to 3 at the description, and stays
// at 3 back on the menu.
TEST_F(MainMenuTest, EveryVisitAsksForItsFullScreenAds) {
    auto* menu = bootToMainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), 1);
    EXPECT_EQ(hostCount("showFullAd"), 0);

    tap(drawnAndHit(menu->playButton(), kMenuTouchShift));
    auto* chooser = runUntil<level_screen>(0.1);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(hostCount("showFullAd"), 2);

    tapDrawn(chooser->homeButton());
    menu = runUntil<HelloWorld>(0.1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), 2);

    menu->Desc_clicked(menu->descriptionButton());
    ASSERT_NE(runUntil<Description_screen>(0.1), nullptr);
    EXPECT_EQ(hostCount("showFullAd"), 3);

    back();
    ASSERT_NE(runUntil<HelloWorld>(0.1), nullptr);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), 3);
    EXPECT_EQ(hostCount("showFullAd"), 3);
}

}  // namespace
