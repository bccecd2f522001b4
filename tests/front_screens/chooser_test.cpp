#include <algorithm>
#include <string>

#include "app/globals.h"
#include "app/stand_in_screen.h"
#include "front_screens_fixture.h"
#include "screens/chooser/level_screen.h"

namespace {

class ChooserTest : public FrontScreensTest {
protected:
    level_screen* openChooser() {
        auto* menu = bootToMainMenu();
        if (!menu) return nullptr;
        tap(drawnAndHit(menu->playButton(), 30.0f));
        return runUntil<level_screen>(0.1);
    }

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
    for (const Case& c : cases) {
        SCOPED_TRACE("tile " + std::to_string(c.tile));
        // An outfit left over from an earlier dress-up visit.
        pass_dress_count = pass_hair_count = pass_earing_count = 3;
        pass_neckles_count = pass_braclate_count = pass_shoes_count = 3;
        const int sounds = effectCount("level_viewtap.mp3");

        tapDrawn(chooser->tile(c.tile));
        EXPECT_EQ(chooser->selectedTile(), c.tile);
        EXPECT_EQ(effectCount("level_viewtap.mp3"), sounds + 1);
        EXPECT_EQ(handOffSum(), c.resetsHandOff ? 60 : 18);

        advance(0.85);  // 0.9 s after the touch
        EXPECT_EQ(screen<level_screen>(), chooser);
        advance(0.2);  // 1.1 s
        auto* activity = screen<StandInScreen>();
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
        bool liftsEarly;
    };
    for (const Case c : {Case{"finger held", false}, Case{"finger lifted elsewhere", true}}) {
        SCOPED_TRACE(c.how);
        auto* chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
        const eng::Vec2 finger = drawnCentre(chooser->tile(1));
        const eng::Vec2 lifted = finger + eng::Vec2(40, -25);
        down(finger.x, finger.y);
        frame();
        if (c.liftsEarly) {
            move(lifted.x, lifted.y);
            frame();
            up(lifted.x, lifted.y);
        }
        advance(0.05);
        EXPECT_EQ(chooser->lastParticle(), nullptr);
        advance(0.07);
        auto* burst = chooser->lastParticle();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->fileName(), "ExplodingRing.plist");
        EXPECT_EQ(burst->parent(), chooser);
        EXPECT_EQ(burst->localZOrder(), 5000);
        if (c.liftsEarly) {
            // The moved and ended handlers store the window point, set as written.
            EXPECT_NEAR(burst->position().x, lifted.x, 0.01f);
            EXPECT_NEAR(burst->position().y, lifted.y, 0.01f);
        } else {
            // A held finger keeps the point in the strip's coordinates: drawn under the finger.
            const eng::Vec2 drawn = chooser->convertToWorldSpace(burst->position());
            EXPECT_NEAR(drawn.x, finger.x, 0.01f);
            EXPECT_NEAR(drawn.y, finger.y, 0.01f);
        }
        if (!c.liftsEarly) up(finger.x, finger.y);
        frame();
    }
}

TEST_F(ChooserTest, VideoPressLocksInputAndStillTestsTheTiles) {
    auto* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    // The video test takes the window point against the box in the squeezed layer, the tile
    // test the point as drawn; touch where both answer.
    const eng::Rect video = chooser->videoButton()->boundingBox();
    const eng::Rect tile = drawnRect(chooser->tile(2));
    const eng::Rect both{std::max(video.minX(), tile.minX()), std::max(video.minY(), tile.minY()),
                         std::min(video.maxX(), tile.maxX()) - std::max(video.minX(), tile.minX()),
                         std::min(video.maxY(), tile.maxY()) - std::max(video.minY(), tile.minY())};
    ASSERT_GT(both.size.width, 0.0f);
    ASSERT_GT(both.size.height, 0.0f);

    tap(both.midX(), both.midY());
    EXPECT_EQ(hostCount("displayVideoAds"), 1);
    EXPECT_EQ(effectCount("click.mp3"), 1);
    EXPECT_EQ(chooser->selectedTile(), 2);
    EXPECT_EQ(effectCount("level_viewtap.mp3"), 1);
    EXPECT_FALSE(engine().dispatcher().isEnabled());

    advance(0.5);
    back();
    EXPECT_FALSE(logged("You pressed back button"));
    advance(0.3);  // 0.85 s after the press
    EXPECT_TRUE(engine().dispatcher().isEnabled());
    EXPECT_EQ(screen<level_screen>(), chooser);
    advance(0.2);
    ASSERT_NE(screen<StandInScreen>(), nullptr);
    EXPECT_EQ(screen<StandInScreen>()->options().id, ScreenId::Makeup);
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
            chooser->next_clicked(nullptr);
        } else {
            chooser->previous_clicked(nullptr);
        }
        EXPECT_EQ(effectCount("click.mp3"), ++clicks);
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
        EXPECT_NE(runUntil<HelloWorld>(0.1), nullptr);
    }
}

}  // namespace
