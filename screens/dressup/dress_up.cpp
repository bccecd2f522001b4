/*
 * Shows a dressed figure whose clothing layers change as items are picked from the side panel,
 * then passes the outfit to the photo screen. row() ties each category's picture names, positions
 * and members together. The constructor binds the categories to the panel, build() creates the
 * nodes those bindings lead to, and a touch on a thumbnail comes back from the panel as
 * itemChosen(), which records the item and swaps the worn picture. handOff() reads those records
 * and pictures before it leaves.
 */
#include "screens/dressup/dress_up.h"

#include <cstdint>
#include <string>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "engine/platform/log.h"
#include "screens/dressup/dress_up_figure.h"

namespace {

using Category = Dressup_playarea::Category;
using side_panel::Column;
using side_panel::kParkedX;
constexpr int kItems = Dressup_playarea::kItemCount;

constexpr float kButtonSlideSeconds = 0.5f;
constexpr float kReactionLockSeconds = 1.0f;
constexpr int kReactionZOrder = 25;

constexpr eng::Vec2 kVideoPlace{200, 820};
// handOff() reads one figure row per handed-over picture, starting at kFirstWorn. This stops the
// build if a worn layer is added on one side alone, which would put that loop out of step with the
// figure.
static_assert(dress_up_figure::kRows - dress_up_figure::kFirstWorn == HandedOutfit::kLayers,
              "one handed-over picture per worn layer");

/// The side panel: opening a category slides the others' thumbnails away, and each page
/// button sends both to where the other page wants them.
constexpr side_panel::Layout kPanel{
    .panelHeightFactor = 0.9f,
    .panelPlace = {700, 500},
    .pageForwardStart = {1500, 150},
    .pageBackStart = {1500, 905},
    .pageBackOnOpening = {1500, 820},
    .openLockSeconds = 1.0f,
    .forward = {{1500, 170}, {716, 839.46051f}, "click.mp3"},
    .back = {{726.437134f, 171.559189f}, {1500, 820}, "tap_sound.mp3"},
    .clearing = side_panel::Clearing::SlideOthersAway,
    .othersParkedY = {810, 710, 610, 510, 410, 310, 810, 710, 610, 510},
};
// The heights fall by 100 and start again at item 7, not at item 6 where page 1 begins. All wait
// at x = 1500, so they set just the slant of the first slide in.
constexpr std::array<float, kItems> kParkedAtStart{780, 680, 580, 480, 380,
                                                   280, 780, 680, 580, 480};

/// The panel's part of a category: its thumbnails (at 0.6, waiting at x = 1500 and these
/// heights), its button's pulse and the page-forward button's height as it opens, and the
/// slots and parking places of its opening and page turns (the parking at x = 1500).
constexpr side_panel::Category panel(const char* thumbnailPattern, std::array<float, kItems> restY,
                                     float buttonPulseSeconds, float pageForwardY, Column opened,
                                     Column forwardSlots, Column backSlots, Column forwardParking,
                                     Column backParking) {
    // The arguments give slots before parking places, and they are paired by direction here.
    // forwardParking is for items 1 to 5, which leave on a forward turn, and backParking for items
    // 6 to 10. The five columns share one type, so a swapped pair would compile unnoticed.
    return {.thumbnailPattern = thumbnailPattern,
            .thumbnailScale = 0.6f,
            .restY = restY,
            .openSound = "tap_sound.mp3",
            .buttonPulseSeconds = buttonPulseSeconds,
            .pageForwardOnOpening = {726.437134f, pageForwardY},
            .opened = opened,
            .forward = {forwardSlots, kParkedX, forwardParking},
            .back = {backSlots, kParkedX, backParking},
            .choicePulse = {0.5f, 0.6f}};
}

// The order in which the buttons are built and the one in which "Next.png" hands over.
constexpr std::array kButtonOrder{Category::Dress,    Category::Earring,  Category::Hair,
                                  Category::Necklace, Category::Bracelet, Category::Shoes};
constexpr std::array kHandOffOrder{Category::Dress,    Category::Hair,     Category::Earring,
                                   Category::Necklace, Category::Bracelet, Category::Shoes};

}  // namespace

