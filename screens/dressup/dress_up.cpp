/*
 * Runs a dressing screen off one table: each category's row names, through member pointers, the
 * button, thumbnails, worn layer and state that belong to it, so the same few methods serve all
 * six. The nodes must exist before the first touch, because the touch handler dereferences them
 * unchecked. A touch can open a category, turn its page or pick a thumbnail, which changes the
 * worn picture and records the item number. Leaving through the next button copies the recorded
 * choices to globals before the photo screen is opened.
 */
#include "screens/dressup/dress_up.h"

#include <cstdint>
#include <string>

#include "app/globals.h"
#include "engine/platform/log.h"
#include "screens/dressup/dress_up_figure.h"

namespace {

using Category = Dressup_playarea::Category;
constexpr int kItems = Dressup_playarea::kItemCount;
/// Thumbnails the side panel shows at a time: items 1 to 5 on page 0, 6 to 10 on page 1.
constexpr int kPageItems = 5;
using Column = std::array<float, kPageItems>;  ///< y of one page of thumbnails, in item order

// Thumbnails out of use wait at this x and slide to kSlotX when shown. Position alone keeps them
// out of reach, since touchBegan() tests the thumbnails of closed categories too.
constexpr float kParkedX = 1500.0f;
constexpr float kSlotX = 715.0f;
constexpr float kThumbScale = 0.6f;
// Reached halfway through the pulse after a choice. Both ends of the pulse are absolute scales, so
// repeated presses cannot shrink a thumbnail bit by bit.
constexpr float kThumbPulseScale = 0.5f;
constexpr float kThumbPulseSeconds = 0.2f;
constexpr float kButtonSlideSeconds = 0.5f;
constexpr float kPanelSlideSeconds = 0.5f;
constexpr float kThumbSlideSeconds = 0.8f;
// Longer than the 0.8 s thumbnail slide, so input returns after an opened category has settled.
constexpr float kOpenLockSeconds = 1.0f;
constexpr float kReactionLockSeconds = 1.0f;
constexpr int kReactionZOrder = 25;

constexpr eng::Vec2 kSidePanelStart{1500, 520};
constexpr eng::Vec2 kSidePanelPlace{700, 500};
constexpr float kSidePanelHeightFactor = 0.9f;
constexpr eng::Vec2 kPageForwardStart{1500, 150};
constexpr eng::Vec2 kPageForwardAway{1500, 170};
constexpr eng::Vec2 kPageForwardShown{726.437134f, 171.559189f};
constexpr eng::Vec2 kPageBackStart{1500, 905};
constexpr eng::Vec2 kPageBackAway{1500, 820};
constexpr eng::Vec2 kPageBackShown{716, 839.46051f};
constexpr eng::Vec2 kNextPlace{710, 960};
constexpr eng::Vec2 kVideoPlace{200, 820};
constexpr const char* kSidePanelPicture = "Side-Penal.png";
constexpr const char* kPageForwardPicture = "dress_up_next_button.png";
constexpr const char* kPageBackPicture = "dress_up_back_button.png";
constexpr const char* kNextPicture = "Next.png";

/// Where every thumbnail of the other categories goes when a category opens.
constexpr std::array<float, kItems> kParkedByOpening{810, 710, 610, 510, 410,
                                                     310, 810, 710, 610, 510};
// Heights before a category is first opened; hair has its own list in its row. Opening another
// category then moves item 1 from 780 to 810.
constexpr std::array<float, kItems> kParkedAtStart{780, 680, 580, 480, 380,
                                                   280, 780, 680, 580, 480};

// The order in which the buttons are built and the one in which "Next.png" hands over.
constexpr std::array kButtonOrder{Category::Dress,    Category::Earring,  Category::Hair,
                                  Category::Necklace, Category::Bracelet, Category::Shoes};
constexpr std::array kHandOffOrder{Category::Dress,    Category::Hair,     Category::Earring,
                                   Category::Necklace, Category::Bracelet, Category::Shoes};

}  // namespace

