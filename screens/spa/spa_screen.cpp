/*
 * Runs a spa treatment of seventeen tool steps from two tables: one lays out the nodes of the
 * screen, the other gives each step its icon, tool, targets, sounds and ending. A touch on the
 * current step's icon puts the tool in hand, moves drag it and work on the face, and reaching the
 * result triggers the done moment. The step itself advances on the touch's release, except that
 * the steamer advances at its done moment and the cucumbers and the lotion by timers. The handlers
 * share tool_needto_use (the current step), tool_using (the step whose tool is held),
 * tool_sound_state (1 when a loop may start, 2 once it has) and m_stripStep (the step the icon
 * strip last showed). The build must come first, because the handlers use the node members it
 * fills without checking them.
 */
#include "screens/spa/spa_screen.h"

#include <algorithm>
#include <cassert>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "engine/audio/audio_engine.h"
#include "engine/platform/log.h"
#include "screens/common/settings_panel.h"

namespace spa {

using S = spa_screen_playarea;
using NodeField = eng::Node* S::*;

/// The numbered sets of face nodes that tools work on.
enum class Items { None, Drops, Pimples, Dots, BrowHairs, DarkCircles };

namespace {

// --- the layout: face layers, tools in hand, hit markers, drops and cucumbers ------------

enum class Kind { Image, Marker, Particle };
/// How a row's position is set: scaled by the scale pair, as written, or as shares of the
/// window (x = width × X / 1024, y = height × Y / 768).
enum class Place { Scaled, Raw, WindowShare };

/// One node of the screen, in the order added. A row with `items` makes one node per spot
/// of that set: each is created at `position` and then moved to its spot.
struct LayoutRow {
    // The member that receives the node. It stays null in rows with `items`, whose nodes go into
    // that set's array instead, so a row needs one or the other.
    NodeField field = nullptr;
    Items items = Items::None;
    Kind kind = Kind::Image;
    const char* file = "";
    eng::Vec2 position{};
    Place place = Place::Scaled;
    float scale = 1.0f;  ///< a multiple of the scale pair
    int z = 0;
    eng::Vec2 anchor{0.5f, 0.5f};
    // Subtracted from y after the conversion chosen by `place`, so the scale pair does not touch
    // it. The steam row is converted from y -2000 and then put 200 units lower.
    float lowerUnscaled = 0.0f;
    // Set for the cucumbers on the eyes, which double as hit targets while they are invisible.
    bool hidden = false;
    // Starts the node at opacity 0 but visible. The cream masks need this, because the work on
    // them counts in opacity from 0 upward.
    bool transparent = false;
    float rotationDegrees = 0.0f;
};

// Picture of the hit markers. build() makes marker nodes invisible, so what counts is their
// bounding box: the row's `scale` therefore tunes the size of the hit area.
constexpr const char* kMarker = "1471709227_Star Red.png";
// Puts the shower's position at 90% of its width and 10% of its height, so that point of the
// picture is what follows the touch.
constexpr eng::Vec2 kShowerAnchor{0.9f, 0.1f};

// clang-format off
constexpr LayoutRow kLayout[] = {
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
constexpr eng::Vec2 kPimpleSpots[] = {{253.21f, 650.71f}, {296.14f, 585.83f}, {496.81f, 650.73f},
                                      {436.91f, 545.90f}, {392.98f, 685.67f}, {407.96f, 840.41f}};
// Drop k is also the index into kSteamDelaySeconds below, so a drop added here and to the node
// array needs a delay there as well.
constexpr eng::Vec2 kDropSpots[] = {{318.11f, 808.51f}, {384.00f, 805.52f}, {454.88f, 814.50f},
                                    {505.80f, 604.85f}, {463.87f, 536.96f}, {330.09f, 509.00f},
                                    {270.19f, 564.91f}, {299.14f, 632.80f}, {381.00f, 630.80f},
                                    {377.01f, 726.65f}};
/// When the steamer brings each drop out, after a move.
constexpr float kSteamDelaySeconds[] = {0.2f, 0.5f, 1.0f, 1.4f, 1.6f, 1.8f, 2.2f, 2.6f, 2.9f, 3.4f};

// Gives the spots for the sets that one layout row creates as a group. Dots and pimples share
// theirs, and the dots are added first, so a pimple lies over its dot. Brow hairs and dark circles
// get an empty span because each has its own layout row.
std::span<const eng::Vec2> spotsOf(Items which) {
    switch (which) {
        case Items::Drops:
            return kDropSpots;
        case Items::Pimples:
        case Items::Dots:
            return kPimpleSpots;
        default:
            return {};
    }
}

}  // namespace

// --- the seventeen steps ----------------------------------------------------------------

/// How each tool acts on the face; the only behaviour in which the steps differ.
enum class Family {
    // Raises the mask's opacity with every move that overlaps it, until it is opaque.
    Cream,
    // Grows the drops it meets and, where the step has a mask, fades that mask out.
    Shower,
    // Shrinks the drops it meets to scale 0.
    Towel,
    // Done at the first contact with the eye; a timer then moves to the next step.
    Cucumber,
    // Shrinks one pimple or dot per move event.
    Remover,
    // Removes the brow hairs it meets at once, with a puff for each.
    Tweezers,
    // Fades a dark circle and then scales it to 0, the value the completion test reads.
    DarkRemover,
    // Has no contact work at all: a timer started at pick-up ends the step.
    Lotion,
    // Needs no contact either: a move sends every drop on its way, each with its own delay.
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
    // The name the timer is scheduled under. Null means that there is no timer, and the callers
    // test this field before they use `call`.
    const char* member = nullptr;
    // Also serves as a key: stepTimedBy finds a row by comparing this pointer, so one callback
    // must not end two different steps.
    void (S::*call)(float) = nullptr;
};

/// An icon's place on the strip: design units in the strip, or, for the page-1 icons, the
/// window width plus an unscaled x.
struct StripIcon {
    NodeField field = nullptr;
    const char* image = "";
    eng::Vec2 position{};
    float scale = 1.0f;
    // With this set, x is the window width plus the unscaled position.x. The second cream's 154
    // becomes 922 in a window 768 wide, which is on the second page.
    bool xAfterWindowWidth = false;
};

/// A node that goes with the tool in hand. Offsets are unscaled, from the in-hand node.
struct Companion {
    // Null marks an unused slot of the step's companion array; the loops over companions skip it.
    NodeField node = nullptr;
    // When false, the companion stays where it was parked until the first move places it with
    // `moveOffset`.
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
    // Uses the position as written instead of passing it through the scale pair.
    bool raw = false;
};

/// What happens at the moment the face shows the step's result. After these the strip shows
/// the next step's page, and once the last step is done the settings panel opens.
struct Done {
    // Carried out before `sound` is played, since stopping all effects afterwards would cut that
    // sound off too.
    bool stopsAll = false;
    const char* sound = nullptr;
    NodeField pulse = nullptr;
    bool particle = false;
    // The lock lasts `unlock_delay` seconds and blocks input for the whole engine, not just for
    // this tool.
    Lock lock = Lock::None;
    // Used by the cucumber steps, which leave the slice on the eye for a while before the next
    // step becomes current.
    OneShot timer{};
};

/// What the end of a touch does while the step is current.
struct Release {
    // Sets tool_sound_state back to 1, so that the next drag can start the loop again after this
    // release has silenced it.
    bool resetsSound = false;
    // True unless a row says otherwise; the cucumber rows turn it off, as they have no loop to
    // end.
    bool stopsAll = true;
    const char* sound = nullptr;
    NodeField pulse = nullptr;
    Lock lock = Lock::None;
    // When the face shows the step's result: the advance.
    bool advanceStopsAll = false;
    const char* advanceSound = nullptr;
    bool advanceLocks = false;  ///< 0.8 s, kept
};

/// What the next arrow does when it reaches `page` while the step is current: it starts these
/// icons' pulses and may ask for a full-screen ad. Page 0: no cue.
struct PageCue {
    int page = 0;
    // A null entry is skipped, so a cue may pulse a single icon.
    std::array<NodeField, 2> pulses{};
    bool fullScreenAd = false;
};

// One row of the step table. The touch handlers are written against these fields, so a tool is
// changed here; code in the handlers is needed just for a new kind of work.
struct ToolStep {
    // Counted from 1 and equal to the row's index plus 1. stepRow finds a row by index while the
    // touch handlers compare this field, so a row out of order would make the two disagree.
    int step = 0;
    Family family = Family::Lotion;
    StripIcon icon{};
    // The node that is dragged. It is separate from the strip icon, which is moved away while the
    // tool is held.
    NodeField inHand = nullptr;
    Park park{};
    // Room for two nodes, which the showers fill with their spray and their hit marker.
    std::array<Companion, 2> companions{};
    /// Pick-up stops the icon's pulse and lets the looping sound start again.
    bool pickUpResets = true;
    // Starts when the tool is picked up rather than when the work is done. The lotion row uses it.
    OneShot pickUpTimer{};
    // The node whose box is tested against the face and the items: a marker near the tool's
    // working end or the tool itself. It may stay null for families that test no contact, as
    // meets() is false for null.
    NodeField workSpot = nullptr;
    /// The mask a cream fills or a shower washes off, or the slot a cucumber slice meets.
    NodeField face = nullptr;
    // The set the tool changes and whose scales decide completion. A family that ends on
    // allItemsAt needs a set here, because an empty one counts as complete.
    Items items = Items::None;
    const char* loopSound = nullptr;
    // MeetingFace is handled inside work(); the two first-move variants are handled in touchMoved.
    LoopStart loopStart = LoopStart::Never;
    Done done{};
    Release release{};
    PageCue pageCue{};
    /// An icon that comes onto the strip just before the step's own.
    const StripIcon* iconBefore = nullptr;
};

namespace {

constexpr const char* kBrowPuff = "eyebrow.plist";
constexpr const char* kCompletionStars = "attrection_star.plist";
constexpr const char* kOhWow = "ohwow.mp3";
constexpr const char* kCool = "cool.mp3";
constexpr const char* kNice = "nice1.mp3";
constexpr const char* kCreamLoop = "Cream_playing.mp3";
constexpr const char* kShowerLoop = "shower.mp3";
constexpr const char* kTowelLoop = "towel_playing.mp3";

constexpr Park kCreamPark{{154.38f, -2000}};
constexpr Park kShowerPark{{414.95f, -2000}};
constexpr Park kTowelPark{{665.54f, -2000}};
// Raw, so the slices wait at exactly 2000, 2000 whatever the scale pair is.
constexpr Park kSlicePark{{2000, 2000}, true};
constexpr Park kLotionPark{{190.95f, -2000}};

// The pick-up offset differs from shower to shower, while the offset during a drag is the same for
// all three.
constexpr Companion spray(NodeField node, eng::Vec2 pickUpOffset) {
    return {.node = node,
            .placedAtPickUp = true,
            .pickUpOffset = pickUpOffset,
            .moveOffset = {-65, 110}};
}
// The marker sits lower than the spray during a drag (15 against 110 above the hand), so contact
// is judged near the shower head and not at the spray's origin.
constexpr Companion showerMarker(NodeField node) {
    return {
        .node = node, .placedAtPickUp = true, .pickUpOffset = {-65, 70}, .moveOffset = {-65, 15}};
}
// For companions that need no place at pick-up: work() runs after follow(), so the marker is in
// position before its box is tested.
constexpr Companion follower(NodeField node, eng::Vec2 moveOffset) {
    return {.node = node, .moveOffset = moveOffset};
}

// Shared by the showers and the steamer. It does not stop the effects again at the advance,
// because the default `stopsAll` has already done so earlier in the same release.
constexpr Release kWashRelease{.resetsSound = true, .advanceSound = kCool};
// Shared by the first three towels. The last towel spells out its own release without the extra
// lock.
constexpr Release kTowelRelease{
    .resetsSound = true, .advanceStopsAll = true, .advanceSound = kNice, .advanceLocks = true};
constexpr Release kRemoverRelease{.advanceStopsAll = true, .advanceSound = kNice};

/// The plate under the two cucumber slices; it comes onto the strip just before them.
constexpr StripIcon kPlate{&S::cucumber_plate, "Plate.png", {1686, 200.42f}};

// clang-format off
constexpr ToolStep kSteps[] = {
    {.step = 1, .family = Family::Cream,
     .icon = {&S::cream1_icon, "Face Mask Cream .png", {140.38f, 220.42f}},
     .inHand = &S::cream1_use, .park = kCreamPark,
     .companions = {{{.node = &S::cream1_marker, .placedAtPickUp = true}}},
     .pickUpResets = false,
     .workSpot = &S::cream1_marker, .face = &S::cream1_mask,
     .loopSound = kCreamLoop, .loopStart = LoopStart::MeetingFace,
     .done = {.stopsAll = true, .sound = kOhWow, .pulse = &S::shower1_icon, .particle = true, .lock = Lock::Kept},
     .release = {.resetsSound = true, .advanceStopsAll = true, .advanceSound = kOhWow}},
    {.step = 2, .family = Family::Shower,
     .icon = {&S::shower1_icon, "Shower.png", {414.95f, 240.50f}},
     .inHand = &S::shower1_use, .park = kShowerPark,
     .companions = {spray(&S::shower1_spray, {-70, 50}), showerMarker(&S::shower1_marker)},
     .workSpot = &S::shower1_marker, .face = &S::cream1_mask, .items = Items::Drops,
     .loopSound = kShowerLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kCool, .pulse = &S::towel1_icon, .particle = true, .lock = Lock::Restarted},
     .release = kWashRelease},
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
     .done = {.stopsAll = true, .sound = kOhWow, .pulse = &S::shower2_icon, .particle = true, .lock = Lock::Restarted},
     .release = {.resetsSound = true}},
    {.step = 5, .family = Family::Shower,
     .icon = {&S::shower2_icon, "Shower.png", {414, 240.55f}, 1.0f, true},
     .inHand = &S::shower2_use, .park = kShowerPark,
     .companions = {spray(&S::shower2_spray, {-60, 60}), showerMarker(&S::shower2_marker)},
     .workSpot = &S::shower2_marker, .face = &S::cream2_mask, .items = Items::Drops,
     .loopSound = kShowerLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kCool, .pulse = &S::towel2_icon, .particle = true, .lock = Lock::Restarted},
     .release = kWashRelease},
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
     .done = {.stopsAll = true, .sound = kCool, .pulse = &S::towel3_icon, .particle = true, .lock = Lock::Restarted},
     .release = kWashRelease,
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
     .done = {.stopsAll = true, .sound = kOhWow, .pulse = &S::dot_remover_icon, .particle = true, .lock = Lock::Restarted},
     .release = kRemoverRelease},
    {.step = 12, .family = Family::Remover,
     .icon = {&S::dot_remover_icon, "Pimple Dot remover.png", {2718, 177.55f}},
     .inHand = &S::dot_remover_use, .park = kTowelPark,
     .companions = {follower(&S::dot_remover_marker, {-70, 5})},
     .workSpot = &S::dot_remover_marker, .items = Items::Dots,
     .done = {.stopsAll = true, .sound = kOhWow, .pulse = &S::tweezers_icon, .particle = true, .lock = Lock::Restarted},
     .release = kRemoverRelease,
     .pageCue = {.page = 4, .pulses = {&S::dark_remover_icon}, .fullScreenAd = true}},
    {.step = 13, .family = Family::Tweezers,
     .icon = {&S::tweezers_icon, "Twizzer.png", {2969, 177.55f}},
     .inHand = &S::tweezers_use, .park = {{660.54f, -2000}},
     .companions = {follower(&S::tweezers_marker, {-80, 10})},
     .workSpot = &S::tweezers_marker, .items = Items::BrowHairs,
     .done = {.stopsAll = true, .sound = kOhWow, .pulse = &S::tweezers_icon, .lock = Lock::Restarted},
     .release = {.advanceStopsAll = true, .advanceSound = kNice, .advanceLocks = true}},
    {.step = 14, .family = Family::DarkRemover,
     .icon = {&S::dark_remover_icon, "Eye Dark Part Remover.png", {3222, 220.42f}, 0.9f},
     .inHand = &S::dark_remover_use, .park = kCreamPark,
     .companions = {follower(&S::dark_remover_marker, {-45, 80})},
     .workSpot = &S::dark_remover_marker, .items = Items::DarkCircles,
     .done = {.sound = kOhWow, .pulse = &S::lotion_icon, .particle = true, .lock = Lock::Restarted},
     .release = kRemoverRelease},
    {.step = 15, .family = Family::Lotion,
     .icon = {&S::lotion_icon, "Face Lotion Penal.png", {3642, 250.42f}, 0.9f},
     .inHand = &S::lotion_use, .park = kLotionPark,
     .companions = {follower(&S::lotion_sparkle, {0, 0})},
     .pickUpTimer = {5.0f, "finel_change_var", &S::finel_change_var},
     .release = {.sound = kOhWow, .pulse = &S::tweezers_icon, .lock = Lock::Kept}},
    {.step = 16, .family = Family::Steamer,
     .icon = {&S::steamer_icon, "Stemer.png", {4040, 258.42f}},
     .inHand = &S::steamer_use, .park = kLotionPark,
     .companions = {{{.node = &S::steam, .parkShift = {-20, 0}}}},
     .items = Items::Drops,
     .loopSound = "steam_playing.mp3", .loopStart = LoopStart::FirstMove,
     .done = {.stopsAll = true, .sound = kOhWow, .pulse = &S::towel4_icon},
     .release = kWashRelease},
    {.step = 17, .family = Family::Towel,
     .icon = {&S::towel4_icon, "Towle penal.png", {4505, 195.52f}},
     .inHand = &S::towel4_use, .park = kTowelPark,
     .workSpot = &S::towel4_use, .items = Items::Drops,
     .loopSound = kTowelLoop, .loopStart = LoopStart::FirstMoveAfterStop,
     .done = {.stopsAll = true, .sound = kNice, .particle = true, .lock = Lock::Restarted},
     .release = {.resetsSound = true, .advanceStopsAll = true, .advanceSound = kNice}},
};
// clang-format on

