/*
 * Drives the dress-up screen with simulated taps and a clock moved by hand, and checks what is
 * drawn, worn, heard, logged and passed on. Tests get the screen from openDressup() or enterFrom()
 * and mostly go on with open(), showPageOf() and choose(), which wait out slides and input locks;
 * tests about those moments advance in smaller steps themselves. Sound and host-call counts run
 * on, so expectations use running totals or a baseline read before the action. The outfit leaves
 * the screen in two forms, both checked here: the hand-off globals written at Next, and the
 * pictures the photo view wears.
 */
#include <string>
#include <utility>
#include <vector>

#include "app/full_screen_ads.h"
#include "dressup_fixture.h"
#include "screens/common/settings_panel.h"
#include "screens/makeup/makeup_screen.h"
#include "screens/photo/photo_view.h"
#include "support/reactions.h"
#include "support/side_panel_taps.h"

namespace {

using Category = Dressup_playarea::Category;
constexpr auto kCategories = Dressup_playarea::kCategories;

// Names a category for failure messages. The array is indexed by the enum's numeric value, so its
// order has to follow Category, as the patterns in wornPicture() do.
std::string nameOf(Category c) {
    static const char* const kNames[] = {"hair",     "dress",    "earring",
                                         "necklace", "bracelet", "shoes"};
    return kNames[static_cast<int>(c)];
}

TEST_F(DressupTest, StartsInTheDefaultOutfitWithEveryThumbnailParkedOutOfSight) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    const std::pair<Category, int> outfit[] = {{Category::Hair, 8},     {Category::Dress, 4},
                                               {Category::Earring, 4},  {Category::Necklace, 8},
                                               {Category::Bracelet, 5}, {Category::Shoes, 3}};
    for (auto [category, item] : outfit) {
        SCOPED_TRACE(nameOf(category));
        EXPECT_EQ(d->wornLayer(category)->textureName(), wornPicture(category, item));
        // 0 stands for "nothing chosen on this visit". The default outfit is worn without counting
        // as a choice, which is why the layer shows item 8, 4 or another while this stays 0.
        EXPECT_EQ(d->chosenItem(category), 0);
        EXPECT_FALSE(d->isOpen(category));
        EXPECT_TRUE(inWindow(d->categoryButton(category)));
        for (int n = 1; n <= Dressup_playarea::kItemCount; ++n) {
            ASSERT_NE(d->thumbnail(category, n), nullptr);
            EXPECT_FALSE(inWindow(d->thumbnail(category, n))) << "item " << n;
        }
    }
    EXPECT_FALSE(inWindow(d->sidePanel()));
    EXPECT_FALSE(inWindow(d->pageForwardButton()));
    EXPECT_FALSE(inWindow(d->pageBackButton()));
    EXPECT_TRUE(inWindow(d->nextButton()));

    // Squeezed to 0.88 with the background stretched to cover the window; the settings panel
    // draws above the bracelet, which draws above everything else.
    EXPECT_FLOAT_EQ(d->scaleY(), 0.88f);
    EXPECT_FLOAT_EQ(d->backgroundImage()->scaleY(), 1.3f);
    const auto& children = d->children();
    ASSERT_FALSE(children.empty());
    // The children are taken in drawing order, last on top, so the two topmost nodes can be
    // checked from the end of the list.
    EXPECT_NE(dynamic_cast<SettingsPanel*>(children.back().get()), nullptr);
    EXPECT_EQ(children[children.size() - 2].get(), d->wornLayer(Category::Bracelet));
    EXPECT_EQ(d->videoButton()->parent()->localZOrder(), 100);
    EXPECT_TRUE(engine().dispatcher().isEnabled());
}

// Takes the steps of openDressup() by hand, because that helper returns only after the slide is
// over and this test needs the button while it still moves.
TEST_F(DressupTest, CategoryButtonAnswersWhereItIsWhileSlidingIn) {
    auto* menu = bootToMainMenu();
    ASSERT_NE(menu, nullptr);
    step("press play");
    auto* chooser = runUntil<level_screen>(0.1);
    ASSERT_NE(chooser, nullptr);
    step("open the dress-up tile");
    auto* d = runUntil<Dressup_playarea>(1.2);
    ASSERT_NE(d, nullptr);
    // Just before the end of the 0.5 s slide the shoes button shows its right part.
    advance(0.48);
    auto* shoes = d->categoryButton(Category::Shoes);
    ASSERT_TRUE(inWindow(shoes));
    // Still left of x 70, so the tap that follows lands on a moving button and not on one already
    // at rest.
    EXPECT_LT(shoes->positionX(), 70.0f);
    tapControl(shoes);
    EXPECT_TRUE(d->isOpen(Category::Shoes));
    EXPECT_EQ(effectCount("tap_sound.mp3"), 1);
}

