#pragma once

// Controls answer wherever they are drawn. For every state of every screen listed here the
// test draws the state as the player sees it, finds the pixels each control shows, taps a
// spread of them (edges, corners and inside) through the real dispatcher and checks that the
// control answers, and that no other control does.
//
// Adding a screen (one file per screen folder, e.g. tests/hit_areas/spa_hit_areas.cpp):
//
//   #include "hit_areas.h"
//   namespace {
//   const hit::State kSpaStates[] = {
//       {.name = "spa",
//        .start = ScreenId::Spa,                     // built as a change of screen builds it
//        .route = "wait 1.2",                        // replay lines that lead to the state
//        .controls = {
//            {"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}},
//            {"Setting-Button.png", {"sound tap_sound.mp3", "moves Menu-Button.png"}},
//        }},
//   };
//   }  // namespace
//   INSTANTIATE_TEST_SUITE_P(Spa, HitAreas, ::testing::ValuesIn(kSpaStates), hit::stateName);
//
// One row per state the player can stand in: a panel open, a page turned, an overlay shown.
// The route is a replay script (see docs/running.md) played from `start`; its taps are where the player
// sees the controls. Every tap of the test begins from a freshly reached state, with the
// game's global values as they were before the state was first reached (and the grown-ups'
// gate unlocked), so a control may change the screen, the scene or the settings as it
// answers. Keep routes short: each tap plays the route again. `settleSeconds` is how long after the
// tap its answer takes to show (0.25 s by default; a tile that changes the scene 1.0 s after the
// touch needs more). `grownUpsGate` boots the game with the host's gate on.
//
// A control's drawn pixels are those that change (by 48 or more in a channel) when its node
// is hidden, so parts covered by other nodes do not count. Each control gets up to nine taps:
// the outermost drawn pixel in each of eight directions, and the one nearest the middle. While
// laying out art, MIRAVELLE_HIT_STEP=5 in the environment adds a tap on every fifth pixel.
// One state alone: build/test/tests/tests_hit_areas --gtest_filter='*spa*'.
//
// A control is the node that shows `picture`: an image node showing it, or an image button
// whose normal picture it is (`index` picks one when several show it, in tree order). Its
// `answer` lists what a player or the host observes when it, and only it, answers — marks,
// all of which must be seen after the tap and `settleSeconds`:
//
//   "sound FILE"    the effect FILE was played
//   "host METHOD"   the host's METHOD was called ("displayVideoAds", "rateUs", ...)
//   "log LINE"      the line LINE was logged (exactly)
//   "touch"         the screen's own touch listener got the touch ("x= ... y = ..." line)
//   "screen CLASS"  a new screen of CLASS runs or is about to run (its class name)
//   "opens CLASS"   an overlay of CLASS was added to the running screen
//   "moves FILE"    a node showing FILE now stands somewhere else
//   "shows FILE"    a node that showed something else now shows FILE
//
// A control marked `unseen` must draw no pixel at all (a button under another in a closed
// stack, one parked outside the window); the test checks that and taps nothing.
//
// An empty answer means the control takes the touch and nothing at all happens (a backdrop
// that shields what lies under it): no mark is seen but nodes that move or change on their
// own, and none of the marks another control of the state answers with. A backdrop lies under
// the other controls, so a tap on it may also be taken by one of them. A tap counts as answered by
// every control whose marks were all seen, so no control's answer may be part of another's on the
// same state.
//
// Pixels of a control that cannot answer to it because of where the game puts things (a
// control drawn over another one's touch area, say) are excused in `drawnUnder` with the
// reason; the test then expects those taps to go wrong, and says so when they no longer do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen.h"
#include "support/game_fixture.h"

namespace hit {

/// Something the player can press on a state.
struct Control {
    std::string picture{};
    std::vector<std::string> answer{};
    int index = 0;
    /// The player cannot see it (it lies under another control or outside the window): the
    /// test checks that it draws no pixel, and taps nothing.
    bool unseen = false;
};

/// A control some of whose drawn pixels cannot answer to it, and why.
struct Excuse {
    std::string picture{};
    std::string why{};
};

/// A screen as the player stands in it, the route there and its controls.
struct State {
    std::string name{};
    ScreenId start = ScreenId::Splash;
    std::string route{};
    std::vector<Control> controls{};
    double settleSeconds = 0.25;
    std::vector<Excuse> drawnUnder{};
    /// Boots with the host's grown-ups' gate on.
    bool grownUpsGate = false;
};

/// `pattern` with its "%d" as `n` ("Hair %d_Penal.png", 3 → "Hair 3_Penal.png").
std::string item(const char* pattern, int n);
/// One page of a side panel: the five thumbnails from `first` on, each putting its item on.
std::vector<Control> panelColumn(const char* thumbnailPattern, const char* wornPattern, int first);

/// The test name of a state: its name with every character but letters and digits as '_'.
std::string stateName(const ::testing::TestParamInfo<State>& info);
/// What gtest prints for a state.
void PrintTo(const State& state, std::ostream* out);

}  // namespace hit

/// Boots the game once per state; each screen instantiates it with its states.
class HitAreas : public GameTest, public ::testing::WithParamInterface<hit::State> {
protected:
    /// The walk over one state (hit_area_test.cpp).
    class Run;
};