/// Everything one category brings to the screen: its button, its thumbnails and where they
/// slide, its worn layer and its hand-off.
struct Dressup_playarea::Row {
    // Member pointers instead of node addresses let one constant table serve any instance of the
    // screen.
    eng::ImageNode* Dressup_playarea::*button;
    const char* buttonPicture;
    eng::Vec2 buttonStart;
    eng::Vec2 buttonPlace;
    // Half the length of the press pulse: the button shrinks for this long and grows back for as
    // long, so 0.5 makes a pulse of 1 s.
    float pulseSeconds;
    // 1 while the category is open, else 0; openCategory() leaves at most one of the six at 1.
    int Dressup_playarea::*open;
    eng::Vec2 pageForwardPlace;  ///< where the page-forward button goes when the category opens

    Thumbnails Dressup_playarea::*thumbs;
    const char* thumbPattern;
    // Indexed by item number minus 1, while the thumbnail array is indexed by the item number
    // itself.
    std::array<float, kItems> parkedAtStart;
    Column openingSlots;    ///< items 1 to 5 when the category opens
    Column forwardSlots;    ///< items 6 to 10 on page forward
    Column backSlots;       ///< items 1 to 5 on page back
    Column forwardParking;  ///< items 1 to 5 on page forward
    Column backParking;     ///< items 6 to 10 on page back

    eng::ImageNode* Dressup_playarea::*worn;
    const char* wornPattern;
    // Last item picked, 1 to 10. It counts only while the chosen flag is 1; before that it is 0
    // and is not handed off.
    int Dressup_playarea::*index;
    int Dressup_playarea::*chosen;
    std::int32_t* handOff;
    const char* handOffLine;
};

/// One direction of the side panel's page turn.
struct Dressup_playarea::PageTurn {
    eng::Vec2 pageForwardTo;
    eng::Vec2 pageBackTo;
    int pageStep;
    const char* sound;
    int pageShown;   ///< the page whose thumbnails slide in when the counter reaches it
    int firstShown;  ///< the item number of the first of them
    // Names a column, not its values, so the same turn works with the row of whichever category is
    // open.
    Column Row::*slots;
    Column Row::*parking;  ///< for the five thumbnails of the other page
};

// Looks a category up by its enum value, so the rows must stand in the enum's order, from Hair at
// 0 to Shoes at 5. The initialisers are positional and must follow the fields of Row. The table is
// static, so each category's row has one lasting address, which openCategory() relies on when it
// compares rows.
const Dressup_playarea::Row& Dressup_playarea::row(Category category) {
    using D = Dressup_playarea;
    // clang-format off
    static constexpr std::array<Row, kCategoryCount> kRows{{
        {&D::hair_button, "Hair Button.png", {-1500, 470}, {70, 560}, 0.5f, &D::hair_open,
         {726.437134f, 171.559189f},
         &D::hair_thumbs, "Hair %d_Penal.png", {770, 605, 580, 480, 380, 280, 780, 680, 580, 480},
         {755, 650, 530, 400, 280}, {740, 630, 540, 400, 280}, {750, 650, 530, 400, 280},
         {770, 605, 455, 295, 380}, {705, 590, 483, 381, 240},
         &D::hair_use, "Hair-%d_Use.png", &D::hair_index, &D::hair_chosen,
         &pass_hair_count, "hair for photoview=%d"},
        {&D::dress_button, "Dress button.png", {-1500, 750}, {70, 820}, 0.2f, &D::dress_open,
         {726.437134f, 170.559189f},
         &D::dress_thumbs, "Dress %d_Penal.png", kParkedAtStart,
         {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255},
         {800, 650, 524, 414, 265}, {800, 650, 524, 390, 265},
         &D::dress_use, "Dress %d_Use.png", &D::dress_index, &D::dress_chosen,
         &pass_dress_count, "dress for photoview=%d"},
        {&D::earing_button, "Earing Button.png", {-1500, 600}, {70, 690}, 0.2f, &D::earing_open,
         {726.437134f, 171.559189f},
         &D::earing_thumbs, "Earing %d_Penal.png", kParkedAtStart,
         {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300},
         {780, 680, 580, 480, 380}, {280, 780, 680, 580, 480},
         &D::earing_use, "Earing-%d_Use.png", &D::earing_index, &D::earing_chosen,
         &pass_earing_count, "earing for photoview=%d"},
        {&D::neckles_button, "Neckless button.png", {-1500, 340}, {70, 430}, 0.2f, &D::neckles_open,
         {726.437134f, 171.559189f},
         &D::neckles_thumbs, "neckless_panel_%d.png", kParkedAtStart,
         {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300},
         {780, 680, 580, 480, 380}, {780, 780, 680, 580, 480},
         &D::neckles_use, "Neckless-%d_Use.png", &D::neckles_index, &D::neckles_chosen,
         &pass_neckles_count, "neckless for photoview=%d"},
        {&D::braclate_button, "Braclate Button.png", {-1500, 210}, {70, 300}, 0.2f, &D::braclate_open,
         {726.437134f, 171.559189f},
         &D::braclate_thumbs, "Braclate %d_Penal.png", kParkedAtStart,
         {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260},
         {790, 650, 518, 376, 248}, {730, 620, 500, 370, 260},
         &D::braclate_use, "Braclate %d_Use.png", &D::braclate_index, &D::braclate_chosen,
         &pass_braclate_count, "braclate for photoview=%d"},
        {&D::shoes_button, "Shoe_Buttoon.png", {-1500, 80}, {70, 170}, 0.2f, &D::shoes_open,
         {726.437134f, 171.559189f},
         &D::shoes_thumbs, "Shoe_panel_%d.png", kParkedAtStart,
         {745, 610, 485, 365, 250}, {725, 610, 485, 365, 260}, {740, 610, 485, 365, 250},
         {760, 610, 500, 375, 250}, {760, 610, 500, 375, 250},
         &D::shoes_use, "Shoe %d_use.png", &D::shoes_index, &D::shoes_chosen,
         &pass_shoes_count, "shoes for photoview=%d"},
    }};
    // clang-format on
    return kRows[static_cast<std::size_t>(category)];
}

