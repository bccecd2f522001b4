#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/screen.h"
#include "engine/particles/particle_effect.h"

namespace spa {
struct ToolStep;
enum class Items;
}  // namespace spa

/// The spa: the princess's face in layers, a sliding strip of tool icons and seventeen tool
/// steps. The player picks the current step's tool up from the strip, drags it over the face
/// and lets go; the step advances when the face shows the tool's result.
///
/// The node and state fields are public: the step table names them, and tests read them.
class spa_screen_playarea : public Screen, public ScreenFactory<spa_screen_playarea> {
public:
    /// The last tool step; `tool_needto_use` is one more than this once the spa is over.
    static constexpr int kLastStep = 17;
    static constexpr int kFinished = kLastStep + 1;
    /// `tool_using` once a tool has been put back or finished.
    static constexpr int kNoTool = 500;

    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);

    spa_screen_playarea() : Screen(ScreenId::Spa) {}

    /// Builds the tool strip and its icons (the value is not used).
    void TOOL_PANEL(float unused);
    /// The stars that mark a finished step, at (384, 600), with their sound.
    void complition_particle();
    /// Ends a step's input lock (one-shot timer; the delay is ignored).
    void settouchenable_true(float delaySeconds);
    /// One second after the left slice is placed: on to the right slice.
    void cucumber_method(float delaySeconds);
    /// Two seconds after the right slice is placed: both slices go, on to the third shower.
    void cucumber_method2(float delaySeconds);
    /// Five seconds after the lotion is first picked up: on to the steamer.
    void finel_change_var(float delaySeconds);
    /// The video button: asks the host for a video ad under a 0.8 s input lock.
    void VideoADS_clicked(eng::ImageButton* sender);

    // --- state ----------------------------------------------------------------------------
    /// The current step, 1 to 17; 18 once the spa is over.
    std::int32_t tool_needto_use = 1;
    /// The step whose tool is held; kNoTool (or 0 before any pick-up) when none is.
    std::int32_t tool_using = 0;
    /// 1 while the held tool's looping sound may start, 2 once it has.
    std::int32_t tool_sound_state = 1;
    /// Seconds of most step locks.
    float unlock_delay = 1.0f;
    /// The page arrows' counter (the strip's own slides leave it alone).
    std::int32_t page_index = 0;

    // --- the face -------------------------------------------------------------------------
    eng::Node* background = nullptr;
    eng::Node* eye_white = nullptr;
    eng::Node* left_eye_ball = nullptr;
    eng::Node* right_eye_ball = nullptr;
    eng::Node* character = nullptr;
    eng::Node* head_towel = nullptr;
    eng::Node* lips = nullptr;
    eng::Node* panel_bg_low = nullptr;
    eng::Node* panel_bg_high = nullptr;
    eng::Node* dirty_face = nullptr;
    eng::Node* brow_hair_1 = nullptr;
    eng::Node* brow_hair_2 = nullptr;
    eng::Node* brow_hair_3 = nullptr;
    eng::Node* brow_hair_4 = nullptr;
    eng::Node* brow_hair_5 = nullptr;
    eng::Node* brow_hair_6 = nullptr;
    std::array<eng::Node*, 6> pimple_dots{};
    std::array<eng::Node*, 6> pimples{};
    eng::Node* left_dark_circle = nullptr;
    eng::Node* right_dark_circle = nullptr;
    eng::Node* next_arrow = nullptr;
    eng::Node* back_arrow = nullptr;
    eng::Node* cream1_mask = nullptr;
    eng::Node* cream2_mask = nullptr;
    std::array<eng::Node*, 10> water_drops{};
    eng::Node* left_cucumber_on_eye = nullptr;
    eng::Node* right_cucumber_on_eye = nullptr;

    // --- tools in hand, their invisible hit markers and their effects ---------------------
    eng::Node* cream1_marker = nullptr;
    eng::Node* cream1_use = nullptr;
    eng::Node* shower1_marker = nullptr;
    eng::Node* shower1_spray = nullptr;
    eng::Node* shower1_use = nullptr;
    eng::Node* towel1_use = nullptr;
    eng::Node* dark_remover_marker = nullptr;
    eng::Node* dark_remover_use = nullptr;
    eng::Node* dot_remover_marker = nullptr;
    eng::Node* dot_remover_use = nullptr;
    eng::Node* pimple_remover_marker = nullptr;
    eng::Node* pimple_remover_use = nullptr;
    eng::Node* tweezers_marker = nullptr;
    eng::Node* tweezers_use = nullptr;
    eng::Node* steamer_use = nullptr;
    eng::Node* steam = nullptr;
    eng::Node* towel4_use = nullptr;
    eng::Node* cucumber1_use = nullptr;
    eng::Node* cucumber2_use = nullptr;
    eng::Node* shower3_marker = nullptr;
    eng::Node* shower3_use = nullptr;
    eng::Node* shower3_spray = nullptr;
    eng::Node* towel3_use = nullptr;
    eng::Node* cream2_marker = nullptr;
    eng::Node* cream2_use = nullptr;
    eng::Node* shower2_marker = nullptr;
    eng::Node* shower2_use = nullptr;
    eng::Node* towel2_use = nullptr;
    eng::Node* shower2_spray = nullptr;
    eng::Node* lotion_sparkle = nullptr;
    eng::Node* lotion_use = nullptr;

    // --- the tool strip -------------------------------------------------------------------
    eng::ColourLayer* tool_strip = nullptr;
    eng::Node* cream1_icon = nullptr;
    eng::Node* shower1_icon = nullptr;
    eng::Node* towel1_icon = nullptr;
    eng::Node* cream2_icon = nullptr;
    eng::Node* shower2_icon = nullptr;
    eng::Node* towel2_icon = nullptr;
    eng::Node* cucumber_plate = nullptr;
    eng::Node* cucumber1_icon = nullptr;
    eng::Node* cucumber2_icon = nullptr;
    eng::Node* shower3_icon = nullptr;
    eng::Node* towel3_icon = nullptr;
    eng::Node* pimple_remover_icon = nullptr;
    eng::Node* dot_remover_icon = nullptr;
    eng::Node* tweezers_icon = nullptr;
    eng::Node* dark_remover_icon = nullptr;
    eng::Node* lotion_icon = nullptr;
    eng::Node* steamer_icon = nullptr;
    eng::Node* towel4_icon = nullptr;

    // --- made later ---------------------------------------------------------------------
    /// The latest completion stars and eyebrow puff (earlier ones stay in the tree).
    eng::ParticleEffect* completion_stars = nullptr;
    eng::ParticleEffect* brow_particle = nullptr;
    eng::ImageButton* video_button = nullptr;
    eng::ButtonMenu* video_menu = nullptr;

    /// The nodes a tool works on, in their numbered order.
    std::span<eng::Node* const> items(spa::Items which) const;

    /// A step's tool as a player sees it: the icon to take up from the strip, the picture in
    /// the hand once it is taken, the part of that picture that works on the face, and what it
    /// works on (a face node, numbered items, or neither). Empty for a step outside 1 to 17.
    struct ToolView {
        const eng::Node* icon = nullptr;
        const eng::Node* inHand = nullptr;
        const eng::Node* workSpot = nullptr;
        const eng::Node* face = nullptr;
        std::span<eng::Node* const> items;
    };
    ToolView toolView(int step) const;

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return background; }
    void finishStartUp() override;
    bool touchBegan(eng::Touch& touch) override;
    void touchMoved(eng::Touch& touch) override;
    void touchEnded(eng::Touch& touch) override;