// The enum value is the index, so the rows must stand in the order of Category:
// row(Category::Earring) is kRows[2]. All instances share the table, which is why it holds
// pointers to members, applied with this->*. It must be static because the panel keeps the address
// of each row's panel part.
const Dressup_playarea::Row& Dressup_playarea::row(Category category) {
    using D = Dressup_playarea;
    // clang-format off
    static constexpr std::array<Row, kCategoryCount> kRows{{
        {&D::hair_button, "Hair Button.png", {-1500, 470}, {70, 560}, &D::hair_open, &D::hair_thumbs,
         panel("Hair %d_Penal.png", {770, 605, 580, 480, 380, 280, 780, 680, 580, 480}, 0.5f, 171.559189f,
               {755, 650, 530, 400, 280}, {740, 630, 540, 400, 280}, {750, 650, 530, 400, 280},
               {770, 605, 455, 295, 380}, {705, 590, 483, 381, 240}),
         &D::hair_use, "Hair-%d_Use.png", &D::hair_index, &D::hair_chosen,
         &pass_hair_count, "hair for photoview=%d"},
        {&D::dress_button, "Dress button.png", {-1500, 750}, {70, 820}, &D::dress_open, &D::dress_thumbs,
         panel("Dress %d_Penal.png", kParkedAtStart, 0.2f, 170.559189f,
               {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255},
               {800, 650, 524, 414, 265}, {800, 650, 524, 390, 265}),
         &D::dress_use, "Dress %d_Use.png", &D::dress_index, &D::dress_chosen,
         &pass_dress_count, "dress for photoview=%d"},
        {&D::earing_button, "Earing Button.png", {-1500, 600}, {70, 690}, &D::earing_open, &D::earing_thumbs,
         panel("Earing %d_Penal.png", kParkedAtStart, 0.2f, 171.559189f,
               {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300},
               {780, 680, 580, 480, 380}, {280, 780, 680, 580, 480}),
         &D::earing_use, "Earing-%d_Use.png", &D::earing_index, &D::earing_chosen,
         &pass_earing_count, "earing for photoview=%d"},
        {&D::neckles_button, "Neckless button.png", {-1500, 340}, {70, 430}, &D::neckles_open, &D::neckles_thumbs,
         panel("neckless_panel_%d.png", kParkedAtStart, 0.2f, 171.559189f,
               {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300},
               {780, 680, 580, 480, 380}, {780, 780, 680, 580, 480}),
         &D::neckles_use, "Neckless-%d_Use.png", &D::neckles_index, &D::neckles_chosen,
         &pass_neckles_count, "neckless for photoview=%d"},
        {&D::braclate_button, "Braclate Button.png", {-1500, 210}, {70, 300}, &D::braclate_open, &D::braclate_thumbs,
         panel("Braclate %d_Penal.png", kParkedAtStart, 0.2f, 171.559189f,
               {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260},
               {790, 650, 518, 376, 248}, {730, 620, 500, 370, 260}),
         &D::braclate_use, "Braclate %d_Use.png", &D::braclate_index, &D::braclate_chosen,
         &pass_braclate_count, "braclate for photoview=%d"},
        {&D::shoes_button, "Shoe_Buttoon.png", {-1500, 80}, {70, 170}, &D::shoes_open, &D::shoes_thumbs,
         panel("Shoe_panel_%d.png", kParkedAtStart, 0.2f, 171.559189f,
               {745, 610, 485, 365, 250}, {725, 610, 485, 365, 260}, {740, 610, 485, 365, 250},
               {760, 610, 500, 375, 250}, {760, 610, 500, 375, 250}),
         &D::shoes_use, "Shoe %d_use.png", &D::shoes_index, &D::shoes_chosen,
         &pass_shoes_count, "shoes for photoview=%d"},
    }};
    // clang-format on
    return kRows[static_cast<std::size_t>(category)];
}

const side_panel::Layout& Dressup_playarea::panelLayout() {
    return kPanel;
}

// The panel keeps kPanel by reference and the addresses of this object's members, so the screen
// must stay at one address. The buttons and thumbnails are still null here; the panel looks
// through those addresses later and finds what build() has stored.
Dressup_playarea::Dressup_playarea() : SidePanelScreen(ScreenId::Dressup, kPanel) {
    static_assert(kCategoryCount <= kMostCategories);
    // kCategories has the order of the enum, so the panel's index is also the Category value that
    // itemChosen() casts it back to.
    for (Category c : kCategories) {
        const Row& r = row(c);
        bindCategory({&(this->*r.open), &(this->*r.button), (this->*r.thumbs).data(), &r.panel});
    }
}

void Dressup_playarea::addShownFiles(FileList& files) {
    for (const dress_up_figure::Picture& p : dress_up_figure::kPictures) files.emplace_back(p.file);
    for (Category c : kCategories) {
        const Row& r = row(c);
        files.emplace_back(r.buttonPicture);
        addThumbnailFiles(r.panel, files);
    }
    addPanelPictures(files);
    files.insert(files.end(), {kNextButtonPicture, kVideoAdPicture});
    addReactionFiles(files);
}

const std::array<eng::ImageNode * Dressup_playarea::*, dress_up_figure::kRows>&
Dressup_playarea::figure() {
    using D = Dressup_playarea;
    // Entry i is the member for kPictures[i], and the worn layers come last because handOff()
    // counts on from kFirstWorn. Too few entries would still compile and leave null member
    // pointers, which build() would then use.
    static constexpr std::array<eng::ImageNode * D::*, dress_up_figure::kRows> kFigure{
        &D::background, &D::character,     &D::eye_shadow,     &D::eye_white,  &D::eye_lash,
        &D::blusher,    &D::left_eye_ball, &D::right_eye_ball, &D::lips,       &D::shoes_use,
        &D::dress_use,  &D::neckles_use,   &D::hair_use,       &D::earing_use, &D::braclate_use};
    return kFigure;
}

