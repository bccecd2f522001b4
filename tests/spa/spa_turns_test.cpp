// What a player sees of the spa's turns: the tool whose turn it is pulses on the strip, each
// step's moment (its sound and its stars) comes once however the step ends, the dark circles
// fade as they are rubbed, and the spa ends in a celebration.

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "screens/common/settings_panel.h"
#include "spa_fixture.h"

namespace {

using Spa = spa_screen_playarea;
using Field = eng::Node* Spa::*;

/// The icons of the seventeen steps, in step order.
constexpr Field kIcons[] = {
    &Spa::cream1_icon,   &Spa::shower1_icon,      &Spa::towel1_icon,         &Spa::cream2_icon,
    &Spa::shower2_icon,  &Spa::towel2_icon,       &Spa::cucumber1_icon,      &Spa::cucumber2_icon,
    &Spa::shower3_icon,  &Spa::towel3_icon,       &Spa::pimple_remover_icon, &Spa::dot_remover_icon,
    &Spa::tweezers_icon, &Spa::dark_remover_icon, &Spa::lotion_icon,         &Spa::steamer_icon,
    &Spa::towel4_icon,
};
static_assert(std::size(kIcons) == spa_screen_playarea::kLastStep);

/// How a tool works the face so that its result shows a moment later, without a further move.
enum class Work { Towel, Shower, Remover, DotRemover, DarkRemover, Steamer };

class SpaTurnsTest : public SpaTest {
protected:
    /// The smallest and largest scale an icon shows over a second.
    struct Span {
        float low, high;
    };
    Span watch(const eng::Node* icon) {
        Span span{icon->scaleX(), icon->scaleX()};
        for (int f = 0; f < 63; ++f) {
            frame();
            span.low = std::min(span.low, icon->scaleX());
            span.high = std::max(span.high, icon->scaleX());
        }
        return span;
    }

    /// Works the face with the held tool; returns how long its result takes to show.
    double work(const Spa* spa, Work how) {
        switch (how) {
            case Work::Towel:
                wipeOnce(spa);
                return 0.55;
            case Work::Shower:
                // The shower's picture hangs up and to the left of the finger.
                wipeOnce(spa, eng::Vec2(64, -64));
                return 0.25;
            case Work::Remover:
            case Work::DotRemover: {
                // Each remover's tip hangs off the finger.
                const eng::Vec2 tip =
                    how == Work::Remover ? eng::Vec2(110, -15) : eng::Vec2(70, -5);
                for (const eng::Node* pimple : spa->pimples) moveFinger(pimple->position() + tip);
                return 1.05;
            }
            case Work::DarkRemover:
                moveFinger(spa->left_dark_circle->position() + eng::Vec2(45, -80));
                moveFinger(spa->right_dark_circle->position() + eng::Vec2(45, -80));
                return 0.85;
            case Work::Steamer:
                moveFinger({384, 600});
                return 3.65;
        }
        return 0;
    }

    /// The sounds still playing as things stand: those played since the last stop of every
    /// effect (the calls since audio().clear()).
    std::vector<std::string> soundsPlaying() {
        const auto calls = effectCalls();
        const auto lastStop = std::find(calls.rbegin(), calls.rend(), "stop all");
        return {lastStop.base(), calls.end()};
    }
    static int count(const std::vector<std::string>& sounds, const std::string& file) {
        return int(std::count(sounds.begin(), sounds.end(), file));
    }

