#include <string>
#include <vector>

#include "spa_fixture.h"

namespace {

using Field = eng::Node* spa_screen_playarea::*;
using Items = std::array<eng::Node*, 6> spa_screen_playarea::*;

/// A step whose tool fills or washes a mask, and the icon that pulses once it is done.
struct MaskStep {
    // Step name handed to playUntil. The other fields are member pointers, so a table of cases can
    // be written before a screen exists and applied to whichever one playUntil returns.
    const char* at;
    Field icon;
    Field mask;
    Field nextIcon;
};

class SpaToolsTest : public SpaTest {
protected:
    /// Moves the finger `count` times around `point`, a little to each side in turn.
    void wiggle(eng::Vec2 point, int count) {
        // Even turns go 3 left and odd turns 3 right, beginning on the left. A call with an odd
        // count therefore ends on the left, and a following call around the same point starts
        // where the finger already is; that move is expected to count too.
        for (int i = 0; i < count; ++i) moveFinger(point + eng::Vec2(i % 2 ? 3.0f : -3.0f, 0));
    }
    /// Plays up to the step and picks its tool up, with the log and the sounds cleared.
    Spa* holdTool(const MaskStep& c) {
        auto* spa = playUntil(c.at);
        // ASSERT macros need a void function, so a failed play-through is passed on as null and
        // the calling test must assert on it before using the screen.
        if (!spa) return nullptr;
        // Clearing comes after the play-through and before the pick-up, so later counts of log
        // lines and sounds cover this tool alone and not the steps played to reach it.
        clearLog();
        audio().clear();
        hold(spa->*c.icon);
        return spa;
    }
    static bool allAt(std::span<eng::Node* const> nodes, float scale) {
        // The comparison is exact on purpose: a node still growing or shrinking matches neither 0
        // nor 1. An empty span would count as matching.
        return std::all_of(nodes.begin(), nodes.end(),
                           [scale](const eng::Node* n) { return n->scale() == scale; });
    }
};

TEST_F(SpaToolsTest, CreamRisesByTwoPerMeetingMoveAndFillsAbove239) {
    const MaskStep cases[] = {
        {"step 1", &Spa::cream1_icon, &Spa::cream1_mask, &Spa::shower1_icon},
        {"step 4", &Spa::cream2_icon, &Spa::cream2_mask, &Spa::shower2_icon},
    };
    for (const MaskStep& c : cases) {
        SCOPED_TRACE(c.at);
        auto* spa = holdTool(c);
        ASSERT_NE(spa, nullptr);
        const int step = spa->tool_needto_use;
        eng::Node* mask = spa->*c.mask;
        const auto* starsBefore = spa->completion_stars;

        // The marker follows the finger; 119 meeting moves take the mask to 238.
        wiggle(mask->position(), 119);
        EXPECT_EQ(mask->opacity(), 238);
        EXPECT_EQ(logCount("intersects...."), 119);
        EXPECT_FALSE(logged("opacity increase...."));
        EXPECT_EQ(effectCount("Cream_playing.mp3"), 1) << "the looping sound starts once";
        EXPECT_EQ(spa->tool_using, step);

        // The 120th reaches 240, above 239: full at once, and the step is done.
        wiggle(mask->position(), 1);
        EXPECT_EQ(mask->opacity(), 255);
        EXPECT_EQ(logCount("opacity increase...."), 1);
        EXPECT_EQ(spa->tool_using, Spa::kNoTool);
        EXPECT_EQ(effectCount("ohwow.mp3"), 1);
        EXPECT_EQ((spa->*c.nextIcon)->numberOfRunningActions(), 1u) << "the next icon pulses";
        ASSERT_NE(spa->completion_stars, starsBefore);
        EXPECT_EQ(spa->completion_stars->position(), eng::Vec2(384, 600));
        EXPECT_FALSE(inputOn());

        // A finger lifted while input is locked is heard as the lock ends, and moves on.
        lift();
        EXPECT_EQ(spa->tool_needto_use, step);
        advance(1.05);
        EXPECT_EQ(spa->tool_needto_use, step + 1);
    }
}

TEST_F(SpaToolsTest, ShowerWashesByTwoPerMeetingMoveAndClearsBelow50) {
    const MaskStep cases[] = {
        {"step 2", &Spa::shower1_icon, &Spa::cream1_mask, &Spa::towel1_icon},
        {"step 5", &Spa::shower2_icon, &Spa::cream2_mask, &Spa::towel2_icon},
    };
    // The marker hangs 65 left of and 15 above the finger: here it is on the mask and clear
    // of every drop.
    const eng::Vec2 finger{449, 435};
    for (const MaskStep& c : cases) {
        SCOPED_TRACE(c.at);
        auto* spa = holdTool(c);
        ASSERT_NE(spa, nullptr);
        const int step = spa->tool_needto_use;
        eng::Node* mask = spa->*c.mask;
        // With the finger at (449, 435) the marker sits at (384, 450) and swings 3 to either side
        // of it.
        wiggle(finger, 102);
        // A full mask of 255 loses 2 per move: 255 - 204 = 51, still not below 50. One more move
        // gives 49 and triggers the clearing.
        EXPECT_EQ(mask->opacity(), 51);
        // Rules out drops brought out by the spray itself, so their appearance after the next move
        // can only come from the mask being cleared.
        EXPECT_TRUE(allAt(spa->water_drops, 0.0f)) << "the spray met no drop";
        EXPECT_EQ(effectCount("shower.mp3"), 1);
        EXPECT_EQ(spa->tool_using, step);

        // The 103rd reaches 49: washed off, every drop shows at once, the dirt goes.
        wiggle(finger, 1);
        EXPECT_EQ(mask->opacity(), 0);
        EXPECT_TRUE(allAt(spa->water_drops, 1.0f));
        EXPECT_FALSE(spa->dirty_face->isVisible());
        EXPECT_EQ(logCount("opacity decres...."), 1);
        EXPECT_EQ(logCount("water... drop...."), 1);
        EXPECT_EQ(spa->tool_using, Spa::kNoTool);
        EXPECT_EQ(effectCount("cool.mp3"), 1);
        EXPECT_EQ((spa->*c.nextIcon)->numberOfRunningActions(), 1u);
        releaseAfterLock();
        EXPECT_EQ(spa->tool_needto_use, step + 1);
    }
}

TEST_F(SpaToolsTest, TowelIsDoneOnlyOnceEveryDropIsExactlyZero) {
    auto* spa = playUntil("step 3");
    ASSERT_NE(spa, nullptr);
    ASSERT_TRUE(allAt(spa->water_drops, 1.0f));
    hold(spa->towel1_icon);
    // One move per drop starts them all shrinking; the time is taken after the last one, so the
    // waits below hold for the drop that was met latest.
    for (const eng::Node* drop : spa->water_drops) moveFinger(drop->position());
    const double dried = engine().time();
    const eng::Vec2 clear{700, 300};  // the towel meets no drop here

    // At 0.4 seconds some drop is still above zero, so the towel must stay in hand; by 0.55 all
    // have reached it. The finger moves at both times because the towel is judged on a move, and
    // it moves clear of the drops so as not to treat them again.
    advanceTo(dried, 0.4);
    moveFinger(clear);
    EXPECT_FALSE(allAt(spa->water_drops, 0.0f));
    EXPECT_EQ(spa->tool_using, 3) << "drops still shrinking";

    advanceTo(dried, 0.55);
    moveFinger(clear);
    EXPECT_TRUE(allAt(spa->water_drops, 0.0f));
    EXPECT_EQ(spa->tool_using, Spa::kNoTool);
    EXPECT_EQ(effectCount("nice1.mp3"), 1);
    releaseAfterLock();
    EXPECT_EQ(spa->tool_needto_use, 4);
    advance(1.6);
    // Pages are 768 wide and the strip slides left, so page 1 stands at -768.
    EXPECT_FLOAT_EQ(spa->tool_strip->positionX(), -768.0f) << "the strip shows page 1";
}

TEST_F(SpaToolsTest, RemoverTreatsOneItemPerMove) {
    struct Case {
        const char* at;
        Field icon;
        Field marker;
        eng::Vec2 markerOffset;
        Items items;
    };
    const Case cases[] = {
        {"step 11",
         &Spa::pimple_remover_icon,
         &Spa::pimple_remover_marker,
         {-110, 15},
         &Spa::pimples},
        {"step 12", &Spa::dot_remover_icon, &Spa::dot_remover_marker, {-70, 5}, &Spa::pimple_dots},
    };
    // Here the marker meets items 1 and 2 at once.
    const eng::Vec2 onBoth{275, 618};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        auto* spa = playUntil(c.at);
        ASSERT_NE(spa, nullptr);
        auto& items = spa->*c.items;
        hold(spa->*c.icon);
        const int stops = stopAllCount();
        // The marker is the finger plus its offset, so the offset is subtracted to aim it. For the
        // pimple remover the finger goes to (385, 603), which puts the marker at (275, 618).
        moveFinger(onBoth - c.markerOffset);
        const eng::Rect marker = (spa->*c.marker)->boundingBox();
        // Both overlaps must hold first; if the marker missed the second item, finding it
        // untreated would prove nothing.
        ASSERT_TRUE(marker.intersectsRect(items[0]->boundingBox()));
        ASSERT_TRUE(marker.intersectsRect(items[1]->boundingBox()));
        EXPECT_EQ(items[0]->numberOfRunningActions(), 1u);
        EXPECT_EQ(items[1]->numberOfRunningActions(), 0u);
        // Sounds are stopped once for the move, not once per item under the marker.
        EXPECT_EQ(stopAllCount(), stops + 1);

        // Met again, the first item keeps its move, and still keeps the second from being
        // treated.
        moveFinger(onBoth - c.markerOffset + eng::Vec2(1, 0));
        EXPECT_EQ(items[0]->numberOfRunningActions(), 1u);
        EXPECT_EQ(items[1]->numberOfRunningActions(), 0u);
        EXPECT_EQ(items[1]->scale(), 1.0f);
        EXPECT_EQ(stopAllCount(), stops + 2);

        // Rubbed on over it, it is gone a second after it was first met.
        const eng::Vec2 onFirst = items[0]->position() - c.markerOffset;
        // With the one-pixel move above, these make 60 moves since the first contact, which fill
        // the second the item needs. The count depends on how much time a move takes in the
        // fixture.
        for (int i = 0; i < 59; ++i) moveFinger(onFirst + eng::Vec2(float(i % 2), 0));
        EXPECT_EQ(items[0]->scale(), 0.0f);
        EXPECT_EQ(items[1]->scale(), 1.0f);
        lift();
    }
}