static_assert(std::size(kSteps) == S::kLastStep, "one row per step");

// Clamps instead of failing: 0 gives the first row and anything past the end gives the last one.
const ToolStep& stepRow(int step) {
    return kSteps[std::clamp(step, 1, S::kLastStep) - 1];
}

/// The page cue of `step`, if it has one (none once the spa is over).
const PageCue* pageCue(int step) {
    // This check has to come before stepRow, whose clamping would otherwise hand out the last
    // row's cue once the spa is over.
    if (step < 1 || step > S::kLastStep) return nullptr;
    const PageCue& cue = stepRow(step).pageCue;
    // Page 0 marks a row without a cue; callers get null and need not know that convention.
    return cue.page != 0 ? &cue : nullptr;
}

/// The row whose done moment or pick-up schedules `member`: the step a timer ends.
const ToolStep& stepTimedBy(void (S::*member)(float)) {
    // Lets a callback learn its own step from the table, so no step number is repeated in the
    // callbacks.
    for (const ToolStep& row : kSteps) {
        if (row.done.timer.call == member || row.pickUpTimer.call == member) return row;
    }
    // Reached when no row names the callback. The first row comes back, so a new timed callback
    // must be entered in the table or it would act as if it ended step 1.
    return kSteps[0];
}

// False when either node is null, which lets rows leave out a work spot or a face. The boxes are
// comparable because both nodes are children of the screen; a strip icon would have to be
// converted first.
bool meets(const eng::Node* a, const eng::Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

// Shared effects.
constexpr eng::Vec2 kParked{2000, 2000};
// A pulse swings between this scale and 1.
constexpr float kPulseScaleLow = 0.9f;
constexpr float kPulseSecondsEach = 0.5f;
// Applies to slides toward later pages; the back arrow's slide starts at once.
constexpr float kSlideDelaySeconds = 0.5f;
constexpr float kSlideSeconds = 1.0f;
constexpr float kPageWidth = 768.0f;
// Used after paging forward and for the extra locks of some step endings.
constexpr float kShortLockSeconds = 0.8f;
// All step locks schedule their end under this one name, which is what allows a new lock to cancel
// the end of an older one.
constexpr const char* kLockEnd = "settouchenable_true";
constexpr const char* kClick = "click.mp3";
// Above the face nodes at 0 and below the tools in hand: the cucumber slices are at 101 and the
// other tools at 500, so a dragged tool passes over the strip.
constexpr int kStripZOrder = 100;
constexpr eng::Vec2 kStripPosition{0, 10};
constexpr int kLastPage = 5;

/// The strip page that holds a step's icon (the page-1 icons stand after the window width,
/// one page at the design size).
constexpr int pageOf(int step) {
    // Works in design units and rounds down. Step 4 gives (154 + 768) / 768 = 1.2, so page 1; step
    // 7 gives 1646 / 768 = 2.1, so page 2. A step past the end is clamped to the last row and
    // stays on its page.
    const StripIcon& icon = kSteps[std::clamp(step, 1, S::kLastStep) - 1].icon;
    return int((icon.position.x + (icon.xAfterWindowWidth ? kPageWidth : 0.0f)) / kPageWidth);
}

// Family work.
constexpr int kOpacityStep = 2;
// Counting up from 0 in twos, 240 is the first value above this limit. The mask is therefore full
// after 120 move events in contact, and then jumps to 255.
constexpr int kCreamFullAbove = 239;
// Counting down from 255 in twos, 49 is the first value below this limit, reached after 103 move
// events in contact; the rest of the mask then vanishes at once.
constexpr int kWashedBelow = 50;
constexpr float kDropGrowSeconds = 0.2f;
constexpr float kDropDrySeconds = 0.5f;
// Time a pimple or dot takes to shrink away. The step cannot complete before the last one has
// finished.
constexpr float kRemoveSeconds = 1.0f;
constexpr float kCircleFadeSeconds = 0.8f;

}  // namespace
}  // namespace spa

