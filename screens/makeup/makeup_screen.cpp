/*
 * Runs the makeup activity from one table of categories, where a row ties a bar button, a worn
 * layer, an open flag and a set of thumbnails to the pictures and panel movements they use. The
 * constructor binds those fields to the side panel in table order and build later fills them with
 * nodes, so a category's index means the same row throughout. A touch first pages the bottom bar
 * if it hits an arrow, then goes on to the side panel in either case. A chosen thumbnail comes
 * back through itemChosen, which swaps the worn layer's texture and starts a reaction. Bar buttons
 * change pages by being moved in and out of view, with bar_page keeping count.
 */
#include "screens/makeup/makeup_screen.h"

#include <span>
#include <string>

#include "app/full_screen_ads.h"

namespace {

using M = Makeup_screen_playarea;
using side_panel::Column;
using side_panel::kParkedX;
using side_panel::Pulse;
using side_panel::Turn;

// Heights of the five visible thumbnails from the top down, 115 apart. The x is not part of a
// column.
constexpr Column kSlots{925, 810, 695, 580, 465};
// Differs from kSlots only at the ends: the top slot is 10 lower and the bottom one 15 lower,
// while the middle three stay put.
constexpr Column kLowSlots{915, 810, 695, 580, 450};
// Heights that go with kParkedX, for thumbnails leaving the view. Bindi and nose ring use this
// column for both page turns; blusher, earing and neckles use it only for the forward one.
constexpr Column kParkingFan{790, 650, 518, 376, 248};
constexpr Column kParkingDrop{730, 620, 500, 370, 260};

// Handed to playReaction after each choice. It is separate from the panel's openLockSeconds, which
// happens to have the same value, so changing one leaves the other alone.
constexpr float kReactionLockSeconds = 0.7f;
// Lies between the start nodes' default order of 0 and the earring layer's 10.
constexpr int kReactionZOrder = 5;

/// The side panel: opening a category parks every thumbnail first, and each page button sends
/// both to where the other page wants them.
constexpr side_panel::Layout kPanel{
    .panelHeightFactor = 0.8f,
    .panelPlace = {700, 680},
    .pageForwardStart = {1500, 140},
    .pageBackStart = {1500, 905},
    .pageBackOnOpening = {1500, 970},
    .openLockSeconds = 0.7f,
    .forward = {{1500, 170}, {716, 1000}, "click.mp3"},
    .back = {{726.437134f, 370}, {1500, 970}, "click.mp3"},
    .clearing = side_panel::Clearing::ParkEveryThumbnail,
};

/// The panel's part of a category: its thumbnails (waiting at (1500, 512) until a category
/// opens), its sound and the page-forward button's height as it opens, the column it opens
/// on, its page turns and the thumbnail's pulse on a choice.
constexpr side_panel::Category panel(const char* thumbnailPattern, float thumbnailScale,
                                     const char* openSound, float pageForwardY, Column opened,
                                     Turn forward, Turn back, Pulse choicePulse) {
    // The parameters cover only what differs between categories. The rest height, the button pulse
    // time and the page-forward button's x on opening are fixed here for all ten.
    side_panel::Category c{.thumbnailPattern = thumbnailPattern,
                           .thumbnailScale = thumbnailScale,
                           .restY = {},
                           .openSound = openSound,
                           .buttonPulseSeconds = 0.0f,
                           .pageForwardOnOpening = {725.437134f, pageForwardY},
                           .opened = opened,
                           .forward = forward,
                           .back = back,
                           .choicePulse = choicePulse};
    // Every thumbnail gets the same rest height, so the array is filled after the aggregate is
    // made instead of being spelled out entry by entry.
    c.restY.fill(512);
    return c;
}

}  // namespace

