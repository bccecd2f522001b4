/*
 * Runs the makeup activity from tables: one row per category names its pictures, member fields and
 * thumbnail positions, and shared handlers reach the fields through member pointers. build creates
 * the nodes and parks the thumbnails; touchBegan then pages the bottom bar, turns the side panel,
 * opens a category or puts a chosen item on its worn layer. The open flags, bar_page and
 * panel_page carry the state from one touch to the next. Thumbnails are hit-tested wherever they
 * stand, so moving them out of the window is what keeps closed categories from being chosen.
 */
#include "screens/makeup/makeup_screen.h"

#include <span>
#include <string>

#include "app/globals.h"

namespace {

using M = Makeup_screen_playarea;
/// Heights of five thumbnails in a side-panel column, top first.
using Column = std::array<float, 5>;

// The slots are 115 apart. kLowSlots differs only at its ends, 10 lower at the top and 15 lower at
// the bottom.
constexpr Column kSlots{925, 810, 695, 580, 465};
constexpr Column kLowSlots{915, 810, 695, 580, 450};
constexpr Column kParkingFan{790, 650, 518, 376, 248};
constexpr Column kParkingDrop{730, 620, 500, 370, 260};
constexpr float kSlotX = 715;
constexpr float kParkingX = 1500;
/// Where sidePanelItems_outOfScreen puts every thumbnail, set as written (not scaled).
constexpr eng::Vec2 kParkingPoint{1500, 512};

/// Marks the thumbnails' slides, which parking stops (their pulses run on).
constexpr int kSlideTag = 1;

constexpr float kOpenLockSeconds = 0.7f;
constexpr float kPanelSeconds = 0.5f;
constexpr float kThumbnailSeconds = 0.8f;
constexpr float kPulseStepSeconds = 0.2f;
constexpr float kReactionLockSeconds = 0.7f;
constexpr int kReactionZOrder = 5;

}  // namespace

/// Where one page of the side panel puts a category's thumbnails: five shown in the column
/// at x = 715 and five parked outside the window (their heights only slant the slide out).
struct PanelSide {
    Column shown;
    float parkingX;
    // Entry k belongs with shown[k]: the same loop step that brings one thumbnail in sends another
    // out to this height.
    Column parked;
};

/// One row of the category table with everything the handler does per category.
struct Makeup_screen_playarea::Category {
    const char* key;
    // This number does not place the button. pageBar's tables do that, so moving a category to
    // another page means changing both.
    int barPage;
    const char* buttonImage;
    const char* wornAtStart;
    // A pattern that itemFile fills with the item number: item 3 of lens gives "Lence
    // 3_Penal.png".
    const char* thumbnailFile;
    const char* wornFile;
    float thumbnailScale;
    // The four member pointers tie the row to the screen's separate fields. A row that mixes up
    // two categories still compiles, so check all four when adding or copying one.
    std::int32_t M::*open;
    eng::ImageNode* M::*button;
    eng::ImageNode* M::*use;
    Thumbnails M::*thumbs;
    /// The thumbnail's pulse on a choice: first to a, then to b × average scale.
    float pulseFirst;
    // The thumbnail keeps this scale after the pulse, so it may differ from thumbnailScale: an
    // earing thumbnail starts at 1.0 and rests at 0.7 once it has been chosen.
    float pulseSecond;
    const char* openSound;
    float pageForwardY;  ///< where the page-forward button comes in when the category opens
    Column opened;       ///< thumbnails 1 to 5 slide in here when the category opens
    PanelSide secondPage;
    PanelSide firstPage;  ///< reached through the page-back button
};