TEST_F(DressupTest, OpeningACategoryShowsItsFirstPageAndThePageButtonsTurnIt) {
    struct Case {
        Category category;
        // Time down to 0.9; the way back takes as long again. Hair's pulse therefore lasts 0.5 +
        // 0.5 = 1 s, the others' 0.2 + 0.2 = 0.4 s.
        float pulseSeconds;
        // Where the forward button comes to rest after the category opens; the dress category puts
        // it one unit lower than the other five.
        float pageForwardY;
    };
    const Case cases[] = {
        {Category::Hair, 0.5f, 171.559189f},     {Category::Dress, 0.2f, 170.559189f},
        {Category::Earring, 0.2f, 171.559189f},  {Category::Necklace, 0.2f, 171.559189f},
        {Category::Bracelet, 0.2f, 171.559189f}, {Category::Shoes, 0.2f, 171.559189f},
    };
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    // Which thumbnails the player sees: all of `shown`'s items `first` to `first + 4`, nothing
    // else, top to bottom in item order at the panel's x.
    auto expectPanelShows = [&](Category shown, int first) {
        for (Category c : kCategories) {
            // Looks at the thumbnails of the other categories too, so one left behind by the
            // category opened before fails the check as surely as a missing one.
            for (int n = 1; n <= 10; ++n) {
                const eng::ImageNode* thumb = d->thumbnail(c, n);
                // The range is half open: with `first` 6 it takes items 6 to 10 and stops before
                // 11.
                const bool expected = c == shown && n >= first && n < first + 5;
                EXPECT_EQ(inWindow(thumb), expected) << nameOf(c) << " " << n;
                if (!expected) continue;
                EXPECT_FLOAT_EQ(thumb->positionX(), 715.0f);
                // y grows upwards, so going down the panel each item has to lie lower than the one
                // before it.
                if (n > first) {
                    EXPECT_LT(thumb->positionY(), d->thumbnail(c, n - 1)->positionY());
                }
            }
        }
    };
    // Running totals over all six categories, as the sound counts are not reset between them.
    // Opening a category and turning back both play the tap sound, turning forward plays the
    // click, so a round adds two taps and one click: 12 and 6 at the end.
    int taps = 0;
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.category));
        auto* button = d->categoryButton(c.category);
        tapControl(button);
        EXPECT_EQ(effectCount("tap_sound.mp3"), ++taps);
        // Opening a category also closes the one open before, so exactly the tapped one may report
        // open.
        for (Category other : kCategories) EXPECT_EQ(d->isOpen(other), other == c.category);
        EXPECT_EQ(d->panelPage(), 0);
        EXPECT_FALSE(engine().dispatcher().isEnabled());

        // The button dips to 0.9 and comes back over twice its pulse time; the thumbnails
        // slide for 0.8 s, and input stays off for a full second.
        advance(c.pulseSeconds);
        EXPECT_NEAR(button->scale(), 0.9f, 0.02f);
        // Brings the time since the tap to 0.85 s whatever the pulse took (0.5 + 0.35 for hair,
        // 0.2 + 0.65 for the rest). That is after the 0.8 s slide and before the lock ends at 1 s,
        // so the resting places and the lock can be checked at one moment.
        advance(0.85 - c.pulseSeconds);
        expectPanelShows(c.category, 1);
        EXPECT_EQ(d->sidePanel()->position(), eng::Vec2(700, 500));
        EXPECT_EQ(d->pageForwardButton()->position(), eng::Vec2(726.437134f, c.pageForwardY));
        EXPECT_FALSE(inWindow(d->pageBackButton()));
        EXPECT_FALSE(engine().dispatcher().isEnabled());
        // Now 1.05 s after the tap: the lock has ended, and so has hair's pulse, the longest,
        // which needs the full second to return to scale 1.
        advance(0.2);
        EXPECT_TRUE(engine().dispatcher().isEnabled());
        EXPECT_EQ(button->scale(), 1.0f);

        tapControl(d->pageForwardButton());
        EXPECT_EQ(effectCount("click.mp3"), ++clicks);
        EXPECT_EQ(d->panelPage(), 1);
        EXPECT_TRUE(engine().dispatcher().isEnabled()) << "page turns take no lock";
        advance(0.85);
        expectPanelShows(c.category, 6);
        EXPECT_EQ(d->pageBackButton()->position(), eng::Vec2(716, 839.46051f));
        EXPECT_FALSE(inWindow(d->pageForwardButton()));

        tapControl(d->pageBackButton());
        EXPECT_EQ(effectCount("tap_sound.mp3"), ++taps);
        EXPECT_EQ(d->panelPage(), 0);
        advance(0.85);
        expectPanelShows(c.category, 1);
        // Page back returns the forward button one unit above the dress category's place.
        EXPECT_EQ(d->pageForwardButton()->position(), eng::Vec2(726.437134f, 171.559189f));
        EXPECT_FALSE(inWindow(d->pageBackButton()));
    }
}