// clang-format off
std::span<const Makeup_screen_playarea::Category> Makeup_screen_playarea::categories() {
    // In the order the touch handler tests them (and start-up creates the thumbnails).
    static constexpr std::array<Category, kCategoryCount> kCategories{{
        {"lens", 1, "Lence-Tool-Penal.png", "Eye-Ball.png", "Lence %d_Use.png",
         &M::lens_open, &M::lens_button, &M::lens_use, &M::lens_thumbs,
         panel("Lence %d_Penal.png", 1.0f, "tap_sound.mp3", 370, kSlots,
               {kSlots, kParkedX, {810, 710, 610, 510, 410}}, {kSlots, 7150, {925, 810, 695, 580, 580}}, {0.8f, 1.0f})},
        {"hair", 2, "Comb-Tool-penal.png", "makeupHair 4_Use.png", "makeupHair %d_Use.png",
         &M::hair_open, &M::hair_button, &M::hair_use, &M::hair_thumbs,
         panel("Hair %d_Penal.png", 0.6f, "tap_sound.mp3", 375, kSlots,
               {{915, 800, 685, 570, 455}, kParkedX, {780, 680, 580, 480, 380}},
               {kSlots, kParkedX, {800, 650, 524, 390, 265}}, {0.5f, 0.6f})},
        {"eye_lash", 1, "Eye-Lash-Tool-Penal.png", "Eye Lash 4_Use.png", "Eye Lash %d_Use.png",
         &M::eye_lash_open, &M::eye_lash_button, &M::eye_lash_use, &M::eye_lash_thumbs,
         panel("Eye Lash %d_Penal.png", 0.8f, "tap_sound.mp3", 375, {915, 810, 695, 580, 465},
               {{920, 810, 695, 580, 465}, kParkedX, {770, 605, 455, 295, 380}},
               {{915, 810, 695, 580, 465}, kParkedX, {705, 590, 483, 381, 240}}, {0.5f, 0.8f})},
        {"eye_shadow", 1, "Eye-Shadow-Tool.png", "Eye Shadow 1_Use.png", "Eye Shadow %d_Use.png",
         &M::eye_shadow_open, &M::eye_shadow_button, &M::eye_shadow_use, &M::eye_shadow_thumbs,
         panel("Eye Shadow %d_Penal.png", 0.7f, "tap_sound.mp3", 375, kSlots,
               {kSlots, kParkedX, {800, 650, 524, 414, 265}}, {kSlots, kParkedX, {800, 650, 524, 390, 265}}, {0.5f, 0.7f})},
        {"lips", 2, "Lipstick-Penal.png", "Lips 1_Use.png", "Lips %d_Use.png",
         &M::lips_open, &M::lips_button, &M::lips_use, &M::lips_thumbs,
         panel("Lip %d_Penal.png", 1.0f, "tap_sound.mp3", 375, kSlots,
               {kSlots, kParkedX, {780, 680, 580, 480, 380}}, {kSlots, kParkedX, {780, 780, 680, 580, 465}}, {0.5f, 1.0f})},
        {"blusher", 2, "Blusher-Tool-Penal.png", "Blusher 1_Use.png", "Blusher %d_Use.png",
         &M::blusher_open, &M::blusher_button, &M::blusher_use, &M::blusher_thumbs,
         panel("Blusher %d_Penal.png", 1.0f, "tap_sound.mp3", 375, kSlots,
               {kSlots, kParkedX, kParkingFan}, {kSlots, kParkedX, kParkingDrop}, {0.5f, 1.0f})},
        {"earing", 3, "Earing-Tool-Penal.png", "Earing 10_Use.png", "Earing %d_Use.png",
         &M::earing_open, &M::earing_button, &M::earing_use, &M::earing_thumbs,
         panel("Earing %d_Penal.png", 1.0f, "click.mp3", 375, kSlots,
               {kSlots, kParkedX, kParkingFan}, {kSlots, kParkedX, kParkingDrop}, {0.5f, 0.7f})},
        {"neckles", 3, "Neckless-Tool-Penal.png", "Neckless 3_Use.png", "Neckless %d_Use.png",
         &M::neckles_open, &M::neckles_button, &M::neckles_use, &M::neckles_thumbs,
         panel("neckless_panel_%d.png", 0.5f, "tap_sound.mp3", 375, kSlots,
               {kLowSlots, kParkedX, kParkingFan}, {{920, 810, 695, 580, 465}, kParkedX, kParkingDrop}, {0.3f, 0.5f})},
        {"bindi", 4, "Neckless-Tool-Penal.png", "Makeup_Bindi 1_Use.png", "Makeup_Bindi %d_Use.png",
         &M::bindi_open, &M::bindi_button, &M::bindi_use, &M::bindi_thumbs,
         panel("Makeup_Bindi %d_Penal.png", 1.0f, "tap_sound.mp3", 375, kSlots,
               {kLowSlots, kParkedX, kParkingFan}, {kLowSlots, kParkedX, kParkingFan}, {0.3f, 0.5f})},
        {"nose_ring", 4, "Neckless-Tool-Penal.png", "Makeup_Nose Ring 1_Use.png", "Makeup_Nose Ring %d_Use.png",
         &M::nose_ring_open, &M::nose_ring_button, &M::nose_ring_use, &M::nose_ring_thumbs,
         panel("Makeup_Nose Ring %d_Penal.png", 1.0f, "tap_sound.mp3", 375, kSlots,
               {kLowSlots, kParkedX, kParkingFan}, {kLowSlots, kParkedX, kParkingFan}, {0.3f, 0.5f})},
    }};
    // The table is static, so the returned span stays valid after the call. It sits inside a
    // member function because its member pointers name private fields. Row order is significant:
    // it sets the index that the constructor binds, that itemChosen receives and that the
    // accessors take.
    return kCategories;
}
// clang-format on

