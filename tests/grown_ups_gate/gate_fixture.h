#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "screens/common/grown_ups_gate.h"
#include "screens/common/settings_panel.h"
#include "screens/photo/photo_view.h"
#include "support/game_fixture.h"

/// A button that asks the host for something outside the game, and the way to it.
struct GatedButton {
    const char* name;
    ScreenId screen;
    /// The settings panel's button with this tag, or 0 for the photo popup's `popupButton`.
    int panelTag;
    photo_view_playarea::PopupButton popupButton;
    /// What the host is asked for.
    const char* method;
};

inline const GatedButton kGatedButtons[] = {
    {"main menu rate", ScreenId::MainMenu, 2, {}, "rateUs"},
    {"main menu share", ScreenId::MainMenu, 4, {}, "shareApp"},
    {"main menu more games", ScreenId::MainMenu, 5, {}, "moreGames"},
    {"activity share", ScreenId::Chooser, 4, {}, "shareApp"},
    {"activity more games", ScreenId::Dressup, 5, {}, "moreGames"},
    {"photo Facebook", ScreenId::Photo, 0, photo_view_playarea::PopupButton::Facebook, "shareFb"},
    {"photo Twitter", ScreenId::Photo, 0, photo_view_playarea::PopupButton::Twitter,
     "shareTwitter"},
};

/// Boots with or without the host's gate and plays the gated buttons with real touches.
class GateTest : public GameTest {
protected:
    /// Boots (the gate on unless `settings` says otherwise) and waits out the splash.
    void bootPast(Boot settings) {
        boot(settings);
        advance(2.1);
    }
    void bootWithGate(Boot settings = {}) {
        settings.grownUpsGate = true;
        bootPast(settings);
    }
    /// The same over a settings file holding `storedSettings` ("key=value\n...").
    void bootWithGate(const std::string& storedSettings) {
        Boot settings;
        settings.storedSettings = storedSettings;
        bootWithGate(settings);
    }

    /// The running screen (the scene's one child).
    eng::Node* runningScreen() {
        return scene() && !scene()->children().empty() ? scene()->children().front().get()
                                                       : nullptr;
    }

    /// The running screen's overlay of type T (the gate, the settings panel), if it has one.
    template <class T>
    T* overlay() {
        eng::Node* top = runningScreen();
        if (!top) return nullptr;
        for (const auto& child : top->children()) {
            if (auto* found = dynamic_cast<T*>(child.get())) return found;
        }
        return nullptr;
    }
    GrownUpsGate* gate() { return overlay<GrownUpsGate>(); }
    SettingsPanel* panel() { return overlay<SettingsPanel>(); }

    /// Shows the button's screen as a change of screen builds it, and opens its row or its
    /// popup so that the button can be pressed.
    void reach(const GatedButton& b) {
        engine().replaceScene(sceneFor(b.screen));
        frame();
        if (b.panelTag > 0) {
            ASSERT_NE(panel(), nullptr);
            tapDrawn(panel()->settingsButton());
            advance(1.5);
        } else {
            auto* photo = screen<photo_view_playarea>();
            ASSERT_NE(photo, nullptr);
            tapDrawn(photo->cameraButton());
            advance(0.7);
        }
    }

    /// Presses the button where it is drawn, as a player does.
    void press(const GatedButton& b) {
        if (b.panelTag > 0) {
            tapDrawn(panel()->button(b.panelTag));
        } else {
            tapDrawn(screen<photo_view_playarea>()->popupButton(b.popupButton));
        }
    }

    /// Waits until a panel button answers again (each press switches its panel off for 1 s).
    void settle() { advance(1.1); }

    void tapKey(int digit) { tapDrawn(gate()->key(digit)); }

    /// Taps the digits asked for, in order.
    void giveTheAnswer() {
        const auto digits = gate()->answer();  // the gate goes with the last one
        for (int digit : digits) tapKey(digit);
    }

    /// A digit other than the one the gate asks for next.
    int wrongDigit() {
        const GrownUpsGate* g = gate();
        return g->answer()[std::size_t(g->answered())] % GrownUpsGate::kKeys + 1;
    }

    /// The log lines written since `from` lines were there, touch lines left out.
    std::vector<std::string> linesSince(std::size_t from) const {
        std::vector<std::string> lines;
        for (std::size_t i = from; i < logLines().size(); ++i) {
            if (logLines()[i].rfind("x= ", 0) != 0) lines.push_back(logLines()[i]);
        }
        return lines;
    }
};