void Dressup_playarea::build() {
    preloadReactions();
    for (std::size_t i = 0; i < figure().size(); ++i) {
        const dress_up_figure::Picture& p = dress_up_figure::kPictures[i];
        this->*figure()[i] = addImage(p.file, p.position, p.zOrder);
    }

    // The panel reads each bound category's button on a touch, so a category missing from
    // kButtonOrder would leave a null pointer there.
    for (Category c : kButtonOrder) {
        const Row& r = row(c);
        auto* button = addImage(r.buttonPicture, r.buttonStart);
        button->runAction(eng::moveTo(kButtonSlideSeconds, at(r.buttonPlace.x, r.buttonPlace.y)));
        this->*r.button = button;
    }

    // Needs the constructor's bindings, since it fills the thumbnail arrays of the categories
    // bound there.
    buildSidePanel();
    next_button = addImage(kNextButtonPicture, kNextButtonPosition);
}

void Dressup_playarea::finishStartUp() {
    video_item = addVideoAdButton([this](eng::ImageButton* sender) { VideoADS_clicked(sender); },
                                  kVideoPlace);
    video_menu = video_item->parent();
}

bool Dressup_playarea::touchBegan(eng::Touch& touch) {
    const eng::Vec2 p = hitPoint(touch);
    // No test ends the handler: one touch can answer to several of them.
    if (next_button->boundingBox().containsPoint(p)) handOff();
    touchSidePanel(touch);
    return true;
}

// For category 0 and item 3, hair_index becomes 3, hair_chosen becomes 1 and the hair layer shows
// "Hair-3_Use.png". A later choice in the same category overwrites the index, and the flag stays
// 1.
void Dressup_playarea::itemChosen(std::size_t category, int item) {
    const Row& r = row(static_cast<Category>(category));
    this->*r.index = item;
    this->*r.chosen = 1;
    eng::ImageNode* worn = this->*r.worn;
    particle_x = static_cast<int>(worn->positionX());
    particle_y = static_cast<int>(worn->positionY());
    countFullScreenAdChoice();
    playSound("texture_change.mp3");
    // The node stays and takes a new picture, so handOff() can read the outfit as it stands from
    // the same layers.
    worn->setTexture(itemFile(r.wornPattern, item));
    finel_particle(0.1f);
}

void Dressup_playarea::finel_particle(float) {
    // The worn layer's position is already one in the layer: set as it is.
    reaction_particle = playReaction(
        kReactionLockSeconds, {static_cast<float>(particle_x), static_cast<float>(particle_y)},
        kReactionZOrder);
}

// Item numbers go out just for the categories chosen here: after hair 3 and shoes 7,
// pass_hair_count is 3, pass_shoes_count is 7 and the other four variables keep what they held.
// Picture names go out for the worn layers whether chosen or not, so default clothes are carried
// too.
void Dressup_playarea::handOff() {
    for (Category c : kHandOffOrder) {
        const Row& r = row(c);
        if (this->*r.chosen != 1) continue;
        *r.handOff = this->*r.index;
        eng::log(r.handOffLine, *r.handOff);
    }
    // And the outfit as it shows now, categories left alone included.
    handedOutfit.handedOver = true;
    // The slots follow the figure's rows, not the order of Category: in the figure, shoes come
    // before the dress.
    for (std::size_t i = 0; i < handedOutfit.pictures.size(); ++i) {
        handedOutfit.pictures[i] =
            (this->*figure()[dress_up_figure::kFirstWorn + i])->textureName();
    }
    playSound("well_done.mp3");
    goTo(ScreenId::Photo);
}

void Dressup_playarea::VideoADS_clicked(eng::ImageButton*) {
    videoAdPressed();
}

eng::ImageNode* Dressup_playarea::categoryButton(Category category) const {
    return this->*row(category).button;
}
eng::ImageNode* Dressup_playarea::thumbnail(Category category, int item) const {
    // Slot 0 is unused and slot 10 is the last, so items 0 and 11 give null instead of an empty
    // slot or a read past the end.
    return (item >= 1 && item <= kItems) ? (this->*row(category).thumbs)[item] : nullptr;
}
eng::ImageNode* Dressup_playarea::wornLayer(Category category) const {
    return this->*row(category).worn;
}
bool Dressup_playarea::isOpen(Category category) const {
    return this->*row(category).open == 1;
}
// Tests the same flag as handOff(), so a nonzero result is the number handOff() would write.
int Dressup_playarea::chosenItem(Category category) const {
    return this->*row(category).chosen == 1 ? this->*row(category).index : 0;
}