using namespace spa;

// --- creation ----------------------------------------------------------------------------

void spa_screen_playarea::addShownFiles(FileList& files) {
    // A picture used by several rows, such as the marker or the shower, is added once per row;
    // duplicates are not filtered here.
    for (const LayoutRow& row : kLayout) files.emplace_back(row.file);
    for (const ToolStep& row : kSteps) files.emplace_back(row.icon.image);
    // The plate, the effects the tweezers and the end of the treatment start, the video.
    files.insert(files.end(), {kPlate.image, kBrowPuff, kCompletionStars, kVideoAdPicture});
}

// Creates the nodes in table order, which decides what covers what among nodes of equal z, so
// moving a row changes the picture. Afterwards every row's member or array is filled, and the icon
// strip is built last.
void spa_screen_playarea::build() {
    for (const LayoutRow& row : kLayout) {
        auto place = [&](eng::Vec2 p) -> eng::Vec2 {
            switch (row.place) {
                case Place::Raw:
                    return p;
                case Place::WindowShare:
                    // With a 768 by 1024 window, the sparkle's 2000, 2000 becomes 1500, 2666.7,
                    // which is outside the window.
                    return {m_windowSize.width * p.x / 1024.0f, m_windowSize.height * p.y / 768.0f};
                case Place::Scaled:
                    break;
            }
            return at(p.x, p.y);
        };
        auto make = [&]() -> eng::Node* {
            // Owns the node until addChild takes it over; the members and arrays keep plain
            // pointers into the node tree.
            std::unique_ptr<eng::Node> node;
            if (row.kind == Kind::Particle) {
                node = eng::ParticleEffect::create(row.file);
                // The effect could not be read (already logged): a plain node keeps its place.
                if (!node) node = eng::Node::create();
            } else {
                auto image = eng::ImageNode::create(row.file);
                image->setAnchorPoint(row.anchor);
                node = std::move(image);
            }
            // The unscaled drop is taken off after the conversion, so it has the same length at
            // every window size.
            node->setPosition(place(row.position) - eng::Vec2{0, row.lowerUnscaled});
            fit(node.get(), row.scale);
            // Markers are hidden whatever their row says. Their boxes are still used for the hit
            // tests.
            node->setVisible(!row.hidden && row.kind != Kind::Marker);
            if (row.transparent) node->setOpacity(0);
            node->setRotation(row.rotationDegrees);
            return addChild(std::move(node), row.z);
        };
        // A row without a set makes exactly one node and stores it in its member.
        if (row.items == Items::None) {
            this->*row.field = make();
            continue;
        }
        const auto spots = spotsOf(row.items);
        // Anything that is neither drops nor dots lands in the pimples, the third set in the
        // layout table. A new grouped set needs its own case here, or it would overwrite the
        // pimple pointers.
        auto nodes = row.items == Items::Drops  ? std::span<eng::Node*>(water_drops)
                     : row.items == Items::Dots ? std::span<eng::Node*>(pimple_dots)
                                                : std::span<eng::Node*>(pimples);
        // Stops at the shorter of the two, so neither the node array nor the spot table is read
        // past its end.
        for (std::size_t k = 0; k < nodes.size() && k < spots.size(); ++k) {
            // Each call makes a fresh node from the same row, placed at the row's provisional
            // position until the next line moves it to its spot.
            nodes[k] = make();
            nodes[k]->setPosition(at(spots[k].x, spots[k].y));
        }
    }
    // Gathers single members into arrays so that items() can hand them out like the other sets.
    // This must follow the loop above, as the members are not filled before it.
    m_browHairs = {brow_hair_1, brow_hair_2, brow_hair_3, brow_hair_4, brow_hair_5, brow_hair_6};
    m_darkCircles = {left_dark_circle, right_dark_circle};

    TOOL_PANEL(1.0f);
}