Makeup_screen_playarea::Makeup_screen_playarea() : SidePanelScreen(ScreenId::Makeup, kPanel) {
    // Stops the build if the table outgrows the number of categories the base class has room for.
    static_assert(kCategoryCount <= kMostCategories);
    for (const Category& c : categories()) {
        // The base gets the addresses of this object's fields, not their values, since the buttons
        // and thumbnails are still null here and are filled in later. The bindings therefore hold
        // only while the screen stays at the same address. The panel pointer leads into the static
        // table and outlives the screen.
        bindCategory({&(this->*c.open), &(this->*c.button), (this->*c.thumbs).data(), &c.panel});
    }
}

const side_panel::Layout& Makeup_screen_playarea::panelLayout() {
    return kPanel;
}

// build creates the nodes in this order, so keep it in mind when adding a row: the eye white and
// the lens come before the character picture, the other worn layers after it. Only the three
// buttons of bar page 1 start within the 768-wide layout; the other seven wait at x 1500 or 1650.
// A null file means that startPicture looks the picture up in the category table.
std::span<const Makeup_screen_playarea::StartNode> Makeup_screen_playarea::startNodes() {
    // clang-format off
    static constexpr StartNode kStartNodes[] = {
        {&M::background,          "makeup_I-Pad-Size.png",          {384, 512}},
        {&M::eye_white,           "Eye-White-Part.png",             {360.03894f, 674.726135f}},
        {&M::lens_use,            nullptr,                          {362.035675f, 674.732727f}},
        {&M::character,           "makeup_Character.png",           {365, 523}},
        {&M::eye_shadow_use,      nullptr,                          {362.035675f, 692.703186f}},
        {&M::eye_lash_use,        nullptr,                          {362, 674}},
        {&M::neckles_use,         nullptr,                          {383.999573f, 217.483749f}},
        {&M::earing_use,          nullptr,                          {371.020905f, 516.991821f}, 10},
        {&M::hair_use,            nullptr,                          {372.00943f, 508.011505f}},
        {&M::bindi_use,           nullptr,                          {362.035675f, 745.595032f}},
        {&M::nose_ring_use,       nullptr,                          {451.888092f, 557.924561f}},
        {&M::lips_use,            nullptr,                          {367.027466f, 524.978699f}},
        {&M::blusher_use,         nullptr,                          {364.0242f, 543.92627f}},
        {&M::panel_bg_low,        "Bottom-Penall.png",              {384, 20.578857f}},
        {&M::panel_bg_high,       "Bottom-Penall.png",              {384, 159.578857f}},
        {&M::next_arrow,          "down_panal_next_button.png",     {735.422363f, 310.334534f}},
        {&M::back_arrow,          "down_panal_back_button.png",     {-30, 310.334534f}},
        {&M::lens_button,         nullptr,                          {150, 190}},
        {&M::eye_lash_button,     nullptr,                          {370, 230}},
        {&M::eye_shadow_button,   nullptr,                          {650, 200}},
        {&M::hair_button,         nullptr,                          {1650, 200}},
        {&M::lips_button,         nullptr,                          {1500, 150}},
        {&M::blusher_button,      nullptr,                          {1500, 150}},
        {&M::earing_button,       nullptr,                          {1500, 150}},
        {&M::neckles_button,      nullptr,                          {1500, 150}},
        {&M::bindi_button,        nullptr,                          {1500, 150}},
        {&M::nose_ring_button,    nullptr,                          {1500, 150}},
    };
    // clang-format on
    return kStartNodes;
}

// A row's own file wins. Otherwise the row's member pointer is compared with each category's
// button and worn layer: lens_button gives "Lence-Tool-Penal.png" and lens_use gives
// "Eye-Ball.png".
const char* Makeup_screen_playarea::startPicture(const StartNode& node) {
    if (node.file) return node.file;
    for (const Category& c : categories()) {
        if (c.button == node.field) return c.buttonImage;
        if (c.use == node.field) return c.wornAtStart;
    }
    // Reached only by a row without a file whose field belongs to no category; startNodes has no
    // such row.
    return "";
}

