#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "screens/common/settings_panel.h"
#include "spa_fixture.h"

namespace {

using Spa = spa_screen_playarea;
using Field = eng::Node* Spa::*;

/// The drops' patches of the face: the forehead, the eyes, the left and the right cheek.
constexpr eng::Vec2 kDropPatches[] = {{384, 810}, {380, 680}, {300, 540}, {485, 570}};
/// A child works each patch a second with short strokes to and fro, and goes on over the
/// last one.
constexpr double kSecondsPerPatch = 1.0;
constexpr float kStrokeHalfWidth = 20;
constexpr double kStrokesPerSecond = 2;

/// How a child rubs a tool: the patches of the face it works over, and how far the finger
/// stands from the point that the tool's work spot covers.
struct Rub {
    enum class Over {
        Drops,
        Pimples,
        Hairs,
        DarkCircles,
        FirstMask,
        SecondMask,
        LeftEye,
        RightEye
    };
    Over over;
    eng::Vec2 fromFace{};
};
constexpr Rub kDrops{Rub::Over::Drops};
// The shower's picture hangs up and to the left of the finger (anchor 0.9, 0.1), and it is
// that picture that meets the drops.
constexpr Rub kDropsWithTheShower{Rub::Over::Drops, {64, -64}};
// Hit markers hang off the finger as each tool's tip does.
constexpr Rub kPimplesWithTheRemover{Rub::Over::Pimples, {110, -15}};
constexpr Rub kPimplesWithTheDotRemover{Rub::Over::Pimples, {70, -5}};

std::vector<eng::Vec2> patchesOf(const Spa* spa, Rub::Over over) {
    auto positions = [](auto nodes) {
        std::vector<eng::Vec2> points;
        for (const eng::Node* node : nodes) points.push_back(node->position());
        return points;
    };
    using Nodes = std::vector<const eng::Node*>;
    switch (over) {
        case Rub::Over::Drops:
            return {std::begin(kDropPatches), std::end(kDropPatches)};
        case Rub::Over::Pimples:
            return positions(spa->pimples);
        case Rub::Over::Hairs:
            return positions(Nodes{spa->brow_hair_1, spa->brow_hair_2, spa->brow_hair_3,
                                   spa->brow_hair_4, spa->brow_hair_5, spa->brow_hair_6});
        case Rub::Over::DarkCircles:
            return positions(Nodes{spa->left_dark_circle, spa->right_dark_circle});
        case Rub::Over::FirstMask:
            return {spa->cream1_mask->position()};
        case Rub::Over::SecondMask:
            return {spa->cream2_mask->position()};
        case Rub::Over::LeftEye:
            return {spa->left_cucumber_on_eye->position()};
        case Rub::Over::RightEye:
            return {spa->right_cucumber_on_eye->position()};
    }
    return {};
}

class SpaProgressTest : public SpaTest {
protected:
    /// Rubs the held tool over the face as `rub` says, without a pause; the screen hears of
    /// the finger every `framesPerMove` frames. Stops as soon as `over()` holds (true, with
    /// the finger still down) or after `seconds` (false).
    bool scrub(const Spa* spa, Rub rub, int framesPerMove, double seconds,
               const std::function<bool()>& over) {
        const std::vector<eng::Vec2> patches = patchesOf(spa, rub.over);
        const double every = framesPerMove / 60.0;
        for (double t = 0; t < seconds; t += every) {
            const std::size_t patch =
                std::min(patches.size() - 1, std::size_t(t / kSecondsPerPatch));
            // A triangle wave: across and back once a stroke.
            const double phase = std::fmod(t * kStrokesPerSecond, 1.0);
            const float across = float(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
            moveFinger(patches[patch] + rub.fromFace + eng::Vec2(across * kStrokeHalfWidth, 0));
            advance(every - 1.0 / 60.0);
            if (over()) return true;
        }
        return false;
    }

    /// Plays up to the step `at`, lets the strip come to rest and takes up the step's tool;
    /// null (with a failure) when it does not come.
    Spa* takeUp(const char* at, Field icon) {
        auto* spa = playUntil(at);
        if (!spa) return nullptr;
        const int step = spa->tool_needto_use;
        advance(1.6);
        hold(spa->*icon);
        EXPECT_EQ(spa->tool_using, step) << "the tool answers where it is drawn";
        return spa->tool_using == step ? spa : nullptr;
    }

    static int dropsAbove(const Spa* spa, float scale) {
        return int(std::count_if(spa->water_drops.begin(), spa->water_drops.end(),
                                 [scale](const eng::Node* d) { return d->scale() > scale; }));
    }

    /// The window rectangle in which `node` is drawn lies inside the window.
    static bool drawnInWindow(const eng::Node* node) {
        const eng::Rect r = drawnRect(node);
        return r.minX() >= 0 && r.maxX() <= 768 && r.minY() >= 0 && r.maxY() <= 1024;
    }
};

// --- steady rubbing ----------------------------------------------------------------------

/// A step that a steady rub must finish, and what its done moment shows.
struct RubbedStep {
    const char* at;
    Field icon;
    Rub rub;
    const char* doneSound;
    /// Stars and a locked screen, and the advance at the next release; without them the
    /// done moment is the advance itself (the steamer).
    bool starsAndLock;
    /// The strip slides on to the next page.
    bool slides;
    /// The tool of the step after it.
    Field nextIcon = nullptr;
};

void PrintTo(const RubbedStep& c, std::ostream* os) {
    *os << c.at;
}

class SteadyRubbing : public SpaProgressTest, public ::testing::WithParamInterface<RubbedStep> {};

TEST_P(SteadyRubbing, FinishesTheStepWhileTheFingerStillRubs) {
    const RubbedStep& c = GetParam();
    // Every move, every second, fourth and eighth frame.
    for (const int framesPerMove : {1, 2, 4, 8}) {
        SCOPED_TRACE(std::string(c.at) + " rubbed at " + std::to_string(60.0 / framesPerMove) +
                     " Hz");
        auto* spa = takeUp(c.at, c.icon);
        ASSERT_NE(spa, nullptr);
        const int step = spa->tool_needto_use;
        audio().clear();
        const auto* stars = spa->completion_stars;
        const float stripX = spa->tool_strip->positionX();

        ASSERT_TRUE(scrub(spa, c.rub, framesPerMove, 8.0, [&] { return spa->tool_using != step; }))
            << "the step is still not done after eight seconds of rubbing";
        EXPECT_EQ(effectCount(c.doneSound), 1);
        EXPECT_EQ(spa->completion_stars != stars, c.starsAndLock);
        EXPECT_EQ(inputOn(), !c.starsAndLock);
        if (step == Spa::kLastStep) {
            ASSERT_NE(::Setting_Playarea, nullptr);
            EXPECT_TRUE(::Setting_Playarea->isOpen()) << "the end of the spa opens the panel";
        }
        if (!c.starsAndLock) {
            // The steamer's done moment is its advance; the last towel pulses.
            EXPECT_EQ(spa->tool_needto_use, step + 1);
            EXPECT_EQ(spa->towel4_icon->numberOfRunningActions(), 1u);
            lift();
            continue;
        }
        releaseAfterLock();
        EXPECT_EQ(spa->tool_needto_use, step + 1);
        advance(1.6);
        EXPECT_FLOAT_EQ(spa->tool_strip->positionX(), stripX - (c.slides ? 768.0f : 0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spa, SteadyRubbing,
    ::testing::Values(RubbedStep{"step 3", &Spa::towel1_icon, kDrops, "nice1.mp3", true, true},
                      RubbedStep{"step 9", &Spa::shower3_icon, kDropsWithTheShower, "cool.mp3",
                                 true, false},
                      RubbedStep{"step 11", &Spa::pimple_remover_icon, kPimplesWithTheRemover,
                                 "ohwow.mp3", true, false},
                      RubbedStep{"step 12", &Spa::dot_remover_icon, kPimplesWithTheDotRemover,
                                 "ohwow.mp3", true, false},
                      RubbedStep{"step 16", &Spa::steamer_icon, kDrops, "ohwow.mp3", false, false},
                      RubbedStep{"step 17", &Spa::towel4_icon, kDrops, "nice1.mp3", true, false}),
    [](const auto& info) { return std::string("Step") + (info.param.at + 5); });

// --- a lift in the pause ------------------------------------------------------------------

class LiftInThePause : public SteadyRubbing {};

// A child lifts the moment the tool leaves her finger, inside the done moment's lock. The lift
// is heard as the lock ends: the spa moves on then, and the next tool answers her next touch
// as soon as it stands still on the strip. It used to be lost, and her next touch with it.
TEST_P(LiftInThePause, MovesTheSpaOnAsThePauseEndsAndTheNextToolAnswers) {
    const RubbedStep& c = GetParam();
    const bool locks = c.starsAndLock;
    for (const double liftAfter : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(std::string(c.at) + ", lifted " + std::to_string(liftAfter) +
                     " s into the pause");
        auto* spa = takeUp(c.at, c.icon);
        ASSERT_NE(spa, nullptr);
        const int step = spa->tool_needto_use;
        ASSERT_TRUE(scrub(spa, c.rub, 1, 8.0, [&] { return spa->tool_using != step; }));
        const double done = engine().time();
        EXPECT_EQ(inputOn(), !locks);

        advanceTo(done, liftAfter);
        clearLog();
        lift();
        if (locks) {
            advanceTo(done, 0.95);
            EXPECT_EQ(spa->tool_needto_use, step) << "nothing is heard while input is locked";
            EXPECT_FALSE(logged("tool_needto_use =" + std::to_string(step)));
        }
        advanceTo(done, 1.05);
        EXPECT_EQ(spa->tool_needto_use, step + 1);
        EXPECT_EQ(logCount("tool_needto_use =" + std::to_string(step + 1)), 1)
            << "one release, heard once";
        EXPECT_TRUE(inputOn()) << "the release adds no lock of its own to the pause";

        // The next tool stands still by 1.5 s after the done moment, slid in or not.
        advanceTo(done, 1.55);
        hold(spa->*c.nextIcon);
        EXPECT_EQ(spa->tool_using, step + 1) << "the next tool answers the first touch";
        lift();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spa, LiftInThePause,
    ::testing::Values(RubbedStep{"step 1",
                                 &Spa::cream1_icon,
                                 {Rub::Over::FirstMask},
                                 "ohwow.mp3",
                                 true,
                                 false,
                                 &Spa::shower1_icon},
                      RubbedStep{"step 3", &Spa::towel1_icon, kDrops, "nice1.mp3", true, true,
                                 &Spa::cream2_icon},
                      RubbedStep{"step 9", &Spa::shower3_icon, kDropsWithTheShower, "cool.mp3",
                                 true, false, &Spa::towel3_icon},
                      RubbedStep{"step 16", &Spa::steamer_icon, kDrops, "ohwow.mp3", false, false,
                                 &Spa::towel4_icon}),
    [](const auto& info) { return std::string("Step") + (info.param.at + 5); });

TEST_F(SpaProgressTest, AChildRubbingWithoutAPauseFinishesTheWholeSpa) {
    struct ChildStep {
        Field icon;
        Rub rub;
    };
    const ChildStep steps[] = {
        {&Spa::cream1_icon, {Rub::Over::FirstMask}},
        {&Spa::shower1_icon, {Rub::Over::FirstMask, {65, -15}}},
        {&Spa::towel1_icon, kDrops},
        {&Spa::cream2_icon, {Rub::Over::SecondMask}},
        {&Spa::shower2_icon, {Rub::Over::SecondMask, {65, -15}}},
        {&Spa::towel2_icon, kDrops},
        {&Spa::cucumber1_icon, {Rub::Over::LeftEye}},
        {&Spa::cucumber2_icon, {Rub::Over::RightEye}},
        {&Spa::shower3_icon, kDropsWithTheShower},
        {&Spa::towel3_icon, kDrops},
        {&Spa::pimple_remover_icon, kPimplesWithTheRemover},
        {&Spa::dot_remover_icon, kPimplesWithTheDotRemover},
        {&Spa::tweezers_icon, {Rub::Over::Hairs, {80, -10}}},
        {&Spa::dark_remover_icon, {Rub::Over::DarkCircles, {45, -80}}},
        {&Spa::lotion_icon, {Rub::Over::FirstMask}},
        {&Spa::steamer_icon, kDrops},
        {&Spa::towel4_icon, kDrops},
    };
    static_assert(std::size(steps) == Spa::kLastStep);
    auto* spa = openSpa();
    ASSERT_NE(spa, nullptr);
    for (int step = 1; step <= Spa::kLastStep; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(spa->tool_needto_use, step);
        advance(1.6);  // the strip comes to rest
        eng::Node* icon = spa->*steps[step - 1].icon;
        EXPECT_TRUE(drawnInWindow(icon)) << "the current tool is on screen";
        hold(icon);
        ASSERT_EQ(spa->tool_using, step) << "the current tool answers where it is drawn";
        EXPECT_TRUE(scrub(spa, steps[step - 1].rub, 1, 10.0, [&] {
            return spa->tool_using != step || spa->tool_needto_use != step;
        })) << "the tool goes back while the child still rubs";
        // She lifts at once, in the done moment's lock: the release is heard as it ends. The
        // cucumbers and the lotion move on by their timers. She touches nothing more until
        // the next tool is there, and it answers her first touch.
        lift();
        for (double t = 0; t < 3.0 && spa->tool_needto_use == step; t += 1.0 / 60.0) frame();
        ASSERT_EQ(spa->tool_needto_use, step + 1) << "the spa moves on without another touch";
    }
    EXPECT_EQ(spa->tool_needto_use, Spa::kFinished);
    ASSERT_NE(::Setting_Playarea, nullptr);
    EXPECT_TRUE(::Setting_Playarea->isOpen());
}

// --- an advance on release ----------------------------------------------------------------

TEST_F(SpaProgressTest, AnAdvanceOnReleaseBringsTheNextToolOnScreenAndTheEndOpensThePanel) {
    struct Case {
        const char* at;
        Field towel;
        /// The icon of the step that comes next; none after the last towel.
        Field nextIcon;
        bool slides;
    };
    const Case cases[] = {
        {"step 3", &Spa::towel1_icon, &Spa::cream2_icon, true},
        {"step 6", &Spa::towel2_icon, &Spa::cucumber1_icon, true},
        {"step 10", &Spa::towel3_icon, &Spa::pimple_remover_icon, true},
        {"step 17", &Spa::towel4_icon, nullptr, false},
    };
    // The finger leaves before the last drops are dry, so the face is judged only at the next
    // release; or it stays for the done moment and is lifted while that locks the screen.
    for (const bool liftBeforeDry : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.at) + (liftBeforeDry
                                                  ? ", lifted before the drops were dry"
                                                  : ", lifted during the done moment's lock"));
            auto* spa = playUntil(c.at);
            ASSERT_NE(spa, nullptr);
            const int step = spa->tool_needto_use;
            advance(1.6);
            const float stripX = spa->tool_strip->positionX();
            const eng::Vec2 nextArrow = spa->next_arrow->position();
            const eng::Vec2 backArrow = spa->back_arrow->position();
            hold(spa->*c.towel);
            wipeOnce(spa);
            if (liftBeforeDry) {
                lift();
                advance(0.6);
                ASSERT_EQ(dropsAbove(spa, 0.0f), 0);
                ASSERT_EQ(spa->tool_needto_use, step) << "judged only at a release";
                tap(384, 600);
            } else {
                advance(0.55);
                moveFinger(m_finger + eng::Vec2(2, 0));
                ASSERT_EQ(spa->tool_using, Spa::kNoTool) << "the done moment";
                releaseAfterLock();
            }
            EXPECT_EQ(spa->tool_needto_use, step + 1);
            advance(1.6);
            EXPECT_FLOAT_EQ(spa->tool_strip->positionX(), stripX - (c.slides ? 768.0f : 0.0f))
                << "one slide a step, whichever way the step moved on";
            EXPECT_EQ(spa->page_index, 0);
            EXPECT_EQ(spa->next_arrow->position(), nextArrow);
            EXPECT_EQ(spa->back_arrow->position(), backArrow);
            if (!c.nextIcon) {
                ASSERT_NE(::Setting_Playarea, nullptr);
                EXPECT_TRUE(::Setting_Playarea->isOpen()) << "the end of the spa opens the panel";
                continue;
            }
            EXPECT_TRUE(drawnInWindow(spa->*c.nextIcon));
            hold(spa->*c.nextIcon);
            EXPECT_EQ(spa->tool_using, step + 1) << "the next tool answers where it is drawn";
            lift();
        }
    }
}

// --- after the steamer ---------------------------------------------------------------------

TEST_F(SpaProgressTest, DropsTheLastTowelDriesStayDry) {
    // Held still until every drop is out and then moved once, or scrubbed without a pause.
    for (const int framesPerMove : {0, 2}) {
        SCOPED_TRACE(framesPerMove ? "steamer scrubbed" : "steamer held still, then moved");
        auto* spa = playUntil("step 16");
        ASSERT_NE(spa, nullptr);
        advance(1.6);
        hold(spa->steamer_icon);
        if (framesPerMove) {
            scrub(spa, kDrops, framesPerMove, 8.0, [&] { return spa->tool_needto_use == 17; });
        } else {
            moveFinger({384, 600});
            advance(3.8);
            moveFinger({390, 600});
        }
        ASSERT_EQ(spa->tool_needto_use, 17);
        lift();

        hold(spa->towel4_icon);
        wipeOnce(spa);
        advance(0.55);
        moveFinger(m_finger + eng::Vec2(2, 0));
        EXPECT_EQ(spa->tool_using, Spa::kNoTool) << "the last towel's done moment";
        int wetFrames = 0;
        for (int frames = 0; frames < 4 * 60; ++frames) {
            frame();
            if (dropsAbove(spa, 0.0f) > 0) ++wetFrames;
        }
        EXPECT_EQ(wetFrames, 0) << "a drop came back after the towel";
    }
}

}  // namespace
