// The front screens and the chooser, with their overlays and open panels.

#include <initializer_list>
#include <string>
#include <vector>

#include "hit_areas.h"

namespace {

using hit::Control;
using hit::State;

// Lists what each front screen shows and how each control must answer, as data for the shared
// HitAreas test. Controls common to several states are defined once, joined into lists per screen,
// and extended by with() for a closed or open settings row. The runner rebuilds the screen and
// replays the state's route before each tap, then compares the marks it sees with the answers
// given here. The lists must stand above the states that copy them, since globals in one file are
// initialised in order.
const Control kVideo{"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}};
const Control kSoundOn{"Sound-On.png", {"sound tap_sound.mp3", "shows Sound-Off.png"}};
const Control kShare{"main_Share-Button.png", {"host shareApp"}};
const Control kMore{"More.png", {"log More_games", "host moreGames"}};

/// A control the player cannot see: under another one, or outside the window.
Control unseen(const char* picture) {
    // The node must still exist in the scene and draw no pixel. It is never tapped, and its empty
    // answer is not read as a backdrop's.
    return {.picture = picture, .unseen = true};
}

// The settings button fits both row states: Rate-Us.png changes place whether the row slides out
// or in, and movement is noted even for nodes out of sight.
const std::vector<Control> kMainMenuControls = {
    {"Multi_Button.png", {"sound click.mp3", "opens LanguageSelection"}},
    {"Play-Button.png", {"sound play_btn.mp3", "screen level_screen"}},
    kVideo,
    {"Setting-Button.png", {"sound tap_sound.mp3", "moves Rate-Us.png"}},
};

// The four levels share one sound, so only the screen mark tells them apart.
const std::vector<Control> kChooserControls = {
    {"Level-1.png", {"sound level_viewtap.mp3", "screen spa_screen_playarea"}},
    {"Level-2.png", {"sound level_viewtap.mp3", "screen Makeup_screen_playarea"}},
    {"Level-3.png", {"sound level_viewtap.mp3", "screen Dressup_playarea"}},
    {"Level-4.png", {"sound level_viewtap.mp3", "screen photo_view_playarea"}},
    kVideo,
    {"Home-Button.png", {"sound click.mp3", "screen HelloWorld"}},
    {"Setting-Button.png", {"sound tap_sound.mp3", "moves Menu-Button.png"}},
};

/// A state's controls and those an open panel adds.
std::vector<Control> with(const std::vector<Control>& first, std::initializer_list<Control> more) {
    std::vector<Control> all = first;
    all.insert(all.end(), more);
    return all;
}

std::vector<Control> languagePopup() {
    // An empty answer means a tap does nothing. Movement from running animations is tolerated, but
    // not "moves popup.png", because the close button answers with it.
    std::vector<Control> controls = {
        {"black_bg.png", {}},
        {"PopUp_Close.png", {"sound click.mp3", "moves popup.png"}},
    };
    for (int i = 0; i < 11; ++i) {
        // Pictures count from 1 and logged ids from 0: Language_1.png logs lang_id0,
        // Language_11.png lang_id10. Every language leads to the same screen, so the log line
        // alone tells them apart.
        controls.push_back({"Language_" + std::to_string(i + 1) + ".png",
                            {"log lang_id" + std::to_string(i), "screen HelloWorld"}});
    }
    return controls;
}

// The splash lists no controls, so its run only checks that a frame can be read.
const State kFrontStates[] = {
    {.name = "splash", .start = ScreenId::Splash},
    {.name = "main menu",
     .start = ScreenId::MainMenu,
     .route = "wait 1.1",
     .controls = with(kMainMenuControls, {unseen("Rate-Us.png"), unseen("Sound-On.png"),
                                          unseen("main_Share-Button.png"), unseen("More.png"),
                                          unseen("Description.png")})},
    {.name = "main menu with the settings row open",
     .start = ScreenId::MainMenu,
     .route = "step open the main menu's settings row\nwait 1.5",
     .controls = with(kMainMenuControls, {{"Rate-Us.png", {"log RATE US", "host rateUs"}},
                                          kSoundOn,
                                          kShare,
                                          kMore,
                                          unseen("Description.png")})},
    {.name = "language popup",
     .start = ScreenId::MainMenu,
     .route = "step open the language popup\nwait 2.1",
     .controls = languagePopup()},
    {.name = "description",
     .start = ScreenId::Description,
     .controls = {{"Description.png", {"sound play_btn.mp3", "screen HelloWorld"}}}},
    {.name = "chooser",
     .start = ScreenId::Chooser,
     .route = "wait 0.1",
     .controls = with(kChooserControls, {unseen("Menu-Button.png"), unseen("Sound-On.png"),
                                         unseen("main_Share-Button.png"), unseen("More.png"),
                                         unseen("Level-Next.png"), unseen("Level-Previous.png")}),
     .settleSeconds = 1.05},
    {.name = "chooser with the settings row open",
     .start = ScreenId::Chooser,
     .route = "step open the settings row\nwait 1.5",
     .controls = with(kChooserControls, {{"Menu-Button.png", {"screen level_screen"}},
                                         kSoundOn,
                                         kShare,
                                         kMore,
                                         unseen("Level-Next.png"),
                                         unseen("Level-Previous.png")}),
     .settleSeconds = 1.05},
};

}  // namespace

// stateName turns spaces and punctuation into underscores, so state names must still differ after
// that.
INSTANTIATE_TEST_SUITE_P(Front, HitAreas, ::testing::ValuesIn(kFrontStates), hit::stateName);