TEST_F(SpaToolsTest, TweezersPluckAtOnceAndPuffAgainOverAPluckedHair) {
    auto* spa = playUntil("step 13");
    ASSERT_NE(spa, nullptr);
    hold(spa->tweezers_icon);
    // The tip hangs 80 left of and 10 above the finger.
    const eng::Vec2 onFirstHair = spa->brow_hair_1->position() + eng::Vec2(80, -10);
    moveFinger(onFirstHair);
    EXPECT_EQ(spa->brow_hair_1->scale(), 0.0f);
    EXPECT_EQ(spa->brow_hair_2->scale(), 1.0f);
    ASSERT_NE(spa->brow_particle, nullptr);
    EXPECT_EQ(spa->brow_particle->fileName(), "eyebrow.plist");
    EXPECT_EQ(spa->brow_particle->position(), spa->tweezers_marker->position());

    // The puff is told apart by address: a second pass over the bare spot must create another one,
    // even though there is no hair left to pluck.
    const auto* first = spa->brow_particle;
    const int stops = stopAllCount();
    moveFinger(onFirstHair + eng::Vec2(1, 0));
    EXPECT_NE(spa->brow_particle, first);
    EXPECT_EQ(stopAllCount(), stops + 1);
    // Only the first of six hairs is gone, so the tweezers stay in hand.
    EXPECT_EQ(spa->tool_using, 13);
}