// clang-format off
const Makeup_screen_playarea::Category& Makeup_screen_playarea::categoryAt(int index) {
    // In the order the touch handler tests them (and start-up creates the thumbnails).
    static constexpr std::array<Category, kCategoryCount> kCategories{{
        {"lens", 1, "Lence-Tool-Penal.png", "Eye-Ball.png", "Lence %d_Penal.png", "Lence %d_Use.png", 1.0f,
         &M::lens_open, &M::lens_button, &M::lens_use, &M::lens_thumbs, 0.8f, 1.0f, "tap_sound.mp3", 370,
         kSlots, {kSlots, kParkingX, {810, 710, 610, 510, 410}}, {kSlots, 7150, {925, 810, 695, 580, 580}}},
        {"hair", 2, "Comb-Tool-penal.png", "makeupHair 4_Use.png", "Hair %d_Penal.png", "makeupHair %d_Use.png", 0.6f,
         &M::hair_open, &M::hair_button, &M::hair_use, &M::hair_thumbs, 0.5f, 0.6f, "tap_sound.mp3", 375,
         kSlots, {{915, 800, 685, 570, 455}, kParkingX, {780, 680, 580, 480, 380}},
         {kSlots, kParkingX, {800, 650, 524, 390, 265}}},
        {"eye_lash", 1, "Eye-Lash-Tool-Penal.png", "Eye Lash 4_Use.png", "Eye Lash %d_Penal.png", "Eye Lash %d_Use.png", 0.8f,
         &M::eye_lash_open, &M::eye_lash_button, &M::eye_lash_use, &M::eye_lash_thumbs, 0.5f, 0.8f, "tap_sound.mp3", 375,
         {915, 810, 695, 580, 465}, {{920, 810, 695, 580, 465}, kParkingX, {770, 605, 455, 295, 380}},
         {{915, 810, 695, 580, 465}, kParkingX, {705, 590, 483, 381, 240}}},
        {"eye_shadow", 1, "Eye-Shadow-Tool.png", "Eye Shadow 1_Use.png", "Eye Shadow %d_Penal.png", "Eye Shadow %d_Use.png", 0.7f,
         &M::eye_shadow_open, &M::eye_shadow_button, &M::eye_shadow_use, &M::eye_shadow_thumbs, 0.5f, 0.7f, "tap_sound.mp3", 375,
         kSlots, {kSlots, kParkingX, {800, 650, 524, 414, 265}}, {kSlots, kParkingX, {800, 650, 524, 390, 265}}},
        {"lips", 2, "Lipstick-Penal.png", "Lips 1_Use.png", "Lip %d_Penal.png", "Lips %d_Use.png", 1.0f,
         &M::lips_open, &M::lips_button, &M::lips_use, &M::lips_thumbs, 0.5f, 1.0f, "tap_sound.mp3", 375,
         kSlots, {kSlots, kParkingX, {780, 680, 580, 480, 380}}, {kSlots, kParkingX, {780, 780, 680, 580, 465}}},
        {"blusher", 2, "Blusher-Tool-Penal.png", "Blusher 1_Use.png", "Blusher %d_Penal.png", "Blusher %d_Use.png", 1.0f,
         &M::blusher_open, &M::blusher_button, &M::blusher_use, &M::blusher_thumbs, 0.5f, 1.0f, "tap_sound.mp3", 375,
         kSlots, {kSlots, kParkingX, kParkingFan}, {kSlots, kParkingX, kParkingDrop}},
        {"earing", 3, "Earing-Tool-Penal.png", "Earing 10_Use.png", "Earing %d_Penal.png", "Earing %d_Use.png", 1.0f,
         &M::earing_open, &M::earing_button, &M::earing_use, &M::earing_thumbs, 0.5f, 0.7f, "click.mp3", 375,
         kSlots, {kSlots, kParkingX, kParkingFan}, {kSlots, kParkingX, kParkingDrop}},
        {"neckles", 3, "Neckless-Tool-Penal.png", "Neckless 3_Use.png", "neckless_panel_%d.png", "Neckless %d_Use.png", 0.5f,
         &M::neckles_open, &M::neckles_button, &M::neckles_use, &M::neckles_thumbs, 0.3f, 0.5f, "tap_sound.mp3", 375,
         kSlots, {kLowSlots, kParkingX, kParkingFan}, {{920, 810, 695, 580, 465}, kParkingX, kParkingDrop}},
        {"bindi", 4, "Neckless-Tool-Penal.png", "Makeup_Bindi 1_Use.png", "Makeup_Bindi %d_Penal.png", "Makeup_Bindi %d_Use.png", 1.0f,
         &M::bindi_open, &M::bindi_button, &M::bindi_use, &M::bindi_thumbs, 0.3f, 0.5f, "tap_sound.mp3", 375,
         kSlots, {kLowSlots, kParkingX, kParkingFan}, {kLowSlots, kParkingX, kParkingFan}},
        {"nose_ring", 4, "Neckless-Tool-Penal.png", "Makeup_Nose Ring 1_Use.png", "Makeup_Nose Ring %d_Penal.png", "Makeup_Nose Ring %d_Use.png", 1.0f,
         &M::nose_ring_open, &M::nose_ring_button, &M::nose_ring_use, &M::nose_ring_thumbs, 0.3f, 0.5f, "tap_sound.mp3", 375,
         kSlots, {kLowSlots, kParkingX, kParkingFan}, {kLowSlots, kParkingX, kParkingFan}},
    }};
    // The index is not checked here; callers loop below kCategoryCount or test the range first.
    // The reference points into static storage, so it stays valid and its address identifies the
    // category.
    return kCategories[static_cast<std::size_t>(index)];
}
// clang-format on

