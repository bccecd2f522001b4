// The dress-up: the screen as it opens, and each category's side panel as it opens, on its
// second page and on its first page again.

#include <cstdio>
#include <string>
#include <vector>

#include "hit_areas.h"

namespace {

using hit::Control;
using hit::item;
using hit::State;

/// Where a height of the layer is drawn on the screen, squeezed to 0.88 about the middle.
float drawnY(float layerY) {
    return 512.0f + (layerY - 512.0f) * 0.88f;
}

std::string tapAt(float x, float layerY, double thenWait) {
    char line[64];
    std::snprintf(line, sizeof line, "tap %g %g\nwait %g\n", x, drawnY(layerY), thenWait);
    return line;
}

/// A category as its button and the side panel show it.
struct Category {
    const char* name;
    const char* buttonPicture;
    float buttonY;
    const char* thumbnail;  ///< "%d" is the item
    const char* worn;
    float firstSlotY;   ///< the top thumbnail of the column as the category opens
    float secondSlotY;  ///< ... and on the second page
};

// clang-format off
const Category kCategories[] = {
    {"hair",     "Hair Button.png",     560, "Hair %d_Penal.png",     "Hair-%d_Use.png",     755, 740},
    {"dress",    "Dress button.png",    820, "Dress %d_Penal.png",    "Dress %d_Use.png",    750, 750},
    {"earring",  "Earing Button.png",   690, "Earing %d_Penal.png",   "Earing-%d_Use.png",   750, 750},
    {"necklace", "Neckless button.png", 430, "neckless_panel_%d.png", "Neckless-%d_Use.png", 730, 730},
    {"bracelet", "Braclate Button.png", 300, "Braclate %d_Penal.png", "Braclate %d_Use.png", 730, 730},
    {"shoes",    "Shoe_Buttoon.png",    170, "Shoe_panel_%d.png",     "Shoe %d_use.png",     745, 725},
};
// clang-format on

// The buttons slide in for 0.5 s; an opening locks input for 1 s, a choice for 1 s; the
// thumbnails slide for 0.8 s.
const std::string kSlideIn = "wait 0.6\n";
std::string open(const Category& c) {
    return tapAt(70, c.buttonY, 1.05);
}
const std::string kPageForward = tapAt(726, 157, 0.85);
const std::string kPageBack = tapAt(716, 839.46f, 0.85);
std::string chooseTop(const Category& c, bool secondPage) {
    return tapAt(715, secondPage ? c.secondSlotY : c.firstSlotY, 1.05);
}

const Control kNext{"Next.png", {"sound well_done.mp3", "screen photo_view_playarea"}};
const Control kVideo{"video_ads_button.png", {"sound click.mp3", "host displayVideoAds"}};
const Control kSettings{"Setting-Button.png", {"sound tap_sound.mp3", "moves Menu-Button.png"}};
const Control kForward{"dress_up_next_button.png",
                       {"sound click.mp3", "moves dress_up_back_button.png"}};
const Control kBack{"dress_up_back_button.png",
                    {"sound tap_sound.mp3", "moves dress_up_next_button.png"}};

/// A category button, answered from a state where another category shows its first page:
/// the opening parks that one's column and brings this one's in.
Control button(const Category& c) {
    return {c.buttonPicture, {"sound tap_sound.mp3", "moves " + item(c.thumbnail, 1)}};
}

std::vector<State> dressupStates() {
    // From the closed panel an opening moves every thumbnail but the category's own second
    // page, so the marks cannot tell the category buttons apart there; each is tapped where
    // another category is open, where it stands and draws the same.
    std::vector<State> states{
        {.name = "dress-up",
         .start = ScreenId::Dressup,
         .route = kSlideIn,
         .controls = {kNext, kVideo, kSettings}},
    };
    const std::size_t count = std::size(kCategories);
    for (std::size_t i = 0; i < count; ++i) {
        const Category& c = kCategories[i];
        const Category& neighbour = kCategories[(i + 1) % count];
        const std::string name = std::string("dress-up ") + c.name;
        // Each route first puts on an item of the other page, so that every thumbnail of the
        // state changes what she wears.
        const std::string opened = kSlideIn + open(c);
        // The state's column, what else it adds, and what every state has.
        auto controls = [&](int first, std::vector<Control> more) {
            std::vector<Control> all = hit::panelColumn(c.thumbnail, c.worn, first);
            all.insert(all.end(), more.begin(), more.end());
            all.insert(all.end(), {kNext, kVideo, kSettings});
            return all;
        };
        // On the second page the page-back button does all that an opening does to the panel,
        // so the category buttons are tapped on the first pages only.
        std::vector<Control> firstPage{kForward};
        for (const Category& o : kCategories) {
            if (&o != &c) firstPage.push_back(button(o));
        }
        states.push_back(
            {.name = name + " opened",
             .start = ScreenId::Dressup,
             .route = opened + kPageForward + chooseTop(c, true) + open(neighbour) + open(c),
             .controls = controls(1, firstPage)});
        states.push_back({.name = name + " page 2",
                          .start = ScreenId::Dressup,
                          .route = opened + chooseTop(c, false) + kPageForward,
                          .controls = controls(6, {kBack})});
        states.push_back({.name = name + " page 1 again",
                          .start = ScreenId::Dressup,
                          .route = opened + kPageForward + chooseTop(c, true) + kPageBack,
                          .controls = controls(1, firstPage)});
    }
    return states;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Dressup, HitAreas, ::testing::ValuesIn(dressupStates()), hit::stateName);
