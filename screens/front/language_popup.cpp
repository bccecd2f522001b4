/*
 * Shows a popup whose buttons share one callback and are told apart by tag: a language button's
 * tag is its index, while the close button and the background have tags outside that range.
 * Picking a language sets LanguageID, writes the choice to the key-value store and goes to the
 * main menu. Closing only moves the popup away, so its nodes live on.
 */
#include "screens/front/language_popup.h"

#include <string>

#include "app/globals.h"
#include "engine/platform/log.h"
#include "engine/storage/key_value_store.h"

namespace {

/// Where each language button's menu stands, by button index (picture number index + 1).
constexpr eng::Vec2 kLanguagePositions[LanguageSelection::kLanguages] = {
    {180, 740}, {380, 740}, {580, 740},  //
    {180, 570}, {380, 570}, {580, 570},  //
    {180, 400}, {380, 400}, {580, 400},  //
    {180, 240}, {380, 240},
};

constexpr float kAppearSeconds = 1.0f;
constexpr float kPanelSlideSeconds = 1.0f;
constexpr float kPanelSlideFrom = 500.0f;
constexpr eng::Vec2 kCloseFrom{-670, 860};
constexpr eng::Vec2 kCloseTo{670, 860};
// Closing parks the popup far outside the window instead of removing it.
constexpr eng::Vec2 kClosedPosition{564654592.0f, 56456456.0f};

constexpr const char* kBackgroundPicture = "black_bg.png";
constexpr const char* kPanelPicture = "popup.png";
constexpr const char* kClosePicture = "PopUp_Close.png";

std::string languagePicture(int index) {
    return "Language_" + std::to_string(index + 1) + ".png";
}

}  // namespace

void LanguageSelection::addShownFiles(FileList& files) {
    files.insert(files.end(), {kBackgroundPicture, kPanelPicture, kClosePicture});
    for (int i = 0; i < kLanguages; ++i) files.push_back(languagePicture(i));
}

void LanguageSelection::build() {
    auto callback = [this](eng::ImageButton* sender) { Button_TouchMethod(sender); };

    m_background = addButton(kBackgroundPicture, callback, {384, 512}, kBackgroundTag, 1.0f, 0);
    fit(m_background);
    m_backgroundMenu = static_cast<eng::ButtonMenu*>(m_background->parent());
    m_backgroundMenu->setPosition(m_windowSize.width / 2, m_windowSize.height / 2);

    // The panel is a child of the background, so its centre is worked out from the background's
    // own content size, not in window coordinates.
    const eng::Size backgroundSize = m_background->contentSize();
    const eng::Vec2 centre{backgroundSize.width / 2, backgroundSize.height / 2};
    auto* panel = m_background->addChild(eng::ImageNode::create(kPanelPicture));
    panel->setPosition(centre.x - kPanelSlideFrom, centre.y);
    panel->runAction(eng::moveTo(kPanelSlideSeconds, centre));

    m_close = addButton(kClosePicture, callback, kCloseFrom, kCloseTag);
    m_close->setAnchorPoint({0.5f, 1.0f});
    pulse(m_close, 0.9f, 0.8f, 1.0f);
    m_closeMenu = static_cast<eng::ButtonMenu*>(m_close->parent());
    // Hidden while it slides in. The sequence moves for 1 s, waits for 1 s and then shows it, so
    // it appears a second after the language buttons.
    m_closeMenu->setVisible(false);
    m_closeMenu->runAction(eng::sequence(eng::moveTo(1.0f, at(kCloseTo.x, kCloseTo.y)),
                                         eng::delay(1.0f), eng::show()));

    for (int i = 0; i < kLanguages; ++i) {
        // The index i serves as picture, position, tag and array slot, so Button_TouchMethod() can
        // read the choice straight from the tag.
        eng::ImageButton* button =
            addButton(languagePicture(i), callback, kLanguagePositions[i], i, 0.7f, 0);
        button->setVisible(false);
        button->runAction(eng::sequence(eng::delay(kAppearSeconds), eng::show()));
        pulse(button, 0.7f, 0.6f, 1.0f);
        m_languages[i] = button;
        m_languageMenus[i] = static_cast<eng::ButtonMenu*>(button->parent());
    }
}

void LanguageSelection::Button_TouchMethod(eng::ImageButton* sender) {
    if (!sender) {
        eng::log("Button_TouchMethod without a sender");
        return;
    }
    const int tag = sender->tag();
    if (tag == kCloseTag) {
        playSound("click.mp3");
        setPosition(at(kClosedPosition.x, kClosedPosition.y));
        return;
    }
    // Touches on the background end here: its tag 1000 is no language, so they are taken without
    // any effect.
    if (tag < 0 || tag >= kLanguages) return;

    // Counted from 0 here but stored from 1: the button with index 4 gives LanguageID 4 and a
    // stored 5.
    LanguageID = tag;
    eng::log("lang_id%d", LanguageID);
    set_language = &eng::Engine::get().store();
    set_language->setInteger("set_language", tag + 1);
    (void)set_language->flush();
    goTo(ScreenId::MainMenu);
}
