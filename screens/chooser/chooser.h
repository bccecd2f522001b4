#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "app/screen.h"
#include "engine/particles/particle_effect.h"

/// The activity chooser: four picture tiles on a strip, home, video and the settings panel.
class level_screen : public Screen, public ScreenFactory<level_screen> {
public:
    level_screen() : Screen(ScreenId::Chooser) {}

    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);
    /// The burst of the last tile touch (0.1 s after it), at the stored touch position.
    void particle(float delaySeconds);
    // The changes of scene, 1.0 s after a tile touch.
    void spa_replace(float delaySeconds);
    void makeup_replace(float delaySeconds);
    void dress_replace(float delaySeconds);
    void photoview_replace(float delaySeconds);

    /// A tile of the strip: how the routes name it ("open the spa tile"), its picture, where
    /// it hangs (top centre, in the strip's design units), its burst, the change of scene a
    /// touch starts (the member and its timer's name, and the screen it leads to) and whether
    /// the activity starts on an outfit with no dress-up choices. The screens after the
    /// chooser, the routes' steps and the benchmarks' rows of the activities follow this table.
    struct Tile {
        const char* name;
        const char* image;
        eng::Vec2 position;
        const char* particleFile;
        void (level_screen::*replace)(float);
        const char* replaceMember;
        ScreenId activity;
        bool clearsOutfit;
    };
    // clang-format off
    static constexpr Tile kTiles[] = {
        {"spa",      "Level-1.png", {194, 930}, "ExplodingRing.plist",               &level_screen::spa_replace,       "spa_replace",       ScreenId::Spa,     false},
        {"makeup",   "Level-2.png", {574, 930}, "dress.plist",                       &level_screen::makeup_replace,    "makeup_replace",    ScreenId::Makeup,  false},
        {"dress-up", "Level-3.png", {194, 520}, "Complete_Star_Blue_Particle.plist", &level_screen::dress_replace,     "dress_replace",     ScreenId::Dressup, false},
        {"photo",    "Level-4.png", {574, 520}, "Complete_Star_Blue_Particle.plist", &level_screen::photoview_replace, "photoview_replace", ScreenId::Photo,   true},
    };
    // clang-format on
    static constexpr int kTileCount = static_cast<int>(std::size(kTiles));
    /// Where the home button stands in the chooser's layer (before the squeeze).
    static constexpr eng::Vec2 kHomeButtonPosition{60, 840};
    /// Paging: the strip one window to the left / right.
    void next_clicked(eng::ImageButton* sender);
    void previous_clicked(eng::ImageButton* sender);
    /// The home button: back to the main menu.
    void Home_clicked(eng::ImageButton* sender);

    eng::ColourLayer* strip() const { return m_strip; }
    eng::ImageNode* tile(int number) const {
        return (number >= 1 && number <= kTileCount) ? m_tiles[number - 1] : nullptr;
    }
    eng::ImageNode* videoButton() const { return m_videoButton; }
    eng::ImageButton* homeButton() const { return m_homeButton; }
    eng::Node* nextMenu() const { return m_nextMenu; }
    eng::Node* previousMenu() const { return m_previousMenu; }
    eng::ParticleEffect* lastParticle() const { return m_particle; }
    std::int32_t selectedTile() const { return m_selectedTile; }
    std::int32_t page() const { return m_page; }
    eng::Vec2 touchPosition() const { return m_touch; }

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return m_background; }
    bool touchBegan(eng::Touch& touch) override;
    void touchMoved(eng::Touch& touch) override;
    void touchEnded(eng::Touch& touch) override;

private:
    struct Paging;
    void turnPage(const Paging& paging);

    eng::Vec2 m_touch;
    eng::ImageNode* m_background = nullptr;
    std::array<eng::ImageNode*, kTileCount> m_tiles{};
    eng::ImageNode* m_videoButton = nullptr;
    std::int32_t m_selectedTile = 0;
    eng::ColourLayer* m_strip = nullptr;
    eng::ParticleEffect* m_particle = nullptr;
    eng::ImageButton* m_nextButton = nullptr;
    eng::Node* m_nextMenu = nullptr;
    eng::ImageButton* m_previousButton = nullptr;
    eng::Node* m_previousMenu = nullptr;
    std::int32_t m_page = 0;
    eng::ImageButton* m_homeButton = nullptr;
    eng::Node* m_homeMenu = nullptr;
};