TEST_F(SpaToolsTest, CucumbersMoveOnOneAndTwoSecondsAfterTheirPlacing) {
    auto* spa = playUntil("step 7");
    ASSERT_NE(spa, nullptr);
    struct Slice {
        Field icon;
        Field slot;
        double seconds;
        int nextStep;
    };
    const Slice slices[] = {
        {&Spa::cucumber1_icon, &Spa::left_cucumber_on_eye, 1.0, 8},
        {&Spa::cucumber2_icon, &Spa::right_cucumber_on_eye, 2.0, 9},
    };
    // The shower steps on the way here also end with this sound, so the slices are measured
    // against a starting count.
    const int cools = effectCount("cool.mp3");

    // A slice let go before it reaches the eye stays in hand: the next touch's moves bring it
    // back under the finger without a pick-up.
    hold(spa->cucumber1_icon);
    moveFinger({384, 500});
    lift();
    // Letting go parks the slice outside the window and returns its icon to the strip, but the
    // tool stays selected. That is why the plain touch below can move it again.
    EXPECT_EQ(spa->cucumber1_use->position(), eng::Vec2(2000, 2000));
    EXPECT_EQ(spa->cucumber1_icon->position(), eng::Vec2(1646, 230.42f));
    EXPECT_EQ(spa->tool_using, 7);
    down(384, 600);
    frame();
    moveFinger({380, 500});
    EXPECT_EQ(spa->cucumber1_use->position(), eng::Vec2(380, 500));
    lift();
    for (const Slice& s : slices) {
        SCOPED_TRACE("step " + std::to_string(s.nextStep - 1));
        hold(spa->*s.icon);
        moveFinger((spa->*s.slot)->position());
        // Taken right after the move that lays the slice on the eye, since the delay to the next
        // step runs from the placing and not from the release.
        const double placed = engine().time();
        EXPECT_TRUE((spa->*s.slot)->isVisible());
        EXPECT_EQ(spa->tool_using, Spa::kNoTool);
        EXPECT_FALSE(inputOn());
        lift();

        // The step is checked 0.05 seconds on either side of its deadline. On the second round the
        // left slice must still be visible beside the right one; both go only when the second
        // delay ends.
        advanceTo(placed, s.seconds - 0.05);
        EXPECT_EQ(spa->tool_needto_use, s.nextStep - 1);
        EXPECT_TRUE(spa->left_cucumber_on_eye->isVisible());
        advanceTo(placed, s.seconds + 0.05);
        EXPECT_EQ(spa->tool_needto_use, s.nextStep);
    }
    EXPECT_EQ(spa->cucumber2_icon->position(), eng::Vec2(2000, 2000));
    for (const auto* slice : {spa->cucumber1_use, spa->cucumber2_use, spa->left_cucumber_on_eye,
                              spa->right_cucumber_on_eye}) {
        EXPECT_FALSE(slice->isVisible());
    }
    // Two slices were placed, but the sound is heard once for the pair.
    EXPECT_EQ(effectCount("cool.mp3"), cools + 1);
    EXPECT_FALSE(inputOn());
}

