// The grown-ups' gate (with the host's option on): its pad and close button over the screens
// that open it, the locked gate's close button, and the photo popup whose share buttons open it
// while its video button does not.

#include <string>
#include <vector>

#include "hit_areas.h"
#include "screens/common/grown_ups_gate.h"

namespace {

using hit::Control;
using hit::State;

/// The gate's controls: the dimmed screen as a backdrop (`dimIndex`: other "black_bg.png"
/// nodes may come first), the close button and the nine keys.
std::vector<Control> gateControls(int dimIndex = 0) {
    std::vector<Control> controls = {
        {"black_bg.png", {}, dimIndex},
        {"PopUp_Close.png", {"sound click.mp3", "log grown-ups' gate closes: close button"}},
    };
    for (int digit = 1; digit <= GrownUpsGate::kKeys; ++digit) {
        controls.push_back(
            {GrownUpsGate::keyPicture(digit),
             {"sound click.mp3", "log grown-ups' gate: key " + std::to_string(digit)}});
    }
    return controls;
}

const State kGateStates[] = {
    // The rate button of the main menu's row (drawn at 349 under the menu's squeeze).
    {.name = "grown-ups' gate over the main menu",
     .start = ScreenId::MainMenu,
     .route = "step open the main menu's settings row\nwait 1.5\ntap 700 349\nwait 0.2",
     .controls = gateControls(),
     .grownUpsGate = true},
    // More games in the dress-up's row, under its own squeeze and its panel's z-order of 500.
    {.name = "grown-ups' gate over the dress-up",
     .start = ScreenId::Dressup,
     .route = "tap 60 906\nwait 1.5\ntap 540 906\nwait 0.2",
     .controls = gateControls(),
     .grownUpsGate = true},
    // Facebook in the photo popup: the gate's backdrop comes after the popup's own overlay.
    {.name = "grown-ups' gate over the photo popup",
     .start = ScreenId::Photo,
     .route = "tap 85 714\nwait 0.7\ntap 260 315\nwait 0.2",
     .controls = gateControls(1),
     .grownUpsGate = true},
    // Locked by three wrong answers (key 1 twice is wrong whatever is asked; should the first
    // close the gate, the second falls on an empty part of the menu), then rate again: the
    // padlock and its beads over the dimmed menu, and the close button alone.
    {.name = "locked grown-ups' gate over the main menu",
     .start = ScreenId::MainMenu,
     .route = "step open the main menu's settings row\nwait 1.5\n"
              "tap 700 349\nwait 0.2\ntap 214 600\ntap 214 600\nwait 1.2\n"
              "tap 700 349\nwait 0.2\ntap 214 600\ntap 214 600\nwait 1.2\n"
              "tap 700 349\nwait 0.2\ntap 214 600\ntap 214 600\nwait 1.2\n"
              "tap 700 349\nwait 0.2",
     .controls = {{"black_bg.png", {}},
                  {"PopUp_Close.png",
                   {"sound click.mp3", "log grown-ups' gate closes: close button"}}},
     .grownUpsGate = true},
    {.name = "photo popup with the grown-ups' gate on",
     .start = ScreenId::Photo,
     .route = "tap 85 714\nwait 0.7",
     .controls = {{"black_bg.png", {}},
                  {"Menu-Button.png", {"sound click.mp3", "screen level_screen"}, 1},
                  {"FaceBook_sharing.png",
                   {"sound click.mp3", "opens GrownUpsGate",
                    "log grown-ups' gate opens before ShareFb"}},
                  // Video-ad buttons are never gated.
                  {"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}, 1},
                  {"Twitter_sharing.png",
                   {"sound click.mp3", "opens GrownUpsGate",
                    "log grown-ups' gate opens before shareTwitter"}},
                  {"Setting_close.png", {"moves FaceBook_sharing.png"}}},
     .grownUpsGate = true},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(GrownUpsGate, HitAreas, ::testing::ValuesIn(kGateStates), hit::stateName);
