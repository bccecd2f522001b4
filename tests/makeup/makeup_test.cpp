#include <array>
#include <string>

#include "app/full_screen_ads.h"
#include "engine/platform/device.h"
#include "makeup_fixture.h"
#include "screens/common/settings_panel.h"
#include "support/reactions.h"
#include "support/side_panel_taps.h"

namespace {

using Column = std::array<float, 5>;
// Heights from the top thumbnail down, 115 apart.
constexpr Column kSlots{925, 810, 695, 580, 465};
// Same middle three as kSlots, but the top slot is 10 lower and the bottom one 15 lower.
constexpr Column kLowSlots{915, 810, 695, 580, 450};

/// What the player sees of one category: where its button is, what the character wears at
/// the start, how it opens, and the heights of the five thumbnails in the side panel's column
/// when it opens, on the second page and on the first page again.
struct CategoryCase {
    // Equals the row's own position in kCategories, because tests also look rows up as
    // kCategories[EyeShadow].
    int index;
    const char* key;
    // The bar page that has to be showing before this category's button can be tapped.
    int barPage;
    const char* wornAtStart;
    // Earing uses click.mp3, the same sound the arrows and page buttons make, so a count of it has
    // to be taken after the bar has been paged.
    const char* openSound;
    // Height of the forward button right after opening. Once the panel has been paged back it
    // stands at 370 for every category.
    float pageForwardY;
    // Three separate columns because a page need not return to where it opened: Bindi's top
    // thumbnail opens at 925 and comes back at 915.
    Column opened, secondPage, firstPageAgain;
    const char* thumbnail7;
    // Also the pattern for other items: one test replaces the first '7' with another digit, so no
    // '7' may come before the item number.
    const char* worn7;
    // The first is the smallest scale the thumbnail shrinks to, checked within 0.05; the second is
    // the scale it keeps afterwards, checked exactly.
    float pulseFirst, pulseSecond;  ///< × average scale
};

// clang-format off
const CategoryCase kCategories[] = {
    {MakeupTest::Lens, "lens", 1, "Eye-Ball.png", "tap_sound.mp3", 370, kSlots, kSlots, kSlots,
     "Lence 7_Penal.png", "Lence 7_Use.png", 0.8f, 1.0f},
    {MakeupTest::Hair, "hair", 2, "makeupHair 4_Use.png", "tap_sound.mp3", 375, kSlots,
     {915, 800, 685, 570, 455}, kSlots, "Hair 7_Penal.png", "makeupHair 7_Use.png", 0.5f, 0.6f},
    {MakeupTest::EyeLash, "eye_lash", 1, "Eye Lash 4_Use.png", "tap_sound.mp3", 375,
     {915, 810, 695, 580, 465}, {920, 810, 695, 580, 465}, {915, 810, 695, 580, 465},
     "Eye Lash 7_Penal.png", "Eye Lash 7_Use.png", 0.5f, 0.8f},
    {MakeupTest::EyeShadow, "eye_shadow", 1, "Eye Shadow 1_Use.png", "tap_sound.mp3", 375, kSlots,
     kSlots, kSlots, "Eye Shadow 7_Penal.png", "Eye Shadow 7_Use.png", 0.5f, 0.7f},
    {MakeupTest::Lips, "lips", 2, "Lips 1_Use.png", "tap_sound.mp3", 375, kSlots, kSlots, kSlots,
     "Lip 7_Penal.png", "Lips 7_Use.png", 0.5f, 1.0f},
    {MakeupTest::Blusher, "blusher", 2, "Blusher 1_Use.png", "tap_sound.mp3", 375, kSlots, kSlots,
     kSlots, "Blusher 7_Penal.png", "Blusher 7_Use.png", 0.5f, 1.0f},
    {MakeupTest::Earing, "earing", 3, "Earing 10_Use.png", "click.mp3", 375, kSlots, kSlots, kSlots,
     "Earing 7_Penal.png", "Earing 7_Use.png", 0.5f, 0.7f},
    {MakeupTest::Neckles, "neckles", 3, "Neckless 3_Use.png", "tap_sound.mp3", 375, kSlots,
     kLowSlots, {920, 810, 695, 580, 465}, "neckless_panel_7.png", "Neckless 7_Use.png", 0.3f, 0.5f},
    {MakeupTest::Bindi, "bindi", 4, "Makeup_Bindi 1_Use.png", "tap_sound.mp3", 375, kSlots,
     kLowSlots, kLowSlots, "Makeup_Bindi 7_Penal.png", "Makeup_Bindi 7_Use.png", 0.3f, 0.5f},
    {MakeupTest::NoseRing, "nose_ring", 4, "Makeup_Nose Ring 1_Use.png", "tap_sound.mp3", 375,
     kSlots, kLowSlots, kLowSlots, "Makeup_Nose Ring 7_Penal.png", "Makeup_Nose Ring 7_Use.png",
     0.3f, 0.5f},
};
// clang-format on

std::string key(const CategoryCase& c) {
    // Returning a std::string makes comparisons go by text instead of by pointer, and lets callers
    // append " 7" with +.
    return c.key;
}

/// The five thumbnails from `first` on stand in the side panel's column at these heights, and
/// no other thumbnail is in view.
void expectColumn(const MakeupTest::Makeup* makeup, const CategoryCase& c, int first,
                  const Column& heights, const std::set<std::string>& inView) {
    std::set<std::string> expected;
    for (int k = 0; k < 5; ++k) {
        // Items count from 1, so first = 1 covers 1 to 5 and first = 6 covers 6 to 10.
        const auto* thumb = makeup->thumbnail(c.index, first + k);
        // The comparison is exact, so callers must wait until the slide has ended.
        EXPECT_EQ(thumb->position(), eng::Vec2(715, heights[static_cast<std::size_t>(k)]))
            << "thumbnail " << first + k;
        expected.insert(key(c) + " " + std::to_string(first + k));
    }
    // Comparing whole sets catches a missing thumbnail as well as a stray one left over from
    // another category or page.
    EXPECT_EQ(inView, expected);
}

TEST_F(MakeupTest, StartsOnBarPageOneWearingTheStartingItems) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    EXPECT_EQ(makeup->options().id, ScreenId::Makeup);
    for (const CategoryCase& c : kCategories) {
        SCOPED_TRACE(c.key);
        // Ties the row to the screen's own category table, so a row in the wrong place fails here
        // first.
        EXPECT_EQ(key(c), Makeup::category(c.index).key);
        EXPECT_EQ(makeup->wornLayer(c.index)->textureName(), c.wornAtStart);
        EXPECT_EQ(makeup->openFlag(c.index), 0);
        EXPECT_EQ(makeup->thumbnail(c.index, 7)->textureName(), c.thumbnail7);
    }
    EXPECT_EQ(buttonsInView(), (std::set<std::string>{"lens", "eye_lash", "eye_shadow"}));
    EXPECT_TRUE(thumbnailsInView().empty());
    EXPECT_FALSE(inView(makeup->sidePanel()));
    EXPECT_FALSE(inView(makeup->pageForwardButton()));
    EXPECT_FALSE(inView(makeup->pageBackButton()));
    // At x = -30 the back arrow shows only a sliver at the left edge, which can still be tapped on
    // page 1.
    EXPECT_EQ(makeup->backArrow()->position(), eng::Vec2(-30, 310.334534f));
    EXPECT_EQ(makeup->barPage(), 1);
    EXPECT_EQ(makeup->panelPage(), 0);