Makeup_screen_playarea::CategoryFacts Makeup_screen_playarea::category(int index) {
    // An index out of range yields an empty key and page 0, which no real category has.
    if (index < 0 || index >= kCategoryCount) return {"", 0};
    const Category& c = categoryAt(index);
    return {c.key, c.barPage};
}

/// A node of the start-up table. A category's button and worn layer take their pictures
/// from the category table (file null).
struct Makeup_screen_playarea::StartNode {
    eng::ImageNode* M::*field;
    const char* file;
    eng::Vec2 position;
    // Only the worn earing layer raises this, to 10, which is also above kReactionZOrder.
    int zOrder = 0;
    float scaleYFactor = 1.0f;
};

// Row order matters among nodes of equal z-order: the eye white and the lens come before the
// character and so lie beneath it, while the other worn layers follow it.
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
        {&M::side_panel,          "Side-Penal.png",                 {1500, 520}, 0, 0.8f},
        {&M::page_forward_button, "dress_up_next_button.png",       {1500, 140}},
        {&M::page_back_button,    "dress_up_back_button.png",       {1500, 905}},
    };
    // clang-format on
    return kStartNodes;
}

void Makeup_screen_playarea::addShownFiles(FileList& files) {
    for (const StartNode& row : startNodes()) {
        // Rows without a file are category buttons and worn layers; the loop below adds their
        // pictures from the category table.
        if (row.file) files.emplace_back(row.file);
    }
    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = categoryAt(i);
        files.insert(files.end(), {c.buttonImage, c.wornAtStart});
        for (int item = 1; item <= kItemCount; ++item) {
            files.emplace_back(itemFile(c.thumbnailFile, item).view());
        }
    }
    addReactionFiles(files);
    files.emplace_back(kVideoAdPicture);
}

void Makeup_screen_playarea::build() {
    preloadReactions();
    // Page 1 matches the start table, which puts the lens, eye_lash and eye_shadow buttons inside
    // the window and the other seven at x = 1500 or beyond.
    bar_page = 1;

    for (const StartNode& row : startNodes()) {
        const char* file = row.file;
        // A row without a file is matched by its field: &M::lips_use equals the lips row's use
        // pointer, so it gets "Lips 1_Use.png". The loop ends as soon as a picture is found, and
        // rows with their own file skip it.
        for (int i = 0; !file && i < kCategoryCount; ++i) {
            const Category& c = categoryAt(i);
            if (c.button == row.field) file = c.buttonImage;
            if (c.use == row.field) file = c.wornAtStart;
        }
        auto* image = addImage(file ? file : "", row.position, row.zOrder);
        // The row factor changes the height only: side_panel is drawn at 0.8 of its scaled height
        // and full scaled width.
        image->setScale(m_scaleX, row.scaleYFactor * m_scaleY);
        // The touch code uses these fields without null checks, so every node it tests or moves
        // needs a row in the start table.
        this->*row.field = image;
    }

    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = categoryAt(i);
        Thumbnails& thumbs = this->*c.thumbs;
        // loop_index is a member, not a local, so nothing called inside this loop may change it.
        for (loop_index = 1; loop_index <= kItemCount; ++loop_index) {
            auto thumb = eng::ImageNode::create(itemFile(c.thumbnailFile, loop_index));
            thumb->setScale(c.thumbnailScale * m_scaleX, c.thumbnailScale * m_scaleY);
            thumbs[static_cast<std::size_t>(loop_index)] = addChild(std::move(thumb), 0);
        }
        // They rest out of view at the right, where opening a category parks them again, so
        // the first opening moves only that category's thumbnails, as every later one does.
        for (loop_index = 1; loop_index <= kItemCount; ++loop_index) {
            thumbs[static_cast<std::size_t>(loop_index)]->setPosition(
                at(kParkingPoint.x, kParkingPoint.y));
        }
    }
}

