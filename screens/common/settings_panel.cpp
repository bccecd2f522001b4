/*
 * Builds five buttons stacked on one point and answers their presses. Every button reports to
 * panel_clicked, which switches the menus off for a while and then acts on the tag: tag 1 slides
 * the row out or back, the others pulse and do their own work. A constant style supplies what
 * differs between the two panels, so the subclasses add little code. The sound state lives in the
 * global is_music_on, which outlasts a single panel, and two more globals point at the panels made
 * for certain screens.
 */
#include "screens/common/settings_panel.h"

#include <vector>

#include "app/globals.h"
#include "app/host_settings.h"
#include "engine/audio/audio_engine.h"
#include "engine/platform/log.h"
#include "screens/common/grown_ups_gate.h"

namespace {

using Step = SettingsPanel::PulseStep;

// Press pulses, as scale-to targets in multiples of the average scale.
constexpr Step kThreeStepPulse[] = {{0.5f, 0.3f}, {1.2f, 0.3f}, {1.0f, 0.2f}};
// Each pulse ends on factor 1.0, which brings the button back to the average scale.
constexpr Step kSharePulse[] = {{0.5f, 0.2f}, {1.0f, 0.2f}};
constexpr Step kMenuPulse[] = {{0.9f, 0.2f}, {1.0f, 0.2f}};
// The in-activity more-games pulse shrinks and comes back without overshooting.
constexpr Step kActivityMorePulse[] = {{0.5f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.2f}};

// A panel keeps only a reference to its style, and the style only spans over the pulse arrays, so
// all of them must outlive every panel; keep them at namespace scope.
const SettingsPanel::Style kMainMenuStyle{
    .direction = 2,
    .startPoint = SettingsPanel::kMainMenuStartPoint,
    .secondImage = "Rate-Us.png",
    .secondAction = SettingsPanel::SecondAction::RateUs,
    .turnsSettingsButton = false,
    .shareSoundsTwice = true,
    .pulses = {{{}, kThreeStepPulse, kThreeStepPulse, kSharePulse, kThreeStepPulse}},
};

// The empty entry at index 2 belongs to tag 3, so the sound button stays still here.
const SettingsPanel::Style kActivityStyle{
    .direction = 3,
    .startPoint = SettingsPanel::kActivityStartPoint,
    .secondImage = "Menu-Button.png",
    .secondAction = SettingsPanel::SecondAction::GotoLevelScreen,
    .turnsSettingsButton = true,
    .shareSoundsTwice = false,
    .pulses = {{{}, kMenuPulse, {}, kSharePulse, kActivityMorePulse}},
};

constexpr int kItemCount = 5;
constexpr float kItemSpacing = 120.0f;
constexpr float kFirstSlideSeconds = 0.5f;
constexpr float kSlideSecondsPerItem = 0.2f;
// Shorter than the longest slide, which takes 0.5 + 0.2 × 4 = 1.3 s, so a new press can arrive
// while the last items are still moving.
constexpr float kSwitchOffSeconds = 1.0f;
constexpr float kMenuButtonDelaySeconds = 0.5f;
constexpr float kMusicVolumeOn = 0.1f;
constexpr float kEffectsVolumeOn = 1.0f;
constexpr const char* kTapSound = "tap_sound.mp3";
constexpr const char* kSoundOn = "Sound-On.png";
constexpr const char* kSoundOff = "Sound-Off.png";
constexpr const char* kSettingsPicture = "Setting-Button.png";
constexpr const char* kSharePicture = "main_Share-Button.png";
constexpr const char* kMorePicture = "More.png";

/// The pictures a panel of `style` shows: both sound pictures, as the toggle swaps them.
void addPanelFiles(const SettingsPanel::Style& style, FileList& files) {
    files.insert(files.end(), {kSettingsPicture, style.secondImage, kSoundOn, kSoundOff,
                               kSharePicture, kMorePicture});
}

/// The unit offset of the row for direction 1 (down), 2 (up), 3 (right), 4 (left).
eng::Vec2 directionUnit(int direction) {
    constexpr eng::Vec2 kUnits[] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    // An unknown direction gives a zero offset: the row would stay stacked.
    if (direction < 1 || direction > 4) return {0, 0};
    return kUnits[direction - 1];
}

}  // namespace

SettingsPanel::SettingsPanel(ScreenId id, const Style& style) : Screen(id), m_style(style) {}

