#pragma once

#include <array>

#include "app/screen.h"

/// The language popup over the main menu: eleven language buttons, a close button and a
/// background that takes every other touch. A choice is stored and the menu is rebuilt.
class LanguageSelection : public Screen, public ScreenFactory<LanguageSelection> {
public:
    static constexpr int kLanguages = 11;
    static constexpr int kCloseTag = 420;
    static constexpr int kBackgroundTag = 1000;

    LanguageSelection() : Screen(ScreenId::LanguagePopup) {}
    using ScreenFactory<LanguageSelection>::create;
    using ScreenFactory<LanguageSelection>::createScene;

    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);

    /// The callback of every popup button; acts by the sender's tag.
    void Button_TouchMethod(eng::ImageButton* sender);

    eng::ImageButton* backgroundButton() const { return m_background; }
    eng::ImageButton* closeButton() const { return m_close; }
    /// The language button with index 0..10, or null.
    eng::ImageButton* languageButton(int index) const {
        return (index >= 0 && index < kLanguages) ? m_languages[index] : nullptr;
    }

protected:
    void build() override;

private:
    eng::ImageButton* m_background = nullptr;
    eng::ButtonMenu* m_backgroundMenu = nullptr;
    eng::ImageButton* m_close = nullptr;
    eng::ButtonMenu* m_closeMenu = nullptr;
    std::array<eng::ImageButton*, kLanguages> m_languages{};
    std::array<eng::ButtonMenu*, kLanguages> m_languageMenus{};
};
