#pragma once

#include <array>
#include <span>

#include "app/screen.h"

/// The slide-out row of five buttons under one settings button. The two panels differ only
/// in their style (direction, start point, second button, toggle turn, pulses).
class SettingsPanel : public Screen {
public:
    /// The callback of all five buttons; screens may call it with settingsButton() as sender,
    /// which acts exactly like a press of that button.
    void panel_clicked(eng::ImageButton* sender);
    /// Switches the five button menus off / on (the delay is ignored).
    void panel_desable(float delaySeconds);
    void panel_enable(float delaySeconds);

    eng::ImageButton* settingsButton() const { return m_buttons[0]; }
    bool isOpen() const { return m_open; }
    int itemCount() const { return m_itemCount; }
    int direction() const { return m_direction; }
    /// The button with tag 1..5 (settings, second, sound, share, more games).
    eng::ImageButton* button(int tag) const {
        return (tag >= 1 && tag <= kButtons) ? m_buttons[tag - 1] : nullptr;
    }
    /// The button menu of the button with tag 1..5 (the item that slides).
    eng::ButtonMenu* menu(int tag) const {
        return (tag >= 1 && tag <= kButtons) ? m_menus[tag - 1] : nullptr;
    }

    /// One step of a button's press pulse: a scale-to of factor × average scale.
    struct PulseStep {
        float factorOfAverage;
        float seconds;
    };
    /// What the second button (tag 2) does after its pulse.
    enum class SecondAction { RateUs, GotoLevelScreen };
    /// Everything in which the two panels differ.
    struct Style {
        int direction;  ///< 1 down, 2 up, 3 right, 4 left
        eng::Vec2 startPoint;
        const char* secondImage;
        SecondAction secondAction;
        /// The settings button turns by ±180° as the row opens and closes.
        bool turnsSettingsButton;
        /// Share plays "tap_sound.mp3" a second time.
        bool shareSoundsTwice;
        /// The press pulse of each button by tag - 1 (tag 1, the settings button, has none;
        /// an empty pulse means the button does not pulse).
        std::array<std::span<const PulseStep>, 5> pulses;
    };

    static constexpr int kButtons = 5;
    /// Where the settings button stands and its row starts, in the host screen's layer: on
    /// the main menu, and on the chooser and every activity.
    static constexpr eng::Vec2 kMainMenuStartPoint{700, 200};
    static constexpr eng::Vec2 kActivityStartPoint{60, 960};

protected:
    SettingsPanel(ScreenId id, const Style& style);
    void build() override;

private:
    void slideRow();
    void pulseButton(int tag);
    void secondButtonAction();
    void toggleSound(eng::ImageButton* soundButton);
    void applySoundState();

    const Style& m_style;
    int m_itemCount = 0;
    int m_direction = 0;
    bool m_open = false;
    std::array<eng::ImageButton*, kButtons> m_buttons{};
    std::array<eng::ButtonMenu*, kButtons> m_menus{};
};

/// The main menu's panel: opens upwards from the lower right; its second button rates the game.
class Baby_setting_panel : public SettingsPanel, public ScreenFactory<Baby_setting_panel> {
public:
    Baby_setting_panel();
    /// Adds the pictures it shows to `files`.
    static void addShownFiles(FileList& files);
    using ScreenFactory<Baby_setting_panel>::create;
    using ScreenFactory<Baby_setting_panel>::createScene;
};

/// The chooser's and the activities' panel: opens to the right from the upper left; its
/// second button leads to the activity chooser.
// The global of the same name (app/globals.h) hides the class name in plain lookups, so
// plain uses spell it `class Setting_Playarea`.
class Setting_Playarea : public SettingsPanel, public ScreenFactory<class Setting_Playarea> {
public:
    Setting_Playarea();
    ~Setting_Playarea() override;
    /// Adds the pictures it shows to `files`.
    static void addShownFiles(FileList& files);
    using ScreenFactory<Setting_Playarea>::create;
    using ScreenFactory<Setting_Playarea>::createScene;

    /// Replaces the running scene with the activity chooser (0.5 s after the menu button).
    void goto_levelScreen(float delaySeconds);
};

// The builders that the per-screen table names (PanelBuilder): each creates a panel, adds it
// to `host` at `zOrder` and returns it.
Screen* addBabySettingPanel(Screen& host, int zOrder);
Screen* addSettingPlayarea(Screen& host, int zOrder);
/// As addSettingPlayarea, and keeps the panel in the global `Setting_Playarea` (the spa's).
Screen* addSpaSettingPlayarea(Screen& host, int zOrder);
/// As addSettingPlayarea, and keeps the panel in the global `Setting_Playarea1` (the photo
/// view's).
Screen* addPhotoSettingPlayarea(Screen& host, int zOrder);
/// The panel as the in-activity panel, or null when it is the main menu's.
class Setting_Playarea* asActivityPanel(SettingsPanel* panel);