void Makeup_screen_playarea::finishStartUp() {
    video_item = addVideoAdButton([this](eng::ImageButton* sender) { VideoADS_clicked(sender); },
                                  {60.430603f, 850.25061f});
    video_menu = video_item->parent();
}

bool Makeup_screen_playarea::touchBegan(eng::Touch& touch) {
    const eng::Vec2 point = hitPoint(touch);

    // The arrows exclude each other, so one touch moves the bar by one page at most. The tests
    // after them are independent, and a touch that lies on several targets acts on each.
    if (next_arrow->boundingBox().containsPoint(point)) {
        pageBar(+1);
    } else if (back_arrow->boundingBox().containsPoint(point)) {
        pageBar(-1);
    }
    if (page_forward_button->boundingBox().containsPoint(point)) turnPanelPage(+1);
    if (page_back_button->boundingBox().containsPoint(point)) turnPanelPage(-1);

    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = categoryAt(i);
        // An open category ignores its own button, so a second tap does not restart its slides.
        // The loop goes on after a hit, so of several overlapping buttons the last in table order
        // ends up open. If an arrow was hit above, the buttons already stand at their new places
        // when tested here.
        if (this->*c.open == 0 && (this->*c.button)->boundingBox().containsPoint(point)) {
            openCategory(c);
        }
    }

    // Every thumbnail under the point is chosen, open category or not: the closed ones and
    // the other page's are parked outside the window.
    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = categoryAt(i);
        for (loop_index = 1; loop_index <= kItemCount; ++loop_index) {
            eng::ImageNode* thumb = (this->*c.thumbs)[static_cast<std::size_t>(loop_index)];
            if (thumb->boundingBox().containsPoint(point)) chooseItem(c, loop_index);
        }
    }
    return true;
}

/// The positions a bar page sets at once when it is reached.
struct Makeup_screen_playarea::Placement {
    eng::ImageNode* M::*node;
    eng::Vec2 position;
};
struct Makeup_screen_playarea::BarPage {
    // The page being reached, not the one being left.
    int page;
    std::span<const Placement> placements;
};

// Steps bar_page by +1 or -1 and sets the nodes listed for the page reached from that direction.
// Going from 2 to 3 sends the hair, lips and blusher buttons off to the left and puts earing at x
// = 150 and neckles at x = 620. Each direction has its own tables because the buttons to clear
// away are those of the page just left.
void Makeup_screen_playarea::pageBar(int step) {
    // clang-format off
    static constexpr Placement kForwardTo2[] = {
        {&M::back_arrow, {30, 310.334534f}}, {&M::lens_button, {-1500, 200}},
        {&M::eye_lash_button, {-370, 230}}, {&M::eye_shadow_button, {-650, 200}},
        {&M::hair_button, {150, 200}}, {&M::lips_button, {380, 230}}, {&M::blusher_button, {650, 200}}};
    static constexpr Placement kForwardTo3[] = {
        {&M::hair_button, {-1500, 200}}, {&M::lips_button, {-3800, 230}},
        {&M::blusher_button, {-6500, 200}}, {&M::earing_button, {150, 200}},
        {&M::neckles_button, {620, 200}}};
    // Page 4 is the last, so next_arrow goes out of reach at x = 7350; kBackTo3 brings it back to
    // its starting place.
    static constexpr Placement kForwardTo4[] = {
        {&M::next_arrow, {7350.422363f, 310.334534f}}, {&M::earing_button, {-150, 200}},
        {&M::neckles_button, {-620, 200}}, {&M::bindi_button, {150, 200}},
        {&M::nose_ring_button, {620, 200}}};
    static constexpr Placement kBackTo3[] = {
        {&M::next_arrow, {735.422363f, 310.334534f}}, {&M::bindi_button, {1500, 200}},
        {&M::nose_ring_button, {6200, 200}}, {&M::earing_button, {150, 200}},
        {&M::neckles_button, {620, 200}}};
    static constexpr Placement kBackTo2[] = {
        {&M::next_arrow, {735.422363f, 310.334534f}}, {&M::earing_button, {1500, 200}},
        {&M::neckles_button, {6500, 200}}, {&M::hair_button, {150, 200}},
        {&M::lips_button, {370, 230}}, {&M::blusher_button, {650, 200}}};
    // Page 1 is the first, so back_arrow returns to x = -30, where the start table put it.
    static constexpr Placement kBackTo1[] = {
        {&M::back_arrow, {-30, 320.334534f}}, {&M::hair_button, {1500, 200}},
        {&M::lips_button, {3700, 230}}, {&M::blusher_button, {6500, 200}},
        {&M::lens_button, {150, 190}}, {&M::eye_lash_button, {370, 230}},
        {&M::eye_shadow_button, {650, 200}}};
    // clang-format on
    static constexpr BarPage kForward[] = {{2, kForwardTo2}, {3, kForwardTo3}, {4, kForwardTo4}};
    static constexpr BarPage kBack[] = {{3, kBackTo3}, {2, kBackTo2}, {1, kBackTo1}};

    playSound("click.mp3");
    bar_page += step;
    // The counter is not clamped: pages outside 1..4 move nothing.
    for (const BarPage& page : step > 0 ? std::span<const BarPage>(kForward) : kBack) {
        // A counter that has left the range must come back before anything moves. From page 1 a
        // back press gives 0; the next forward press gives 1, which kForward does not list, and
        // only the one after that reaches 2 and places buttons.
        if (page.page != bar_page) continue;
        for (const Placement& p : page.placements) {
            (this->*p.node)->setPosition(at(p.position.x, p.position.y));
        }
    }
}

