// The makeup: the four pages of its category bar, and each category's side panel as it opens,
// on its second page and on its first page again.

#include <string>
#include <vector>

#include "hit_areas.h"

namespace {

using hit::Control;
using hit::item;
using hit::State;

// Where the player taps on the way to a state (window design units, as drawn).
const char* const kNextArrowTap = "tap 735 315\nwait 0.1\n";
const char* const kPageForwardTap = "tap 725 394\nwait 0.9\n";
const char* const kPageBackTap = "tap 716 940\nwait 0.9\n";
// The second thumbnail of the column: item 2 on the first page, item 7 on the second.
const char* const kSecondThumbnailTap = "tap 715 765\nwait 0.8\n";

const Control kVideo{"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}};
const Control kSettings{"Setting-Button.png", {"sound tap_sound.mp3", "moves Menu-Button.png"}};

/// A category as the bar and the side panel show it.
struct Category {
    const char* name;
    int barPage;
    const char* buttonPicture;
    int buttonIndex;  ///< several buttons share the necklace's picture
    const char* buttonTap;
    const char* openSound;
    const char* thumbnail;  ///< "%d" is the item
    const char* worn;
    /// Another category of the same bar page, opened in between to come back to this one.
    int neighbour;
};

// clang-format off
const Category kCategories[] = {
    {"lens",           1, "Lence-Tool-Penal.png",    0, "tap 150 238", "tap_sound.mp3", "Lence %d_Penal.png",            "Lence %d_Use.png",            1},
    {"eye lashes",     1, "Eye-Lash-Tool-Penal.png", 0, "tap 370 272", "tap_sound.mp3", "Eye Lash %d_Penal.png",         "Eye Lash %d_Use.png",         2},
    {"eye shadow",     1, "Eye-Shadow-Tool.png",     0, "tap 650 247", "tap_sound.mp3", "Eye Shadow %d_Penal.png",       "Eye Shadow %d_Use.png",       0},
    {"hair",           2, "Comb-Tool-penal.png",     0, "tap 150 247", "tap_sound.mp3", "Hair %d_Penal.png",             "makeupHair %d_Use.png",       4},
    {"lips",           2, "Lipstick-Penal.png",      0, "tap 380 272", "tap_sound.mp3", "Lip %d_Penal.png",              "Lips %d_Use.png",             5},
    {"blusher",        2, "Blusher-Tool-Penal.png",  0, "tap 650 247", "tap_sound.mp3", "Blusher %d_Penal.png",          "Blusher %d_Use.png",          3},
    {"earrings",       3, "Earing-Tool-Penal.png",   0, "tap 150 247", "click.mp3",     "Earing %d_Penal.png",           "Earing %d_Use.png",           7},
    {"necklace",       3, "Neckless-Tool-Penal.png", 0, "tap 620 247", "tap_sound.mp3", "neckless_panel_%d.png",         "Neckless %d_Use.png",         6},
    {"forehead jewel", 4, "Neckless-Tool-Penal.png", 1, "tap 150 247", "tap_sound.mp3", "Makeup_Bindi %d_Penal.png",     "Makeup_Bindi %d_Use.png",     9},
    {"nose ring",      4, "Neckless-Tool-Penal.png", 2, "tap 620 247", "tap_sound.mp3", "Makeup_Nose Ring %d_Penal.png", "Makeup_Nose Ring %d_Use.png", 8},
};
// clang-format on

/// The route from a fresh makeup screen to bar page `page`.
std::string toBarPage(int page) {
    std::string route = "wait 0.1\n";
    for (int p = 1; p < page; ++p) route += kNextArrowTap;
    return route;
}

/// A category button: it brings the category's first thumbnails in.
Control button(const Category& c) {
    return {c.buttonPicture,
            {std::string("sound ") + c.openSound, "moves " + item(c.thumbnail, 1)},
            c.buttonIndex};
}

// The bar's arrows on each page: what the page they lead to moves first.
const Control kNextArrows[] = {
    {},
    {"down_panal_next_button.png", {"sound click.mp3", "moves Comb-Tool-penal.png"}},
    {"down_panal_next_button.png", {"sound click.mp3", "moves Earing-Tool-Penal.png"}},
    {"down_panal_next_button.png", {"sound click.mp3", "moves down_panal_next_button.png"}},
};
const Control kBackArrows[] = {
    {},
    {},
    {"down_panal_back_button.png", {"sound click.mp3", "moves Lence-Tool-Penal.png"}},
    {"down_panal_back_button.png", {"sound click.mp3", "moves Comb-Tool-penal.png"}},
    {"down_panal_back_button.png", {"sound click.mp3", "moves Earing-Tool-Penal.png"}},
};

// On page 1 the back arrow's sliver at the left edge only lowers the page counter: nothing a
// player sees answers, so it is not listed.
std::vector<State> barStates() {
    std::vector<State> states;
    for (int page = 1; page <= 4; ++page) {
        State s{.name = "makeup bar page " + std::to_string(page),
                .start = ScreenId::Makeup,
                .route = toBarPage(page)};
        for (const Category& c : kCategories) {
            if (c.barPage == page) s.controls.push_back(button(c));
        }
        if (page < 4) s.controls.push_back(kNextArrows[page]);
        if (page > 1) s.controls.push_back(kBackArrows[page]);
        s.controls.push_back(kVideo);
        s.controls.push_back(kSettings);
        states.push_back(s);
    }
    return states;
}

// Why some drawn pixels cannot answer where the game puts the side panel: the squeezed layer
// draws the panel's page-forward button above the box the touch handler tests for it.
const char* const kArrowUnderForward =
    "the panel's page-forward button stands just over the bar's next arrow, and its box takes "
    "the arrow's upper half; the dress-up needs that picture at least 82 high";

// Each route first puts on an item of the other page, so that every thumbnail of the state
// changes what she wears.
std::vector<State> panelStates() {
    const Control forward{"dress_up_next_button.png",
                          {"sound click.mp3", "moves dress_up_back_button.png"}};
    const Control back{"dress_up_back_button.png",
                       {"sound click.mp3", "moves dress_up_next_button.png"}};
    std::vector<State> states;
    for (const Category& c : kCategories) {
        const Category& neighbour = kCategories[c.neighbour];
        const std::string open = toBarPage(c.barPage) + c.buttonTap + "\nwait 0.9\n";
        const std::string name = std::string("makeup ") + c.name;

        State opened{.name = name + " opened",
                     .start = ScreenId::Makeup,
                     .route = open + kPageForwardTap + kSecondThumbnailTap + neighbour.buttonTap +
                              "\nwait 0.9\n" + c.buttonTap + "\nwait 0.9\n",
                     .controls = hit::panelColumn(c.thumbnail, c.worn, 1)};
        State second{.name = name + " page 2",
                     .start = ScreenId::Makeup,
                     .route = open + kSecondThumbnailTap + kPageForwardTap,
                     .controls = hit::panelColumn(c.thumbnail, c.worn, 6)};
        State again{.name = name + " page 1 again",
                    .start = ScreenId::Makeup,
                    .route = open + kPageForwardTap + kSecondThumbnailTap + kPageBackTap,
                    .controls = hit::panelColumn(c.thumbnail, c.worn, 1)};
        second.controls.push_back(back);
        for (State* s : {&opened, &again}) {
            s->controls.push_back(forward);
            if (c.barPage == 4) continue;
            s->controls.push_back(kNextArrows[c.barPage]);
            s->drawnUnder.push_back({kNextArrows[c.barPage].picture, kArrowUnderForward});
        }
        // On page 2 the forward button has left, and the next arrow answers alone.
        if (c.barPage < 4) second.controls.push_back(kNextArrows[c.barPage]);
        for (const State* s : {&opened, &second, &again}) states.push_back(*s);
    }
    return states;
}

std::vector<State> makeupStates() {
    std::vector<State> states = barStates();
    for (const State& s : panelStates()) states.push_back(s);
    return states;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Makeup, HitAreas, ::testing::ValuesIn(makeupStates()), hit::stateName);