void spa_screen_playarea::TOOL_PANEL(float) {
    // The layer is fully transparent and acts as the common parent of the icons: moving it slides
    // them all together.
    tool_strip = addChild(eng::ColourLayer::create({0, 0, 0, 0}, m_windowSize.width / 768.0f * 5,
                                                   m_windowSize.height / 300.0f),
                          kStripZOrder);
    tool_strip->setPosition(kStripPosition);
    auto addIcon = [this](const StripIcon& icon, eng::Vec2 position) {
        auto image = eng::ImageNode::create(icon.image);
        image->setPosition(position);
        fit(image.get(), icon.scale);
        // The strip owns the icon; the member is a plain pointer for the touch test, the pulse and
        // the parking.
        this->*icon.field = tool_strip->addChild(std::move(image), 0);
    };
    for (const ToolStep& row : kSteps) {
        // Added ahead of the step's own icon at the same z, so the plate lies beneath the cucumber
        // slices.
        if (const StripIcon* before = row.iconBefore) {
            addIcon(*before, at(before->position.x, before->position.y));
        }
        // Uses the same calculation as putBack, so an icon returns to exactly the place it started
        // from.
        addIcon(row.icon, stripPosition(row));
    }
}

void spa_screen_playarea::finishStartUp() {
    video_button = addVideoAdButton([this](eng::ImageButton* sender) { VideoADS_clicked(sender); },
                                    {700.43f, 948.25f});
    // Relies on the button being the direct child of its menu; another node in between would make
    // this cast wrong.
    video_menu = static_cast<eng::ButtonMenu*>(video_button->parent());
}

