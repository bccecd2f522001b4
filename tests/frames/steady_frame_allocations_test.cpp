// A steady frame's update allocates nothing: every screen, once it has settled, steps its
// input, actions, particles and timers out of memory it already holds. This program replaces
// the global operator new to count what the main thread allocates while frames run.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frames/routes.h"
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
    {"main_menu_with_language_popup", "wait 3.1\ntap 100 350\nwait 3", "Language_1.png"},
    {"chooser", std::string(kToChooser) + "wait 1", "Level-1.png"},
    // The mask cream spread and the spa moved on: the shower's turn, its tool pulsing.
    {"spa_mid_sequence",
     std::string(kToChooser) +
         "tap 194 635\nwait 1.6\ndrag 140 273 450 760 180 1.8\nwait 1.1\ntap 384 600\nwait 2",
     "Shower.png"},
    {"makeup_with_lenses_open",
     std::string(kToChooser) + "tap 574 635\nwait 1.6\ntap 150 238\nwait 2", "Lence 1_Penal.png"},
    {"dressup_with_dresses_open",
     std::string(kToChooser) + "tap 194 286\nwait 1.6\ntap 70 766\nwait 2", "Dress 1_Penal.png"},
    {"photo_view_with_share_popup",
     std::string(kToChooser) + "tap 574 286\nwait 1.6\ntap 85 714\nwait 2", "FaceBook_sharing.png"},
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

class SteadyFrames : public GameTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(SteadyFrames, UpdateAllocatesNothing) {
    boot();
    replay(GetParam().route);
    ASSERT_FALSE(imagesShowing(scene(), GetParam().shows).empty())
        << GetParam().name << " does not show " << GetParam().shows;
    allocation_counter::start();
    // A second: long enough for every repeating animation to pass its turn.
    for (int frame = 0; frame < 60; ++frame) engine().step(1.0 / 60.0);
    EXPECT_EQ(allocation_counter::stop(), 0) << "allocations in 60 steady frames";
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, SteadyFrames, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