void Dressup_playarea::addShownFiles(FileList& files) {
    for (const dress_up_figure::Picture& p : dress_up_figure::kPictures) files.emplace_back(p.file);
    for (Category c : kCategories) {
        const Row& r = row(c);
        files.emplace_back(r.buttonPicture);
        for (int n = 1; n <= kItems; ++n) files.emplace_back(itemFile(r.thumbPattern, n).view());
    }
    files.insert(files.end(), {kSidePanelPicture, kPageForwardPicture, kPageBackPicture,
                               kNextPicture, kVideoAdPicture});
    addReactionFiles(files);
}

void Dressup_playarea::build() {
    preloadReactions();
    using D = Dressup_playarea;
    // The members in the figure's order.
    static constexpr std::array<eng::ImageNode * D::*, dress_up_figure::kRows> kFigure{
        &D::background, &D::character,     &D::eye_shadow,     &D::eye_white,  &D::eye_lash,
        &D::blusher,    &D::left_eye_ball, &D::right_eye_ball, &D::lips,       &D::shoes_use,
        &D::dress_use,  &D::neckles_use,   &D::hair_use,       &D::earing_use, &D::braclate_use};
    // Entry i of kFigure receives picture i, so both lists must keep the same order. Swapping two
    // entries in one of them could make a hair choice change the necklace layer.
    for (std::size_t i = 0; i < kFigure.size(); ++i) {
        const dress_up_figure::Picture& p = dress_up_figure::kPictures[i];
        this->*kFigure[i] = addImage(p.file, p.position, p.zOrder);
    }

    for (Category c : kButtonOrder) {
        const Row& r = row(c);
        auto* button = addImage(r.buttonPicture, r.buttonStart);
        button->runAction(eng::moveTo(kButtonSlideSeconds, at(r.buttonPlace.x, r.buttonPlace.y)));
        this->*r.button = button;
    }

    side_panel = addImage(kSidePanelPicture, kSidePanelStart);
    side_panel->setScale(m_scaleX, kSidePanelHeightFactor * m_scaleY);
    page_forward_button = addImage(kPageForwardPicture, kPageForwardStart);
    page_back_button = addImage(kPageBackPicture, kPageBackStart);

    for (Category c : kCategories) {
        const Row& r = row(c);
        Thumbnails& thumbs = this->*r.thumbs;
        // Starts at 1 so that item numbers index directly; slot 0 stays null and must not be
        // dereferenced.
        for (int n = 1; n <= kItems; ++n) {
            auto thumb = eng::ImageNode::create(itemFile(r.thumbPattern, n));
            fit(thumb.get(), kThumbScale);
            thumbs[n] = addChild(std::move(thumb), 0);
        }
    }
    for (Category c : kCategories) {
        const Row& r = row(c);
        for (int n = 1; n <= kItems; ++n) {
            (this->*r.thumbs)[n]->setPosition(at(kParkedX, r.parkedAtStart[n - 1]));
        }
    }

    next_button = addImage(kNextPicture, kNextPlace);
}