// Returns views of the screen's own arrays without copying. An index into a set means the same
// item here and in goals().
std::span<eng::Node* const> spa_screen_playarea::items(Items which) const {
    switch (which) {
        case Items::Drops:
            return water_drops;
        case Items::Pimples:
            return pimples;
        case Items::Dots:
            return pimple_dots;
        case Items::BrowHairs:
            return m_browHairs;
        case Items::DarkCircles:
            return m_darkCircles;
        case Items::None:
            break;
    }
    // Steps without items get an empty span, so loops over their targets do nothing.
    return {};
}

eng::Vec2 spa_screen_playarea::stripPosition(const ToolStep& row) const {
    const StripIcon& icon = row.icon;
    // For step 1, 140.38 is multiplied by the x scale; for step 4, 154 is added to the window
    // width unscaled. Only x has the two variants, y is scaled in both cases.
    const float x =
        icon.xAfterWindowWidth ? m_windowSize.width + icon.position.x : m_scaleX * icon.position.x;
    return {x, m_scaleY * icon.position.y};
}

// --- pick-up -----------------------------------------------------------------------------

bool spa_screen_playarea::touchBegan(eng::Touch& touch) {
    // The arrows' boxes lie in the screen's own units and take the window point as it is.
    const eng::Vec2 point = designPoint(touch);
    // The page index is not range-checked. What limits paging is that an arrow is moved out of
    // reach at the end of its direction.
    if (next_arrow->boundingBox().containsPoint(point)) nextPage();
    if (back_arrow->boundingBox().containsPoint(point)) previousPage();

    // Icons are children of the strip, so the point is converted into the strip's space, which
    // includes however far the strip has slid.
    const eng::Vec2 inStrip = tool_strip->convertToNodeSpace(point);
    // An icon answers only while its step is current, so tools cannot be taken out of order.
    for (const ToolStep& row : kSteps) {
        if (tool_needto_use == row.step &&
            (this->*row.icon.field)->boundingBox().containsPoint(inStrip))
            pickUp(row);
    }
    return true;
}

void spa_screen_playarea::nextPage() {
    playSound(kClick);
    ++page_index;
    back_arrow->setPosition(at(30, 380.33f));
    slideStrip();
    stepLock(kShortLockSeconds, false);
    // On the last page the next arrow goes to x 1500, beyond the design width of 768, so the index
    // cannot be raised further by touch.
    if (page_index == kLastPage) {
        next_arrow->setPosition(at(1500, 360.33f));
        back_arrow->setPosition(at(30, 380.33f));
    }
    if (page_index >= 1 && page_index <= kLastPage) next_arrow->stopAllActions();
    // A cue fires when the page just reached belongs to the current step. With step 3 current,
    // arriving at page 1 starts the second cream's pulse; with another step current, page 1 starts
    // nothing from that row.
    if (const PageCue* cue = pageCue(tool_needto_use); cue && cue->page == page_index) {
        for (NodeField icon : cue->pulses) {
            if (icon) startPulse(this->*icon);
        }
        if (cue->fullScreenAd) requestFullScreenAd(FullScreenAd::SpaPageCue);
    }
}

void spa_screen_playarea::previousPage() {
    playSound(kClick);
    --page_index;
    // Brings the next arrow back in case the last page had moved it away.
    next_arrow->setPosition(at(735.42f, 380.33f));
    tool_strip->runAction(eng::easeBackInOut(eng::moveBy(kSlideSeconds, {kPageWidth, 0})));
    stepLock(1.0f, false);
    // On the first page the back arrow moves to x -30, the counterpart of the next arrow on the
    // last page.
    if (page_index == 0) {
        back_arrow->setPosition(at(-30, 360.33f));
        next_arrow->setPosition(at(735.42f, 380.33f));
    }
}

// Swaps the strip icon for the tool in hand. It does not change the current step, so a tool that
// is released too early can be picked up again.
void spa_screen_playarea::pickUp(const ToolStep& row) {
    eng::Node* icon = this->*row.icon.field;
    // Ends the pulse, which would otherwise keep scaling the icon while it is parked.
    if (row.pickUpResets) icon->stopAllActions();
    // From here on touchMoved accepts this row, as it needs both the current step and the held
    // step to match.
    tool_using = row.step;
    if (row.pickUpResets) tool_sound_state = 1;
    playSound(kClick);
    // The icon's strip coordinates become the tool's position in the screen.
    eng::Node* hand = this->*row.inHand;
    hand->setPosition(icon->position());
    for (const Companion& companion : row.companions) {
        if (companion.node && companion.placedAtPickUp)
            (this->*companion.node)->setPosition(hand->position() + companion.pickUpOffset);
    }
    // The icon waits away from its place while the tool stands in for it; putBack brings it home.
    icon->setPosition(kParked);
    if (row.pickUpTimer.member) {
        // The row, not its member pointer, goes into the timer: a pointer or two fit in it.
        const OneShot& timer = row.pickUpTimer;
        // Capturing `timer` by reference is valid after this call returns, because it refers to a
        // row of the constant step table, which lives as long as the program.
        after(timer.seconds, timer.member, [this, &timer] { (this->*timer.call)(0); });
    }
}

// --- application -------------------------------------------------------------------------

