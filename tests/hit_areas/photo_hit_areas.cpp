// The photo view, with its settings row open and with the share popup shown.

#include <initializer_list>
#include <vector>

#include "hit_areas.h"

namespace {

using hit::Control;
using hit::State;

const Control kBackground{"Bg-Change-Button.png",
                          {"sound texture_change.mp3", "shows main_bg.png"}};
const Control kVideo{"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}};

const State kPhotoStates[] = {
    {.name = "photo view",
     .start = ScreenId::Photo,
     .route = "wait 0.1",
     .controls = {{"Camera-Button.png",
                   {"sound camera_Click.wav", "host showChartboost_FULLAD", "touch"}},
                  kBackground,
                  kVideo,
                  {"Setting-Button.png", {"sound tap_sound.mp3", "moves Menu-Button.png"}}}},
    // The camera closes an open row as the settings button does, so their answers are alike
    // there; the capture tests cover the camera with the row open.
    {.name = "photo view with the settings row open",
     .start = ScreenId::Photo,
     .route = "tap 60 892\nwait 1.5",
     .controls = {kBackground,
                  kVideo,
                  {"Menu-Button.png", {"sound tap_sound.mp3", "screen level_screen"}},
                  {"Sound-On.png", {"sound tap_sound.mp3", "shows Sound-Off.png"}},
                  {"main_Share-Button.png", {"host shareApp"}},
                  {"More.png", {"log More_games", "host moreGames"}}},
     .settleSeconds = 0.6},
    // Under the popup's overlay the screen's own controls take no touch; the popup's menu and
    // video buttons come after the screen's own of the same pictures.
    {.name = "photo popup",
     .start = ScreenId::Photo,
     .route = "tap 85 714\nwait 0.7",
     .controls = {{"black_bg.png", {}},
                  {"Menu-Button.png", {"sound click.mp3", "screen level_screen"}, 1},
                  {"FaceBook_sharing.png", {"sound click.mp3", "host shareFb"}},
                  {"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}, 1},
                  {"Twitter_sharing.png", {"sound click.mp3", "host shareTwitter"}},
                  {"Setting_close.png", {"moves FaceBook_sharing.png"}}}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Photo, HitAreas, ::testing::ValuesIn(kPhotoStates), hit::stateName);