// The second page is opened first on purpose. If the tap opened the category again, the page would
// fall back to 0 and the thumbnails would move; on the first page neither would show.
TEST_F(DressupTest, TheOpenCategorysButtonDoesNothing) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    open(d, Category::Hair);
    showPageOf(d, 6);
    const int sounds = effectCount("tap_sound.mp3");
    std::vector<eng::Vec2> before;
    for (int n = 1; n <= 10; ++n) before.push_back(d->thumbnail(Category::Hair, n)->position());

    auto* hair = d->categoryButton(Category::Hair);
    tapControl(hair);
    EXPECT_EQ(effectCount("tap_sound.mp3"), sounds);
    // No running action means that the pulse did not start either.
    EXPECT_EQ(hair->numberOfRunningActions(), 0u);
    EXPECT_TRUE(engine().dispatcher().isEnabled());
    EXPECT_EQ(d->panelPage(), 1);
    // Longer than the 0.8 s slide, so thumbnails wrongly set in motion would have reached another
    // place by the comparison.
    advance(0.85);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(d->thumbnail(Category::Hair, n)->position(), before[n - 1]) << n;
    }

    // Another category takes over, and the first one's button answers again.
    open(d, Category::Dress);
    EXPECT_FALSE(d->isOpen(Category::Hair));
    tapControl(hair);
    EXPECT_TRUE(d->isOpen(Category::Hair));
    // Two more than the baseline: one for opening the dress category, one for opening hair again.
    // The tap on the open category added none.
    EXPECT_EQ(effectCount("tap_sound.mp3"), sounds + 2);
}

// Taps raw coordinates, because tapControl() goes through answeringPoint(), which already makes up
// for the 44 units and would hide the shift under test.
TEST_F(DressupTest, TouchesFromTheMiddleUpAreTested44Higher) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    open(d, Category::Dress);
    // Below the middle: dress 4's box holds 400 but not 444, which dress 3's holds.
    const eng::Rect dress3 = d->thumbnail(Category::Dress, 3)->boundingBox();
    const eng::Rect dress4 = d->thumbnail(Category::Dress, 4)->boundingBox();
    // These four conditions make the tap tell the two rules apart: tested at 400 it chooses dress
    // 4, tested at 444 it would choose dress 3. If the layout changes so that they fail, the tap
    // below proves nothing.
    ASSERT_TRUE(dress4.containsPoint({715, 400}));
    ASSERT_FALSE(dress4.containsPoint({715, 444}));
    ASSERT_TRUE(dress3.containsPoint({715, 444}));
    ASSERT_FALSE(dress3.containsPoint({715, 400}));
    tap(715, 400);
    EXPECT_EQ(d->chosenItem(Category::Dress), 4);
    // Waits out the input lock of the choice; otherwise the next tap would be dropped and the
    // earring category would stay closed for the wrong reason.
    advance(1.05);

    // From the middle up: the hair button's box holds 600 but not 644, the earring button's
    // holds 644.
    const eng::Rect hair = d->categoryButton(Category::Hair)->boundingBox();
    const eng::Rect earring = d->categoryButton(Category::Earring)->boundingBox();
    ASSERT_TRUE(hair.containsPoint({70, 600}));
    ASSERT_FALSE(hair.containsPoint({70, 644}));
    ASSERT_TRUE(earring.containsPoint({70, 644}));
    // 600 is at or above 512, so it is tested as 644, which lies in the earring button's box and
    // outside the hair button's.
    tap(70, 600);
    EXPECT_FALSE(d->isOpen(Category::Hair));
    EXPECT_TRUE(d->isOpen(Category::Earring));
}

