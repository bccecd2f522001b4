#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/screen.h"

/// What a screen's tables say of its side panel: the right-edge panel of the makeup and the
/// dress-up that shows one category's thumbnails five at a time. Positions are design units;
/// every slide is a plain move-to.
namespace side_panel {

/// Thumbnails per category: items 1 to 10.
inline constexpr int kItems = 10;
/// Thumbnails shown at a time: items 1 to 5 on page 0, 6 to 10 on page 1.
inline constexpr int kPageItems = 5;
/// The heights of one page of thumbnails, in item order.
using Column = std::array<float, kPageItems>;

/// One page turn of one category: the five thumbnails of the page it turns to slide into the
/// slots, the other page's five to parking places outside the window (their heights only
/// slant the slide out).
struct Turn {
    Column shown;
    float parkedX;
    Column parked;
};

/// A thumbnail's pulse when its item is chosen: to `first`, then to `second`, each a multiple
/// of the average scale.
struct Pulse {
    float first;
    float second;
};

/// The panel's part of a category's row.
struct Category {
    const char* thumbnailPattern;  ///< "%d" is the item number
    float thumbnailScale;          ///< a multiple of the scale pair
    /// Where its thumbnails wait when the screen starts, at x = kParkedX, items 1 to 10.
    std::array<float, kItems> restY;
    const char* openSound;
    /// The category button's pulse as the category opens (to 0.9 and back to 1, each this
    /// long); 0: none.
    float buttonPulseSeconds;
    eng::Vec2 pageForwardOnOpening;
    Column opened;  ///< items 1 to 5 as the category opens
    Turn forward;   ///< page forward: items 6 to 10 in, 1 to 5 out
    Turn back;      ///< page back: items 1 to 5 in, 6 to 10 out
    Pulse choicePulse;
};

/// Where a page turn sends the two page buttons, and the sound it plays.
struct PageButtons {
    eng::Vec2 forwardTo;
    eng::Vec2 backTo;
    const char* sound;
};

/// How opening a category clears the thumbnails of the others: the makeup parks every
/// thumbnail at once (sidePanelItems_outOfScreen), the dress-up slides the others' away.
enum class Clearing { ParkEveryThumbnail, SlideOthersAway };

/// One screen's panel.
struct Layout {
    float panelHeightFactor;  ///< the backdrop's vertical scale, a multiple of the scale pair's
    eng::Vec2 panelPlace;     ///< where the backdrop slides as a category opens
    eng::Vec2 pageForwardStart;
    eng::Vec2 pageBackStart;
    eng::Vec2 pageBackOnOpening;
    float openLockSeconds;
    PageButtons forward;
    PageButtons back;
    Clearing clearing;
    /// With SlideOthersAway: where the other categories' thumbnails go, at x = kParkedX.
    std::array<float, kItems> othersParkedY{};
};

inline constexpr const char* kPanelPicture = "Side-Penal.png";
inline constexpr const char* kPageForwardPicture = "dress_up_next_button.png";
inline constexpr const char* kPageBackPicture = "dress_up_back_button.png";
/// The backdrop waits here, out of view at the right, until a category opens.
inline constexpr eng::Vec2 kPanelStart{1500, 520};
/// The x of the panel's column of thumbnails.
inline constexpr float kSlotX = 715;
/// The x of the parking places outside the window at the right.
inline constexpr float kParkedX = 1500;
/// Where parking every thumbnail puts it: a window point, set as written (not scaled).
inline constexpr eng::Vec2 kParkingPoint{1500, 512};
inline constexpr float kPanelSeconds = 0.5f;
inline constexpr float kThumbnailSeconds = 0.8f;
inline constexpr float kPulseStepSeconds = 0.2f;

}  // namespace side_panel

/// A screen with the side panel (the makeup and the dress-up). It builds the backdrop, the two
/// page buttons and the thumbnails, opens a category, turns the pages, slides and parks the
/// thumbnails, and tests a touch against its controls. The screen keeps each category's own
/// members (its open flag, button and thumbnails, under the design's names) and binds them to
/// the panel, with the panel's part of the category's row, in the order its handler tests them.
class SidePanelScreen : public Screen {
public:
    std::int32_t panelPage() const { return panel_page; }
    eng::ImageNode* sidePanel() const { return side_panel; }
    eng::ImageNode* pageForwardButton() const { return page_forward_button; }
    eng::ImageNode* pageBackButton() const { return page_back_button; }

protected:
    /// A category's members on the screen and the panel's part of its row.
    struct Members {
        std::int32_t* open = nullptr;  ///< 1 while its thumbnails are the panel's
        eng::ImageNode** button = nullptr;
        eng::ImageNode** thumbs = nullptr;  ///< entry n shows item n (1 to 10)
        const side_panel::Category* panel = nullptr;
    };
    static constexpr std::size_t kMostCategories = 10;

    SidePanelScreen(ScreenId id, const side_panel::Layout& layout) : Screen(id), m_layout(layout) {}

    /// Binds the next category (its members live as long as the screen).
    void bindCategory(const Members& members);

    /// Adds the backdrop's and the page buttons' pictures to `files`.
    static void addPanelPictures(FileList& files);
    /// Adds a category's ten thumbnail pictures to `files`.
    static void addThumbnailFiles(const side_panel::Category& category, FileList& files);

    /// Adds the backdrop, the two page buttons and every bound category's thumbnails, all
    /// waiting out of view.
    void buildSidePanel();
    /// The panel's tests of a touch, after the screen's own: the page buttons, the buttons of
    /// the closed categories, then the thumbnails. None ends the others.
    void touchSidePanel(const eng::Touch& touch);
    /// Parks every thumbnail at kParkingPoint and stops its slide.
    void parkEveryThumbnail();
    /// What choosing `item` of the bound category `category` changes on the screen; the
    /// panel has pulsed the thumbnail.
    virtual void itemChosen(std::size_t category, int item) = 0;

    std::int32_t panel_page = 0;
    eng::ImageNode* side_panel = nullptr;
    eng::ImageNode* page_forward_button = nullptr;
    eng::ImageNode* page_back_button = nullptr;

private:
    void openCategory(std::size_t category);
    void turnPanelPage(int step);
    /// Whether a touch takes `thumbnail`, the one thumbnail hit test: its box holds the
    /// handler's point (`point`, the touch height shift applied) and its picture is drawn
    /// under the finger (`windowPoint`), as a button's is. So a tap in the gap between two
    /// thumbnails chooses neither, and one tap at rest never chooses two.
    bool takes(const eng::ImageNode* thumbnail, eng::Vec2 point, eng::Vec2 windowPoint) const;
    /// Starts the slide of a thumbnail, which parking stops.
    void slide(eng::ImageNode* thumbnail, eng::Vec2 to);
    eng::ImageNode* thumbnailOf(const Members& category, int item) const {
        return category.thumbs[item];
    }

    const side_panel::Layout& m_layout;
    std::array<Members, kMostCategories> m_categories{};
    std::size_t m_categoryCount = 0;
};
