#pragma once

// The spa's tables: the nodes it makes, in the order it adds them, and its seventeen tool
// steps, each a row that the screen's one piece of code walks (screens/spa/spa_screen.cpp).
// Rows name the screen's members, so the screen's header comes first.

#include <array>
#include <iterator>

#include "screens/spa/spa_screen.h"

namespace spa {

using S = spa_screen_playarea;
using NodeField = eng::Node* S::*;

/// The numbered sets of face nodes that tools work on.
enum class Items { None, Drops, Pimples, Dots, BrowHairs, DarkCircles };

// --- the layout: face layers, tools in hand, hit markers, drops and cucumbers ------------

enum class Kind { Image, Marker, Particle };
/// How a row's position is set: scaled by the scale pair, as written, or as shares of the
/// window (x = width × X / 1024, y = height × Y / 768).
enum class Place { Scaled, Raw, WindowShare };

/// One node of the screen, in the order added. A row with `items` makes one node per spot
/// of that set: each is created at `position` and then moved to its spot.
struct LayoutRow {
    NodeField field = nullptr;
    Items items = Items::None;
    Kind kind = Kind::Image;
    const char* file = "";
    eng::Vec2 position{};
    Place place = Place::Scaled;
    float scale = 1.0f;  ///< a multiple of the scale pair
    int z = 0;
    eng::Vec2 anchor{0.5f, 0.5f};
    float lowerUnscaled = 0.0f;
    bool hidden = false;
    bool transparent = false;
    float rotationDegrees = 0.0f;
};

inline constexpr const char* kMarker = "1471709227_Star Red.png";
inline constexpr eng::Vec2 kShowerAnchor{0.9f, 0.1f};

// clang-format off
inline constexpr LayoutRow kLayout[] = {
    {.field = &S::background,        .file = "spa_I Pad Size.png",          .position = {384, 512}},
    {.field = &S::eye_white,         .file = "Eye White part.png",          .position = {368.03f, 708.68f}},
    {.field = &S::left_eye_ball,     .file = "Left Eye Balla.png",          .position = {274.18f, 704.68f}},
    {.field = &S::right_eye_ball,    .file = "Right Eye Ball.png",          .position = {466.86f, 705.68f}},
    {.field = &S::character,         .file = "spa_character.png",           .position = {373.02f, 552.93f}},
    {.field = &S::head_towel,        .file = "Towel.png",                   .position = {368.03f, 842.46f}},
    {.field = &S::lips,              .file = "Lips.png",                    .position = {374.02f, 553.93f}},
    {.field = &S::panel_bg_low,      .file = "Penal.png",                   .position = {384, 57}},
    {.field = &S::panel_bg_high,     .file = "Penal.png",                   .position = {385.00f, 200.48f}},
    {.field = &S::dirty_face,        .file = "Face-Dirty-Mask.png",         .position = {372.02f, 667.74f}},
    {.field = &S::brow_hair_1,       .file = "Hair-1_Left-Eye-Brow'.png",   .position = {248.22f, 800.53f}},
    {.field = &S::brow_hair_2,       .file = "Hair-2_Left-Eye-Brow.png",    .position = {293.15f, 783.55f}},
    {.field = &S::brow_hair_3,       .file = "hair-3_Left-Eye-Brow.png",    .position = {303.13f, 785.55f}, .rotationDegrees = 180},
    {.field = &S::brow_hair_4,       .file = "Hair-1_Right-Wyw-Brow.png",   .position = {445.90f, 783.55f}},
    {.field = &S::brow_hair_5,       .file = "Hair-2_Right-Eye-Brow.png",   .position = {475.85f, 793.54f}},
    {.field = &S::brow_hair_6,       .file = "Hair-3_Right-Eye-Brow.png",   .position = {517.78f, 788.55f}},
    {.items = Items::Dots,           .file = "Pimple-Dots'.png",            .position = {200000, 20000}, .place = Place::Raw},
    {.items = Items::Pimples,        .file = "Pimple.png",                  .position = {200000, 20000}, .place = Place::Raw},
    {.field = &S::left_dark_circle,  .file = "Left Eye Dark part.png",      .position = {270.19f, 690.72f}},
    {.field = &S::right_dark_circle, .file = "Right Eye Dark Part.png",     .position = {472.85f, 690.72f}},
    {.field = &S::next_arrow,        .file = "down_panal_next_button.png",  .position = {735000.42f, 380.33f}},
    {.field = &S::back_arrow,        .file = "down_panal_back_button.png",  .position = {-50, 360.33f}},
    {.field = &S::cream1_mask,       .file = "Face Mask.png",               .position = {381, 660}, .transparent = true},

    {.field = &S::cream1_marker,         .kind = Kind::Marker,   .file = kMarker,                    .position = {154.38f, -2000}, .scale = 0.7f, .z = 500},
    {.field = &S::cream1_use,                                    .file = "Cream Applier.png",        .position = {154.38f, -2000}, .z = 500},
    {.items = Items::Drops,                                      .file = "Water_Drop.png",           .position = {2000, 2000}, .place = Place::Raw, .scale = 0},
    {.field = &S::shower1_marker,        .kind = Kind::Marker,   .file = kMarker,                    .position = {414.95f, -2000}, .scale = 0.6f},
    {.field = &S::shower1_spray,         .kind = Kind::Particle, .file = "shower_particle.plist",    .position = {414.95f, -2000}, .z = 500},
    {.field = &S::shower1_use,                                   .file = "Shower.png",               .position = {514.95f, -5000}, .z = 500, .anchor = kShowerAnchor},
    {.field = &S::towel1_use,                                    .file = "Towel Use.png",            .position = {665.54f, -5000}, .z = 500},
    {.field = &S::dark_remover_marker,   .kind = Kind::Marker,   .file = kMarker,                    .position = {665.54f, -2000}, .scale = 0.8f},
    {.field = &S::dark_remover_use,                              .file = "Eye Dark Part Remover.png", .position = {665.54f, -2000}, .z = 500},
    {.field = &S::dot_remover_marker,    .kind = Kind::Marker,   .file = kMarker,                    .position = {665.54f, -2000}, .scale = 0.9f},
    {.field = &S::dot_remover_use,                               .file = "Pimple Dot remover.png",   .position = {665.54f, -2000}, .z = 500},
    {.field = &S::pimple_remover_marker, .kind = Kind::Marker,   .file = kMarker,                    .position = {665.54f, -2000}, .scale = 0.8f},
    {.field = &S::pimple_remover_use,                            .file = "Pimple Remover_Use.png",   .position = {665.54f, -2000}, .z = 500},
    {.field = &S::tweezers_marker,       .kind = Kind::Marker,   .file = kMarker,                    .position = {665.54f, -2000}, .scale = 0.8f},
    {.field = &S::tweezers_use,                                  .file = "Twizzer_use.png",          .position = {665.54f, -2000}, .z = 500},
    {.field = &S::steamer_use,                                   .file = "Stemer.png",               .position = {665.54f, -2000}, .z = 500},
    {.field = &S::steam,                 .kind = Kind::Particle, .file = "steam.plist",              .position = {665.54f, -2000}, .z = 500, .lowerUnscaled = 200},
    {.field = &S::towel4_use,                                    .file = "Towel Use.png",            .position = {665.54f, -2000}, .z = 500},
    {.field = &S::left_cucumber_on_eye,                          .file = "LEft Cuce Use.png",        .position = {276.18f, 705.68f}, .hidden = true},
    {.field = &S::right_cucumber_on_eye,                         .file = "Right Cuce Use.png",       .position = {471.86f, 697.70f}, .hidden = true},
    {.field = &S::cucumber1_use,                                 .file = "LEft Cuce Use.png",        .position = {665.54f, -2000}, .z = 101},
    {.field = &S::cucumber2_use,                                 .file = "Right Cuce Use.png",       .position = {665.54f, -2000}, .z = 101},
    {.field = &S::shower3_marker,        .kind = Kind::Marker,   .file = kMarker,                    .position = {414.95f, -2000}, .scale = 0.6f},
    {.field = &S::shower3_use,                                   .file = "Shower.png",               .position = {414.95f, -5000}, .z = 500, .anchor = kShowerAnchor},
    {.field = &S::shower3_spray,         .kind = Kind::Particle, .file = "shower_particle.plist",    .position = {414.95f, -2000}, .z = 500},
    {.field = &S::towel3_use,                                    .file = "Towel Use.png",            .position = {665.54f, -2000}, .z = 500},
    {.field = &S::cream2_mask,                                   .file = "Cream 2 Face mask.png",    .position = {379, 657}, .transparent = true},
    {.field = &S::cream2_marker,         .kind = Kind::Marker,   .file = kMarker,                    .position = {364.03f, -2000}, .scale = 0.8f},
    {.field = &S::cream2_use,                                    .file = "Cream 2 Applier.png",      .position = {364.03f, -2000}, .z = 500},
    {.field = &S::shower2_marker,        .kind = Kind::Marker,   .file = kMarker,                    .position = {4140.95f, -2000}, .scale = 0.6f},
    {.field = &S::shower2_use,                                   .file = "Shower.png",               .position = {414.95f, -5000}, .z = 500, .anchor = kShowerAnchor},
    {.field = &S::towel2_use,                                    .file = "Towel Use.png",            .position = {6650.54f, -2000}, .z = 500},
    {.field = &S::shower2_spray,         .kind = Kind::Particle, .file = "shower_particle.plist",    .position = {414.95f, -2000}, .z = 500},
    {.field = &S::lotion_sparkle,        .kind = Kind::Particle, .file = "multicolor_shine_star copy.plist", .position = {2000, 2000}, .place = Place::WindowShare},
    {.field = &S::lotion_use,                                    .file = "Applier.png",              .position = {665.54f, -2000}, .z = 500},
};
// clang-format on

// The spots shared by pimple k and dot k, and those of the ten water drops.
inline constexpr eng::Vec2 kPimpleSpots[] = {{253.21f, 650.71f}, {296.14f, 585.83f},
                                             {496.81f, 650.73f}, {436.91f, 545.90f},
                                             {392.98f, 685.67f}, {407.96f, 840.41f}};
inline constexpr eng::Vec2 kDropSpots[] = {
    {318.11f, 808.51f}, {384.00f, 805.52f}, {454.88f, 814.50f}, {505.80f, 604.85f},
    {463.87f, 536.96f}, {330.09f, 509.00f}, {270.19f, 564.91f}, {299.14f, 632.80f},
    {381.00f, 630.80f}, {377.01f, 726.65f}};
/// When the steamer brings each drop out, after a move.
inline constexpr float kSteamDelaySeconds[] = {0.2f, 0.5f, 1.0f, 1.4f, 1.6f,
                                               1.8f, 2.2f, 2.6f, 2.9f, 3.4f};

/// The eyebrow hairs the tweezers pull and the dark circles the remover fades, in their
/// numbered order.
inline constexpr std::array<NodeField, 6> kBrowHairs{&S::brow_hair_1, &S::brow_hair_2,
                                                     &S::brow_hair_3, &S::brow_hair_4,
                                                     &S::brow_hair_5, &S::brow_hair_6};
inline constexpr std::array<NodeField, 2> kDarkCircles{&S::left_dark_circle, &S::right_dark_circle};

/// The tool strip's corner in the screen, and where the page arrows stand once a page is
/// turned their way (before that, and past the ends, they stand away).
inline constexpr eng::Vec2 kStripPosition{0, 10};
inline constexpr eng::Vec2 kNextArrowShown{735.42f, 380.33f};
inline constexpr eng::Vec2 kBackArrowShown{30, 380.33f};
inline constexpr eng::Vec2 kNextArrowAway{1500, 360.33f};
inline constexpr eng::Vec2 kBackArrowAway{-30, 360.33f};

// --- the seventeen steps ----------------------------------------------------------------

/// How each tool acts on the face; the only behaviour in which the steps differ.
enum class Family {
    Cream,
    Shower,
    Towel,
    Cucumber,
    Remover,
    Tweezers,
    DarkRemover,
    Lotion,
    Steamer
};
/// When the held tool's looping sound starts: at the first move that meets the step's face
/// node, at the first move after stopping every effect, or at the first move.
enum class LoopStart { Never, MeetingFace, FirstMoveAfterStop, FirstMove };
/// A step lock of `unlock_delay`: none, kept (a pending end stays) or restarted.
enum class Lock { None, Kept, Restarted };

/// A one-shot member call.
struct OneShot {
    float seconds = 0.0f;
    const char* member = nullptr;
    void (S::*call)(float) = nullptr;
};

/// An icon's place on the strip: design units in the strip, or, for the page-1 icons, the
/// window width plus an unscaled x.
struct StripIcon {
    NodeField field = nullptr;
    const char* image = "";
    eng::Vec2 position{};
    float scale = 1.0f;
    bool xAfterWindowWidth = false;
};

/// A node that goes with the tool in hand. Offsets are unscaled, from the in-hand node.
struct Companion {
    NodeField node = nullptr;
    bool placedAtPickUp = false;
    eng::Vec2 pickUpOffset{};
    eng::Vec2 moveOffset{};
    /// Where it is parked, from the in-hand node's park (design units).
    eng::Vec2 parkShift{};
    /// A release parks it this much lower again (unscaled).
    float releaseDropUnscaled = 0.0f;
};

/// Where the tool in hand waits while it is not held.
struct Park {
    eng::Vec2 position{};
    bool raw = false;
};

/// What happens at the moment the face shows the step's result: the step's moment, which a
/// player hears and sees once, however the step ends. After these the next step's tool pulses
/// and the strip shows its page; once the last step is done the spa celebrates and the
/// settings panel opens.
struct Done {
    bool stopsAll = false;
    const char* sound = nullptr;
    bool particle = false;
    Lock lock = Lock::None;
    OneShot timer{};
};

/// What the end of a touch does while the step is current. When the face shows the step's
/// result the step advances: with the step's moment (Done) if no move has given it yet, and
/// with no sound of its own, so the moment is heard once.
struct Release {
    bool resetsSound = false;
    bool stopsAll = true;
    const char* sound = nullptr;
    Lock lock = Lock::None;
    bool advanceLocks = false;  ///< 0.8 s, kept
};

/// What the next arrow does when it reaches `page` while the step is current: it starts these
/// icons' pulses and may ask for a full-screen ad. Page 0: no cue.
struct PageCue {
    int page = 0;
    std::array<NodeField, 2> pulses{};
    bool fullScreenAd = false;
};

struct ToolStep {
    int step = 0;
    Family family = Family::Lotion;
    StripIcon icon{};
    NodeField inHand = nullptr;
    Park park{};
    std::array<Companion, 2> companions{};
    /// Pick-up lets the looping sound start again (it always ends the icon's pulse).
    bool pickUpResetsSound = true;
    OneShot pickUpTimer{};
    NodeField workSpot = nullptr;
    /// The mask a cream fills or a shower washes off, or the slot a cucumber slice meets.
    NodeField face = nullptr;
    Items items = Items::None;
    const char* loopSound = nullptr;
    LoopStart loopStart = LoopStart::Never;
    Done done{};
    Release release{};
    PageCue pageCue{};
    /// An icon that comes onto the strip just before the step's own.
    const StripIcon* iconBefore = nullptr;
};

inline constexpr const char* kBrowPuff = "eyebrow.plist";
inline constexpr const char* kCompletionStars = "attrection_star.plist";
inline constexpr const char* kOhWow = "ohwow.mp3";
inline constexpr const char* kCool = "cool.mp3";
inline constexpr const char* kNice = "nice1.mp3";
inline constexpr const char* kCreamLoop = "Cream_playing.mp3";
inline constexpr const char* kShowerLoop = "shower.mp3";
inline constexpr const char* kTowelLoop = "towel_playing.mp3";

inline constexpr Park kCreamPark{{154.38f, -2000}};
inline constexpr Park kShowerPark{{414.95f, -2000}};
inline constexpr Park kTowelPark{{665.54f, -2000}};
inline constexpr Park kSlicePark{{2000, 2000}, true};
inline constexpr Park kLotionPark{{190.95f, -2000}};

inline constexpr Companion spray(NodeField node, eng::Vec2 pickUpOffset) {
    return {.node = node,
            .placedAtPickUp = true,
            .pickUpOffset = pickUpOffset,
            .moveOffset = {-65, 110}};
}
inline constexpr Companion showerMarker(NodeField node) {
    return {
        .node = node, .placedAtPickUp = true, .pickUpOffset = {-65, 70}, .moveOffset = {-65, 15}};
}
inline constexpr Companion follower(NodeField node, eng::Vec2 moveOffset) {
    return {.node = node, .moveOffset = moveOffset};
}

/// A tool whose looping sound may start again at its next hold.
inline constexpr Release kLoopingRelease{.resetsSound = true};
inline constexpr Release kTowelRelease{.resetsSound = true, .advanceLocks = true};
inline constexpr Release kRemoverRelease{};

/// The plate under the two cucumber slices; it comes onto the strip just before them.
inline constexpr StripIcon kPlate{&S::cucumber_plate, "Plate.png", {1686, 200.42f}};

// clang-format off
inline constexpr ToolStep kSteps[] = {
    {.step = 1, .family = Family::Cream,
     .icon = {&S::cream1_icon, "Face Mask Cream .png", {140.38f, 220.42f}},
     .inHand = &S::cream1_use, .park = kCreamPark,
     .companions = {{{.node = &S::cream1_marker, .placedAtPickUp = true}}},
     .pickUpResetsSound = false,
     .workSpot = &S::cream1_marker, .face = &S::cream1_mask,
     .loopSound = kCreamLoop, .loopStart = LoopStart::MeetingFace,
     .done = {.stopsAll = true, .sound = kOhWow, .particle = true, .lock = Lock::Kept},
     .release = kLoopingRelease},
    {.step = 2, .family = Family::Shower,
     .icon = {&S::shower1_icon, "Shower.png", {414.95f, 240.50f}},
     .inHand = &S::shower1_use, .park = kShowerPark,
     .companions = {spray(&S::shower1_spray, {-70, 50}), showerMarker(&S::shower1_marker)},
     .workSpot = &S::shower1_marker, .face = &S::cream1_mask, .items = Items::Drops,
     .loopSound = kShowerLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kCool, .particle = true, .lock = Lock::Restarted},
     .release = kLoopingRelease},
    {.step = 3, .family = Family::Towel,
     .icon = {&S::towel1_icon, "Towle penal.png", {665.54f, 195.52f}},
     .inHand = &S::towel1_use, .park = kTowelPark,
     .workSpot = &S::towel1_use, .items = Items::Drops,
     .loopSound = kTowelLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kNice, .particle = true, .lock = Lock::Restarted},
     .release = kTowelRelease,
     .pageCue = {.page = 1, .pulses = {&S::cream2_icon}}},
    {.step = 4, .family = Family::Cream,
     .icon = {&S::cream2_icon, "Cream 2.png", {154, 187.55f}, 0.9f, true},
     .inHand = &S::cream2_use, .park = kCreamPark,
     .companions = {{{.node = &S::cream2_marker, .releaseDropUnscaled = 200}}},
     .workSpot = &S::cream2_marker, .face = &S::cream2_mask,
     .loopSound = kCreamLoop, .loopStart = LoopStart::MeetingFace,
     .done = {.stopsAll = true, .sound = kOhWow, .particle = true, .lock = Lock::Restarted},
     .release = kLoopingRelease},
    {.step = 5, .family = Family::Shower,
     .icon = {&S::shower2_icon, "Shower.png", {414, 240.55f}, 1.0f, true},
     .inHand = &S::shower2_use, .park = kShowerPark,
     .companions = {spray(&S::shower2_spray, {-60, 60}), showerMarker(&S::shower2_marker)},
     .workSpot = &S::shower2_marker, .face = &S::cream2_mask, .items = Items::Drops,
     .loopSound = kShowerLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kCool, .particle = true, .lock = Lock::Restarted},
     .release = kLoopingRelease},
    {.step = 6, .family = Family::Towel,
     .icon = {&S::towel2_icon, "Towle penal.png", {665, 195.55f}, 1.0f, true},
     .inHand = &S::towel2_use, .park = kTowelPark,
     .workSpot = &S::towel2_use, .items = Items::Drops,
     .loopSound = kTowelLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kNice, .particle = true, .lock = Lock::Restarted},
     .release = kTowelRelease,
     .pageCue = {.page = 2, .pulses = {&S::cucumber1_icon, &S::cucumber2_icon}, .fullScreenAd = true}},
    {.step = 7, .family = Family::Cucumber,
     .icon = {&S::cucumber1_icon, "Cuce 1 Plate.png", {1646, 230.42f}},
     .inHand = &S::cucumber1_use, .park = kSlicePark,
     .workSpot = &S::cucumber1_use, .face = &S::left_cucumber_on_eye,
     .done = {.lock = Lock::Restarted, .timer = {1.0f, "cucumber_method", &S::cucumber_method}},
     .release = {.stopsAll = false},
     .iconBefore = &kPlate},
    {.step = 8, .family = Family::Cucumber,
     .icon = {&S::cucumber2_icon, "Cuce 2 Plate.png", {1721, 230.42f}},
     .inHand = &S::cucumber2_use, .park = kSlicePark,
     .workSpot = &S::cucumber2_use, .face = &S::right_cucumber_on_eye,
     .done = {.lock = Lock::Restarted, .timer = {2.0f, "cucumber_method2", &S::cucumber_method2}},
     .release = {.stopsAll = false}},
    {.step = 9, .family = Family::Shower,
     .icon = {&S::shower3_icon, "Shower.png", {1936, 240.55f}},
     .inHand = &S::shower3_use, .park = kShowerPark,
     .companions = {spray(&S::shower3_spray, {-60, 60}), showerMarker(&S::shower3_marker)},
     .workSpot = &S::shower3_use, .items = Items::Drops,
     .loopSound = kShowerLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kCool, .particle = true, .lock = Lock::Restarted},
     .release = kLoopingRelease,
     .pageCue = {.page = 3, .pulses = {&S::pimple_remover_icon}}},
    {.step = 10, .family = Family::Towel,
     .icon = {&S::towel3_icon, "Towle penal.png", {2191, 185.55f}},
     .inHand = &S::towel3_use, .park = kTowelPark,
     .workSpot = &S::towel3_use, .items = Items::Drops,
     .loopSound = kTowelLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kNice, .particle = true, .lock = Lock::Restarted},
     .release = kTowelRelease},
    {.step = 11, .family = Family::Remover,
     .icon = {&S::pimple_remover_icon, "Pimple Remover Penal.png", {2458, 177.55f}},
     .inHand = &S::pimple_remover_use, .park = kTowelPark,
     .companions = {follower(&S::pimple_remover_marker, {-110, 15})},
     .workSpot = &S::pimple_remover_marker, .items = Items::Pimples,
     .done = {.stopsAll = true, .sound = kOhWow, .particle = true, .lock = Lock::Restarted},
     .release = kRemoverRelease},
    {.step = 12, .family = Family::Remover,
     .icon = {&S::dot_remover_icon, "Pimple Dot remover.png", {2718, 177.55f}},
     .inHand = &S::dot_remover_use, .park = kTowelPark,
     .companions = {follower(&S::dot_remover_marker, {-70, 5})},
     .workSpot = &S::dot_remover_marker, .items = Items::Dots,
     .done = {.stopsAll = true, .sound = kOhWow, .particle = true, .lock = Lock::Restarted},
     .release = kRemoverRelease,
     .pageCue = {.page = 4, .pulses = {&S::dark_remover_icon}, .fullScreenAd = true}},
    {.step = 13, .family = Family::Tweezers,
     .icon = {&S::tweezers_icon, "Twizzer.png", {2969, 177.55f}},
     .inHand = &S::tweezers_use, .park = {{660.54f, -2000}},
     .companions = {follower(&S::tweezers_marker, {-80, 10})},
     .workSpot = &S::tweezers_marker, .items = Items::BrowHairs,
     .done = {.stopsAll = true, .sound = kOhWow, .lock = Lock::Restarted},
     .release = {.advanceLocks = true}},
    {.step = 14, .family = Family::DarkRemover,
     .icon = {&S::dark_remover_icon, "Eye Dark Part Remover.png", {3222, 220.42f}, 0.9f},
     .inHand = &S::dark_remover_use, .park = kCreamPark,
     .companions = {follower(&S::dark_remover_marker, {-45, 80})},
     .workSpot = &S::dark_remover_marker, .items = Items::DarkCircles,
     .done = {.sound = kOhWow, .particle = true, .lock = Lock::Restarted},
     .release = kRemoverRelease},
    {.step = 15, .family = Family::Lotion,
     .icon = {&S::lotion_icon, "Face Lotion Penal.png", {3642, 250.42f}, 0.9f},
     .inHand = &S::lotion_use, .park = kLotionPark,
     .companions = {follower(&S::lotion_sparkle, {0, 0})},
     .pickUpTimer = {5.0f, "finel_change_var", &S::finel_change_var},
     .release = {.sound = kOhWow, .lock = Lock::Kept}},
    {.step = 16, .family = Family::Steamer,
     .icon = {&S::steamer_icon, "Stemer.png", {4040, 258.42f}},
     .inHand = &S::steamer_use, .park = kLotionPark,
     .companions = {{{.node = &S::steam, .parkShift = {-20, 0}}}},
     .items = Items::Drops,
     .loopSound = "steam_playing.mp3", .loopStart = LoopStart::FirstMove,
     .done = {.stopsAll = true, .sound = kOhWow},
     .release = kLoopingRelease},
    {.step = 17, .family = Family::Towel,
     .icon = {&S::towel4_icon, "Towle penal.png", {4505, 195.52f}},
     .inHand = &S::towel4_use, .park = kTowelPark,
     .workSpot = &S::towel4_use, .items = Items::Drops,
     .loopSound = kTowelLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kNice, .particle = true, .lock = Lock::Restarted},
     .release = kLoopingRelease},
};
// clang-format on

static_assert(std::size(kSteps) == S::kLastStep, "one row per step");

// --- the end ------------------------------------------------------------------------------

/// A burst of stars the spa's end sets off over the face, where it stands in the screen.
struct Burst {
    const char* file;
    eng::Vec2 position;
};
/// The celebration as the last tool is done: golden stars from the middle of the face and
/// blue ones from either side of it, where they fly out over her hair, with the pack's
/// fanfare, while the shelf's tools shrink away.
inline constexpr Burst kCelebration[] = {
    {"ToolCompleteParticle.plist", {372, 690}},
    {"Complete_Star_Blue_Particle.plist", {195, 720}},
    {"Complete_Star_Blue_Particle.plist", {550, 720}},
};
inline constexpr const char* kCelebrationSound = "well_done.mp3";
inline constexpr float kShelfClearSeconds = 0.4f;

}  // namespace spa
