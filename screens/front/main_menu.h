#pragma once

#include <memory>
#include <span>

#include "app/screen.h"

/// The main menu: the title in the player's language, the animated character, play, video,
/// language and (unreachable) description buttons and the main-menu settings panel.
class HelloWorld : public Screen, public ScreenFactory<HelloWorld> {
public:
    HelloWorld() : Screen(ScreenId::MainMenu) {}

    // Where two of the pulsing controls stand in the menu's layer (before the squeeze).
    static constexpr eng::Vec2 kPlayButtonPosition{384, 200};
    static constexpr eng::Vec2 kLanguageButtonPosition{100, 345};

    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);

    /// The title of the language the player chose in the popup (logs "lockopen", "ID%d").
    std::unique_ptr<eng::ImageNode> lockopen();
    /// Turns key handling on (one-shot timer, 1.0 s after start; the delay is ignored).
    void set_keypad_enable(float delaySeconds);
    /// The description button: on to the description screen.
    void Desc_clicked(eng::ImageButton* sender);

    eng::ImageNode* title() const { return m_title; }
    eng::ImageNode* character() const { return m_character; }
    eng::ImageNode* playButton() const { return m_playButton; }
    eng::ImageNode* videoButton() const { return m_videoButton; }
    eng::ImageNode* languageButton() const { return m_languageButton; }
    eng::ImageButton* descriptionButton() const { return m_descButton; }

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return m_background; }
    void finishStartUp() override;
    bool touchBegan(eng::Touch& touch) override;

private:
    struct PulsingControl;
    /// Play, video and language: the pulsing pictures the touch handler hit-tests itself.
    static std::span<const PulsingControl> pulsingControls();
    void addTitle(std::unique_ptr<eng::ImageNode> title);

    eng::ImageNode* m_background = nullptr;
    eng::ImageNode* m_title = nullptr;
    eng::ImageNode* m_character = nullptr;
    eng::ImageNode* m_playButton = nullptr;
    eng::ImageNode* m_videoButton = nullptr;
    eng::ImageButton* m_descButton = nullptr;
    eng::Node* m_descMenu = nullptr;
    eng::ImageNode* m_languageButton = nullptr;
};