    // The eye white and the lens lie under the character, every other worn layer over it; the
    // earrings over the settings panel and reactions, under the video button only.
    const auto& children = makeup->children();
    // Place in the screen's list of children, where a later child is drawn over an earlier one; -1
    // if the node is not a direct child.
    auto drawIndex = [&](const eng::Node* node) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].get() == node) return static_cast<int>(i);
        }
        return -1;
    };
    const int character = drawIndex(makeup->characterImage());
    EXPECT_LT(drawIndex(makeup->wornLayer(Lens)), character);
    for (int i = 0; i < Makeup::kCategoryCount; ++i) {
        if (i == Lens) continue;
        EXPECT_GT(drawIndex(makeup->wornLayer(i)), character) << i;
    }
    EXPECT_EQ(makeup->wornLayer(Earing)->localZOrder(), 10);
    // The button sits inside a container, so it is the container that is looked up among the
    // screen's children.
    EXPECT_EQ(drawIndex(makeup->videoButton()->parent()), static_cast<int>(children.size()) - 1);
    EXPECT_EQ(drawIndex(makeup->wornLayer(Earing)), static_cast<int>(children.size()) - 2);

    // The squeeze: the whole screen at 0.85 of its height, the background stretched to 1.3.
    EXPECT_FLOAT_EQ(makeup->scaleY(), 0.85f);
    EXPECT_FLOAT_EQ(makeup->backgroundImage()->scaleY(), 1.3f);
}

