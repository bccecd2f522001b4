/*
 * Builds the main menu as a stack of pictures with looping animations and turns touches into
 * sounds and screen changes. build creates the nodes and keeps raw pointers to them, and
 * touchBegan later tests those same pointers, so it relies on build having run. The stored integer
 * "set_language" decides the title picture, with the device language as the fallback. One table of
 * pulsing pictures serves the file list and the node creation alike, so the two stay in step.
 */
#include "screens/front/main_menu.h"

#include <array>
#include <string>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/storage/key_value_store.h"
#include "screens/common/game_language.h"
#include "screens/front/language_popup.h"

namespace {

std::string titlePicture(int number) {
    return "Language_title_" + std::to_string(number) + ".png";
}

std::unique_ptr<eng::ImageNode> titleImage(int number) {
    return eng::ImageNode::create(titlePicture(number));
}

/// The language the player chose in the popup, or 0 when none was chosen.
int chosenLanguage() {
    // A stored value outside 1 to kGameLanguages also reads as 0, so callers can test the result
    // as a condition and never build a picture name from a number out of range.
    const int stored = eng::Engine::get().store().getInteger("set_language", 0);
    return stored >= 1 && stored <= kGameLanguages ? stored : 0;
}

constexpr const char* kBackgroundPicture = "main_bg.png";
constexpr const char* kCharacterPicture = "Character-1.png";
constexpr const char* kBlinkPicture = "Character-2.png";
constexpr const char* kDescriptionPicture = "Description.png";

constexpr float kPulseSeconds = 0.7f;
constexpr eng::Vec2 kTitlePosition{400.920868f, 870.440857f};
constexpr float kTitleSwingDegrees = 3.0f;
constexpr float kCharacterFrameSeconds = 0.2f;
constexpr int kCharacterOpenEyeFrames = 7;
// The description screen puts its own button at height 940.273621; this one sits far above
// the window, so the player never sees or presses it.
constexpr eng::Vec2 kDescriptionButtonPosition{75.506287f, 94099999.273621f};
constexpr int kLanguagePopupZOrder = 5000;

}  // namespace

/// The pulsing picture controls that the touch handler hit-tests itself.
struct HelloWorld::PulsingControl {
    // Says which HelloWorld field receives the created node, so one loop can fill three separate
    // members.
    eng::ImageNode* HelloWorld::*node;
    const char* file;
    eng::Vec2 position;
    float firstScale;
    float secondScale;
};

std::span<const HelloWorld::PulsingControl> HelloWorld::pulsingControls() {
    // Play and video come before the description button and the language button after it;
    // the description button's menu lies at a higher z-order, so the drawing order is the same.
    static constexpr std::array kControls{
        PulsingControl{&HelloWorld::m_playButton, "Play-Button.png", kPlayButtonPosition, 0.9f,
                       1.0f},
        PulsingControl{&HelloWorld::m_videoButton, "video_ads_button.png", {100, 200}, 1.0f, 1.1f},
        PulsingControl{&HelloWorld::m_languageButton, "Multi_Button.png", kLanguageButtonPosition,
                       1.0f, 1.1f},
    };
    return kControls;
}

void HelloWorld::addShownFiles(FileList& files) {
    const int chosen = chosenLanguage();
    // This has to follow the same rule as build, chosen language first and device language second,
    // or the listed title would not be the one shown.
    files.push_back(titlePicture(chosen ? chosen : languageForDevice(eng::deviceLanguage())));
    files.insert(files.end(),
                 {kBackgroundPicture, kCharacterPicture, kBlinkPicture, kDescriptionPicture});
    for (const PulsingControl& control : pulsingControls()) files.emplace_back(control.file);
}

void HelloWorld::build() {
    m_background = addImage(kBackgroundPicture, {384, 512});

    if (chosenLanguage()) {
        addTitle(lockopen());
    } else {
        addTitle(titleImage(languageForDevice(eng::deviceLanguage())));
    }

    m_character = addImage(kCharacterPicture, {271, 300});
    eng::FrameAnimation blink;
    // Seven frames of the first picture and one of the second at 0.2 s each make a 1.6 s cycle,
    // with the second picture visible for the last 0.2 s.
    blink.frames.assign(kCharacterOpenEyeFrames, kCharacterPicture);
    blink.frames.push_back(kBlinkPicture);
    blink.secondsPerFrame = kCharacterFrameSeconds;
    m_character->runAction(eng::repeatForever(eng::animate(blink)));
    // This is a separate action with its own 2 s cycle, one second down to 0.95 and one back to
    // 1.0, so it does not keep time with the 1.6 s frame cycle.
    m_character->runAction(
        eng::repeatForever(eng::sequence(eng::scaleTo(1.0f, 0.95f), eng::scaleTo(1.0f, 1.0f))));

    for (const PulsingControl& control : pulsingControls()) {
        auto* node = addImage(control.file, control.position);
        pulse(node, control.firstScale, control.secondScale, kPulseSeconds);
        // touchBegan dereferences these three fields without a null check, so each of them needs
        // its row in the table.
        this->*control.node = node;
    }

    m_descButton = addButton(
        kDescriptionPicture, [this](eng::ImageButton* sender) { Desc_clicked(sender); },
        kDescriptionButtonPosition, 1);
    pulse(m_descButton, 1.0f, 1.1f, kPulseSeconds);
    m_descMenu = m_descButton->parent();

    requestFullScreenAd(FullScreenAd::MainMenuBuilt);
}

void HelloWorld::finishStartUp() {
    after(1.0f, "set_keypad_enable", [this] { set_keypad_enable(1.0f); });
}

std::unique_ptr<eng::ImageNode> HelloWorld::lockopen() {
    eng::log("lockopen");
    eng::log("ID%d", LanguageID);
    // Reads the store without the range check, so build calls this only after chosenLanguage() has
    // returned a non-zero value.
    return titleImage(eng::Engine::get().store().getInteger("set_language", 0));
}

void HelloWorld::addTitle(std::unique_ptr<eng::ImageNode> title) {
    // Without a title node the menu is still built, and m_title stays null.
    if (!title) return;
    title->setPosition(at(kTitlePosition.x, kTitlePosition.y));
    fit(title.get());
    // The first half second goes from upright to -3 degrees; after that each half second sweeps 6
    // degrees from one side to the other.
    title->runAction(eng::repeatForever(eng::sequence(eng::rotateTo(0.5f, -kTitleSwingDegrees),
                                                      eng::rotateTo(0.5f, kTitleSwingDegrees))));
    // Ownership passes to the node tree, and m_title only borrows the pointer.
    m_title = addChild(std::move(title), 0);
}

void HelloWorld::set_keypad_enable(float) {
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
}

bool HelloWorld::touchBegan(eng::Touch& touch) {
    const eng::Vec2 p = hitPoint(touch);
    // The first hit wins: where boxes overlap, language goes before play and play before video.
    if (m_languageButton->boundingBox().containsPoint(p)) {
        playSound("click.mp3");
        if (auto popup = LanguageSelection::create())
            addChild(std::move(popup), kLanguagePopupZOrder);
    } else if (m_playButton->boundingBox().containsPoint(p)) {
        playSound("play_btn.mp3");
        goTo(ScreenId::Chooser);
    } else if (m_videoButton->boundingBox().containsPoint(p)) {
        videoAdPressed();
    }
    return true;
}

void HelloWorld::Desc_clicked(eng::ImageButton*) {
    playSound("play_btn.mp3");
    goTo(ScreenId::Description);
}