void SettingsPanel::build() {
    m_itemCount = kItemCount;
    m_direction = m_style.direction;

    struct ButtonRow {
        int tag;
        float scaleFactor;
    };
    // The settings button comes last so that it lies on top of the closed stack.
    constexpr ButtonRow kOrder[] = {{2, 1.0f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {1, 1.2f}};
    for (const ButtonRow& row : kOrder) {
        const char* picture = nullptr;
        switch (row.tag) {
            case 1:
                picture = kSettingsPicture;
                break;
            case 2:
                picture = m_style.secondImage;
                break;
            case 3:
                // Building a panel also brings the audio volumes into line with the flag, so sound
                // and picture agree from the start.
                applySoundState();
                picture = is_music_on ? kSoundOn : kSoundOff;
                break;
            case 4:
                picture = kSharePicture;
                break;
            default:
                picture = kMorePicture;
                break;
        }
        auto* button = addButton(
            picture, [this](eng::ImageButton* sender) { panel_clicked(sender); },
            m_style.startPoint, row.tag, row.scaleFactor);
        m_buttons[row.tag - 1] = button;
        // The cast is unchecked and relies on addButton placing the button directly in a
        // ButtonMenu. The menu is what slides and gets switched off, while pulses and the half
        // turn act on the button inside it.
        m_menus[row.tag - 1] = static_cast<eng::ButtonMenu*>(button->parent());
    }
}

void SettingsPanel::applySoundState() {
    auto& audio = eng::Engine::get().audio();
    // Off means volume zero, not paused: the music is left as it is and merely goes silent.
    if (!is_music_on) {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
        return;
    }
    audio.setBackgroundMusicVolume(kMusicVolumeOn);
    audio.setEffectsVolume(kEffectsVolumeOn);
    audio.resumeBackgroundMusic();
}

void SettingsPanel::panel_clicked(eng::ImageButton* sender) {
    if (!sender) eng::log("panel_clicked without a sender");
    // Without a sender the tag is 0, which matches no case: the menus still switch off and the tap
    // still sounds, but no button acts.
    const int tag = sender ? sender->tag() : 0;

    // Switched off before any action starts, so a quick second tap cannot reach another button.
    // The timer below is what brings the menus back.
    panel_desable(0.0f);
    after(kSwitchOffSeconds, "panel_enable", [this] { panel_enable(0.0f); });
    playSound(kTapSound);

    switch (tag) {
        case 1:
            slideRow();
            break;
        case 2:
            pulseButton(2);
            secondButtonAction();
            break;
        case 3:
            pulseButton(3);
            toggleSound(button(3));
            break;
        case 4:
            if (m_style.shareSoundsTwice) playSound(kTapSound);
            pulseButton(4);
            askTheHost(*this, OutsideRequest::ShareApp);
            break;
        case 5:
            pulseButton(5);
            askTheHost(*this, OutsideRequest::MoreGames);
            break;
        default:
            break;
    }
}

void SettingsPanel::slideRow() {
    // The flag flips at the press; a reversal starts from wherever the items are.
    m_open = !m_open;
    const float sign = m_open ? 1.0f : -1.0f;
    const eng::Vec2 unit = directionUnit(m_direction);
    for (int k = 1; k <= m_itemCount && k <= kButtons; ++k) {
        eng::ButtonMenu* item = menu(k);
        if (!item) continue;
        // Tag 1 gets distance 0 and stays put. Opening to the right, tag 3 moves 120 × 2 = 240
        // units times m_scaleX in 0.5 + 0.4 = 0.9 s.
        const float distance = sign * kItemSpacing * float(k - 1);
        const eng::Vec2 offset{unit.x * distance * m_scaleX, unit.y * distance * m_scaleY};
        const float seconds = kFirstSlideSeconds + kSlideSecondsPerItem * float(k - 1);
        // The move is relative, so a closing press undoes an opening one only because the flag
        // alternates and both use equal distances.
        item->runAction(
            eng::sequence(eng::delay(0.0f), eng::easeBackOut(eng::moveBy(seconds, offset))));
    }
    if (m_style.turnsSettingsButton && settingsButton()) {
        settingsButton()->runAction(
            eng::sequence(eng::delay(0.0f), eng::rotateBy(0.5f, sign * 180.0f)));
    }
}

void SettingsPanel::pulseButton(int tag) {
    eng::ImageButton* target = button(tag);
    // The tag indexes the style directly and must be 1 to 5; panel_clicked passes 2 to 5.
    const auto& steps = m_style.pulses[tag - 1];
    if (!target || steps.empty()) return;
    eng::ActionList actions;
    for (const PulseStep& step : steps) {
        // Targets are absolute, not multiples of the current scale: with an average scale of 0.8,
        // the share pulse goes to 0.4 and back to 0.8.
        actions.push_back(eng::scaleTo(step.seconds, step.factorOfAverage * averageScale()));
    }
    target->runAction(eng::sequence(std::move(actions)));
}

void SettingsPanel::secondButtonAction() {
    switch (m_style.secondAction) {
        case SecondAction::RateUs:
            askTheHost(*this, OutsideRequest::RateUs);
            break;
        case SecondAction::GotoLevelScreen:
            // The wait of 0.5 s lets the menu pulse (0.2 + 0.2 s) finish before the scene changes,
            // and it ends before the menus are switched on again at 1.0 s.
            after(kMenuButtonDelaySeconds, "goto_levelScreen", [this] {
                if (auto* panel = asActivityPanel(this)) panel->goto_levelScreen(0.0f);
            });
            break;
    }
}

void SettingsPanel::toggleSound(eng::ImageButton* soundButton) {
    auto& audio = eng::Engine::get().audio();
    is_music_on = !is_music_on;
    const char* picture = is_music_on ? kSoundOn : kSoundOff;
    if (soundButton) {
        // Both pictures change together, or a press would briefly show the old state.
        soundButton->setNormalImage(picture);
        soundButton->setPressedImage(picture);
    }
    if (is_music_on) {
        audio.setEffectsVolume(kEffectsVolumeOn);
        audio.setBackgroundMusicVolume(kMusicVolumeOn);
        // Heard even though the press itself came while effects were silent.
        playSound(kTapSound);
    } else {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
    }
}

void SettingsPanel::panel_desable(float) {
    for (eng::ButtonMenu* item : m_menus) {
        // Slots are null until build has filled them.
        if (item) item->setEnabled(false);
    }
}

void SettingsPanel::panel_enable(float) {
    for (eng::ButtonMenu* item : m_menus) {
        if (item) item->setEnabled(true);
    }
}

Baby_setting_panel::Baby_setting_panel() : SettingsPanel(ScreenId::MainMenuPanel, kMainMenuStyle) {}

void Baby_setting_panel::addShownFiles(FileList& files) {
    addPanelFiles(kMainMenuStyle, files);
}

Setting_Playarea::Setting_Playarea() : SettingsPanel(ScreenId::ActivityPanel, kActivityStyle) {}

void Setting_Playarea::addShownFiles(FileList& files) {
    addPanelFiles(kActivityStyle, files);
}

// Clears a global only while it still points at this panel, so no dangling pointer stays behind
// and a newer panel stored there is not forgotten when an older one is destroyed.
Setting_Playarea::~Setting_Playarea() {
    // The leading :: is needed because inside the class the plain name means the class, not the
    // global.
    if (::Setting_Playarea == this) ::Setting_Playarea = nullptr;
    if (Setting_Playarea1 == this) Setting_Playarea1 = nullptr;
}

void Setting_Playarea::goto_levelScreen(float) {
    goTo(ScreenId::Chooser);
}

Screen* addBabySettingPanel(Screen& host, int zOrder) {
    return host.addChild(Baby_setting_panel::create(), zOrder);
}

Screen* addSettingPlayarea(Screen& host, int zOrder) {
    return host.addChild(Setting_Playarea::create(), zOrder);
}

Screen* addSpaSettingPlayarea(Screen& host, int zOrder) {
    // The global only observes the panel, which is handed to the host; a later call overwrites it.
    return ::Setting_Playarea = host.addChild(Setting_Playarea::create(), zOrder);
}

Screen* addPhotoSettingPlayarea(Screen& host, int zOrder) {
    return Setting_Playarea1 = host.addChild(Setting_Playarea::create(), zOrder);
}

// Gives null for a null panel too, so callers test the result before using it.
class Setting_Playarea* asActivityPanel(SettingsPanel* panel) {
    return dynamic_cast<class Setting_Playarea*>(panel);
}