// The steps form one continuous session: each row starts from the page and arrow positions the row
// before it left, so rows can't be reordered or removed on their own.
TEST_F(MakeupTest, BarPagesToFourAndBackAndItsCounterIsNotClamped) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    // Again repeats the previous touch point without looking for an arrow, since the arrow may no
    // longer be there.
    enum Tap { Next, Back, Again };
    struct Step {
        const char* what;
        Tap tap;
        int page;
        // Whether the tap plays click.mp3; a tap that hits no control is silent.
        bool clicks;
        std::set<std::string> buttons;
        bool nextInView;
    };
    const std::set<std::string> page1{"lens", "eye_lash", "eye_shadow"};
    const std::set<std::string> page2{"hair", "lips", "blusher"};
    const std::set<std::string> page3{"earing", "neckles"};
    const std::set<std::string> page4{"bindi", "nose_ring"};
    const Step steps[] = {
        {"forward to 2", Next, 2, true, page2, true},
        {"forward to 3", Next, 3, true, page3, true},
        {"forward to 4", Next, 4, true, page4, false},
        {"the arrow has left: a second tap there does nothing", Again, 4, false, page4, false},
        {"back to 3", Back, 3, true, page3, true},
        {"back to 2", Back, 2, true, page2, true},
        {"back to 1", Back, 1, true, page1, true},
        {"the back arrow's sliver: page 0, nothing moves", Back, 0, true, page1, true},
        {"forward to 1: nothing moves", Next, 1, true, page1, true},
        {"forward to 2 again", Next, 2, true, page2, true},
    };
    // Kept across steps for Again. The first step is not Again, so it is set before it is used.
    eng::Vec2 last;
    int clicks = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.tap != Again) {
            auto* arrow = s.tap == Next ? makeup->nextArrow() : makeup->backArrow();
            // Worked out anew for each step because paging moves the arrows. The side panel is
            // still closed, so there are no page buttons to avoid.
            const auto point = drawnAndHit(arrow);
            ASSERT_TRUE(point);
            last = *point;
        }
        tap(last);
        if (s.clicks) ++clicks;
        // Compares with a running total from zero, so the walk to this screen must not have played
        // click.mp3. The ten steps end at 9, as the Again step adds none.
        EXPECT_EQ(effectCount("click.mp3"), clicks);
        EXPECT_EQ(makeup->barPage(), s.page);
        EXPECT_EQ(buttonsInView(), s.buttons);
        EXPECT_EQ(inView(makeup->nextArrow()), s.nextInView);
        EXPECT_TRUE(engine().dispatcher().isEnabled()) << "paging takes no input lock";
        // True for the steps to page 1 and to page 0; the second shows that a tap which only
        // lowers the counter leaves the arrow in place.
        if (s.tap == Back && s.page <= 1) {
            // Paged back to page 1, the back arrow goes 10 higher than where it started.
            EXPECT_EQ(makeup->backArrow()->position(), eng::Vec2(-30, 320.334534f));
        }
        if (s.page == 2) {
            // The lips button stands at 380 when paged forward to, at 370 when paged back to.
            EXPECT_EQ(makeup->categoryButton(Lips)->positionX(), s.tap == Back ? 370 : 380);
        }
    }
}