void Dressup_playarea::finishStartUp() {
    video_item = addVideoAdButton([this](eng::ImageButton* sender) { VideoADS_clicked(sender); },
                                  kVideoPlace);
    video_menu = video_item->parent();
}

// Tests the touch against the next button, the page buttons, the category buttons and the
// thumbnails, in this order, and acts on every hit. The order counts where boxes overlap: a
// category opened after a page turn sets the page counter back to 0.
bool Dressup_playarea::touchBegan(eng::Touch& touch) {
    const eng::Vec2 p = hitPoint(touch);
    // No test ends the handler: one touch can answer to several of them.
    if (next_button->boundingBox().containsPoint(p)) handOff();
    static constexpr PageTurn kForward{
        kPageForwardAway,   kPageBackShown,      +1, "click.mp3", 1, kPageItems + 1,
        &Row::forwardSlots, &Row::forwardParking};
    static constexpr PageTurn kBack{kPageForwardShown, kPageBackAway,    -1, "tap_sound.mp3", 0, 1,
                                    &Row::backSlots,   &Row::backParking};
    if (page_forward_button->boundingBox().containsPoint(p)) turnPage(kForward);
    if (page_back_button->boundingBox().containsPoint(p)) turnPage(kBack);
    for (Category c : kCategories) {
        const Row& r = row(c);
        if (this->*r.open == 0 && (this->*r.button)->boundingBox().containsPoint(p)) {
            openCategory(r);
        }
    }
    for (Category c : kCategories) {
        const Row& r = row(c);
        for (int n = 1; n <= kItems; ++n) {
            if ((this->*r.thumbs)[n]->boundingBox().containsPoint(p)) chooseItem(r, n);
        }
    }
    return true;
}

// Makes one category the open one and sends all thumbnails of the others to the parking x. The
// argument must be a reference obtained from row(), as it is recognised by address; a copy would
// match no row and leave every open flag at 0.
void Dressup_playarea::openCategory(const Row& opened) {
    for (Category c : kCategories) this->*row(c).open = (&row(c) == &opened) ? 1 : 0;
    lockInput(kOpenLockSeconds);
    playSound("tap_sound.mp3");
    (this->*opened.button)
        ->runAction(eng::sequence(eng::scaleTo(opened.pulseSeconds, 0.9f),
                                  eng::scaleTo(opened.pulseSeconds, 1.0f)));
    // Goes together with the moves below, which bring the forward button in and send the back
    // button away, as fits the first page.
    panel_page = 0;

    side_panel->runAction(
        eng::moveTo(kPanelSlideSeconds, at(kSidePanelPlace.x, kSidePanelPlace.y)));
    page_forward_button->runAction(
        eng::moveTo(kPanelSlideSeconds, at(opened.pageForwardPlace.x, opened.pageForwardPlace.y)));
    page_back_button->runAction(
        eng::moveTo(kPanelSlideSeconds, at(kPageBackAway.x, kPageBackAway.y)));

    for (Category c : kCategories) {
        const Row& r = row(c);
        const Thumbnails& thumbs = this->*r.thumbs;
        if (&r == &opened) {
            // Items 6 to 10 of this category are left where they are parked until the page is
            // turned.
            for (int n = 1; n <= kPageItems; ++n) {
                thumbs[n]->runAction(
                    eng::moveTo(kThumbSlideSeconds, at(kSlotX, r.openingSlots[n - 1])));
            }
            continue;
        }
        for (int n = 1; n <= kItems; ++n) {
            thumbs[n]->runAction(
                eng::moveTo(kThumbSlideSeconds, at(kParkedX, kParkedByOpening[n - 1])));
        }
    }
}