TEST_F(SpaToolsTest, DarkCirclesFadeAndTheReleaseInto15AddsNoSecondSoundAndLocks) {
    // The finger stays down through the done moment's lock and lifts after it, or lifts in
    // it and is heard as it ends: the same release either way, but a lift in the lock asks for
    // no second lock, as the lotion's kept lock would have changed nothing inside the first.
    for (const bool liftedInTheLock : {false, true}) {
        SCOPED_TRACE(liftedInTheLock ? "lifted in the lock" : "lifted after the lock");
        auto* spa = playUntil("step 14");
        ASSERT_NE(spa, nullptr);
        hold(spa->dark_remover_icon);
        // The tip hangs 45 left of and 80 above the finger.
        const eng::Vec2 tip{-45, 80};
        moveFinger(spa->left_dark_circle->position() - tip);
        moveFinger(spa->right_dark_circle->position() - tip);
        advance(0.85);
        EXPECT_EQ(spa->left_dark_circle->opacity(), 0);
        EXPECT_EQ(spa->left_dark_circle->scale(), 0.0f);
        audio().clear();
        moveFinger(spa->right_dark_circle->position() - tip);
        EXPECT_EQ(spa->tool_using, Spa::kNoTool);
        EXPECT_EQ(effectCalls(), (std::vector<std::string>{"ohwow.mp3", "Particle_sound.mp3"}))
            << "the dark remover's done moment stops no sound first";

        if (liftedInTheLock) lift();
        advance(0.95);
        EXPECT_EQ(spa->tool_needto_use, 14);
        audio().clear();
        advance(0.1);
        if (!liftedInTheLock) lift();
        EXPECT_EQ(spa->tool_needto_use, 15);
        // The step's moment was its done moment's: the release only stops the sounds, and the
        // lotion's block, current from this release on, plays no "ohwow" of its own on top.
        EXPECT_EQ(effectCalls(), (std::vector<std::string>{"stop all"}));
        EXPECT_EQ(inputOn(), liftedInTheLock);
        advance(0.95);
        EXPECT_EQ(inputOn(), liftedInTheLock);
        advance(0.1);
        EXPECT_TRUE(inputOn());
    }
}