TEST_F(MakeupTest, CategoryOpensInTheSidePanelAndTurnsItsPages) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    for (const CategoryCase& c : kCategories) {
        SCOPED_TRACE(c.key);
        // The rows do not follow the bar's order (1, 2, 1, 1, 2, ...), so this pages both forward
        // and back.
        pageBarTo(c.barPage);
        // Read after paging, because the arrows' own clicks would otherwise be counted as Earing's
        // opening sound.
        const int sounds = effectCount(c.openSound);
        tapControl(makeup->categoryButton(c.index));
        EXPECT_EQ(effectCount(c.openSound), sounds + 1);
        // Opening a category must also clear the flag of the one opened in the previous pass.
        for (const CategoryCase& other : kCategories) {
            EXPECT_EQ(makeup->openFlag(other.index), other.index == c.index ? 1 : 0) << other.key;
        }
        EXPECT_EQ(makeup->panelPage(), 0);
        // Every thumbnail is parked at once; the category's first five then slide in.
        EXPECT_TRUE(thumbnailsInView().empty());
        // Input is locked by the tap itself. It is still off 0.65 s later and on again at 0.75 s,
        // which brackets the 0.7 s lock.
        EXPECT_FALSE(engine().dispatcher().isEnabled());
        advance(0.65);
        EXPECT_FALSE(engine().dispatcher().isEnabled());
        advance(0.1);
        EXPECT_TRUE(engine().dispatcher().isEnabled()) << "open for 0.7 s";
        EXPECT_EQ(makeup->sidePanel()->position(), eng::Vec2(700, 680));
        EXPECT_EQ(makeup->pageForwardButton()->position(), eng::Vec2(725.437134f, c.pageForwardY));
        // The window is 768 wide, so x = 1500 parks the button out of view.
        EXPECT_EQ(makeup->pageBackButton()->position(), eng::Vec2(1500, 970));
        advance(0.1);
        // Checked only now, 0.85 s after the tap, because the thumbnails may still be sliding when
        // the input lock ends.
        expectColumn(makeup, c, 1, c.opened, thumbnailsInView());

        // A second tap on the open category's button does nothing.
        const auto before = audio().calls().size();
        tapControl(makeup->categoryButton(c.index));
        // No new audio call of any kind, no input lock and no running action: together they show
        // that the tap was ignored, not just silent.
        EXPECT_EQ(audio().calls().size(), before);
        EXPECT_TRUE(engine().dispatcher().isEnabled());
        EXPECT_EQ(makeup->thumbnail(c.index, 1)->numberOfRunningActions(), 0u);

        const int clicks = effectCount("click.mp3");
        tapControl(makeup->pageForwardButton());
        EXPECT_EQ(makeup->panelPage(), 1);
        EXPECT_EQ(effectCount("click.mp3"), clicks + 1);
        advance(0.85);
        expectColumn(makeup, c, 6, c.secondPage, thumbnailsInView());
        // The two page buttons trade places: the one just used is parked at x = 1500 and the other
        // comes into view.
        EXPECT_EQ(makeup->pageForwardButton()->position(), eng::Vec2(1500, 170));
        EXPECT_EQ(makeup->pageBackButton()->position(), eng::Vec2(716, 1000));

        tapControl(makeup->pageBackButton());
        EXPECT_EQ(makeup->panelPage(), 0);
        advance(0.85);
        expectColumn(makeup, c, 1, c.firstPageAgain, thumbnailsInView());
        // Not the place it opened at: x is 1 greater and the height is 370 whatever the row's
        // pageForwardY, so Hair goes from 375 to 370.
        EXPECT_EQ(makeup->pageForwardButton()->position(), eng::Vec2(726.437134f, 370));
        EXPECT_EQ(makeup->pageBackButton()->position(), eng::Vec2(1500, 970));
    }
}

TEST_F(MakeupTest, SwitchingCategoriesLeavesOnlyTheNewOneOpen) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    openCategory(Lens);
    // Lens and EyeShadow share bar page 1, so no arrow is tapped between the two.
    openCategory(EyeShadow);
    EXPECT_EQ(makeup->openFlag(Lens), 0);
    EXPECT_EQ(makeup->openFlag(EyeShadow), 1);

    // The page buttons move only the new category's thumbnails.
    tapControl(makeup->pageForwardButton());
    advance(0.85);
    expectColumn(makeup, kCategories[EyeShadow], 6, kSlots, thumbnailsInView());

    // The lens button answers again and brings its first page, whatever the old counter said.
    const int taps = effectCount("tap_sound.mp3");
    // Opening EyeShadow cleared the lens flag, so this tap counts as a fresh opening and not as a
    // second tap on an open category.
    tapControl(makeup->categoryButton(Lens));
    EXPECT_EQ(effectCount("tap_sound.mp3"), taps + 1);
    // The counter stood at 1 after the page turn above; opening a category resets it.
    EXPECT_EQ(makeup->panelPage(), 0);
    advance(0.85);
    expectColumn(makeup, kCategories[Lens], 1, kSlots, thumbnailsInView());
}