TEST_F(DressupTest, PageCounterHasNoBounds) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    open(d, Category::Dress);
    // Worked out once, while the button is at rest, and used for both taps. Page turns take no
    // input lock, so the second tap, with no time passed in between, is taken as well and the page
    // goes 0, 1, 2.
    const eng::Vec2 forward = answeringPoint(d->pageForwardButton());
    tap(forward);
    tap(forward);  // the button has hardly begun to slide away
    EXPECT_EQ(d->panelPage(), 2);
    EXPECT_EQ(effectCount("click.mp3"), 2);
    // Lets the slides end, so that the places noted below are resting places and not points on the
    // way.
    advance(0.85);
    std::vector<eng::Vec2> shown;
    for (int n = 1; n <= 10; ++n) shown.push_back(d->thumbnail(Category::Dress, n)->position());

    // Back lowers it to 1: the buttons swap again, the thumbnails stay.
    tapControl(d->pageBackButton());
    EXPECT_EQ(d->panelPage(), 1);
    // One tap sound from opening the category and one from the page back button; the two forward
    // taps played the click.
    EXPECT_EQ(effectCount("tap_sound.mp3"), 2);
    advance(0.85);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(d->thumbnail(Category::Dress, n)->position(), shown[n - 1]) << n;
    }
    EXPECT_TRUE(inWindow(d->pageForwardButton()));
    // Item 6 belongs to the second page and is still in view, so going from 2 to 1 left that
    // page's thumbnails where they were.
    EXPECT_TRUE(inWindow(d->thumbnail(Category::Dress, 6)));
}

TEST_F(DressupTest, EveryItemIsWornWhereItsThumbnailIsDrawn) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    int changes = 0;
    for (Category c : kCategories) {
        // The place belongs to the layer and not to the item: choosing swaps the picture, and all
        // ten items must leave the position as it was.
        const eng::Vec2 layerAt = d->wornLayer(c)->position();
        for (int n = 1; n <= 10; ++n) {
            SCOPED_TRACE(nameOf(c) + " " + std::to_string(n));
            choose(d, c, n);
            EXPECT_EQ(d->wornLayer(c)->textureName(), wornPicture(c, n));
            EXPECT_EQ(d->wornLayer(c)->position(), layerAt);
            EXPECT_EQ(d->chosenItem(c), n);
            // `changes` goes up here, once an item, and the next line relies on the new value. It
            // runs on across categories, so the first item of the second category expects 11. An
            // item that is already worn, such as hair 8 of the default outfit, counts as a change
            // too.
            EXPECT_EQ(effectCount("texture_change.mp3"), ++changes);
            EXPECT_EQ(reactionCount(), changes);
        }
    }
}

TEST_F(DressupTest, ATapInTheGapBetweenTwoThumbnailsChoosesNeither) {
    // Each page of every category at rest, each pair of neighbours: the middle of the gap, and
    // where both boxes reach into it.
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    for (Category c : kCategories) {
        for (const int first : {1, 6}) {
            open(d, c);
            showPageOf(d, first);
            // Four pairs a page: 1-2 to 4-5, then 6-7 to 9-10. Items 5 and 6 lie on different
            // pages and are no neighbours on the screen.
            for (int n = first; n < first + 4; ++n) {
                SCOPED_TRACE(nameOf(c) + " " + std::to_string(n) + " and " + std::to_string(n + 1));
                const GapTaps gap = gapTaps(d->thumbnail(c, n), d->thumbnail(c, n + 1));
                std::vector<eng::Vec2> points{gap.middle};
                // This point is optional: where the two boxes have no such common point, just the
                // middle of the gap is tapped.
                if (gap.inBothBoxes) points.push_back(*gap.inBothBoxes);
                for (const eng::Vec2 p : points) {
                    // The full-screen ad counter goes up with a choice, so an unchanged value
                    // shows that none was taken, independently of the log and of chosenItem().
                    const int counted = FullScreen_ad;
                    clearLog();
                    tap(p);
                    EXPECT_EQ(FullScreen_ad, counted) << "a tap at " << p.y << " chooses nothing";
                    EXPECT_EQ(reactionCount(), 0);
                    EXPECT_EQ(d->chosenItem(c), 0);
                    // As long as a reaction's input lock with some room. Without it a tap that
                    // wrongly chose something would lock input, and the following taps would pass
                    // without being tested.
                    advance(1.05);
                }
            }
        }
    }
}