// Static, so the list can be gathered before a screen exists. It has to be kept in step with what
// build creates.
void Makeup_screen_playarea::addShownFiles(FileList& files) {
    for (const StartNode& row : startNodes()) {
        // Rows without a file are skipped because a string must not be made from a null pointer;
        // their pictures are added from the category table below.
        if (row.file) files.emplace_back(row.file);
    }
    addPanelPictures(files);
    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = category(i);
        // Nothing here removes duplicates: neckles, bindi and nose_ring share one button picture,
        // so it is added three times.
        files.insert(files.end(), {c.buttonImage, c.wornAtStart});
        addThumbnailFiles(c.panel, files);
    }
    addReactionFiles(files);
    files.emplace_back(kVideoAdPicture);
}

void Makeup_screen_playarea::build() {
    preloadReactions();
    // Must agree with startNodes, which lays out the buttons and arrows of page 1. With another
    // value the first arrow press would apply the placements of the wrong page.
    bar_page = 1;

    // Fills the fields whose addresses the constructor bound, so this loop has to run before the
    // side panel is built on them.
    for (const StartNode& row : startNodes()) {
        this->*row.field = addImage(startPicture(row), row.position, row.zOrder);
    }
    // The thumbnails rest out of view at the right, where opening a category parks them again,
    // so the first opening moves only that category's thumbnails, as every later one does.
    buildSidePanel();
}

void Makeup_screen_playarea::finishStartUp() {
    // The callback captures this screen, so the button must not be pressed once the screen is
    // gone.
    video_item = addVideoAdButton([this](eng::ImageButton* sender) { VideoADS_clicked(sender); },
                                  {60.430603f, 850.25061f});
    video_menu = video_item->parent();
}

// Returns true for every touch, whether or not it hit something.
bool Makeup_screen_playarea::touchBegan(eng::Touch& touch) {
    const eng::Vec2 point = hitPoint(touch);

    // The arrows have no enabled flag. One that should not be used is moved away, which takes it
    // out of reach of this test as well.
    if (next_arrow->boundingBox().containsPoint(point)) {
        pageBar(+1);
    } else if (back_arrow->boundingBox().containsPoint(point)) {
        pageBar(-1);
    }
    // Runs even after an arrow was hit, and by then pageBar has already moved the category
    // buttons, so the panel works with their new positions.
    touchSidePanel(touch);
    return true;
}

// Each list holds only what changes on arriving from the neighbouring page, not a full layout.
// That is why pages 2 and 3 have one list per direction: reaching 3 from 2 clears away hair, lips
// and blusher, while reaching it from 4 clears away bindi and nose_ring.
std::span<const Makeup_screen_playarea::BarPage> Makeup_screen_playarea::barPages(int step) {
    // clang-format off
    static constexpr Placement kForwardTo2[] = {
        {&M::back_arrow, {30, 310.334534f}}, {&M::lens_button, {-1500, 200}},
        {&M::eye_lash_button, {-370, 230}}, {&M::eye_shadow_button, {-650, 200}},
        {&M::hair_button, {150, 200}}, {&M::lips_button, {380, 230}}, {&M::blusher_button, {650, 200}}};
    // Neither arrow is listed, because page 2 already shows both where page 3 needs them.
    static constexpr Placement kForwardTo3[] = {
        {&M::hair_button, {-1500, 200}}, {&M::lips_button, {-3800, 230}},
        {&M::blusher_button, {-6500, 200}}, {&M::earing_button, {150, 200}},
        {&M::neckles_button, {620, 200}}};
    // On the last page the next arrow goes to x 7350, far outside the layout, so touches can't
    // page past 4.
    static constexpr Placement kForwardTo4[] = {
        {&M::next_arrow, {7350.422363f, 310.334534f}}, {&M::earing_button, {-150, 200}},
        {&M::neckles_button, {-620, 200}}, {&M::bindi_button, {150, 200}},
        {&M::nose_ring_button, {620, 200}}};
    // Undoes the move to page 4, so the next arrow has to be brought back as well as the two
    // buttons.
    static constexpr Placement kBackTo3[] = {
        {&M::next_arrow, {735.422363f, 310.334534f}}, {&M::bindi_button, {1500, 200}},
        {&M::nose_ring_button, {6200, 200}}, {&M::earing_button, {150, 200}},
        {&M::neckles_button, {620, 200}}};
    static constexpr Placement kBackTo2[] = {
        {&M::next_arrow, {735.422363f, 310.334534f}}, {&M::earing_button, {1500, 200}},
        {&M::neckles_button, {6500, 200}}, {&M::hair_button, {150, 200}},
        {&M::lips_button, {370, 230}}, {&M::blusher_button, {650, 200}}};
    // The lens, eye_lash and eye_shadow positions repeat those in startNodes; change them
    // together, or page 1 will look different after a return to it.
    static constexpr Placement kBackTo1[] = {
        {&M::back_arrow, {-30, 320.334534f}}, {&M::hair_button, {1500, 200}},
        {&M::lips_button, {3700, 230}}, {&M::blusher_button, {6500, 200}},
        {&M::lens_button, {150, 190}}, {&M::eye_lash_button, {370, 230}},
        {&M::eye_shadow_button, {650, 200}}};
    // clang-format on
    static constexpr BarPage kForward[] = {{2, kForwardTo2}, {3, kForwardTo3}, {4, kForwardTo4}};
    // Page 4 is missing here and page 1 is missing from kForward, since neither can be reached
    // from a neighbour in that direction.
    static constexpr BarPage kBack[] = {{3, kBackTo3}, {2, kBackTo2}, {1, kBackTo1}};
    // Only the sign of the step counts, and zero is treated as back. The tables are static, so the
    // span stays valid for the caller.
    return step > 0 ? std::span<const BarPage>(kForward) : kBack;
}