TEST_F(MakeupTest, PanelPageCounterIsNotClamped) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    openCategory(Lips);
    // Two taps on the forward button before it has left the point: the counter reaches 2.
    const auto point = drawnAndHit(makeup->pageForwardButton());
    // The point is found once and used for both taps, since the button starts to move away after
    // the first.
    ASSERT_TRUE(point);
    tap(*point);
    tap(*point);
    // The second tap still counts, but there are only two pages of thumbnails, so items 6 to 10
    // stay where the first tap brought them.
    EXPECT_EQ(makeup->panelPage(), 2);
    advance(0.85);
    expectColumn(makeup, kCategories[Lips], 6, kSlots, thumbnailsInView());

    // From now on the page buttons swap places on every tap but no thumbnail moves.
    for (const bool forward : {false, true, false, true}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        const int page = makeup->panelPage();
        tapControl(forward ? makeup->pageForwardButton() : makeup->pageBackButton());
        EXPECT_EQ(makeup->panelPage(), page + (forward ? 1 : -1));
        advance(0.85);
        EXPECT_TRUE(inView(forward ? makeup->pageBackButton() : makeup->pageForwardButton()));
        EXPECT_FALSE(inView(forward ? makeup->pageForwardButton() : makeup->pageBackButton()));
        expectColumn(makeup, kCategories[Lips], 6, kSlots, thumbnailsInView());
    }
    // Opening another category sets the counter to 0 and the buttons work as before.
    openCategory(Blusher);
    EXPECT_EQ(makeup->panelPage(), 0);
    tapControl(makeup->pageForwardButton());
    advance(0.85);
    expectColumn(makeup, kCategories[Blusher], 6, kSlots, thumbnailsInView());
}

// Item 7 is used in every category, which is why each pass turns to the second page before
// choosing.
TEST_F(MakeupTest, ChoosingAnItemSwapsTheWornPictureAndPulsesTheThumbnail) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    for (const CategoryCase& c : kCategories) {
        SCOPED_TRACE(c.key);
        openCategory(c.index);
        tapControl(makeup->pageForwardButton());
        advance(0.85);
        auto* worn = makeup->wornLayer(c.index);
        // Place, scale and z order are remembered because only the picture may change; a layer
        // rebuilt with default values would fail the checks below.
        const eng::Vec2 place = worn->position();
        const float scale = worn->scaleY();
        const int z = worn->localZOrder();
        const int count = FullScreen_ad;
        const int sounds = effectCount("texture_change.mp3");

        auto* thumb = makeup->thumbnail(c.index, 7);
        tapControl(thumb);
        EXPECT_EQ(worn->textureName(), c.worn7);
        EXPECT_EQ(worn->position(), place);
        EXPECT_EQ(worn->scaleY(), scale);
        EXPECT_EQ(worn->localZOrder(), z);
        // The counter is a global that goes up by one with each choice; the tests of the ad
        // request rely on this.
        EXPECT_EQ(FullScreen_ad, count + 1);
        EXPECT_EQ(effectCount("texture_change.mp3"), sounds + 1);
        // The pulse reaches a (within a frame's step) and ends exactly at b, on both axes.
        float smallest = thumb->scaleX();
        // 27 frames are 0.45 s. The scale is read after every frame because the low point lies in
        // the middle of the pulse and would be missed by one long wait.
        for (int f = 0; f < 27; ++f) {
            frame();
            smallest = std::min(smallest, thumb->scaleX());
            EXPECT_EQ(thumb->scaleX(), thumb->scaleY());
        }
        // Frames sample the movement, so the lowest value seen can lie a little above the real
        // turning point.
        EXPECT_NEAR(smallest, c.pulseFirst, 0.05f);
        EXPECT_EQ(thumb->scaleX(), c.pulseSecond);
        // Together with the 0.45 s above this makes 0.75 s, past the 0.7 s lock; a shorter wait
        // would lose the next category's tap.
        advance(0.3);  // the reaction's lock
    }
    // Choosing what the character already wears runs the whole choice again.
    tapControl(makeup->thumbnail(NoseRing, 7));
    EXPECT_EQ(makeup->wornLayer(NoseRing)->textureName(), "Makeup_Nose Ring 7_Use.png");
    // Ten categories and this repeat, counted from 0 at the start of the game.
    EXPECT_EQ(FullScreen_ad, 11);
    EXPECT_EQ(effectCount("texture_change.mp3"), 11);
}

TEST_F(MakeupTest, ThirtySixthCountedChoiceAsksForTheFullScreenAd) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    openCategory(Lens);
    // Found before the loop, so the thumbnail's changing scale does not move the touch point.
    const auto point = drawnAndHit(makeup->thumbnail(Lens, 3));
    ASSERT_TRUE(point);
    // Taken as a base, so requests made on the way to this screen do not matter.
    const int before = hostCount("showChartboost_FULLAD");
    for (int choice = 1; choice <= 36 + 35; ++choice) {
        SCOPED_TRACE(choice);
        tap(*point);
        // Each comparison adds 0 or 1: no request up to choice 35, one from 36 on, two at 71.
        EXPECT_EQ(hostCount("showChartboost_FULLAD"), before + (choice >= 36) + (choice >= 71));
        // The counter climbs to 35; the next choice makes the request and leaves it at 1. So
        // choice 36 gives 1, choice 70 gives 35 and choice 71 gives 1 again, which makes later
        // requests 35 choices apart.
        EXPECT_EQ(FullScreen_ad, choice < 36 ? choice : (choice - 36) % 35 + 1);
        // That choice still swaps, sounds and reacts.
        EXPECT_EQ(effectCount("texture_change.mp3"), choice);
        advance(0.75);
    }
    // The counter is shared: choices counted elsewhere bring the next request nearer.
    FullScreen_ad = 34;
    // This tap only raises the counter from 34 to 35, so no request follows; the next one finds it
    // at 35 and asks.
    tap(*point);
    advance(0.75);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), before + 2);
    tap(*point);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), before + 3);
}