void spa_screen_playarea::touchMoved(eng::Touch& touch) {
    // The tool goes to the window point as it is, so under the squeeze it stands a little
    // off the finger, toward the middle of the screen.
    const eng::Vec2 point = designPoint(touch);
    for (const ToolStep& row : kSteps) {
        // Requires the step to be current and its tool to be held. A done moment clears the held
        // tool, so the same drag cannot trigger it twice or begin the next step's work.
        if (tool_needto_use != row.step || tool_using != row.step) continue;
        // Comes before the work, which tests the boxes at the position of this event.
        follow(row, point);
        if (row.loopStart == LoopStart::FirstMoveAfterStop) startLoopingSound(row, true);
        if (row.loopStart == LoopStart::FirstMove) startLoopingSound(row, false);
        // Work reports true in the event in which the result is reached, and the done moment
        // follows within that same event.
        if (work(row)) doneMoment(row);
    }
}

// The offsets are added to the point unscaled. Companions that were not placed at pick-up get
// their first working position here.
void spa_screen_playarea::follow(const ToolStep& row, eng::Vec2 point) {
    eng::Node* hand = this->*row.inHand;
    hand->setPosition(point);
    for (const Companion& companion : row.companions) {
        if (companion.node) (this->*companion.node)->setPosition(point + companion.moveOffset);
    }
}

void spa_screen_playarea::startLoopingSound(const ToolStep& row, bool stopOthersFirst) {
    // State 1 permits one start and the last line sets it to 2. Without this check every move
    // event would start another copy of the loop.
    if (tool_sound_state != 1 || !row.loopSound) return;
    if (stopOthersFirst) stopAllEffects();
    playLooping(row.loopSound);
    tool_sound_state = 2;
}

// Applies one move event's worth of work and returns whether the step's result now shows. Opacity
// changes by a fixed amount per event, so creams and washes progress with the number of moves, not
// with time.
bool spa_screen_playarea::work(const ToolStep& row) {
    eng::Node* spot = row.workSpot ? this->*row.workSpot : nullptr;
    eng::Node* face = row.face ? this->*row.face : nullptr;
    const auto targets = items(row.items);
    switch (row.family) {
        case Family::Cream: {
            // Returns false without contact even if the mask is already full, so the done moment
            // of a cream needs the marker on the face.
            if (!meets(spot, face)) return false;
            startLoopingSound(row, false);
            if (face->opacity() != 255) {
                eng::log("intersects....");
                const int raised = face->opacity() + kOpacityStep;
                // Capped before the cast, since a sum above 255 would wrap around to a nearly
                // transparent value in eight bits.
                face->setOpacity(static_cast<std::uint8_t>(std::min(raised, 255)));
                if (raised > kCreamFullAbove) {
                    eng::log("opacity increase....");
                    face->setOpacity(255);
                    // Ends the cream's loop as soon as the mask is full, even though the touch may
                    // go on.
                    stopAllEffects();
                }
            }
            return face->opacity() == 255;
        }
        case Family::Shower:
            // Drops may be met before or after the mask is gone; sendItem ignores repeats, so
            // holding the shower over a drop does not restart its growth.
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (meets(spot, targets[k]))
                    sendItem(row.items, k, averageScale(), kDropGrowSeconds);
            }
            if (face && meets(spot, face) && face->opacity() != 0) {
                eng::log("intersects....");
                const int lowered = face->opacity() - kOpacityStep;
                // Floored at 0 before the cast, because a negative number would wrap around to a
                // high opacity.
                face->setOpacity(static_cast<std::uint8_t>(std::max(lowered, 0)));
                if (lowered < kWashedBelow) {
                    // Washed off: every drop shows at once, and the dirt goes with the mask.
                    eng::log("opacity decres....");
                    face->setOpacity(0);
                    // Setting the drops directly to 1 makes the test below hold in this same
                    // event, so a wash ends with its mask and does not wait for drops that were
                    // missed.
                    setDrops(1.0f);
                    dirty_face->setVisible(false);
                    stopAllEffects();
                }
            }
            return allItemsAt(row.items, 1.0f) && (!face || face->opacity() == 0);
        case Family::Towel:
            // A drop takes half a second to shrink, so the completion is seen by a later move or
            // by the release, not by the event that touches the last drop.
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (meets(spot, targets[k])) sendItem(row.items, k, 0.0f, kDropDrySeconds);
            }
            return allItemsAt(row.items, 0.0f);
        case Family::Cucumber:
            // The slot is hidden but keeps its box.
            return meets(spot, face);
        case Family::Remover:
            // One item per event: the first met, even one already removed, ends the search.
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (!meets(spot, targets[k])) continue;
                stopAllEffects();
                sendItem(row.items, k, 0.0f, kRemoveSeconds);
                // Leaving the loop here keeps overlapping items from being removed together.
                break;
            }
            return allItemsAt(row.items, 0.0f);
        case Family::Tweezers:
            // Has no early exit, so one event can pull several hairs if the marker overlaps them.
            for (eng::Node* hair : targets) {
                if (!meets(spot, hair)) continue;
                stopAllEffects();
                // Set directly instead of by an action, so the hair counts as removed in this same
                // event.
                hair->setScale(0.0f);
                // When the effect cannot be created, the hair is still removed, just without a
                // puff.
                if (auto puff = eng::ParticleEffect::create(kBrowPuff)) {
                    puff->setPosition(spot->position());
                    fit(puff.get());
                    brow_particle = addChild(std::move(puff), 0);
                }
            }
            return allItemsAt(row.items, 0.0f);
        case Family::DarkRemover:
            for (eng::Node* circle : targets) {
                if (!meets(spot, circle)) continue;
                // The zero-time scaling after the fade is what marks the circle as gone:
                // completion is tested by scale, and fading alone would leave the scale unchanged.
                circle->runAction(
                    eng::sequence(eng::fadeOut(kCircleFadeSeconds), eng::scaleTo(0.0f, 0.0f)));
                break;
            }
            return allItemsAt(row.items, 0.0f);
        case Family::Lotion:
            // The step ends in finel_change_var, five seconds after pick-up, however much the tool
            // is moved.
            return false;
        case Family::Steamer:
            for (std::size_t k = 0; k < targets.size(); ++k) {
                // Sent on every move, but sendItem drops a request for a goal that is already
                // pending, so the delays count from the first one. The last drop starts after 3.4
                // s and is grown at 3.6 s.
                sendItem(row.items, k, averageScale(), kDropGrowSeconds, kSteamDelaySeconds[k]);
            }
            return allItemsAt(row.items, 1.0f);
    }
    return false;
}