// The click sounds before the page is looked up, so it is heard even when nothing moves.
void Makeup_screen_playarea::pageBar(int step) {
    playSound("click.mp3");
    bar_page += step;
    // The counter is not clamped: pages outside 1..4 move nothing.
    for (const BarPage& page : barPages(step)) {
        // Pages are matched by number, not by place in the list. A count that leaves the range
        // also comes back without a jump: from 1, back gives 0 and next gives 1, which kForward
        // lacks, so page 1 stays as it is; the following next gives 2 and moves the bar.
        if (page.page != bar_page) continue;
        // Positions are absolute, so applying a page's list twice has the same result as applying
        // it once.
        for (const Placement& p : page.placements) {
            (this->*p.node)->setPosition(at(p.position.x, p.position.y));
        }
    }
}

void Makeup_screen_playarea::sidePanelItems_outOfScreen() {
    parkEveryThumbnail();
}

// The index follows the order in which the constructor bound the categories, which is table order,
// so it can be used with category() directly. The item number completes the row's worn pattern:
// lens with item 3 wears "Lence 3_Use.png". Only the texture of the existing node is replaced, so
// the layer keeps its position and drawing order.
void Makeup_screen_playarea::itemChosen(std::size_t index, int item) {
    const Category& c = category(static_cast<int>(index));
    countFullScreenAdChoice();
    playSound("texture_change.mp3");
    (this->*c.use)->setTexture(itemFile(c.wornFile, item));
    // The argument has no effect; the length of the input lock comes from kReactionLockSeconds.
    finel_particle(0.1f);
}

void Makeup_screen_playarea::finel_particle(float) {
    // Keeps a pointer to the latest reaction only, as each choice overwrites the one before.
    reaction_particle = playReaction(kReactionLockSeconds, at(358, 560), kReactionZOrder);
}

void Makeup_screen_playarea::VideoADS_clicked(eng::ImageButton*) {
    videoAdPressed();
}

std::int32_t Makeup_screen_playarea::openFlag(int index) const {
    // category() indexes the table unchecked, so the range has to be tested first. An index
    // outside it reads 0, the same value a flag starts with.
    if (index < 0 || index >= kCategoryCount) return 0;
    return this->*category(index).open;
}

eng::ImageNode* Makeup_screen_playarea::categoryButton(int index) const {
    // Null therefore has two meanings: an index outside the table, or a screen whose build has not
    // run yet.
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return this->*category(index).button;
}

eng::ImageNode* Makeup_screen_playarea::wornLayer(int index) const {
    // The same range rule as for categoryButton, and the layer is likewise null until build has
    // made it.
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return this->*category(index).use;
}

eng::ImageNode* Makeup_screen_playarea::thumbnail(int index, int item) const {
    // Items count from 1 and the limit is kItemCount, not the array's size of 110, so entry 0 and
    // those above 10 are never handed out.
    if (index < 0 || index >= kCategoryCount || item < 1 || item > kItemCount) return nullptr;
    // The item number is used as the index without subtracting 1: item 1 is entry 1.
    return (this->*category(index).thumbs)[static_cast<std::size_t>(item)];
}