TEST_F(MakeupTest, ReactionIsDrawnFromTheRandomSource) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    openCategory(Lips);
    const auto point = drawnAndHit(makeup->thumbnail(Lips, 2));
    ASSERT_TRUE(point);
    // The body runs once per expected reaction on the same open screen, so counts and child nodes
    // pile up and are compared with values read at the start of each pass.
    forEachReaction([&](const ExpectedReaction& r) {
        const int lines = logCount(r.line);
        const int sounds = effectCount(r.sound);
        const auto layers = makeup->children().size();

        tap(*point);
        EXPECT_EQ(logCount(r.line), lines + 1);
        EXPECT_EQ(effectCount(r.sound), sounds + 1);
        auto* effect = makeup->reactionParticle();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->fileName(), r.particle);
        EXPECT_EQ(effect->parent(), makeup);
        EXPECT_EQ(effect->position(), eng::Vec2(358, 560));
        EXPECT_EQ(effect->localZOrder(), 5);
        // Exactly one more child: the new effect is added and none of the earlier ones is removed.
        EXPECT_EQ(makeup->children().size(), layers + 1) << "earlier effects stay";

        // Input is off for 0.7 s, the back key included.
        advance(0.65);
        EXPECT_FALSE(engine().dispatcher().isEnabled());
        back();
        // The log keeps its lines from pass to pass, so this also needs every earlier press to
        // have been ignored. That is why the press that works comes only after the loop.
        EXPECT_FALSE(logged("You pressed back button"));
        // Leaves only the lambda when it fails, not the whole test.
        ASSERT_EQ(screen<Makeup>(), makeup);
        advance(0.1);
        EXPECT_TRUE(engine().dispatcher().isEnabled());
    });
    // With the lock over, the same key is logged and leads back to the chooser within 0.1 s.
    back();
    EXPECT_TRUE(logged("You pressed back button"));
    EXPECT_NE(runUntil<level_screen>(0.1), nullptr);
}

TEST_F(MakeupTest, OpeningACategoryMidSlideLeavesOneItemPerTap) {
    // A category opened while another's thumbnails still slide in (after a page turn, or just
    // after that category opened): the old ones stay parked, so a tap chooses one item.
    enum class Slide { PageTurn, Opening };
    // Both categories of a case are on the same bar page, so no arrow tap uses up part of the gap.
    struct Case {
        Category first;
        Slide slide;
        // An opening locks input for 0.7 s, so its cases start at 0.75 s; a page turn takes no
        // such lock and can be interrupted after 0.1 s.
        double gapSeconds;  ///< from the touch that starts the slide to the next category's
        Category second;
    };
    const Case cases[] = {
        {Lens, Slide::PageTurn, 0.1, EyeLash},   {Lens, Slide::PageTurn, 0.4, EyeLash},
        {Lens, Slide::PageTurn, 0.75, EyeLash},  {Earing, Slide::PageTurn, 0.1, Neckles},
        {Earing, Slide::PageTurn, 0.4, Neckles}, {Earing, Slide::PageTurn, 0.75, Neckles},
        {EyeShadow, Slide::Opening, 0.75, Lens}, {Blusher, Slide::Opening, 0.75, Hair},
    };
    for (const Case& c : cases) {
        const CategoryCase& first = kCategories[c.first];
        const CategoryCase& second = kCategories[c.second];
        SCOPED_TRACE(std::string(first.key) +
                     (c.slide == Slide::PageTurn ? " turned, " : " opened, ") + second.key +
                     " opened " + std::to_string(c.gapSeconds) + " s later");
        // Boots the game again for each case, so nothing worn, opened or still moving carries
        // over.
        auto* makeup = openMakeup();
        ASSERT_NE(makeup, nullptr);
        pageBarTo(first.barPage);
        tapControl(makeup->categoryButton(first.index));
        if (c.slide == Slide::PageTurn) {
            // Lets the opening finish, so that the page turn is the only slide under way.
            advance(0.85);
            tapControl(makeup->pageForwardButton());
        }
        // A tap takes two frames: its touch begins in the first.
        advance(c.gapSeconds - 2.0 / 60);
        tapControl(makeup->categoryButton(second.index));
        advance(0.85);
        // If the interrupted slide carried on, the first category's thumbnails would show up here
        // as extra entries.
        expectColumn(makeup, second, 1, second.opened, thumbnailsInView());

        // Read before the choices below, to show that none of them also changes the first
        // category's picture.
        const std::string firstWorn = makeup->wornLayer(first.index)->textureName();
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE("thumbnail " + std::to_string(n));
            const int changes = effectCount("texture_change.mp3");
            // Empties the log so that the sum below counts this tap alone; two items chosen at
            // once would give 2.
            clearLog();
            tapControl(makeup->thumbnail(second.index, n));
            EXPECT_EQ(effectCount("texture_change.mp3"), changes + 1);
            EXPECT_EQ(logCount("case1") + logCount("case2") + logCount("case3"), 1);
            std::string worn = second.worn7;
            // Turns item 7's picture name into item n's: with n = 3, "Eye Lash 7_Use.png" becomes
            // "Eye Lash 3_Use.png". One character is replaced, so n must be a single digit.
            worn.replace(worn.find('7'), 1, std::to_string(n));
            EXPECT_EQ(makeup->wornLayer(second.index)->textureName(), worn);
            EXPECT_EQ(makeup->wornLayer(first.index)->textureName(), firstWorn);
            // Waits out the reaction's lock, or the next thumbnail's tap would be ignored.
            advance(0.75);
        }
    }
}

