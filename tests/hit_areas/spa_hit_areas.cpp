// The spa: its buttons, the page arrows and the icon of the current step on the strip's first
// three pages, the third with the slices over their plate (each tap replays the way to its
// state, and the later pages lie a minute of play away; the whole-spa visit test picks their
// icons up where they are drawn). Only the current step's icon takes a touch; its
// pick-up plays the click and lets the touch go on to its end (a page arrow's lock keeps its
// touch's end from the screen). Held tools and the face take no taps, so they are no rows.

#include <fstream>
#include <string>

#include "hit_areas.h"

namespace {

using hit::Control;
using hit::State;

/// The touches that lead from the spa's start to the "# expect: <expectation>" line of the
/// whole-spa visit script.
std::string routeTo(const std::string& expectation) {
    std::ifstream file(MIRAVELLE_SOURCE_DIR "/tests/spa/spa_visit.replay");
    std::string route;
    std::string line;
    bool inSpa = false;
    while (std::getline(file, line)) {
        if (line == "# expect: " + expectation) return route;
        if (line == "# expect: step 1") inSpa = true;
        if (inSpa) route += line + "\n";
    }
    return "# the visit script has no " + expectation + "\n";
}

/// The icon of the step current on a page of the strip (the strip comes before the tools in
/// hand that show the same picture).
Control icon(const char* picture) {
    return {picture, {"sound click.mp3", "touch"}};
}

const State kSpaStates[] = {
    {.name = "spa",
     .start = ScreenId::Spa,
     .route = "wait 0.1",
     .controls = {{"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}},
                  {"Setting-Button.png", {"sound tap_sound.mp3", "moves Menu-Button.png"}},
                  icon("Face Mask Cream .png"),
                  {"down_panal_back_button.png",
                   {"sound click.mp3", "moves down_panal_next_button.png"}}}},
    {.name = "spa with the strip paged back",
     .start = ScreenId::Spa,
     .route = "tap 10 360\nwait 1.6",
     .controls = {{"down_panal_next_button.png",
                   {"sound click.mp3", "moves down_panal_back_button.png"}},
                  {"down_panal_back_button.png", {"sound click.mp3", "moves Shower.png"}}}},
    {.name = "spa page 1, second cream",
     .start = ScreenId::Spa,
     .route = routeTo("step 4"),
     .controls = {icon("Cream 2.png")}},
    {.name = "spa page 2, cucumber slices",
     .start = ScreenId::Spa,
     .route = routeTo("step 7"),
     .controls = {icon("Cuce 1 Plate.png")}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Spa, HitAreas, ::testing::ValuesIn(kSpaStates), hit::stateName);