// Opens one category and closes the other nine: it sets the flags, goes back to the first panel
// page, brings the panel in and slides items 1 to 5 into the column.
void Makeup_screen_playarea::openCategory(const Category& opened) {
    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = categoryAt(i);
        // Comparing addresses is enough because both references come from the one static table.
        this->*c.open = (&c == &opened) ? 1 : 0;
    }
    panel_page = 0;
    // The lock outlasts the 0.5 s panel move but ends 0.1 s before the thumbnails' 0.8 s slide, so
    // a touch can meet thumbnails that are still moving.
    lockInput(kOpenLockSeconds);
    playSound(opened.openSound);

    side_panel->runAction(eng::moveTo(kPanelSeconds, at(700, 680)));
    page_forward_button->runAction(
        eng::moveTo(kPanelSeconds, at(725.437134f, opened.pageForwardY)));
    // The first page has nothing before it, so the page-back button goes out to the right.
    page_back_button->runAction(eng::moveTo(kPanelSeconds, at(1500, 970)));

    // Must come before the new slides: it stops every slide-tagged action, so calling it
    // afterwards would cancel them and leave the column empty.
    sidePanelItems_outOfScreen();
    const Thumbnails& thumbs = this->*opened.thumbs;
    for (std::size_t k = 0; k < opened.opened.size(); ++k) {
        // k counts from 0 but items from 1, so k = 0 sends item 1 to the top slot.
        slide(thumbs[k + 1], at(kSlotX, opened.opened[k]));
    }
}

// Goes through all ten categories, the opening one included, so the caller need not know which was
// open before.
void Makeup_screen_playarea::sidePanelItems_outOfScreen() {
    for (int i = 0; i < kCategoryCount; ++i) {
        const Thumbnails& thumbs = this->*categoryAt(i).thumbs;
        for (int n = 1; n <= kItemCount; ++n) {
            eng::ImageNode* thumb = thumbs[static_cast<std::size_t>(n)];
            // A slide left running would carry a closed category's thumbnail on into the
            // column, where one tap would choose it along with the open category's.
            thumb->stopActionsByTag(kSlideTag);
            thumb->setPosition(kParkingPoint);
        }
    }
}

void Makeup_screen_playarea::slide(eng::ImageNode* thumbnail, eng::Vec2 to) {
    auto move = eng::moveTo(kThumbnailSeconds, to);
    // The tag has to be set before the move into runAction, which leaves this pointer empty.
    move->setTag(kSlideTag);
    thumbnail->runAction(std::move(move));
}