TEST_F(MakeupTest, ATapInTheGapBetweenTwoThumbnailsChoosesNeither) {
    // Each page of every category at rest, each pair of neighbours: the middle of the gap, and
    // where both boxes reach into it.
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    int inBothBoxes = 0;
    for (const CategoryCase& c : kCategories) {
        forEachPanelPage(c.index, [&](int first) {
            for (int n = first; n < first + 4; ++n) {
                SCOPED_TRACE(std::string(c.key) + " " + std::to_string(n) + " and " +
                             std::to_string(n + 1));
                const GapTaps gap =
                    gapTaps(makeup->thumbnail(c.index, n), makeup->thumbnail(c.index, n + 1));
                std::vector<eng::Vec2> points{gap.middle};
                if (gap.inBothBoxes) points.push_back(*gap.inBothBoxes);
                inBothBoxes += gap.inBothBoxes ? 1 : 0;
                for (const eng::Vec2 p : points) {
                    const std::string worn = makeup->wornLayer(c.index)->textureName();
                    const int counted = FullScreen_ad;
                    clearLog();
                    tap(p);
                    EXPECT_EQ(FullScreen_ad, counted) << "a tap at " << p.y << " chooses nothing";
                    EXPECT_EQ(logCount("case1") + logCount("case2") + logCount("case3"), 0);
                    EXPECT_EQ(makeup->wornLayer(c.index)->textureName(), worn);
                    advance(0.75);
                }
            }
        });
    }
    EXPECT_GT(inBothBoxes, 0) << "some neighbours' boxes reach into the gap between them";
}

TEST_F(MakeupTest, AThumbnailItsPulseLeavesSmallerAnswersWhereverItIsDrawn) {
    // Earrings end their pulse at 0.7 and forehead jewels and nose rings at 0.5, below the
    // scale they are made at. Chosen once, each still answers at the top and the bottom of what
    // it draws, and only it.
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    int smaller = 0;
    for (const CategoryCase& c : kCategories) {
        if (c.pulseSecond >= makeup->thumbnail(c.index, 1)->scaleX()) continue;
        ++smaller;
        forEachPanelPage(c.index, [&](int first) {
            for (int n = first; n < first + 5; ++n) {
                tapControl(makeup->thumbnail(c.index, n));
                advance(0.75);
            }
            for (int n = first; n < first + 5; ++n) {
                std::string worn = c.worn7;
                worn.replace(worn.find('7'), 1, std::to_string(n));
                const eng::Rect drawn = pictureRect(makeup->thumbnail(c.index, n));
                for (const float y : {drawn.minY() + 1.5f, drawn.maxY() - 1.5f}) {
                    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(n) + " at " +
                                 std::to_string(y));
                    const int choices = effectCount("texture_change.mp3");
                    tap({drawn.midX(), y});
                    EXPECT_EQ(effectCount("texture_change.mp3"), choices + 1);
                    EXPECT_EQ(makeup->wornLayer(c.index)->textureName(), worn);
                    advance(0.75);
                }
            }
        });
    }
    EXPECT_EQ(smaller, 3);
}