// Swaps the page buttons, then exchanges the two halves of the open category's thumbnails. Going
// forward from page 0 makes the counter 1, brings items 6 to 10 to kSlotX and sends items 1 to 5
// to the parking x. With no category open, just the page buttons, counter and sound are affected.
void Dressup_playarea::turnPage(const PageTurn& turn) {
    page_forward_button->runAction(
        eng::moveTo(kPanelSlideSeconds, at(turn.pageForwardTo.x, turn.pageForwardTo.y)));
    page_back_button->runAction(
        eng::moveTo(kPanelSlideSeconds, at(turn.pageBackTo.x, turn.pageBackTo.y)));
    panel_page += turn.pageStep;
    playSound(turn.sound);
    // The counter has no bounds; thumbnails move only when it lands on the page they show.
    if (panel_page != turn.pageShown) return;
    // First item of the other half: 6 when the shown items start at 1, and 1 when they start at 6.
    const int firstParked = turn.firstShown == 1 ? kPageItems + 1 : 1;
    for (Category c : kCategories) {
        const Row& r = row(c);
        if (this->*r.open != 1) continue;
        const Thumbnails& thumbs = this->*r.thumbs;
        for (int i = 0; i < kPageItems; ++i) {
            // Item firstShown + i takes entry i of the column. On page forward item 8 has i = 2,
            // which for dresses gives y 495.
            thumbs[turn.firstShown + i]->runAction(
                eng::moveTo(kThumbSlideSeconds, at(kSlotX, (r.*turn.slots)[i])));
            thumbs[firstParked + i]->runAction(
                eng::moveTo(kThumbSlideSeconds, at(kParkedX, (r.*turn.parking)[i])));
        }
    }
}

// Records the choice for handOff() and puts it on the figure. The item must be 1 to 10, as it
// indexes the thumbnails unchecked. Choosing again in the same category overwrites the index, so
// the last choice counts.
void Dressup_playarea::chooseItem(const Row& category, int item) {
    this->*category.index = item;
    this->*category.chosen = 1;
    eng::ImageNode* worn = this->*category.worn;
    // Stored for finel_particle(), which places the effect there, so this must come before that
    // call. The cast drops the fraction: 399.97 becomes 399.
    particle_x = static_cast<int>(worn->positionX());
    particle_y = static_cast<int>(worn->positionY());
    countFullScreenAdChoice();
    playSound("texture_change.mp3");
    (this->*category.thumbs)[item]->runAction(
        eng::sequence(eng::scaleTo(kThumbPulseSeconds, kThumbPulseScale * averageScale()),
                      eng::scaleTo(kThumbPulseSeconds, kThumbScale * averageScale())));
    worn->setTexture(itemFile(category.wornPattern, item));
    finel_particle(0.1f);
}

// The time argument is ignored; the place comes from particle_x and particle_y, which must be set
// first.
void Dressup_playarea::finel_particle(float) {
    // The worn layer's position is already one in the layer: set as it is.
    reaction_particle = playReaction(
        kReactionLockSeconds, {static_cast<float>(particle_x), static_cast<float>(particle_y)},
        kReactionZOrder);
}

// Copies the choices to the globals, then leaves. A category without a choice is skipped, so its
// global keeps its earlier value instead of turning to 0: with dress 4 and shoes 7 chosen, just
// those two are written.
void Dressup_playarea::handOff() {
    for (Category c : kHandOffOrder) {
        const Row& r = row(c);
        if (this->*r.chosen != 1) continue;
        *r.handOff = this->*r.index;
        eng::log(r.handOffLine, *r.handOff);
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
    return (item >= 1 && item <= kItems) ? (this->*row(category).thumbs)[item] : nullptr;
}
eng::ImageNode* Dressup_playarea::wornLayer(Category category) const {
    return this->*row(category).worn;
}
bool Dressup_playarea::isOpen(Category category) const {
    return this->*row(category).open == 1;
}
int Dressup_playarea::chosenItem(Category category) const {
    return this->*row(category).chosen == 1 ? this->*row(category).index : 0;
}