// Starts scaling one item toward a goal, unless it is already there or on its way. Move events
// repeat the same request many times; restarting the action each time would keep it from ever
// finishing. `which` must be a set that has goals, as the index is not checked in builds without
// assertions.
void spa_screen_playarea::sendItem(Items which, std::size_t k, float scale, float seconds,
                                   float delaySeconds) {
    // The item runs nothing but the move sent last, so while it runs its goal is the one
    // recorded.
    assert(k < goals(which).size() && "only drops, pimples and dots move by sendItem");
    eng::Node* item = items(which)[k];
    // A reference, so the assignment at the end updates the stored goal.
    float& goal = goals(which)[k];
    const bool moving = item->numberOfRunningActions() > 0;
    // A moving item is judged by its goal, a resting one by its actual scale. A drop growing
    // toward 1 ignores another request for 1, but a towel's request for 0 differs from the goal
    // and replaces the growth.
    if (moving ? goal == scale : item->scale() == scale) return;
    // Keeps to one action per item; two scalings at once would fight over the same value.
    item->stopAllActions();
    auto move = eng::scaleTo(seconds, scale);
    item->runAction(delaySeconds > 0.0f ? eng::sequence(eng::delay(delaySeconds), std::move(move))
                                        : std::move(move));
    goal = scale;
}

// Parallel to items() for the sets that move gradually. Brow hairs and dark circles have no goals,
// so they must not be passed to sendItem.
std::span<float> spa_screen_playarea::goals(Items which) {
    switch (which) {
        case Items::Drops:
            return m_dropGoals;
        case Items::Pimples:
            return m_pimpleGoals;
        case Items::Dots:
            return m_dotGoals;
        default:
            return {};
    }
}

// Freezes the drops at their present scale. The recorded goals may then be out of date, which does
// no harm because sendItem compares a resting item by its scale.
void spa_screen_playarea::stopDrops() {
    for (eng::Node* drop : water_drops) drop->stopAllActions();
}

void spa_screen_playarea::setDrops(float scale) {
    for (eng::Node* drop : water_drops) {
        // Stopped first, as a running action would overwrite the scale set on the next line.
        drop->stopAllActions();
        drop->setScale(scale);
    }
}

// Compares exactly, so an item still on its way does not count yet. An empty set gives true, so
// callers must name a set that has items.
bool spa_screen_playarea::allItemsAt(Items which, float scale) const {
    const auto nodes = items(which);
    return std::all_of(nodes.begin(), nodes.end(),
                       [scale](const eng::Node* node) { return node->scale() == scale; });
}

// Clears the tool away, gives the reward and announces the next step. For most families it leaves
// the current step alone, and the release makes the next one current.
void spa_screen_playarea::doneMoment(const ToolStep& row) {
    const Done& done = row.done;
    if (row.family == Family::Shower) eng::log("water... drop....");
    // The steamer becomes the exception here: its next step is current before the touch ends, so
    // that touch's release is handled by the last towel's row.
    if (row.family == Family::Steamer) goToStep(row.step + 1);
    if (row.family == Family::Cucumber) {
        // The slice stays on the eye; its icon does not come back.
        putBack(row, false, false);
        (this->*row.face)->setVisible(true);
    } else {
        putBack(row, true, false);
    }
    if (row.family == Family::Tweezers) (this->*row.inHand)->stopAllActions();
    // Stops movements still under way, so they cannot go on changing the drops during the next
    // step.
    if (row.items == Items::Drops) stopDrops();
    tool_using = kNoTool;
    // The order matters: silence first, then the reward sound, which would otherwise be stopped
    // along with the loop.
    if (done.stopsAll) stopAllEffects();
    if (done.sound) playSound(done.sound);
    if (done.pulse) startPulse(this->*done.pulse);
    if (done.particle) complition_particle();
    if (done.lock != Lock::None) stepLock(unlock_delay, done.lock == Lock::Restarted);
    if (done.timer.member) {
        const OneShot& timer = done.timer;
        // The captured reference points into the constant step table, so it is still valid when
        // the timer fires.
        after(timer.seconds, timer.member, [this, &timer] { (this->*timer.call)(0); });
    }
    // Moves the strip if the next icon is on another page, without making that step current.
    showNextStep(row.step + 1);
}

// --- release -----------------------------------------------------------------------------

void spa_screen_playarea::touchEnded(eng::Touch&) {
    // A block that advances the step lets the next step's block run in the same release.
    for (const ToolStep& row : kSteps) {
        // Rows are visited in ascending order. After a full first mask, row 1 advances to step 2
        // and row 2 is released as well; its mask is at 255 and not 0, so its test fails and the
        // step stays at 2.
        if (tool_needto_use == row.step) release(row);
    }
    eng::log("TOOL USING =%d", tool_using);
    eng::log("tool_needto_use =%d", tool_needto_use);
}

// Runs at the end of a touch while the step is current, whether or not the tool was picked up;
// without a held tool it merely parks the nodes again. The step advances only if the face shows
// the result.
void spa_screen_playarea::release(const ToolStep& row) {
    const Release& r = row.release;
    if (r.resetsSound) tool_sound_state = 1;
    if (r.stopsAll) stopAllEffects();
    if (r.sound) playSound(r.sound);
    // Returns the icon as well, so an unfinished step can be resumed by picking the tool up again.
    putBack(row, true, true);
    if (r.pulse) startPulse(this->*r.pulse);
    if (r.lock != Lock::None) stepLock(unlock_delay, r.lock == Lock::Restarted);

    // Cucumber slices and the lotion end by their timers, and a slice stays in hand.
    if (row.family == Family::Cucumber || row.family == Family::Lotion) return;
    tool_using = kNoTool;
    // An unfinished step ends here with its progress kept: mask opacity and item scales stay as
    // they are.
    if (!releaseTestHolds(row)) return;
    // Stops before the advance sound is played, for the same reason as above.
    if (r.advanceStopsAll) stopAllEffects();
    if (r.advanceSound) playSound(r.advanceSound);
    if (r.advanceLocks) stepLock(kShortLockSeconds, false);
    if (row.items == Items::Drops) stopDrops();
    // If the done moment already announced this step, the strip does not slide a second time.
    goToStep(row.step + 1);
}

// Asks the same question as work() but changes nothing and needs no contact, so a result that
// completed after the last move is still noticed at the release.
bool spa_screen_playarea::releaseTestHolds(const ToolStep& row) const {
    const eng::Node* face = row.face ? this->*row.face : nullptr;
    switch (row.family) {
        case Family::Cream:
            // Reads the mask without a null check, so every cream row has to name its `face`.
            return face->opacity() == 255;
        case Family::Shower:
            // A wash is judged by its mask alone; the third shower by its drops.
            return face ? face->opacity() == 0 : allItemsAt(row.items, 1.0f);
        case Family::Steamer:
            return allItemsAt(row.items, 1.0f);
        case Family::Towel:
        case Family::Remover:
        case Family::Tweezers:
        case Family::DarkRemover:
            return allItemsAt(row.items, 0.0f);
        case Family::Cucumber:
        case Family::Lotion:
            break;
    }
    // Cucumbers and the lotion end up here: a release never advances them.
    return false;
}

