#include <string>

#include "app/globals.h"
#include "screens/common/settings_panel.h"
#include "spa_fixture.h"

namespace {

TEST_F(SpaTest, OpensOnTheDirtyFaceWithEveryToolOutOfSight) {
    auto* spa = openSpa();
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->tool_needto_use, 1);
    EXPECT_EQ(spa->tool_using, 0);

    // Squeezed, with the background stretched to cover the window, and its settings panel in
    // the global the end of the spa presses.
    EXPECT_FLOAT_EQ(spa->scaleY(), 0.85f);
    EXPECT_FLOAT_EQ(spa->background->scaleY(), 1.3f);
    ASSERT_NE(::Setting_Playarea, nullptr);
    EXPECT_EQ(::Setting_Playarea->parent(), spa);
    EXPECT_EQ(::Setting_Playarea->localZOrder(), 5);
    EXPECT_FALSE(::Setting_Playarea->isOpen());

    // The face shows dirt, pimples, dark circles and six stray hairs; no cream, no drops.
    EXPECT_TRUE(spa->dirty_face->isVisible());
    EXPECT_EQ(spa->cream1_mask->opacity(), 0);
    EXPECT_EQ(spa->cream2_mask->opacity(), 0);
    for (const eng::Node* drop : spa->water_drops) EXPECT_EQ(drop->scale(), 0.0f);
    for (const auto* hair : {spa->brow_hair_1, spa->brow_hair_2, spa->brow_hair_3, spa->brow_hair_4,
                             spa->brow_hair_5, spa->brow_hair_6}) {
        EXPECT_TRUE(hair->isVisible());
        EXPECT_EQ(hair->scale(), 1.0f);
    }
    EXPECT_EQ(spa->brow_hair_3->rotation(), 180.0f);
    const auto& children = spa->children();
    auto drawOrder = [&](const eng::Node* node) {
        return std::find_if(children.begin(), children.end(),
                            [node](const auto& child) { return child.get() == node; }) -
               children.begin();
    };
    for (std::size_t k = 0; k < spa->pimples.size(); ++k) {
        SCOPED_TRACE("spot " + std::to_string(k + 1));
        EXPECT_EQ(spa->pimples[k]->position(), spa->pimple_dots[k]->position());
        EXPECT_GT(drawOrder(spa->pimples[k]), drawOrder(spa->pimple_dots[k]));
    }

    // Tools wait below the window; the hit markers are never drawn.
    for (const auto* tool : {spa->cream1_use, spa->shower1_use, spa->towel1_use, spa->lotion_use,
                             spa->steamer_use, spa->cucumber1_use}) {
        EXPECT_LT(tool->positionY(), 0.0f);
    }
    for (const auto* marker : {spa->cream1_marker, spa->shower1_marker, spa->tweezers_marker}) {
        EXPECT_FALSE(marker->isVisible());
    }
    EXPECT_FALSE(spa->left_cucumber_on_eye->isVisible());
    EXPECT_FALSE(spa->right_cucumber_on_eye->isVisible());
    EXPECT_EQ(spa->steam->position(), spa->steamer_use->position() - eng::Vec2(0, 200));

    // Slices in hand draw above the strip, other tools above them, the panel below all.
    EXPECT_EQ(spa->tool_strip->localZOrder(), 100);
    EXPECT_EQ(spa->cucumber1_use->localZOrder(), 101);
    EXPECT_EQ(spa->cream1_use->localZOrder(), 500);

    // The page-1 icons sit at the window width plus their offsets.
    EXPECT_EQ(spa->cream2_icon->positionX(), 922.0f);
    EXPECT_EQ(spa->shower2_icon->positionX(), 1182.0f);
    EXPECT_EQ(spa->towel2_icon->positionX(), 1433.0f);
    EXPECT_EQ(spa->next_arrow->position(), eng::Vec2(735000.42f, 380.33f));
    EXPECT_EQ(spa->back_arrow->position(), eng::Vec2(-50, 360.33f));
}