TEST_F(DressupTest, ReactionFollowsTheRandomDrawAndPausesInputForASecond) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    open(d, Category::Necklace);
    auto* thumb = d->thumbnail(Category::Necklace, 2);
    // Taken while the thumbnail is at rest, because its box changes with the scale during the
    // pulse; all rounds below tap this same point.
    const eng::Vec2 point = answeringPoint(thumb);
    // The effect goes where the worn layer stands, cut to whole units.
    const eng::Vec2 layer = d->wornLayer(Category::Necklace)->position();
    const eng::Vec2 expectedAt{static_cast<float>(static_cast<int>(layer.x)),
                               static_cast<float>(static_cast<int>(layer.y))};

    forEachReaction([&](const ExpectedReaction& expected) {
        // reactionCount() adds up lines of the log, so the log is emptied to make the count below
        // that of this round alone.
        clearLog();
        const int sounds = effectCount(expected.sound);
        tap(point);  // the same item each time: it repeats the whole reaction
        EXPECT_EQ(reactionCount(), 1);
        EXPECT_TRUE(logged(expected.line));
        EXPECT_EQ(effectCount(expected.sound), sounds + 1);
        auto* effect = d->reactionParticle();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->fileName(), expected.particle);
        EXPECT_EQ(effect->parent(), d);
        EXPECT_EQ(effect->localZOrder(), 25);
        EXPECT_EQ(effect->position(), expectedAt);

        // The thumbnail dips to half size and back to 0.6; input stays off for the second.
        EXPECT_FALSE(engine().dispatcher().isEnabled());
        advance(0.2);
        EXPECT_NEAR(thumb->scale(), 0.5f, 0.02f);
        advance(0.25);
        EXPECT_FLOAT_EQ(thumb->scale(), 0.6f);
        // 0.2 + 0.25 + 0.45 = 0.9 s after the tap, still inside the lock. The tap on Next must
        // therefore be lost: it neither cheers nor leaves the screen, which the following rounds
        // still need.
        advance(0.45);
        tapControl(d->nextButton());
        EXPECT_EQ(effectCount("well_done.mp3"), 0);
        // Completes the second. The lock has to be over here, as the next round taps straight
        // away.
        advance(0.1);
        EXPECT_TRUE(engine().dispatcher().isEnabled());
    });
    EXPECT_EQ(d->chosenItem(Category::Necklace), 2);
}

