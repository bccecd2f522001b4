#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/particles/particle_effect.h"
#include "screens/common/side_panel.h"

/// The makeup activity: a portrait with ten worn layers, a paged category bar at the bottom,
/// a side panel that shows one category's thumbnails five at a time, and a random reaction
/// after every choice.
class Makeup_screen_playarea : public SidePanelScreen,
                               public ScreenFactory<Makeup_screen_playarea> {
public:
    static constexpr int kCategoryCount = 10;
    static constexpr int kItemCount = 10;
    /// Thumbnail arrays are indexed by item number 1..10; the other entries stay empty.
    using Thumbnails = std::array<eng::ImageNode*, 110>;

    /// One row of the category table: everything the screen does per category.
    struct Category {
        const char* key;
        int barPage;
        const char* buttonImage;
        const char* wornAtStart;
        const char* wornFile;
        std::int32_t Makeup_screen_playarea::*open;
        eng::ImageNode* Makeup_screen_playarea::*button;
        eng::ImageNode* Makeup_screen_playarea::*use;
        Thumbnails Makeup_screen_playarea::*thumbs;
        side_panel::Category panel;
    };
    /// A node start-up makes. A category's button and worn layer take their pictures from the
    /// category table (file null).
    struct StartNode {
        eng::ImageNode* Makeup_screen_playarea::*field;
        const char* file;
        eng::Vec2 position;
        int zOrder = 0;
    };
    /// A position a page of the category bar sets at once when the bar reaches it.
    struct Placement {
        eng::ImageNode* Makeup_screen_playarea::*node;
        eng::Vec2 position;
    };
    struct BarPage {
        int page;
        std::span<const Placement> placements;
    };

    /// The categories in the order the touch handler tests them (lens, hair, eye_lash,
    /// eye_shadow, lips, blusher, earing, neckles, bindi, nose_ring), by index.
    static std::span<const Category> categories();
    /// Category `index`, 0 to kCategoryCount - 1.
    static const Category& category(int index) {
        return categories()[static_cast<std::size_t>(index)];
    }
    /// The nodes start-up makes, in order, and the picture each shows.
    static std::span<const StartNode> startNodes();
    static const char* startPicture(const StartNode& node);
    /// The pages the bar's next arrow (step +1) or back arrow reaches, and what each sets.
    static std::span<const BarPage> barPages(int step);
    static const side_panel::Layout& panelLayout();
    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);

    Makeup_screen_playarea();

    /// Parks every thumbnail at the window point (1500, 512) and stops its slide.
    void sidePanelItems_outOfScreen();
    /// The reaction after a choice: input off for 0.7 s, one of three sound-and-particle pairs.
    void finel_particle(float unused);
    /// The video-ad button's press.
    void VideoADS_clicked(eng::ImageButton* sender);

    // What the player sees and the tests read, by category index (the order of categories()).
    std::int32_t openFlag(int index) const;
    eng::ImageNode* categoryButton(int index) const;
    eng::ImageNode* wornLayer(int index) const;
    /// Thumbnail `item` (1..10) of a category; null outside that range.
    eng::ImageNode* thumbnail(int index, int item) const;

    std::int32_t barPage() const { return bar_page; }
    eng::ImageNode* nextArrow() const { return next_arrow; }
    eng::ImageNode* backArrow() const { return back_arrow; }
    eng::ImageNode* backgroundImage() const { return background; }
    eng::ImageNode* characterImage() const { return character; }
    eng::ImageButton* videoButton() const { return video_item; }
    eng::ParticleEffect* reactionParticle() const { return reaction_particle; }

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return background; }
    void finishStartUp() override;
    bool touchBegan(eng::Touch& touch) override;
    void itemChosen(std::size_t category, int item) override;

private:
    void pageBar(int step);

    std::int32_t lens_open = 0;
    std::int32_t eye_lash_open = 0;
    std::int32_t eye_shadow_open = 0;
    std::int32_t hair_open = 0;
    std::int32_t lips_open = 0;
    std::int32_t blusher_open = 0;
    std::int32_t earing_open = 0;
    std::int32_t neckles_open = 0;
    std::int32_t bindi_open = 0;
    std::int32_t nose_ring_open = 0;
    std::int32_t bar_page = 0;
    eng::ImageButton* video_item = nullptr;
    eng::Node* video_menu = nullptr;
    eng::ImageNode* background = nullptr;
    eng::ImageNode* panel_bg_high = nullptr;
    eng::ImageNode* panel_bg_low = nullptr;
    eng::ImageNode* lens_button = nullptr;
    eng::ImageNode* eye_lash_button = nullptr;
    eng::ImageNode* eye_shadow_button = nullptr;
    eng::ImageNode* hair_button = nullptr;
    eng::ImageNode* neckles_button = nullptr;
    eng::ImageNode* earing_button = nullptr;
    eng::ImageNode* lips_button = nullptr;
    eng::ImageNode* blusher_button = nullptr;
    eng::ImageNode* next_arrow = nullptr;
    eng::ImageNode* back_arrow = nullptr;
    eng::ImageNode* bindi_button = nullptr;
    eng::ImageNode* nose_ring_button = nullptr;
    eng::ImageNode* lips_use = nullptr;
    eng::ImageNode* eye_shadow_use = nullptr;
    eng::ImageNode* blusher_use = nullptr;
    eng::ImageNode* eye_white = nullptr;
    eng::ImageNode* character = nullptr;
    eng::ImageNode* lens_use = nullptr;
    eng::ImageNode* eye_lash_use = nullptr;
    eng::ImageNode* hair_use = nullptr;
    eng::ImageNode* earing_use = nullptr;
    eng::ImageNode* neckles_use = nullptr;
    eng::ImageNode* bindi_use = nullptr;
    eng::ImageNode* nose_ring_use = nullptr;
    Thumbnails lens_thumbs{};
    Thumbnails eye_lash_thumbs{};
    Thumbnails eye_shadow_thumbs{};
    Thumbnails hair_thumbs{};
    Thumbnails earing_thumbs{};
    Thumbnails neckles_thumbs{};
    Thumbnails lips_thumbs{};
    Thumbnails blusher_thumbs{};
    Thumbnails bindi_thumbs{};
    Thumbnails nose_ring_thumbs{};
    eng::ParticleEffect* reaction_particle = nullptr;
};
