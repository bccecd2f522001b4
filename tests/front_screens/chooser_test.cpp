/*
 * Plays the chooser from the main menu on and checks its tiles, touch particle, video button,
 * paging and ways home. The fixture opens the chooser as a player would, and the tests then press,
 * let measured time pass and read the chooser's state along with sounds, host requests and log
 * lines. Delays are checked from both sides, once just before they end and once just after. Points
 * are compared in the coordinates the chooser stores them in, which differ between the window and
 * the strip.
 */
#include "screens/chooser/chooser.h"

#include <algorithm>
#include <string>

#include "app/globals.h"
#include "app/screen.h"
#include "front_screens_fixture.h"

namespace {

class ChooserTest : public FrontScreensTest {
protected:
    // Returns null when the main menu did not come up, so callers assert on the result before
    // using it.
    level_screen* openChooser() {
        auto* menu = bootToMainMenu();
        if (!menu) return nullptr;
        step("press play");
        return runUntil<level_screen>(0.1);
    }

    // Adds the six counts so that one number shows a reset: six counts of 3 make 18, and 60 is
    // expected once the photo tile has reset them.
    static int handOffSum() {
        return pass_dress_count + pass_hair_count + pass_earing_count + pass_neckles_count +
               pass_braclate_count + pass_shoes_count;
    }
};

TEST_F(ChooserTest, TileTouchStartsItsActivityOneSecondLater) {
    struct Case {
        int tile;
        ScreenId activity;
        bool resetsHandOff;
    };
    const Case cases[] = {
        {1, ScreenId::Spa, false},
        {2, ScreenId::Makeup, false},
        {3, ScreenId::Dressup, false},
        {4, ScreenId::Photo, true},
    };
    auto* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    // One boot serves the four tiles, so the chooser pointer is fetched again at the end of each
    // pass, after the activity has replaced the screen.
    for (const Case& c : cases) {
        SCOPED_TRACE("tile " + std::to_string(c.tile));
        // An outfit left over from an earlier dress-up visit.
        pass_dress_count = pass_hair_count = pass_earing_count = 3;
        pass_neckles_count = pass_braclate_count = pass_shoes_count = 3;
        // Sounds add up from tile to tile, so the tap is measured against the count just before
        // it.
        const int sounds = effectCount("level_viewtap.mp3");

        tapDrawn(chooser->tile(c.tile));
        EXPECT_EQ(chooser->selectedTile(), c.tile);
        EXPECT_EQ(effectCount("level_viewtap.mp3"), sounds + 1);
        EXPECT_EQ(handOffSum(), c.resetsHandOff ? 60 : 18);

        // The checks on either side of one second pin down the delay; the 0.03 s on top of the
        // advance is the time the tap itself takes.
        advance(0.92);  // 0.95 s after the touch
        EXPECT_EQ(screen<level_screen>(), chooser);
        advance(0.1);  // 1.05 s
        auto* activity = screen<Screen>();
        ASSERT_NE(activity, nullptr);
        EXPECT_EQ(activity->options().id, c.activity);

        back();  // the activities' back key leads to the chooser
        chooser = runUntil<level_screen>(0.1);
        ASSERT_NE(chooser, nullptr);
    }
}

TEST_F(ChooserTest, ParticleAppearsAtTheLastReportedTouchAfterATenthOfASecond) {
    struct Case {
        const char* how;
        bool moves;
        bool lifts;
    };
    const Case cases[] = {
        {"finger held", false, false},
        {"finger moved", true, false},
        {"finger moved and lifted elsewhere", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
        const eng::Vec2 finger = drawnCentre(chooser->tile(1));
        // The two offsets point in opposite directions, so a particle left at an earlier point
        // cannot pass for one at the last point.
        const eng::Vec2 moved = finger + eng::Vec2(40, -25);
        const eng::Vec2 lifted = finger + eng::Vec2(-30, 20);
        down(finger.x, finger.y);
        frame();
        if (c.moves) {
            move(moved.x, moved.y);
            frame();
        }
        if (c.lifts) up(lifted.x, lifted.y);
        // With frames of about a sixtieth of a second, the moved case stands near 0.08 s after
        // this wait and near 0.15 s after the next, on either side of the tenth.
        advance(0.05);
        EXPECT_EQ(chooser->lastParticle(), nullptr);
        advance(0.07);
        auto* burst = chooser->lastParticle();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->fileName(), "ExplodingRing.plist");
        EXPECT_EQ(burst->parent(), chooser);
        EXPECT_EQ(burst->localZOrder(), 5000);
        if (c.moves) {
            // The moved and ended handlers store the window point, which is set as written.
            const eng::Vec2 last = c.lifts ? lifted : moved;
            EXPECT_NEAR(burst->position().x, last.x, 0.01f);
            EXPECT_NEAR(burst->position().y, last.y, 0.01f);
        } else {
            // A held finger keeps the point in the strip's coordinates: drawn under the finger.
            const eng::Vec2 drawn = chooser->convertToWorldSpace(burst->position());
            EXPECT_NEAR(drawn.x, finger.x, 0.01f);
            EXPECT_NEAR(drawn.y, finger.y, 0.01f);
        }
        // Ends the touch where it is still held, so that it does not run on into the next case.
        if (!c.lifts) up(finger.x, finger.y);
        frame();
    }
}

TEST_F(ChooserTest, VideoPressLocksInputAndStillTestsTheTiles) {
    auto* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    // The video test takes the window point against the box in the squeezed layer.
    const eng::Rect video = chooser->videoButton()->boundingBox();
    const eng::Vec2 press{video.midX(), video.midY()};

    tap(press);
    EXPECT_EQ(hostCount("displayVideoAds"), 1);
    EXPECT_EQ(effectCount("click.mp3"), 1);
    EXPECT_FALSE(engine().dispatcher().isEnabled());
    // The touch went on to the tile test in the strip's coordinates (and met no tile there);
    // its end came while input was off, so nothing overwrote the stored point.
    const eng::Vec2 inStrip = chooser->strip()->convertToNodeSpace(press);
    EXPECT_NEAR(chooser->touchPosition().x, inStrip.x, 0.01f);
    EXPECT_NEAR(chooser->touchPosition().y, inStrip.y, 0.01f);
    // 0 means that no tile has been chosen.
    EXPECT_EQ(chooser->selectedTile(), 0);

    // While locked, neither a tile nor the back key answers.
    advance(0.4);
    tapDrawn(chooser->tile(1));
    back();
    EXPECT_EQ(effectCount("level_viewtap.mp3"), 0);
    EXPECT_FALSE(logged("You pressed back button"));

    advance(0.35);  // 0.83 s after the press
    EXPECT_TRUE(engine().dispatcher().isEnabled());
    tapDrawn(chooser->tile(1));
    // A count of 1 shows that the tap made during the lock was dropped and not kept for later;
    // otherwise there would be two sounds.
    EXPECT_EQ(effectCount("level_viewtap.mp3"), 1);
    EXPECT_EQ(chooser->selectedTile(), 1);
}

TEST_F(ChooserTest, PagingMovesTheStripAndTheOddButtonPositions) {
    auto* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->nextMenu()->position(), eng::Vec2(7009999, 220));
    EXPECT_EQ(chooser->previousMenu()->position(), eng::Vec2(-70, 220));
    EXPECT_EQ(hostCount("showFullAd"), 2);