    /// The particle effects of `file` in the screen.
    static int effectsOf(const Spa* spa, const std::string& file) {
        int n = 0;
        for (const auto& child : spa->children()) {
            const auto* effect = dynamic_cast<const eng::ParticleEffect*>(child.get());
            if (effect && effect->fileName() == file) ++n;
        }
        return n;
    }
};

// --- the tool whose turn it is ------------------------------------------------------------

TEST_F(SpaTurnsTest, EveryCurrentToolPulsesFromItsStepsStartUntilItIsTakenUp) {
    enum class Began { Start, DoneMoment, ReleaseAlone, Timer, AfterTheArrows };
    struct Case {
        int step;
        Began began;
        const char* how;
    };
    const Case cases[] = {
        {1, Began::Start, "as the spa opens"},
        {4, Began::DoneMoment, "after the towel's done moment and a release"},
        {4, Began::ReleaseAlone, "at a release that finds the drops dry"},
        {4, Began::AfterTheArrows, "after the arrows paged ahead and back"},
        {7, Began::DoneMoment, "after the towel's done moment and a release"},
        {7, Began::ReleaseAlone, "at a release that finds the drops dry"},
        {9, Began::Timer, "by the timer after the second slice"},
        {11, Began::DoneMoment, "after the towel's done moment and a release"},
        {11, Began::ReleaseAlone, "at a release that finds the drops dry"},
        {14, Began::DoneMoment, "after the tweezers' done moment and a release"},
        {16, Began::Timer, "by the timer after the lotion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + ", " + c.how);
        Spa* spa = nullptr;
        if (c.began == Began::ReleaseAlone || c.began == Began::AfterTheArrows) {
            spa = playUntil("step " + std::to_string(c.step - 1));
            ASSERT_NE(spa, nullptr);
            advance(1.6);
            if (c.began == Began::AfterTheArrows) {
                // Back to page -1 (the next arrow comes into the window only then), ahead to
                // page 1, whose first tool the arrow cues, and back to the towel's page.
                tap(spa->back_arrow->boundingBox().maxX() / 2, 360.33f);
                advance(1.05);
                for (int turn = 0; turn < 2; ++turn) {
                    tap(735.42f, 380.33f);
                    advance(0.85);
                }
                ASSERT_EQ(spa->page_index, 1);
                tap(30, 380.33f);
                advance(1.6);
                ASSERT_EQ(spa->page_index, 0);
            }
            hold(spa->*kIcons[c.step - 2]);
            work(spa, Work::Towel);
            lift();
            advance(0.6);
            ASSERT_EQ(spa->tool_needto_use, c.step - 1) << "judged only at a release";
            tap(384, 600);
        } else {
            spa = playUntil("step " + std::to_string(c.step));
            ASSERT_NE(spa, nullptr);
        }
        ASSERT_EQ(spa->tool_needto_use, c.step);
        eng::Node* icon = spa->*kIcons[c.step - 1];
        const float rest = icon->scaleY();
        const Span span = watch(icon);
        EXPECT_LE(span.low, 0.91f) << "the current tool pulses";
        EXPECT_GE(span.high, 0.99f);
        EXPECT_GE(span.low, 0.89f) << "with the same pulse as every tool";
        EXPECT_LE(span.high, 1.01f);
        for (int done = 1; done < c.step; ++done) {
            EXPECT_EQ((spa->*kIcons[done - 1])->numberOfRunningActions(), 0u)
                << "the finished tool of step " << done << " pulses";
        }

        // Taken up, it stops; put back, it rests at its own size.
        hold(icon);
        ASSERT_EQ(spa->tool_using, c.step);
        EXPECT_EQ(icon->numberOfRunningActions(), 0u);
        lift();
        EXPECT_LE(std::abs(icon->scaleX() - rest), 0.1f);
        EXPECT_EQ(icon->scaleX(), icon->scaleY());
        const Span still = watch(icon);
        EXPECT_EQ(still.low, still.high) << "once taken up, it pulses no more";
    }
}

// --- each step's moment -------------------------------------------------------------------

TEST_F(SpaTurnsTest, AStepsSoundAndStarsComeOnceWhicheverWayItEnds) {
    struct Case {
        const char* at;
        Work work;
        const char* sound;
        bool stars;
    };
    const Case cases[] = {
        {"step 3", Work::Towel, "nice1.mp3", true},
        {"step 9", Work::Shower, "cool.mp3", true},
        {"step 11", Work::Remover, "ohwow.mp3", true},
        {"step 12", Work::DotRemover, "ohwow.mp3", true},
        {"step 14", Work::DarkRemover, "ohwow.mp3", true},
        // The steamer's done moment shows no stars.
        {"step 16", Work::Steamer, "ohwow.mp3", false},
        {"step 17", Work::Towel, "nice1.mp3", true},
    };
    constexpr const char* kStars = "attrection_star.plist";
    for (const bool byAMove : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.at) + (byAMove ? ", done by a move and then released"
                                                      : ", found done only by a release"));
            auto* spa = playUntil(c.at);
            ASSERT_NE(spa, nullptr);
            const int step = spa->tool_needto_use;
            advance(1.6);
            hold(spa->*kIcons[step - 1]);
            const double settle = work(spa, c.work);
            const int starsBefore = effectsOf(spa, kStars);
            int heard = 0;
            if (byAMove) {
                advance(settle);
                audio().clear();
                moveFinger(m_finger + eng::Vec2(1, 0));
                ASSERT_NE(spa->tool_using, step) << "the done moment";
                heard += count(soundsPlaying(), c.sound);
                // The finger lifts in the moment's lock and is heard as it ends.
                audio().clear();
                lift();
                advance(1.05);
                heard += count(soundsPlaying(), c.sound);
            } else if (c.work == Work::Steamer) {
                // Held still while the drops come out: its lift finds them all.
                advance(settle);
                audio().clear();
                lift();
                heard += count(soundsPlaying(), c.sound);
            } else {
                lift();
                advance(settle);
                ASSERT_EQ(spa->tool_needto_use, step) << "the lift came before the result";
                audio().clear();
                tap(384, 600);
                heard += count(soundsPlaying(), c.sound);
            }
            EXPECT_EQ(spa->tool_needto_use, step + 1);
            EXPECT_EQ(heard, 1) << "the step's sound, left to play, once";
            EXPECT_EQ(effectsOf(spa, kStars) - starsBefore, c.stars ? 1 : 0);
        }
    }
}