// Moves both page buttons and steps panel_page on every press, but slides thumbnails only when the
// counter lands on the page that this direction leads to. Forward from page 0 gives 1, so items 6
// to 10 come in and 1 to 5 go out; back from 1 gives 0 and reverses this.
void Makeup_screen_playarea::turnPanelPage(int step) {
    /// What one page button does: where both page buttons go, which page then counts as
    /// shown, and which five thumbnails come in and which go.
    struct Turn {
        eng::Vec2 forwardButtonTo;
        eng::Vec2 backButtonTo;
        int pageShown;
        // Selects which of the category's two position sets to use, so the loop below serves both
        // directions.
        PanelSide Category::*side;
        // Item numbers, not array offsets: each is the first of five consecutive items.
        int firstShown;
        int firstParked;
    };
    // The two page buttons swap: the one just used leaves to x = 1500 and the other comes in
    // beside the column.
    static constexpr Turn kForward{{1500, 170}, {716, 1000}, 1, &Category::secondPage, 6, 1};
    static constexpr Turn kBack{{726.437134f, 370}, {1500, 970}, 0, &Category::firstPage, 1, 6};
    const Turn& turn = step > 0 ? kForward : kBack;

    page_forward_button->runAction(
        eng::moveTo(kPanelSeconds, at(turn.forwardButtonTo.x, turn.forwardButtonTo.y)));
    page_back_button->runAction(
        eng::moveTo(kPanelSeconds, at(turn.backButtonTo.x, turn.backButtonTo.y)));
    panel_page += step;
    playSound("click.mp3");

    // Input is not locked here and the used button takes 0.5 s to leave, so a quick second forward
    // press can make the counter 2, and then no thumbnail slides.
    if (panel_page != turn.pageShown) return;
    for (int i = 0; i < kCategoryCount; ++i) {
        const Category& c = categoryAt(i);
        // openCategory leaves just one flag at 1, so one category slides, or none if nothing has
        // been opened yet.
        if (this->*c.open != 1) continue;
        const PanelSide& side = c.*turn.side;
        const Thumbnails& thumbs = this->*c.thumbs;
        for (std::size_t k = 0; k < side.shown.size(); ++k) {
            const auto shown = static_cast<std::size_t>(turn.firstShown) + k;
            const auto parked = static_cast<std::size_t>(turn.firstParked) + k;
            // Forward in lens with k = 0 sends item 6 to (715, 925) and item 1 to (1500, 810),
            // both before scaling by at().
            slide(thumbs[shown], at(kSlotX, side.shown[k]));
            slide(thumbs[parked], at(side.parkingX, side.parked[k]));
        }
    }
}

void Makeup_screen_playarea::chooseItem(const Category& c, int item) {
    // Counts every choice, including a repeat of the item already worn.
    countFullScreenAdChoice();
    eng::ImageNode* thumb = (this->*c.thumbs)[static_cast<std::size_t>(item)];
    // Two steps of 0.2 s: a lips thumbnail shrinks to 0.5 and returns to 1.0 times the average
    // scale. One factor serves both axes here, while build scales width and height separately. The
    // action carries no slide tag, so parking leaves it running.
    thumb->runAction(
        eng::sequence(eng::scaleTo(kPulseStepSeconds, c.pulseFirst * averageScale()),
                      eng::scaleTo(kPulseStepSeconds, c.pulseSecond * averageScale())));
    playSound("texture_change.mp3");
    (this->*c.use)->setTexture(itemFile(c.wornFile, item));
    finel_particle(0.1f);
}

// The argument is ignored; the length of the input lock comes from kReactionLockSeconds.
void Makeup_screen_playarea::finel_particle(float) {
    reaction_particle = playReaction(kReactionLockSeconds, at(358, 560), kReactionZOrder);
}

void Makeup_screen_playarea::VideoADS_clicked(eng::ImageButton*) {
    videoAdPressed();
}

// An index out of range reads as 0, the same as a closed category.
std::int32_t Makeup_screen_playarea::openFlag(int index) const {
    if (index < 0 || index >= kCategoryCount) return 0;
    return this->*categoryAt(index).open;
}

// Gives null for an index out of range, as wornLayer does, so callers must check before using the
// node.
eng::ImageNode* Makeup_screen_playarea::categoryButton(int index) const {
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return this->*categoryAt(index).button;
}

eng::ImageNode* Makeup_screen_playarea::wornLayer(int index) const {
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return this->*categoryAt(index).use;
}

eng::ImageNode* Makeup_screen_playarea::thumbnail(int index, int item) const {
    // The item limit is kItemCount and not the array's size: entries 0 and 11 to 109 exist but
    // hold no thumbnail.
    if (index < 0 || index >= kCategoryCount || item < 1 || item > kItemCount) return nullptr;
    return (this->*categoryAt(index).thumbs)[static_cast<std::size_t>(item)];
}