TEST_F(SpaTest, OnlyTheCurrentStepsIconPicksItsToolUp) {
    auto* spa = openSpa();
    ASSERT_NE(spa, nullptr);
    struct Case {
        const char* icon;
        eng::Node* Spa::*node;
        int toolUsing;
    };
    const Case cases[] = {
        {"shower, a later step", &Spa::shower1_icon, 0},
        {"cream, the current step", &Spa::cream1_icon, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        eng::Node* icon = spa->*c.node;
        const eng::Vec2 onStrip = icon->position();
        const int clicks = effectCount("click.mp3");
        hold(icon);
        EXPECT_EQ(spa->tool_using, c.toolUsing);
        EXPECT_EQ(effectCount("click.mp3"), clicks + (c.toolUsing ? 1 : 0));
        if (c.toolUsing) {
            // The tool takes the icon's strip coordinates in the screen: 10 below the icon.
            EXPECT_EQ(spa->cream1_use->position(), onStrip);
            EXPECT_EQ(spa->cream1_marker->position(), onStrip);
            EXPECT_EQ(icon->position(), eng::Vec2(2000, 2000));
        }
        lift();
        EXPECT_EQ(icon->position(), onStrip) << "a release puts the icon back";
        EXPECT_EQ(spa->tool_needto_use, 1);
    }
    EXPECT_EQ(spa->tool_using, Spa::kNoTool);
    EXPECT_EQ(spa->cream1_use->position(), eng::Vec2(154.38f, -2000));
}

TEST_F(SpaTest, PageArrowsAtTheStart) {
    auto* spa = openSpa();
    ASSERT_NE(spa, nullptr);
    // Where the next arrow will stand, nothing answers yet.
    tap(735.42f, 380.33f);
    EXPECT_EQ(spa->page_index, 0);
    EXPECT_EQ(effectCount("click.mp3"), 0);

    // Only the right end of the back arrow reaches into the window; it answers there.
    const eng::Rect box = spa->back_arrow->boundingBox();
    ASSERT_GT(box.maxX(), 0.0f) << "part of the back arrow is in the window";
    tap(box.maxX() / 2, 360.33f);
    EXPECT_EQ(spa->page_index, -1);
    EXPECT_EQ(effectCount("click.mp3"), 1);
    EXPECT_EQ(spa->next_arrow->position(), eng::Vec2(735.42f, 380.33f));
    EXPECT_EQ(spa->back_arrow->position(), eng::Vec2(-50, 360.33f));
    EXPECT_FALSE(inputOn());
    advance(0.95);
    EXPECT_FALSE(inputOn());
    advance(0.1);
    EXPECT_TRUE(inputOn());
    EXPECT_FLOAT_EQ(spa->tool_strip->positionX(), 768.0f) << "strip space left of page 0";

    // The next arrow pages back to 0 with the back arrow now in the window; the step stays.
    tap(735.42f, 380.33f);
    EXPECT_EQ(spa->page_index, 0);
    EXPECT_EQ(spa->back_arrow->position(), eng::Vec2(30, 380.33f));
    advance(0.75);
    EXPECT_FALSE(inputOn());
    advance(0.1);
    EXPECT_TRUE(inputOn());
    advance(0.7);
    EXPECT_FLOAT_EQ(spa->tool_strip->positionX(), 0.0f);
    EXPECT_EQ(spa->tool_needto_use, 1);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), 1) << "only the main menu's";
}

TEST_F(SpaTest, NextArrowCuesTheNextPagesFirstIconsAndAds) {
    struct Case {
        const char* at;
        int nextTaps;
        std::vector<eng::Node * Spa::*> pulsing;
        bool ad;
    };
    const Case cases[] = {
        {"step 3", 1, {&Spa::cream2_icon}, false},
        {"step 6", 2, {&Spa::cucumber1_icon, &Spa::cucumber2_icon}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        auto* spa = playUntil(c.at);
        ASSERT_NE(spa, nullptr);
        const int ads = hostCount("showChartboost_FULLAD");
        // Back to page -1 first: the next arrow comes into the window only then.
        tap(spa->back_arrow->boundingBox().maxX() / 2, 360.33f);
        advance(1.05);
        for (int page = 0; page <= c.nextTaps; ++page) {
            tap(735.42f, 380.33f);
            advance(0.85);
        }
        EXPECT_EQ(spa->page_index, c.nextTaps);
        for (auto icon : c.pulsing) EXPECT_EQ((spa->*icon)->numberOfRunningActions(), 1u);
        EXPECT_EQ(hostCount("showChartboost_FULLAD"), ads + (c.ad ? 1 : 0));
    }
}

TEST_F(SpaTest, VideoButtonLocksInputWhateverTheStep) {
    for (const char* at : {"step 1", "step 9"}) {
        SCOPED_TRACE(at);
        auto* spa = playUntil(at);
        ASSERT_NE(spa, nullptr);
        const int step = spa->tool_needto_use;
        clearLog();
        tapDrawn(spa->video_button);
        EXPECT_EQ(hostCount("displayVideoAds"), 1);
        EXPECT_FALSE(inputOn());
        const auto& lines = logLines();
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("TOOL USING", 0) == 0;
        })) << "the button keeps its touch from the screen";
        advance(0.75);
        EXPECT_FALSE(inputOn());
        advance(0.1);
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(spa->tool_needto_use, step);
    }
}

}  // namespace