// --- the dark circles ---------------------------------------------------------------------

TEST_F(SpaTurnsTest, DarkCirclesFadeUnderSteadyRubbing) {
    // The screen hears of the finger every frame (60 Hz) or every fourth (15 Hz).
    for (const int framesPerMove : {1, 4}) {
        SCOPED_TRACE(std::to_string(60 / framesPerMove) + " Hz");
        auto* spa = playUntil("step 14");
        ASSERT_NE(spa, nullptr);
        advance(1.6);
        hold(spa->dark_remover_icon);
        const eng::Node* circle = spa->left_dark_circle;
        // The remover's tip hangs 45 left of and 80 above the finger.
        const eng::Vec2 onCircle = circle->position() + eng::Vec2(45, -80);
        moveFinger(onCircle);
        const double met = engine().time();
        std::vector<int> seen;
        for (int move = 1; engine().time() - met < 0.95; ++move) {
            advance((framesPerMove - 1) / 60.0);
            moveFinger(onCircle + eng::Vec2(move % 2 ? 3.0f : -3.0f, 0));
            const double t = engine().time() - met;
            if (t > 0.78) continue;
            // The fade runs on from the first meeting, 0.8 s from full to nothing.
            SCOPED_TRACE("rubbed for " + std::to_string(t) + " s");
            const float expected = 255.0f * float(1.0 - t / 0.8);
            EXPECT_NEAR(circle->opacity(), expected, 16.0f);
            EXPECT_EQ(circle->scale(), 1.0f);
        }
        EXPECT_EQ(circle->opacity(), 0);
        EXPECT_EQ(circle->scale(), 0.0f) << "gone 0.8 s after it was first met";
        EXPECT_EQ(spa->right_dark_circle->opacity(), 255) << "the other waits its turn";
        lift();
    }
}

// --- the end ------------------------------------------------------------------------------

TEST_F(SpaTurnsTest, TheSpaEndsInACelebrationOverTheFace) {
    const std::vector<std::string> bursts = {"ToolCompleteParticle.plist",
                                             "Complete_Star_Blue_Particle.plist"};
    for (const bool byAMove : {true, false}) {
        SCOPED_TRACE(byAMove ? "the last towel done by a move" : "found dry by a release");
        auto* spa = playUntil("step 17");
        ASSERT_NE(spa, nullptr);
        advance(1.6);
        hold(spa->towel4_icon);
        const double settle = work(spa, Work::Towel);
        auto burstCount = [&] {
            int n = 0;
            for (const std::string& file : bursts) n += effectsOf(spa, file);
            return n;
        };
        const int before = burstCount();
        ASSERT_NE(::Setting_Playarea, nullptr);
        ASSERT_FALSE(::Setting_Playarea->isOpen());
        if (byAMove) {
            advance(settle);
            audio().clear();
            moveFinger(m_finger + eng::Vec2(1, 0));
        } else {
            lift();
            advance(settle);
            audio().clear();
            tap(384, 600);
        }
        EXPECT_EQ(count(soundsPlaying(), "well_done.mp3"), 1) << "the fanfare";
        EXPECT_GE(burstCount() - before, 1) << "stars burst";
        const eng::Rect face = spa->dirty_face->boundingBox();
        for (const auto& child : spa->children()) {
            const auto* effect = dynamic_cast<const eng::ParticleEffect*>(child.get());
            if (!effect ||
                std::find(bursts.begin(), bursts.end(), effect->fileName()) == bursts.end())
                continue;
            EXPECT_TRUE(face.containsPoint(effect->position())) << "the stars burst over the face";
        }
        EXPECT_TRUE(::Setting_Playarea->isOpen()) << "then the settings row slides out";

        advance(0.5);
        for (Field icon : kIcons) {
            EXPECT_EQ((spa->*icon)->scaleX(), 0.0f) << "the shelf holds no tool";
        }
        EXPECT_EQ(spa->cucumber_plate->scaleX(), 0.0f);
        advance(2.5);
        for (const auto& child : spa->children()) {
            const auto* effect = dynamic_cast<const eng::ParticleEffect*>(child.get());
            if (effect &&
                std::find(bursts.begin(), bursts.end(), effect->fileName()) != bursts.end()) {
                EXPECT_TRUE(effect->isFinished()) << "a short celebration";
            }
        }
        if (byAMove) lift();
        tap(384, 600);
        EXPECT_EQ(spa->tool_needto_use, Spa::kFinished);
    }
}

}  // namespace