TEST_F(SpaToolsTest, LotionEndsFiveSecondsAfterItsFirstPickUp) {
    auto* spa = playUntil("step 15");
    ASSERT_NE(spa, nullptr);
    hold(spa->lotion_icon);
    const double pickedUp = engine().time();
    moveFinger({384, 640});
    EXPECT_EQ(spa->lotion_sparkle->position(), eng::Vec2(384, 640));
    lift();
    advance(1.05);
    // A second hold does not start the five seconds again.
    hold(spa->lotion_icon);
    moveFinger({384, 640});
    lift();
    EXPECT_EQ(spa->tweezers_icon->numberOfRunningActions(), 0u)
        << "the tweezers, long finished, do not pulse at a release";

    advanceTo(pickedUp, 4.95);
    EXPECT_EQ(spa->tool_needto_use, 15);
    advanceTo(pickedUp, 5.05);
    EXPECT_EQ(spa->tool_needto_use, 16);
    EXPECT_EQ(spa->steamer_icon->numberOfRunningActions(), 1u);
    EXPECT_FALSE(inputOn());
    advanceTo(pickedUp, 6.6);
    EXPECT_FLOAT_EQ(spa->tool_strip->positionX(), -3840.0f) << "the strip shows the last page";
}

TEST_F(SpaToolsTest, SteamBringsTheDropsOutOneByOneAndIsJudgedAtTheNextMove) {
    auto* spa = playUntil("step 16");
    ASSERT_NE(spa, nullptr);
    advance(1.6);
    hold(spa->steamer_icon);
    moveFinger({384, 600});
    const double steamed = engine().time();
    const double delays[] = {0.2, 0.5, 1.0, 1.4, 1.6, 1.8, 2.2, 2.6, 2.9, 3.4};
    for (std::size_t k = 0; k < std::size(delays); ++k) {
        SCOPED_TRACE("drop " + std::to_string(k + 1));
        // Each drop is checked just before its delay and 0.1 after it, when it must be partly
        // grown. Delays lie at least 0.2 apart, so the clock only goes forward: 1.4 is left at 1.5
        // and 1.6 is approached at 1.55.
        advanceTo(steamed, delays[k] - 0.05);
        EXPECT_EQ(spa->water_drops[k]->scale(), 0.0f);
        advanceTo(steamed, delays[k] + 0.1);
        EXPECT_GT(spa->water_drops[k]->scale(), 0.0f);
        EXPECT_LT(spa->water_drops[k]->scale(), 1.0f);
    }
    // The last drop starts at 3.4 and must be full a quarter of a second later.
    advanceTo(steamed, 3.65);
    EXPECT_TRUE(allAt(spa->water_drops, 1.0f));
    EXPECT_EQ(spa->tool_needto_use, 16) << "held still, the steamer is not judged";

    // Full drops alone do not end the step; it takes a finger move for the steamer to notice them.
    moveFinger({390, 600});
    EXPECT_EQ(spa->tool_needto_use, 17);
    EXPECT_EQ(spa->tool_using, Spa::kNoTool);
    EXPECT_TRUE(inputOn()) << "no lock";
    // The release runs the towel's block at once: the drops are wet, so step 17 stays.
    lift();
    EXPECT_EQ(spa->tool_needto_use, 17);
    EXPECT_EQ(spa->towel4_icon->positionX(), 4505.0f);
}

}  // namespace
