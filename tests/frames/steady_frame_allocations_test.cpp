// A steady frame's update allocates nothing: every screen, once it has settled, steps its
// input, actions, particles and timers out of memory it already holds, and so do the frames
// of touches a player repeats. This program replaces the global operator new to count what
// the main thread allocates while frames run; the test doubles (recording audio and host, the
// captured log) keep their records uncounted, so the count is the game's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/replay_script.h"
#include "engine/particles/particle_effect.h"
#include "frames/routes.h"
#include "frames/touch_frames.h"
#include "screens/makeup/makeup_screen.h"
#include "screens/spa/spa_screen.h"
#include "support/game_fixture.h"
#include "tools/allocation_counter/allocation_counter.h"

namespace {

struct Screen {
    const char* name;
    /// Replay lines from launch to the screen, settled: whatever it opened with has run its
    /// course or reached its loop.
    std::string route;
    const char* shows;  ///< a picture on the screen, so the route is known to have got there
};

const Screen kScreens[] = {
    {"splash", "wait 0.2", "Splash-Screen.png"},
    {"main_menu_with_language_popup", "wait 3.1\nstep open the language popup\nwait 3",
     "Language_1.png"},
    {"chooser", std::string(kToChooser) + "wait 1", "Level-1.png"},
    // The mask cream spread and the spa moved on: the shower's turn, its tool pulsing.
    {"spa_mid_sequence",
     std::string(kToChooser) + "step open the spa tile\nwait 1.6\ndrag 140 273 450 760 180 "
                               "1.8\nwait 1.1\ntap 384 600\nwait 2",
     "Shower.png"},
    {"makeup_with_lenses_open",
     std::string(kToChooser) + "step open the makeup tile\nwait 1.6\ntap 150 238\nwait 2",
     "Lence 1_Penal.png"},
    {"dressup_with_dresses_open",
     std::string(kToChooser) + "step open the dress-up tile\nwait 1.6\ntap 70 766\nwait 2",
     "Dress 1_Penal.png"},
    {"photo_view_with_share_popup",
     std::string(kToChooser) + "step open the photo tile\nwait 1.6\ntap 85 714\nwait 2",
     "FaceBook_sharing.png"},
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

// The counter itself: without its operator new in the program every count would be zero.
TEST(AllocationCounter, CountsWhatThisThreadAllocatesAndNothingOnceStopped) {
    static std::unique_ptr<int> kept;
    static std::vector<int> list;
    allocation_counter::start();
    kept = std::make_unique<int>(1);
    list.resize(16);
    EXPECT_EQ(allocation_counter::stop(), 2);
    kept = std::make_unique<int>(2);
    allocation_counter::start();
    EXPECT_EQ(allocation_counter::stop(), 0);
}

// A test double's own records are left out, and only while its scope lives.
TEST(AllocationCounter, LeavesOutWhatAnUncountedScopeAllocates) {
    static std::unique_ptr<int> kept;
    allocation_counter::start();
    {
        const allocation_counter::Uncounted doubles;
        kept = std::make_unique<int>(1);
        {
            const allocation_counter::Uncounted nested;
            kept = std::make_unique<int>(2);
        }
        kept = std::make_unique<int>(3);
    }
    kept = std::make_unique<int>(4);
    EXPECT_EQ(allocation_counter::stop(), 1);
}

class SteadyFrames : public GameTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(SteadyFrames, UpdateAllocatesNothing) {
    boot();
    replay(GetParam().route);
    ASSERT_FALSE(imagesShowing(scene(), GetParam().shows).empty())
        << GetParam().name << " does not show " << GetParam().shows;
    // The clock runs ahead of the threads decoding what the next screens show; a steady
    // frame comes once they are done, as it does in play.
    engine().finishWorkAhead();
    allocation_counter::start();
    // A second: long enough for every repeating animation to pass its turn.
    for (int frame = 0; frame < 60; ++frame) engine().step(1.0 / 60.0);
    EXPECT_EQ(allocation_counter::stop(), 0) << "allocations in 60 steady frames";
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, SteadyFrames, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

class SteadyTouchFrames;

/// A touch kind and what its counted touches must have done: a count of nothing then means
/// the game did its work without allocating, not that the touches missed.
struct TouchCase {
    TouchFrames touches;
    void (SteadyTouchFrames::*didTheirWork)();
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.touches.name;
}

class SteadyTouchFrames : public GameTest, public ::testing::WithParamInterface<TouchCase> {
public:
    // What each kind's counted touches (after its warm-up) did, as the player sees it.

    void showerWashedTwoAMove() {
        auto* spa = screen<spa_screen_playarea>();
        ASSERT_NE(spa, nullptr);
        // 50 meeting moves in all, 2 each off the full mask.
        EXPECT_EQ(spa->cream1_mask->opacity(), 255 - 2 * 50);
        EXPECT_EQ(linesSinceCount("intersects...."), 20);
        EXPECT_EQ(spa->shower1_use->position(), eng::Vec2(449, 615)) << "at the last move";
        const eng::Node* drop = spa->water_drops[8];
        EXPECT_TRUE(drop->numberOfRunningActions() > 0 || drop->scale() > 0.0f)
            << "the drop under the spray is growing or grown";
    }

    void towelDriedTheDropUnderIt() {
        auto* spa = screen<spa_screen_playarea>();
        ASSERT_NE(spa, nullptr);
        EXPECT_EQ(spa->towel1_use->position(), eng::Vec2(383, 630)) << "at the last move";
        const eng::Node* drop = spa->water_drops[8];
        EXPECT_TRUE(drop->numberOfRunningActions() > 0 || drop->scale() < 1.0f)
            << "the drop under the towel is drying or dry";
        EXPECT_EQ(spa->water_drops[0]->scale(), 1.0f) << "a drop the towel never met";
        EXPECT_EQ(spa->tool_using, 3) << "the towel is still in hand";
    }

    void thumbnailsWereChosen() {
        auto* makeup = screen<Makeup_screen_playarea>();
        ASSERT_NE(makeup, nullptr);
        EXPECT_EQ(soundsSince("texture_change.mp3"), 2);
        EXPECT_EQ(makeup->wornLayer(0)->textureName(), "Lence 4_Use.png");
        EXPECT_EQ(effectsInTree() - m_effectsBefore, 2u) << "one reaction a choice";
        EXPECT_TRUE(engine().dispatcher().isEnabled()) << "each lock ended";
    }

    void categoriesOpened() {
        auto* makeup = screen<Makeup_screen_playarea>();
        ASSERT_NE(makeup, nullptr);
        EXPECT_EQ(soundsSince("tap_sound.mp3"), 2);
        EXPECT_EQ(makeup->openFlag(0), 1) << "the lenses, opened last";
        EXPECT_EQ(makeup->thumbnail(0, 1)->position(), eng::Vec2(715, 925));
    }

protected:
    void noteBefore() {
        m_logBefore = logLines().size();
        m_soundsBefore = audio().effectFiles().size();
        m_effectsBefore = effectsInTree();
    }

private:
    int linesSinceCount(const std::string& line) const {
        return int(
            std::count(logLines().begin() + std::ptrdiff_t(m_logBefore), logLines().end(), line));
    }
    int soundsSince(const std::string& file) {
        const auto files = audio().effectFiles();
        return int(std::count(files.begin() + std::ptrdiff_t(m_soundsBefore), files.end(), file));
    }
    std::size_t effectsInTree() {
        std::size_t count = 0;
        const std::function<void(const eng::Node*)> visit = [&](const eng::Node* node) {
            if (dynamic_cast<const eng::ParticleEffect*>(node)) ++count;
            for (const auto& child : node->children()) visit(child.get());
        };
        visit(scene());
        return count;
    }

    std::size_t m_logBefore = 0;
    std::size_t m_soundsBefore = 0;
    std::size_t m_effectsBefore = 0;
};

TEST_P(SteadyTouchFrames, AllocateNothingOnceTheirKindHasBeenPlayed) {
    const TouchFrames& touches = GetParam().touches;
    boot();
    replay(touches.route);
    engine().finishWorkAhead();
    replay(touches.warmUp);
    const eng::ReplayScript counted = eng::parseReplayScript(touches.counted);
    ASSERT_TRUE(counted.errors.empty()) << counted.errors.front();
    noteBefore();
    const std::uint64_t framesBefore = engine().frameCount();
    allocation_counter::start();
    eng::runReplay(counted, driver());
    const long allocations = allocation_counter::stop();
    EXPECT_EQ(allocations, 0) << "allocations in " << engine().frameCount() - framesBefore
                              << " frames of " << touches.name;
    (this->*GetParam().didTheirWork)();
}

const TouchCase kTouchCases[] = {
    {touchFrames()[0], &SteadyTouchFrames::showerWashedTwoAMove},
    {touchFrames()[1], &SteadyTouchFrames::towelDriedTheDropUnderIt},
    {touchFrames()[2], &SteadyTouchFrames::thumbnailsWereChosen},
    {touchFrames()[3], &SteadyTouchFrames::categoriesOpened},
};

INSTANTIATE_TEST_SUITE_P(RepeatedTouches, SteadyTouchFrames, ::testing::ValuesIn(kTouchCases),
                         [](const auto& info) {
                             std::string name = info.param.touches.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