    // The next button is out of reach; its callback is what a press would run.
    struct Step {
        bool next;
        int page;
        float stripX;
        eng::Vec2 nextMenu;
        eng::Vec2 previousMenu;
    };
    // The strip stands at -768 times the page, so page 2 is at -1536. The buttons' places also
    // depend on the direction: on page 2 the next button is at 7009999 on the way up and at 700 on
    // the way back.
    const Step steps[] = {
        {true, 1, -768, {7009999, 220}, {709999, 220}},
        {true, 2, -1536, {7009999, 220}, {709999, 220}},
        {true, 3, -2304, {1200, 220}, {709999, 220}},
        {false, 2, -1536, {700, 220}, {709999, 220}},
        {false, 1, -768, {700, 220}, {709999, 220}},
        {false, 0, 0, {700, 220}, {-200, 220}},
    };
    int clicks = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("to page " + std::to_string(s.page));
        if (s.next) {
            // The callbacks get a null sender here, so they must not rely on one.
            chooser->next_clicked(nullptr);
        } else {
            chooser->previous_clicked(nullptr);
        }
        EXPECT_EQ(effectCount("click.mp3"), ++clicks);
        // The page and the buttons' places are read before time passes, since the callback changes
        // them at once; the strip slides and is read after 0.55 s.
        EXPECT_EQ(chooser->page(), s.page);
        EXPECT_EQ(chooser->nextMenu()->position(), s.nextMenu);
        EXPECT_EQ(chooser->previousMenu()->position(), s.previousMenu);
        advance(0.55);
        EXPECT_NEAR(chooser->strip()->positionX(), s.stripX, 0.01f);
    }
}

TEST_F(ChooserTest, HomeButtonAndBackKeyReturnToTheMainMenu) {
    struct Case {
        const char* how;
        bool home;
    };
    // The two ways leave different traces: the home button plays the click without the back key's
    // log line, and the back key logs its line without a click.
    for (const Case c : {Case{"home button", true}, Case{"back key", false}}) {
        SCOPED_TRACE(c.how);
        auto* chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
        if (c.home) {
            tapDrawn(chooser->homeButton());
        } else {
            back();
        }
        EXPECT_EQ(effectCount("click.mp3"), c.home ? 1 : 0);
        EXPECT_EQ(logged("You pressed back button"), !c.home);
        // The change of screen takes time, so the game is stepped until the main menu, HelloWorld,
        // is running.
        EXPECT_NE(runUntil<HelloWorld>(0.1), nullptr);
    }
}

}  // namespace