TEST_F(MakeupTest, TouchInTwoControlsActsOnBoth) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    openCategory(Lens);
    // The bar's next arrow and the panel's forward button overlap below the panel.
    const eng::Rect arrow = makeup->nextArrow()->boundingBox();
    // Bounding boxes are used, not the drawn rectangles, because touches are tested against the
    // boxes.
    const eng::Rect forward = makeup->pageForwardButton()->boundingBox();
    // Centre of the overlap: on each axis, halfway between the larger lower edge and the smaller
    // upper edge. Sides of 600 to 700 and 680 to 760 would give 690.
    const eng::Vec2 both{
        (std::max(arrow.minX(), forward.minX()) + std::min(arrow.maxX(), forward.maxX())) / 2,
        (std::max(arrow.minY(), forward.minY()) + std::min(arrow.maxY(), forward.maxY())) / 2};
    // If the boxes did not overlap, the formula would give a point in the gap between them, so
    // this must hold before the tap means anything.
    ASSERT_TRUE(arrow.containsPoint(both) && forward.containsPoint(both));
    tap(both);
    EXPECT_EQ(makeup->barPage(), 2);
    EXPECT_EQ(makeup->panelPage(), 1);
    // One click for each control. Opening Lens plays tap_sound.mp3 and needs no arrow, so the
    // count was 0 before.
    EXPECT_EQ(effectCount("click.mp3"), 2);
}

TEST_F(MakeupTest, VideoButtonLocksInputForEightTenths) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    tapDrawn(makeup->videoButton());
    EXPECT_EQ(hostCount("displayVideoAds"), 1);
    EXPECT_EQ(effectCount("click.mp3"), 1);
    advance(0.75);
    back();
    // Passes whether or not the tap is accepted: it checks only that the button has a point to
    // touch. The flag below shows that the tap was ignored.
    tapControl(makeup->categoryButton(Lens));
    EXPECT_FALSE(logged("You pressed back button"));
    EXPECT_EQ(makeup->openFlag(Lens), 0);
    // Goes past 0.8 s, after which the same tap opens the category; this shows that the lock, not
    // the touch point, stopped the first one.
    advance(0.1);
    tapControl(makeup->categoryButton(Lens));
    EXPECT_EQ(makeup->openFlag(Lens), 1);
}

// One finger rests on a button while another chooses a thumbnail, and the button's finger
// lifts in the choice's lock. A press is what the lock keeps out: the button lets go as the
// lock ends and does nothing, while the choosing finger's touch ends then, as every touch the
// screen took does.
TEST_F(MakeupTest, AButtonLiftedInAChoicesLockLetsGoWithoutActing) {
    auto* makeup = openMakeup();
    ASSERT_NE(makeup, nullptr);
    openCategory(Lens);
    auto* panel = overlay<SettingsPanel>();
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* what;
        const eng::ImageButton* button;
    };
    const Case cases[] = {{"the video button", makeup->videoButton()},
                          {"the settings button", panel->settingsButton()}};
    const auto choice = drawnAndHit(makeup->thumbnail(Lens, 2));
    ASSERT_TRUE(choice);
    // The screen's "x= %f  y = %f" lines, one for each of its touches that ended.
    const auto touchEnds = [this] {
        return std::count_if(logLines().begin(), logLines().end(),
                             [](const std::string& line) { return line.starts_with("x= "); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::Vec2 press = drawnPoint(c.button);
        down(press.x, press.y, 0);
        frame();
        ASSERT_TRUE(c.button->isSelected());
        clearLog();
        down(choice->x, choice->y, 1);
        frame();
        ASSERT_FALSE(engine().dispatcher().isEnabled()) << "the choice locks input";
        up(choice->x, choice->y, 1);
        up(press.x, press.y, 0);
        frame();
        EXPECT_EQ(touchEnds(), 0);
        advance(0.75);
        EXPECT_TRUE(engine().dispatcher().isEnabled());
        EXPECT_FALSE(c.button->isSelected());
        EXPECT_EQ(hostCount("displayVideoAds"), 0);
        EXPECT_FALSE(panel->isOpen());
        EXPECT_EQ(touchEnds(), 1) << "the choosing touch ends as the lock does";
    }
}

}  // namespace