private:
    void nextPage();
    void previousPage();
    void pickUp(const spa::ToolStep& row);
    void follow(const spa::ToolStep& row, eng::Vec2 point);
    void startLoopingSound(const spa::ToolStep& row, bool stopOthersFirst);
    /// The family's work on the face in one move; true when the step is done in it.
    bool work(const spa::ToolStep& row);
    /// Whether the face shows the step's result: the done test of its family, which a move
    /// (work) and a release both ask.
    bool resultShows(const spa::ToolStep& row) const;
    /// The face shows the step's result after a move: the tool goes back, and the step's
    /// moment.
    void doneMoment(const spa::ToolStep& row);
    /// The step's moment, once however the step ends: its sound, stars and lock, then the
    /// next step's tool pulses and the strip shows it.
    void stepMoment(const spa::ToolStep& row);
    /// The end of a touch while `row` is current; `justCurrent`: the same release has just
    /// made it current.
    void release(const spa::ToolStep& row, bool justCurrent);
    /// Parks the held tool and its companions; `iconBack` returns the icon to the strip.
    void putBack(const spa::ToolStep& row, bool iconBack, bool onRelease);
    eng::Vec2 stripPosition(const spa::ToolStep& row) const;
    bool allItemsAt(spa::Items which, float scale) const;
    /// Sends item k of a set (drops, pimples or dots) towards `scale` over `seconds`, after
    /// `delaySeconds`. An item already on its way there keeps its move, so a tool that meets
    /// it again and again never postpones its arrival; a move towards another scale replaces
    /// the old one.
    void sendItem(spa::Items which, std::size_t k, float scale, float seconds,
                  float delaySeconds = 0.0f);
    /// Where each item of a set that sendItem moves is heading.
    std::span<float> goals(spa::Items which);
    /// Ends every drop's move where the drop stands.
    void stopDrops();
    /// Shows every drop at `scale` at once, ending their moves.
    void setDrops(float scale);

    /// The strip's slide on by `pages` (0.5 s delay, 1 s eased move).
    void slideStrip(int pages = 1);
    /// Makes `step` current; the strip follows.
    void goToStep(int step);
    /// Brings the strip to the page of `step`, the step the player takes up next, and pulses
    /// its tool, once however many paths announce it; the step after the last celebrates and
    /// opens the settings panel.
    void showNextStep(int step);
    /// The end of the spa: stars over the face and a fanfare, and the shelf empties.
    void celebrate();
    /// Pulses an icon until it is picked up; a pulse already running is replaced.
    void startPulse(eng::Node* icon);
    /// Switches input off; `settouchenable_true` switches it on after `seconds`. A restarted
    /// lock counts from now; a kept one leaves a pending end where it is.
    void stepLock(float seconds, bool restarted);
    void stopAllEffects();
    void playLooping(const char* file);
    void pressSettingsToggle();

    std::array<float, 10> m_dropGoals{};
    std::array<float, 6> m_pimpleGoals{};
    std::array<float, 6> m_dotGoals{};
    /// The step announced last, whose tool pulses and whose page the strip shows or slides
    /// to: the next step from its done moment on, so a step below it has had its moment.
    int m_stripStep = 1;
    std::array<eng::Node*, 6> m_browHairs{};
    std::array<eng::Node*, 2> m_darkCircles{};
};