// Items chosen on this visit are written to the globals and logged; a category left alone keeps
// its old value and logs nothing. With two dresses chosen the last one counts, so 3 then 7 gives 7
// and a single line. The lines come in the fixed order dress, hair, earring, necklace, bracelet,
// shoes, even in the last case, where the choices are made the other way round, from shoes to
// hair.
TEST_F(DressupTest, NextHandsOverOnlyWhatThisVisitChose) {
    struct Case {
        const char* name;
        std::vector<std::pair<Category, int>> choices;
        std::vector<int> handOff;  ///< dress, hair, earring, necklace, bracelet, shoes
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing chosen", {}, {3, 3, 3, 3, 3, 3}, {}},
        {"dress 3 then dress 7",
         {{Category::Dress, 3}, {Category::Dress, 7}},
         {7, 3, 3, 3, 3, 3},
         {"dress for photoview=7"}},
        {"one of each, in the panel's order",
         {{Category::Shoes, 10},
          {Category::Bracelet, 1},
          {Category::Necklace, 6},
          {Category::Earring, 2},
          {Category::Dress, 9},
          {Category::Hair, 4}},
         {9, 4, 2, 6, 1, 10},
         {"dress for photoview=9", "hair for photoview=4", "earing for photoview=2",
          "neckless for photoview=6", "braclate for photoview=1", "shoes for photoview=10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = openDressup();
        ASSERT_NE(d, nullptr);
        // Set after the screen has opened and before anything is chosen, so a 3 that is still
        // there after Next shows that Next did not write that category.
        setHandOff(3);  // what an earlier visit left
        for (auto [category, item] : c.choices) choose(d, category, item);
        clearLog();
        const int cheers = effectCount("well_done.mp3");

        tapControl(d->nextButton());
        EXPECT_EQ(handOff(), c.handOff);
        EXPECT_EQ(handOffLines(), c.lines);
        EXPECT_EQ(effectCount("well_done.mp3"), cheers + 1);
        // The hand-off is complete as soon as Next is tapped, but the photo screen is looked for
        // one frame later, when the change of screen has taken place.
        frame();
        EXPECT_EQ(runningScreenId(), ScreenId::Photo);
    }
}

TEST_F(DressupTest, ASecondVisitStartsAfreshAndHandsOverOnTopOfTheFirst) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    choose(d, Category::Hair, 2);
    tapControl(d->nextButton());
    frame();
    ASSERT_EQ(runningScreenId(), ScreenId::Photo);

    back();
    auto* chooser = runUntil<level_screen>(0.1);
    ASSERT_NE(chooser, nullptr);
    d = enterFrom(chooser);
    ASSERT_NE(d, nullptr);
    // The new visit shows the default hair again, although the hand-off still holds the 2 of the
    // first visit.
    EXPECT_EQ(d->wornLayer(Category::Hair)->textureName(), "Hair-8_Use.png");
    EXPECT_EQ(d->chosenItem(Category::Hair), 0);
    choose(d, Category::Dress, 5);
    clearLog();
    tapControl(d->nextButton());
    EXPECT_EQ(handOffLines(), std::vector<std::string>{"dress for photoview=5"});
    // Dress 5 comes from this visit, hair 2 was left by the first, and the four categories chosen
    // on neither keep 10, the value for "nothing chosen".
    EXPECT_EQ(handOff(), (std::vector<int>{5, 2, 10, 10, 10, 10}));
}

// The photo view has to follow the pictures shown at Next, since the hand-off values can't tell
// them. In the second visit case the hair global still says 2 while the dress-up shows hair 8
// again, and hair 8 is what the photo must wear.
TEST_F(DressupTest, ThePhotoViewWearsTheOutfitAsTheDressUpShowedItAtNext) {
    using Worn = photo_view_playarea::Worn;
    struct Layer {
        Category category;
        Worn worn;
    };
    constexpr Layer kLayers[] = {
        {Category::Hair, Worn::Hair},         {Category::Dress, Worn::Dress},
        {Category::Earring, Worn::Earring},   {Category::Necklace, Worn::Necklace},
        {Category::Bracelet, Worn::Bracelet}, {Category::Shoes, Worn::Shoes},
    };
    struct Case {
        std::string name;
        std::vector<std::pair<Category, int>> choices;
        /// An earlier visit chose hair 2 and handed it over.
        bool afterHairTwo = false;
    };
    std::vector<Case> cases = {
        {"nothing chosen", {}},
        {"a second visit choosing dress 5, after hair 2 on the first",
         {{Category::Dress, 5}},
         true},
    };
    // The tenth item of each category, the value 10 that also means "nothing chosen".
    for (Category c : kCategories) cases.push_back({"the tenth " + nameOf(c), {{c, 10}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = openDressup();
        ASSERT_NE(d, nullptr);
        if (c.afterHairTwo) {
            choose(d, Category::Hair, 2);
            tapControl(d->nextButton());
            frame();
            back();
            auto* chooser = runUntil<level_screen>(0.1);
            ASSERT_NE(chooser, nullptr);
            d = enterFrom(chooser);
            ASSERT_NE(d, nullptr);
        }
        for (auto [category, item] : c.choices) choose(d, category, item);
        // Read before Next is tapped, while the dress-up is still the running screen; these
        // pictures are what the photo view is compared with.
        std::vector<std::string> shown;
        for (const Layer& layer : kLayers)
            shown.push_back(d->wornLayer(layer.category)->textureName());
        const std::vector<int> before = handOff();
        tapControl(d->nextButton());
        frame();
        auto* photo = screen<photo_view_playarea>();
        ASSERT_NE(photo, nullptr);
        for (std::size_t i = 0; i < std::size(kLayers); ++i) {
            EXPECT_EQ(photo->worn(kLayers[i].worn)->textureName(), shown[i])
                << nameOf(kLayers[i].category);
        }
        // The hand-off values keep their meaning: only this visit's choices are written.
        std::vector<int> expected = before;
        for (auto [category, item] : c.choices) {
            // Turns a category's enum value into its index in handOff(), which has dress before
            // hair while the enum has hair before dress. Dress is 1 in the enum and goes to index
            // 0, hair is 0 and goes to index 1; the other four agree.
            static constexpr std::size_t kHandOffOrder[] = {1, 0, 2, 3, 4, 5};
            expected[kHandOffOrder[static_cast<std::size_t>(category)]] = item;
        }
        EXPECT_EQ(handOff(), expected);
    }
}

TEST_F(DressupTest, FullScreenAdCountsChoicesTogetherWithMakeup) {
    auto* menu = bootToMainMenu();
    ASSERT_NE(menu, nullptr);
    // A baseline, because the main menu has already asked for an ad of its own before any choice
    // is made.
    const int requests = hostCount("showChartboost_FULLAD");  // the main menu's own
    step("press play");
    auto* chooser = runUntil<level_screen>(0.1);
    ASSERT_NE(chooser, nullptr);

    // Twenty makeup choices: the first lens, twenty times.
    step("open the makeup tile");
    auto* makeup = runUntil<Makeup_screen_playarea>(1.2);
    ASSERT_NE(makeup, nullptr);
    tapControl(makeup->categoryButton(0));
    advance(0.85);
    const eng::Vec2 lens = answeringPoint(makeup->thumbnail(0, 1));
    // The same lens each time, so choosing again what is already chosen has to count too; the
    // pause between taps is long enough for all twenty to be taken.
    for (int i = 0; i < 20; ++i) {
        tap(lens);
        advance(0.75);
    }
    // The sixteen choices below rest on this number: the request is due at the 36th choice in all,
    // and 20 + 16 = 36.
    ASSERT_EQ(FullScreen_ad, 20);
    back();
    chooser = runUntil<level_screen>(0.1);
    ASSERT_NE(chooser, nullptr);

    // Then sixteen in the dress-up; opening, page turns and "Next.png" count for nothing, the
    // item already worn counts like any other.
    auto* d = enterFrom(chooser);
    ASSERT_NE(d, nullptr);
    const std::pair<Category, int> choices[] = {{Category::Dress, 4}, {Category::Dress, 4},
                                                {Category::Hair, 7},  {Category::Hair, 2},
                                                {Category::Shoes, 9}, {Category::Shoes, 9}};
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE("dress-up choice " + std::to_string(i));
        // Starts at index 1 and wraps round after 5. Choice 1 is dress 4, which the default outfit
        // already wears, choices 4 and 5 are both shoes 9, 6 and 7 both dress 4, and choice 16 is
        // shoes 9 once more (16 % 6 = 4).
        const auto [category, item] = choices[i % std::size(choices)];
        choose(d, category, item);
        EXPECT_EQ(hostCount("showChartboost_FULLAD"), requests + (i == 16 ? 1 : 0));
    }
    // The choice that brings the request leaves the counter at 1, not at 0.
    EXPECT_EQ(FullScreen_ad, 1);
    tapControl(d->nextButton());
    EXPECT_EQ(FullScreen_ad, 1);
}

TEST_F(DressupTest, VideoButtonLocksInputAndTheWaysOutLeadWhereTheySay) {
    auto* d = openDressup();
    ASSERT_NE(d, nullptr);
    tapDrawn(d->videoButton());
    EXPECT_EQ(hostCount("displayVideoAds"), 1);
    EXPECT_EQ(effectCount("click.mp3"), 1);
    EXPECT_FALSE(engine().dispatcher().isEnabled());
    // By now the lock taken by the video button has to have ended without any further input.
    advance(0.85);
    EXPECT_TRUE(engine().dispatcher().isEnabled());

    back();
    EXPECT_TRUE(logged("You pressed back button"));
    auto* chooser = runUntil<level_screen>(0.1);
    ASSERT_NE(chooser, nullptr);

    // The settings panel's chooser button.
    d = enterFrom(chooser);
    ASSERT_NE(d, nullptr);
    // The panel is found by its type among the children. Were there several, the last one would be
    // kept, which is the one drawn on top.
    SettingsPanel* panel = nullptr;
    for (const auto& child : d->children()) {
        if (auto* p = dynamic_cast<SettingsPanel*>(child.get())) panel = p;
    }
    ASSERT_NE(panel, nullptr);
    tapDrawn(panel->settingsButton());
    // Gives the panel time to open, so that its button is tapped where it comes to rest.
    advance(1.0);
    tapDrawn(panel->button(2));
    EXPECT_NE(runUntil<level_screen>(1.0), nullptr);
}

}  // namespace
