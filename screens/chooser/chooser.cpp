#include "screens/chooser/chooser.h"

#include "app/full_screen_ads.h"
#include "app/globals.h"

namespace {

constexpr const char* kBackgroundPicture = "level_Background.png";
constexpr const char* kHomePicture = "Home-Button.png";
constexpr const char* kNextPicture = "Level-Next.png";
constexpr const char* kPreviousPicture = "Level-Previous.png";

constexpr float kTileScale = 0.9f;
constexpr float kStripWidth = 3072.0f;
constexpr float kStripHeight = 1024.0f;
constexpr int kStripZOrder = 50;
constexpr int kParticleZOrder = 5000;
constexpr float kPageSeconds = 0.5f;

}  // namespace

/// One direction of paging. The end-of-range position is set unscaled and the other button's
/// position scaled, as the game always did; neither keeps the buttons in the window.
struct level_screen::Paging {
    int pageStep;
    float stripOffsetX;
    int endPage;
    eng::Node* level_screen::*ownMenu;
    eng::Vec2 ownMenuAtEndUnscaled;
    eng::Node* level_screen::*otherMenu;
    eng::Vec2 otherMenuPosition;
};

void level_screen::addShownFiles(FileList& files) {
    files.insert(files.end(), {kBackgroundPicture, kVideoAdPicture, kHomePicture, kNextPicture,
                               kPreviousPicture});
    for (const Tile& tile : kTiles) files.insert(files.end(), {tile.image, tile.particleFile});
}

void level_screen::build() {
    requestFullScreenAd(FullScreenAd::ChooserBuilt);
    m_background = addImage(kBackgroundPicture, {384, 512});

    m_strip =
        addChild(eng::ColourLayer::create({0, 0, 0, 0}, kStripWidth, kStripHeight), kStripZOrder);
    m_strip->setPosition(0, 0);
    for (int i = 0; i < kTileCount; ++i) {
        auto tile = eng::ImageNode::create(kTiles[i].image);
        tile->setAnchorPoint({0.5f, 1.0f});
        tile->setScale(kTileScale * m_scaleX, kTileScale * m_scaleY);
        tile->setPosition(kTiles[i].position.x, kTiles[i].position.y * m_scaleY);
        m_tiles[i] = m_strip->addChild(std::move(tile), 0);
    }

    m_videoButton = addImage(kVideoAdPicture, {700.430603f, 958.25061f});

    m_homeButton = addButton(
        kHomePicture, [this](eng::ImageButton* sender) { Home_clicked(sender); },
        kHomeButtonPosition, 1);
    pulse(m_homeButton, 0.9f, 1.0f, 0.8f);
    m_homeMenu = m_homeButton->parent();

    // The next button starts far off to the right (not at 700); the previous one is centred
    // just left of the window.
    m_nextButton = addButton(
        kNextPicture, [this](eng::ImageButton* sender) { next_clicked(sender); }, {7009999, 220},
        1);
    m_nextMenu = m_nextButton->parent();
    m_previousButton = addButton(
        kPreviousPicture, [this](eng::ImageButton* sender) { previous_clicked(sender); },
        {-70, 220}, 2);
    m_previousMenu = m_previousButton->parent();
}

bool level_screen::touchBegan(eng::Touch& touch) {
    m_touch = hitPoint(touch);
    // The video test compares the window point with a box in the squeezed layer's coordinates.
    if (m_videoButton->boundingBox().containsPoint(m_touch)) videoAdPressed();

    // The strip's coordinates go through the squeeze, so the tiles answer where they are drawn.
    m_touch = m_strip->convertToNodeSpace(m_touch);
    for (int i = 0; i < kTileCount; ++i) {
        if (!m_tiles[i]->boundingBox().containsPoint(m_touch)) continue;
        const Tile& tile = kTiles[i];
        m_selectedTile = i + 1;
        if (tile.clearsOutfit) {
            // The photo view opens on an outfit with no dress-up choices.
            clearHandOff();
        }
        playSound("level_viewtap.mp3");
        // The second before the activity opens finishes what it shows first.
        prepare(tile.activity);
        after(0.1f, "particle", [this] { particle(0.1f); });
        // The row, not its member pointer, goes into the timer: a pointer or two fit in it.
        after(1.0f, tile.replaceMember, [this, &tile] { (this->*tile.replace)(1.0f); });
    }
    return true;
}

void level_screen::touchMoved(eng::Touch& touch) {
    m_touch = designPoint(touch);
}
void level_screen::touchEnded(eng::Touch& touch) {
    m_touch = designPoint(touch);
}

void level_screen::particle(float) {
    if (m_selectedTile < 1 || m_selectedTile > kTileCount) return;
    auto effect = eng::ParticleEffect::create(kTiles[m_selectedTile - 1].particleFile);
    if (!effect) return;
    effect->setPosition(m_scaleX * m_touch.x, m_scaleY * m_touch.y);
    fit(effect.get());
    m_particle = addChild(std::move(effect), kParticleZOrder);
}

void level_screen::spa_replace(float) {
    goTo(ScreenId::Spa);
}
void level_screen::makeup_replace(float) {
    goTo(ScreenId::Makeup);
}
void level_screen::dress_replace(float) {
    goTo(ScreenId::Dressup);
}
void level_screen::photoview_replace(float) {
    goTo(ScreenId::Photo);
}

void level_screen::turnPage(const Paging& paging) {
    playSound("click.mp3");
    m_page += paging.pageStep;
    m_strip->runAction(eng::easeBackInOut(eng::moveBy(kPageSeconds, {paging.stripOffsetX, 0})));
    if (m_page == paging.endPage) (this->*paging.ownMenu)->setPosition(paging.ownMenuAtEndUnscaled);
    (this->*paging.otherMenu)
        ->setPosition(at(paging.otherMenuPosition.x, paging.otherMenuPosition.y));
}

void level_screen::next_clicked(eng::ImageButton*) {
    static constexpr Paging kNext{+1,
                                  -768,
                                  3,
                                  &level_screen::m_nextMenu,
                                  {1200, 220},
                                  &level_screen::m_previousMenu,
                                  {709999, 220}};
    turnPage(kNext);
}

void level_screen::previous_clicked(eng::ImageButton*) {
    static constexpr Paging kPrevious{
        -1,        +768, 0, &level_screen::m_previousMenu, {-200, 220}, &level_screen::m_nextMenu,
        {700, 220}};
    turnPage(kPrevious);
}

void level_screen::Home_clicked(eng::ImageButton*) {
    playSound("click.mp3");
    goTo(ScreenId::MainMenu);
}
