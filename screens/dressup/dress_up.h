#pragma once

#include <array>
#include <cstdint>

#include "engine/particles/particle_effect.h"
#include "screens/common/side_panel.h"
#include "screens/dressup/dress_up_figure.h"

/// The dress-up activity: the princess in a default outfit, six category buttons, a paged
/// side panel of thumbnails, the reaction after each choice and "Next.png", which hands the
/// outfit chosen on this visit to the photo view.
class Dressup_playarea : public SidePanelScreen, public ScreenFactory<Dressup_playarea> {
public:
    /// The categories, in the order the touch handler tests them.
    enum class Category { Hair, Dress, Earring, Necklace, Bracelet, Shoes };
    static constexpr int kCategoryCount = 6;
    static constexpr int kItemCount = 10;
    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);
    static constexpr std::array<Category, kCategoryCount> kCategories{
        Category::Hair,     Category::Dress,    Category::Earring,
        Category::Necklace, Category::Bracelet, Category::Shoes};

    Dressup_playarea();

    /// Everything one category brings to the screen: its button, its open flag and thumbnails
    /// with the panel's part of the row, its worn layer and its hand-off.
    struct Row {
        eng::ImageNode* Dressup_playarea::*button;
        const char* buttonPicture;
        eng::Vec2 buttonStart;
        eng::Vec2 buttonPlace;
        std::int32_t Dressup_playarea::*open;
        std::array<eng::ImageNode*, kItemCount + 1> Dressup_playarea::*thumbs;
        side_panel::Category panel;

        eng::ImageNode* Dressup_playarea::*worn;
        const char* wornPattern;
        int Dressup_playarea::*index;
        int Dressup_playarea::*chosen;
        std::int32_t* handOff;
        const char* handOffLine;
    };
    static const Row& row(Category category);
    static const side_panel::Layout& panelLayout();
    /// The button that hands the outfit over, and where it stands.
    static constexpr const char* kNextButtonPicture = "Next.png";
    static constexpr eng::Vec2 kNextButtonPosition{710, 960};

    /// The video-ad press: the input lock of 0.8 s.
    void VideoADS_clicked(eng::ImageButton* sender);
    /// The reaction after a choice: input off for 1 s, one of three sounds and effects.
    void finel_particle(float elapsedSeconds);

    // What the player sees, for tests and tools.
    eng::ImageNode* categoryButton(Category category) const;
    /// Thumbnail `item` (1 to 10) of `category`; null out of range.
    eng::ImageNode* thumbnail(Category category, int item) const;
    eng::ImageNode* wornLayer(Category category) const;
    bool isOpen(Category category) const;
    /// The item chosen in `category` on this visit; 0 before a choice.
    int chosenItem(Category category) const;
    eng::ImageNode* backgroundImage() const { return background; }
    eng::ImageNode* nextButton() const { return next_button; }
    eng::ImageButton* videoButton() const { return video_item; }
    eng::ParticleEffect* reactionParticle() const { return reaction_particle; }

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return background; }
    void finishStartUp() override;
    bool touchBegan(eng::Touch& touch) override;
    void itemChosen(std::size_t category, int item) override;

private:
    using Thumbnails = std::array<eng::ImageNode*, kItemCount + 1>;  ///< slot 0 unused

    /// Writes the hand-off values of this visit's choices and the outfit as shown, and opens
    /// the photo view.
    void handOff();
    /// The members that show the figure, in its order (dress_up_figure::kPictures).
    static const std::array<eng::ImageNode * Dressup_playarea::*, dress_up_figure::kRows>& figure();

    std::int32_t hair_open = 0, earing_open = 0, neckles_open = 0, dress_open = 0,
                 braclate_open = 0, shoes_open = 0;
    eng::ImageNode* background = nullptr;
    eng::ImageNode* next_button = nullptr;
    eng::ImageNode *hair_button = nullptr, *earing_button = nullptr, *neckles_button = nullptr,
                   *dress_button = nullptr, *braclate_button = nullptr, *shoes_button = nullptr;
    eng::ImageButton* video_item = nullptr;
    eng::Node* video_menu = nullptr;
    eng::ImageNode *eye_lash = nullptr, *lips = nullptr, *eye_shadow = nullptr, *blusher = nullptr,
                   *eye_white = nullptr, *left_eye_ball = nullptr, *right_eye_ball = nullptr;
    eng::ImageNode* character = nullptr;
    eng::ImageNode *hair_use = nullptr, *earing_use = nullptr, *neckles_use = nullptr,
                   *dress_use = nullptr, *braclate_use = nullptr, *shoes_use = nullptr;
    Thumbnails hair_thumbs{}, earing_thumbs{}, neckles_thumbs{}, dress_thumbs{}, braclate_thumbs{},
        shoes_thumbs{};
    int particle_x = 0, particle_y = 0;
    eng::ParticleEffect* reaction_particle = nullptr;
    int dress_index = 0, hair_index = 0, neckles_index = 0, earing_index = 0, braclate_index = 0,
        shoes_index = 0;
    int dress_chosen = 0, hair_chosen = 0, neckles_chosen = 0, earing_chosen = 0,
        braclate_chosen = 0, shoes_chosen = 0;
};
