#pragma once

#include <array>

#include "app/screen.h"
#include "engine/text/text_label.h"

/// Nine lines of text about the game and a button back to the main menu.
class Description_screen : public Screen, public ScreenFactory<Description_screen> {
public:
    static constexpr int kLineCount = 9;

    Description_screen() : Screen(ScreenId::Description) {}

    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);
    /// The home button: back to the main menu.
    void Home_clicked(eng::ImageButton* sender);

    const std::array<eng::TextLabel*, kLineCount>& lines() const { return m_lines; }
    eng::ImageButton* homeButton() const { return m_homeButton; }

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return m_background; }

private:
    eng::ImageNode* m_background = nullptr;
    std::array<eng::TextLabel*, kLineCount> m_lines{};
    eng::ImageButton* m_homeButton = nullptr;
    eng::Node* m_homeMenu = nullptr;
};