// Parks the tool and its companions. `iconBack` also returns the icon to the strip, and
// `onRelease` applies the extra drop that some companions have, such as the second cream's marker,
// which then waits 200 units lower.
void spa_screen_playarea::putBack(const ToolStep& row, bool iconBack, bool onRelease) {
    eng::Node* hand = this->*row.inHand;
    // Both branches give screen units, so companions can be placed relative to the result without
    // caring which one was used.
    const eng::Vec2 park =
        row.park.raw ? row.park.position : at(row.park.position.x, row.park.position.y);
    hand->setPosition(park);
    for (const Companion& companion : row.companions) {
        if (!companion.node) continue;
        const float drop = onRelease ? companion.releaseDropUnscaled : 0.0f;
        (this->*companion.node)
            ->setPosition(park + at(companion.parkShift.x, companion.parkShift.y) -
                          eng::Vec2{0, drop});
    }
    if (iconBack) (this->*row.icon.field)->setPosition(stripPosition(row));
}

// --- shared effects and one-shot callbacks -----------------------------------------------

void spa_screen_playarea::slideStrip(int pages) {
    // Moves by whole pages relative to the present position: two pages mean -1536 units. The move
    // starts after half a second and is over after one and a half.
    tool_strip->runAction(
        eng::sequence(eng::delay(kSlideDelaySeconds),
                      eng::easeBackInOut(eng::moveBy(kSlideSeconds, {-kPageWidth * pages, 0}))));
}

// The one place in these step changes where the current step is set; timers, releases and the
// steamer's done moment all come through here.
void spa_screen_playarea::goToStep(int step) {
    tool_needto_use = step;
    showNextStep(step);
}

void spa_screen_playarea::showNextStep(int step) {
    // The done moment announces the next step and the release's advance makes it current;
    // either may come without the other, and both together slide the strip once.
    if (step <= m_stripStep) return;
    // From step 3 to 4 this is 1 - 0, so the strip slides one page; from 4 to 5 it is 0 and the
    // strip stays.
    const int pages = pageOf(step) - pageOf(m_stripStep);
    // Recorded at once, so the second of the two calls for the same step returns at the check
    // above.
    m_stripStep = step;
    if (pages > 0) slideStrip(pages);
    // The check at the top lets this step through once, which matters because pressing the toggle
    // a second time would close the panel again.
    if (step == kFinished) pressSettingsToggle();
}

// The icon must not be null; callers test optional icons first.
void spa_screen_playarea::startPulse(eng::Node* icon) {
    // Icons run nothing but their pulse; a second pulse on top would only pile up actions.
    icon->stopAllActions();
    pulse(icon, kPulseScaleLow, 1.0f, kPulseSecondsEach);
}

// Turns input off for the whole engine and schedules the moment it comes back. If that timer did
// not run, input would stay off.
void spa_screen_playarea::stepLock(float seconds, bool restarted) {
    eng::Engine::get().dispatcher().setEnabled(false);
    // Removes the end of an earlier lock, which could otherwise switch input on before this lock's
    // own time is up.
    if (restarted) unscheduleOnce(kLockEnd);
    after(seconds, kLockEnd, [this] { settouchenable_true(0.0f); });
}

// Switches input on without asking who switched it off, so it ends every lock in force at that
// moment.
void spa_screen_playarea::settouchenable_true(float) {
    eng::Engine::get().dispatcher().setEnabled(true);
}

// Affects every playing effect, not just the tool's loop. That is why callers stop first and play
// their next sound afterwards.
void spa_screen_playarea::stopAllEffects() {
    eng::Engine::get().audio().stopAllEffects();
}

void spa_screen_playarea::playLooping(const char* file) {
    eng::Engine::get().audio().playEffect(file, true, 1.0f, 0.0f, 1.0f);
}

void spa_screen_playarea::complition_particle() {
    playSound("Particle_sound.mp3");
    auto stars = eng::ParticleEffect::create(kCompletionStars);
    // The sound has already been started, so a missing effect costs just the stars.
    if (!stars) return;
    // Centred across the window and at 450/768 of its height: 600 in a window 1024 high.
    stars->setPosition(m_windowSize.width / 2, m_windowSize.height * 450.0f / 768.0f);
    fit(stars.get());
    completion_stars = addChild(std::move(stars), 0);
}

// Runs one second after the first slice reaches the eye and makes the second slice's step current.
void spa_screen_playarea::cucumber_method(float) {
    goToStep(stepTimedBy(&S::cucumber_method).step + 1);
    // The touch that placed the slice may have ended since, and its release puts the icon back on
    // the strip, so the icon is parked again here.
    cucumber1_icon->setPosition(kParked);
    startPulse(cucumber2_icon);
}

// Runs two seconds after the second slice reaches its eye, which is how long both slices can be
// seen in place.
void spa_screen_playarea::cucumber_method2(float) {
    goToStep(stepTimedBy(&S::cucumber_method2).step + 1);
    playSound(kCool);
    // Hides the tool slices together with those on the eyes, so nothing of either step remains on
    // the screen.
    for (eng::Node* slice :
         {cucumber2_use, right_cucumber_on_eye, cucumber1_use, left_cucumber_on_eye})
        slice->setVisible(false);
    cucumber2_icon->setPosition(kParked);
    complition_particle();
    stepLock(kShortLockSeconds, false);
}

// Ends the lotion step by time, whether the tool is still being dragged or was released earlier.
void spa_screen_playarea::finel_change_var(float) {
    const ToolStep& lotion = stepTimedBy(&S::finel_change_var);
    // Takes the tool out of the player's hand if the touch is still down. Once the step has
    // changed below, further moves no longer match the lotion's row.
    putBack(lotion, true, true);
    startPulse(steamer_icon);
    complition_particle();
    goToStep(lotion.step + 1);
    stepLock(1.0f, false);
}

void spa_screen_playarea::VideoADS_clicked(eng::ImageButton*) {
    videoAdPressed();
}

void spa_screen_playarea::pressSettingsToggle() {
    // Exactly as a tap on the panel's own toggle button: its buttons slide out (or back).
    if (auto* panel = ::Setting_Playarea) {
        // A toggle and not an open call, so it relies on the panel being closed when the spa ends.
        panel->panel_clicked(panel->settingsButton());
    } else {
        eng::log("the spa is over but has no settings panel to open");
    }
}
