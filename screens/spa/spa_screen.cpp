#include "screens/spa/spa_screen.h"

#include <algorithm>
#include <cassert>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "engine/audio/audio_engine.h"
#include "engine/platform/log.h"
#include "screens/common/settings_panel.h"
#include "screens/spa/spa_tables.h"

namespace spa {
namespace {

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
constexpr float kPulseScaleLow = 0.9f;
constexpr float kPulseSecondsEach = 0.5f;
constexpr float kSlideDelaySeconds = 0.5f;
constexpr float kSlideSeconds = 1.0f;
constexpr float kPageWidth = 768.0f;
constexpr float kShortLockSeconds = 0.8f;
constexpr const char* kLockEnd = "settouchenable_true";
constexpr const char* kClick = "click.mp3";
constexpr int kStripZOrder = 100;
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
    for (const LayoutRow& row : kLayout) files.emplace_back(row.file);
    for (const ToolStep& row : kSteps) files.emplace_back(row.icon.image);
    // The plate, the effects the tweezers and the end of the treatment start, the video.
    files.insert(files.end(), {kPlate.image, kBrowPuff, kCompletionStars, kVideoAdPicture});
    for (const Burst& burst : kCelebration) files.emplace_back(burst.file);
}

void spa_screen_playarea::build() {
    for (const LayoutRow& row : kLayout) {
        auto place = [&](eng::Vec2 p) -> eng::Vec2 {
            switch (row.place) {
                case Place::Raw:
                    return p;
                case Place::WindowShare:
                    return {m_windowSize.width * p.x / 1024.0f, m_windowSize.height * p.y / 768.0f};
                case Place::Scaled:
                    break;
            }
            return at(p.x, p.y);
        };
        auto make = [&]() -> eng::Node* {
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
            node->setPosition(place(row.position) - eng::Vec2{0, row.lowerUnscaled});
            fit(node.get(), row.scale);
            node->setVisible(!row.hidden && row.kind != Kind::Marker);
            if (row.transparent) node->setOpacity(0);
            node->setRotation(row.rotationDegrees);
            return addChild(std::move(node), row.z);
        };
        if (row.items == Items::None) {
            this->*row.field = make();
            continue;
        }
        const auto spots = spotsOf(row.items);
        auto nodes = row.items == Items::Drops  ? std::span<eng::Node*>(water_drops)
                     : row.items == Items::Dots ? std::span<eng::Node*>(pimple_dots)
                                                : std::span<eng::Node*>(pimples);
        for (std::size_t k = 0; k < nodes.size() && k < spots.size(); ++k) {
            nodes[k] = make();
            nodes[k]->setPosition(at(spots[k].x, spots[k].y));
        }
    }
    static_assert(kBrowHairs.size() == decltype(m_browHairs){}.size());
    static_assert(kDarkCircles.size() == decltype(m_darkCircles){}.size());
    for (std::size_t k = 0; k < kBrowHairs.size(); ++k) m_browHairs[k] = this->*kBrowHairs[k];
    for (std::size_t k = 0; k < kDarkCircles.size(); ++k) m_darkCircles[k] = this->*kDarkCircles[k];

    TOOL_PANEL(1.0f);
    // The first tool shows that it is its turn from the start, as every later one does.
    startPulse(this->*kSteps[0].icon.field);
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

spa_screen_playarea::ToolView spa_screen_playarea::toolView(int step) const {
    if (step < 1 || step > kLastStep) return {};
    const ToolStep& row = stepRow(step);
    const eng::Node* hand = this->*row.inHand;
    return {.icon = this->*row.icon.field,
            .inHand = hand,
            .workSpot = row.workSpot ? this->*row.workSpot : hand,
            .face = row.face ? this->*row.face : nullptr,
            .items = items(row.items)};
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
    back_arrow->setPosition(at(kBackArrowShown.x, kBackArrowShown.y));
    slideStrip();
    stepLock(kShortLockSeconds, false);
    if (page_index == kLastPage) {
        next_arrow->setPosition(at(kNextArrowAway.x, kNextArrowAway.y));
        back_arrow->setPosition(at(kBackArrowShown.x, kBackArrowShown.y));
    }
    if (page_index >= 1 && page_index <= kLastPage) next_arrow->stopAllActions();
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
    next_arrow->setPosition(at(kNextArrowShown.x, kNextArrowShown.y));
    tool_strip->runAction(eng::easeBackInOut(eng::moveBy(kSlideSeconds, {kPageWidth, 0})));
    stepLock(1.0f, false);
    if (page_index == 0) {
        back_arrow->setPosition(at(kBackArrowAway.x, kBackArrowAway.y));
        next_arrow->setPosition(at(kNextArrowShown.x, kNextArrowShown.y));
    }
}

void spa_screen_playarea::pickUp(const ToolStep& row) {
    eng::Node* icon = this->*row.icon.field;
    // The pulse ends, and leaves the icon at its own size for its return to the strip.
    icon->stopAllActions();
    fit(icon, row.icon.scale);
    tool_using = row.step;
    if (row.pickUpResetsSound) tool_sound_state = 1;
    playSound(kClick);
    // The icon's strip coordinates become the tool's position in the screen.
    eng::Node* hand = this->*row.inHand;
    hand->setPosition(icon->position());
    for (const Companion& companion : row.companions) {
        if (companion.node && companion.placedAtPickUp)
            (this->*companion.node)->setPosition(hand->position() + companion.pickUpOffset);
    }
    icon->setPosition(kParked);
    if (row.pickUpTimer.member) {
        // The row, not its member pointer, goes into the timer: a pointer or two fit in it.
        const OneShot& timer = row.pickUpTimer;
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

bool spa_screen_playarea::work(const ToolStep& row) {
    eng::Node* spot = row.workSpot ? this->*row.workSpot : nullptr;
    eng::Node* face = row.face ? this->*row.face : nullptr;
    const auto targets = items(row.items);
    switch (row.family) {
        case Family::Cream:
            // A cream works, and can be done, only where it meets its mask.
            if (!meets(spot, face)) return false;
            startLoopingSound(row, false);
            if (face->opacity() != 255) {
                eng::log("intersects....");
                const int raised = face->opacity() + kOpacityStep;
                face->setOpacity(static_cast<std::uint8_t>(std::min(raised, 255)));
                if (raised > kCreamFullAbove) {
                    eng::log("opacity increase....");
                    face->setOpacity(255);
                    stopAllEffects();
                }
            }
            break;
        case Family::Shower:
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (meets(spot, targets[k]))
                    sendItem(row.items, k, averageScale(), kDropGrowSeconds);
            }
            if (face && meets(spot, face) && face->opacity() != 0) {
                eng::log("intersects....");
                const int lowered = face->opacity() - kOpacityStep;
                face->setOpacity(static_cast<std::uint8_t>(std::max(lowered, 0)));
                if (lowered < kWashedBelow) {
                    // Washed off: every drop shows at once, and the dirt goes with the mask.
                    eng::log("opacity decres....");
                    face->setOpacity(0);
                    setDrops(1.0f);
                    dirty_face->setVisible(false);
                    stopAllEffects();
                }
            }
            break;
        case Family::Towel:
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (meets(spot, targets[k])) sendItem(row.items, k, 0.0f, kDropDrySeconds);
            }
            break;
        case Family::Cucumber:
            break;
        case Family::Remover:
            // One item per event: the first met, even one already removed, ends the search.
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (!meets(spot, targets[k])) continue;
                stopAllEffects();
                sendItem(row.items, k, 0.0f, kRemoveSeconds);
                break;
            }
            break;
        case Family::Tweezers:
            for (eng::Node* hair : targets) {
                if (!meets(spot, hair)) continue;
                stopAllEffects();
                hair->setScale(0.0f);
                if (auto puff = eng::ParticleEffect::create(kBrowPuff)) {
                    puff->setPosition(spot->position());
                    fit(puff.get());
                    brow_particle = addChild(std::move(puff), 0);
                }
            }
            break;
        case Family::DarkRemover:
            // The first circle met takes the move. A circle already fading keeps its fade, so
            // rubbing on it never starts the fade again from where it stands.
            for (eng::Node* circle : targets) {
                if (!meets(spot, circle)) continue;
                if (circle->numberOfRunningActions() == 0 && circle->scale() != 0.0f) {
                    circle->runAction(
                        eng::sequence(eng::fadeOut(kCircleFadeSeconds), eng::scaleTo(0.0f, 0.0f)));
                }
                break;
            }
            break;
        case Family::Lotion:
            break;
        case Family::Steamer:
            for (std::size_t k = 0; k < targets.size(); ++k) {
                sendItem(row.items, k, averageScale(), kDropGrowSeconds, kSteamDelaySeconds[k]);
            }
            break;
    }
    return resultShows(row);
}

bool spa_screen_playarea::resultShows(const ToolStep& row) const {
    const eng::Node* spot = row.workSpot ? this->*row.workSpot : nullptr;
    const eng::Node* face = row.face ? this->*row.face : nullptr;
    switch (row.family) {
        case Family::Cream:
            return face->opacity() == 255;
        case Family::Shower:
            // Every drop shows, and the mask it washes (the third shower has none) is gone.
            return allItemsAt(row.items, 1.0f) && (!face || face->opacity() == 0);
        case Family::Steamer:
            return allItemsAt(row.items, 1.0f);
        case Family::Towel:
        case Family::Remover:
        case Family::Tweezers:
        case Family::DarkRemover:
            return allItemsAt(row.items, 0.0f);
        case Family::Cucumber:
            // The slot on the eye is hidden but keeps its box: the slice is on when it meets it.
            return meets(spot, face);
        case Family::Lotion:
            // The lotion ends by its timer alone.
            break;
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

void spa_screen_playarea::doneMoment(const ToolStep& row) {
    if (row.family == Family::Steamer) goToStep(row.step + 1);
    if (row.family == Family::Cucumber) {
        // The slice stays on the eye; its icon does not come back.
        putBack(row, false, false);
        (this->*row.face)->setVisible(true);
    } else {
        putBack(row, true, false);
    }
    if (row.family == Family::Tweezers) (this->*row.inHand)->stopAllActions();
    if (row.items == Items::Drops) stopDrops();
    tool_using = kNoTool;
    stepMoment(row);
}

void spa_screen_playarea::stepMoment(const ToolStep& row) {
    const Done& done = row.done;
    if (row.family == Family::Shower) eng::log("water... drop....");
    if (done.stopsAll) stopAllEffects();
    if (done.sound) playSound(done.sound);
    if (done.particle) complition_particle();
    if (done.lock != Lock::None) stepLock(unlock_delay, done.lock == Lock::Restarted);
    if (done.timer.member) {
        const OneShot& timer = done.timer;
        after(timer.seconds, timer.member, [this, &timer] { (this->*timer.call)(0); });
    }
    showNextStep(row.step + 1);
}

// --- release -----------------------------------------------------------------------------

void spa_screen_playarea::touchEnded(eng::Touch&) {
    // A block that advances the step lets the next step's block run in the same release.
    bool advanced = false;
    for (const ToolStep& row : kSteps) {
        if (tool_needto_use != row.step) continue;
        release(row, advanced);
        advanced = tool_needto_use != row.step;
    }
    eng::log("TOOL USING =%d", tool_using);
    eng::log("tool_needto_use =%d", tool_needto_use);
}

void spa_screen_playarea::release(const ToolStep& row, bool justCurrent) {
    const Release& r = row.release;
    if (r.resetsSound) tool_sound_state = 1;
    // A step this release has just made current held no tool of its own: it leaves the sounds
    // alone, so the moment of the step before is heard.
    if (r.stopsAll && !justCurrent) stopAllEffects();
    if (r.sound && !justCurrent) playSound(r.sound);
    putBack(row, true, true);
    if (r.lock != Lock::None) stepLock(unlock_delay, r.lock == Lock::Restarted);

    // Cucumber slices and the lotion end by their timers, and a slice stays in hand.
    if (row.family == Family::Cucumber || row.family == Family::Lotion) return;
    tool_using = kNoTool;
    if (!resultShows(row)) return;
    // The face was finished without a move seeing it (the finger left before the last drop
    // dried, say): the step's moment comes now.
    if (m_stripStep <= row.step) stepMoment(row);
    if (r.advanceLocks) stepLock(kShortLockSeconds, false);
    if (row.items == Items::Drops) stopDrops();
    goToStep(row.step + 1);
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
    const int pages = pageOf(step) - pageOf(m_stripStep);
    m_stripStep = step;
    if (pages > 0) slideStrip(pages);
    if (step <= kLastStep) startPulse(this->*stepRow(step).icon.field);
    if (step == kFinished) {
        celebrate();
        pressSettingsToggle();
    }
}

// The icon must not be null; callers test optional icons first.
void spa_screen_playarea::startPulse(eng::Node* icon) {
    // Icons run nothing but their pulse; a second pulse on top would only pile up actions.
    icon->stopAllActions();
    pulse(icon, kPulseScaleLow, 1.0f, kPulseSecondsEach);
}

void spa_screen_playarea::stepLock(float seconds, bool restarted) {
    auto& dispatcher = eng::Engine::get().dispatcher();
    // A finger lifted during a lock is heard as the lock ends. A kept lock that its release
    // asks for would have left the pending end where it was, had the release come as the
    // finger lifted; so it changes nothing now either.
    if (!restarted && dispatcher.deliveringHeldEnds()) return;
    dispatcher.setEnabled(false);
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

void spa_screen_playarea::cucumber_method(float) {
    goToStep(stepTimedBy(&S::cucumber_method).step + 1);
    cucumber1_icon->setPosition(kParked);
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

void spa_screen_playarea::finel_change_var(float) {
    const ToolStep& lotion = stepTimedBy(&S::finel_change_var);
    putBack(lotion, true, true);
    complition_particle();
    goToStep(lotion.step + 1);
    stepLock(1.0f, false);
}

void spa_screen_playarea::VideoADS_clicked(eng::ImageButton*) {
    videoAdPressed();
}

void spa_screen_playarea::celebrate() {
    for (const Burst& burst : kCelebration) {
        auto stars = eng::ParticleEffect::create(burst.file);
        if (!stars) continue;
        stars->setPosition(at(burst.position.x, burst.position.y));
        fit(stars.get());
        addChild(std::move(stars), 0);
    }
    playSound(kCelebrationSound);
    // Nothing is left to take up: the shelf empties.
    auto clear = [](eng::Node* icon) {
        icon->stopAllActions();
        icon->runAction(eng::easeBackInOut(eng::scaleTo(kShelfClearSeconds, 0.0f)));
    };
    clear(this->*kPlate.field);
    for (const ToolStep& row : kSteps) clear(this->*row.icon.field);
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
